/*
 * Logs a restore's failure during unwinding as a warning and lets nothing propagate.
 */
#include "client/core/KzScopeGuard.h"

#include <QLoggingCategory>
#include <QString>

#include "common/types/KzError.h"

Q_LOGGING_CATEGORY(lcScopeGuard, "kz.client.restore")

namespace KzScopeGuardDetail {

void logFailedRestore(const std::exception_ptr &failure) noexcept
{
    // An exception_ptr shows its type only when thrown again. The last handler is needed: an
    // exception leaving this noexcept function would end the program.
    try {
        std::rethrow_exception(failure);
    } catch (const KzError &e) {
        qCWarning(lcScopeGuard).noquote() << "restoring after a failure failed too:" << e.message();
    } catch (const std::exception &e) {
        qCWarning(lcScopeGuard).noquote() << "restoring after a failure failed too:" << e.what();
    } catch (...) {
        qCWarning(lcScopeGuard) << "restoring after a failure failed too";
    }
}

} // namespace KzScopeGuardDetail

#include "client/frame/KzStartWarmUp.h"

#include <exception>

#include "common/engine/KzDbValue.h"
#include "common/engine/PasswordHash.h"
#include "common/sql/KzCatalogue.h"

KzStartWarmUp::KzStartWarmUp()
{
    std::future<bool> localEngine = m_localEngine.get_future();
    m_worker = std::jthread([localEngine = std::move(localEngine)]() mutable {
        try {
            KzSchemaNames::instance();
            if (localEngine.get()) {
                KzCatalogue::builtIn();
                // The login checks the password in process.
                kzPreparePasswordChecks();
            }
        } catch (const std::exception &) {
            // The main thread's own call builds it again and reports what failed.
        }
    });
}

KzStartWarmUp::~KzStartWarmUp()
{
    setLocalEngine(false);
}

void KzStartWarmUp::setLocalEngine(bool local)
{
    if (m_told)
        return;
    m_told = true;
    m_localEngine.set_value(local);
}

#include "client/frame/KzStartWarmUp.h"

#include <QFontDatabase>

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
            const bool local = localEngine.get();
            if (local)
                KzCatalogue::builtIn();
            // The fonts the system offers (fontconfig's configuration and its
            // list), which the first text shown (the connecting notice, the
            // login dialog) would gather otherwise. Qt's font database is
            // shared by all threads under its own lock; the fonts each thread
            // opens stay its own.
            QFontDatabase::families();
            if (local) {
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

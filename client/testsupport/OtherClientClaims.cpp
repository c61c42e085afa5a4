/*
 * Runs a second client on its own thread, which connects an engine, then claims and stores numbers
 * one unit at a time, keeping a failure for join() to report.
 */
#include "OtherClientClaims.h"

#include <exception>

#include "ClientTestSupport.h"
#include "client/core/KzLocalRoad.h"
#include "client/core/KzSerialClaim.h"
#include "common/engine/TKzRemoteObject.h"

KzOtherClientClaims::KzOtherClientClaims(const TestMainDb &db, Serial serial, int count, InsertSql insertSql)
{
    // The thread gets its own copies of the type and connection string, so it does not depend on
    // `db` staying alive.
    m_thread = std::jthread([this, type = db.type(), connStr = db.connStr(), serial = std::move(serial), count,
                             insertSql = std::move(insertSql)] {
        try {
            TKzRemoteObject engine;
            engine.setDataBaseType(type);
            engine.ConnectDB(connStr);
            KzLocalRoad road(engine, nullptr);
            for (int i = 0; i < count; ++i) {
                road.BeginWork();
                KzSerialClaim claim(KzSerialCalls::of(road), serial.name, serial.prefix, serial.width);
                engine.ExecSQL(insertSql(i, claim.claim(QString())) + QStringLiteral("\ngo"));
                road.CommitWork();
            }
        } catch (const std::exception &e) {
            // Written without a lock, so the test may read the error only after join().
            m_error = e.what();
            m_failed = true;
        }
    });
}

bool KzOtherClientClaims::join()
{
    if (m_thread.joinable())
        m_thread.join();
    return !m_failed;
}

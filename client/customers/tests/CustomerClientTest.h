#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

#include <sqlite3.h>

#include "ClientTestSupport.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

// The customer module's tests run in a client logged in as the built-in
// system user (system group, department "管理部" left to each test) on the road
// the test is instantiated for, with the server clock fixed.
class CustomerClientTest : public ::testing::TestWithParam<TestRoad>
{
protected:
    // Sunday 31 March 2024, 10:00: its week runs from Monday the 25th.
    static QDateTime defaultNow() { return QDateTime(QDate(2024, 3, 31), QTime(10, 0)); }

    // An invalid `now` leaves the server clock real. False when the test was
    // skipped (no PostgreSQL cluster) or failed to log in; SetUp then returns
    // at once.
    bool logInAsSystemUser(const QDateTime &now = defaultNow())
    {
        if (roadNeedsPostgres(GetParam()) && !TestPgServer::available()) {
            [] { GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)"; }();
            return false;
        }
        if (GetParam() == TestRoad::LocalSqlite)
            folder.makeJet();
        else
            folder.makePostgres();
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        EXPECT_TRUE(access->roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
        if (!access->roadOpen())
            return false;
        const bool proven =
            access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword));
        EXPECT_TRUE(proven);
        if (!proven)
            return false;
        client = std::make_unique<TDM_ClientForm>(access.get());
        if (now.isValid())
            client->setDateTimeSource([now] { return now; });
        client->setUser_Name(QStringLiteral("admin"));
        client->setRight_Module_ID(QString(kzSystemGroupId));
        client->setUser_ID(QString(kzSystemUserId));
        return true;
    }

    // Makes every `operation` (insert, update or delete) on `table` fail in
    // the database itself, so that a save's failure path can be shown.
    void failOn(const QString &table, const QString &operation)
    {
        const QString trigger = QStringLiteral("kz_fail_%1_%2").arg(table, operation).toLower();
        if (folder.db->type() == TKzDBType::ADO) {
            folder.db->exec(QStringLiteral("create or replace function kz_fail() returns trigger language plpgsql as "
                                           "'begin raise exception ''forced failure''; end'"));
            folder.db->exec(QStringLiteral("create trigger %1 before %2 on %3 for each row execute function kz_fail()")
                                .arg(trigger, operation, table));
            return;
        }
        // Straight through SQLite: the trigger's body holds a ";" of its own.
        sqlite3 *file = nullptr;
        ASSERT_EQ(sqlite3_open(folder.db->name().toUtf8().constData(), &file), SQLITE_OK);
        const QByteArray sql = QStringLiteral("create trigger %1 before %2 on %3 begin "
                                              "select raise(abort, 'forced failure'); end")
                                   .arg(trigger, operation, table)
                                   .toUtf8();
        EXPECT_EQ(sqlite3_exec(file, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(file);
    }
    // Takes the failure of failOn away again.
    void dropFailure(const QString &table, const QString &operation)
    {
        const QString trigger = QStringLiteral("kz_fail_%1_%2").arg(table, operation).toLower();
        folder.db->exec(folder.db->type() == TKzDBType::ADO
                            ? QStringLiteral("drop trigger %1 on %2").arg(trigger, table)
                            : QStringLiteral("drop trigger %1").arg(trigger));
    }
    // The message of the error the action raises; empty when it raises none.
    static QString errorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const KzError &e) {
            return e.message();
        }
        return QString();
    }

    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
};

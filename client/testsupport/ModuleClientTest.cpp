/*
 * Brings up a logged-in client for a module test, narrows its rights, and makes the database
 * refuse chosen writes. logInAsSystemUser() has to succeed first: it creates the folder's
 * database, opens `access` on it and builds `client` on `access`, and the failure triggers go into
 * that same database. failOn() and dropFailure() find the same trigger because both derive its
 * name from table and operation.
 */
#include "ModuleClientTest.h"

#include <sqlite3.h>

#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

// Every class is first set to 63, then the classes in `bits` are lowered: a class given 5 keeps
// bits 1 and 4, the others keep all six. A name that matches no class changes no row and raises
// nothing.
void kzLoginLimitedGroup(const TestMainDb &db, TDM_ClientForm &client, const QString &group,
                         const QList<QPair<QString, int>> &bits)
{
    if (db.count(QStringLiteral("select count(*) from Right_Module where Right_Module_ID=%1").arg(db.p(1)), {group})
        == 0) {
        db.exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name) values (%1, 'limited')")
                    .arg(db.p(1)),
                {group});
        // The row key is the class key plus the group's last two characters, so groups used in one
        // database must differ in those two or their keys coincide.
        db.exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                               "Right_Group_RightType) select Right_Class_ID || %1, %2, Right_Class_ID, 63 "
                               "from Right_Class")
                    .arg(db.p(1), db.p(2)),
                {group.right(2), group}); // keys as wide as a class key and two more
    }
    db.exec(QStringLiteral("update Right_Group set Right_Group_RightType=63 where Right_Module_ID=%1").arg(db.p(1)),
            {group});
    for (const auto &[name, value] : bits)
        db.exec(QStringLiteral("update Right_Group set Right_Group_RightType=%1 where Right_Module_ID=%2 and "
                               "Right_Class_ID=(select Right_Class_ID from Right_Class where Right_Class_Name=%3)")
                    .arg(db.p(1), db.p(2), db.p(3)),
                {value, group, name});
    // Going through the system group makes the next call a change of group even when the client
    // was already in `group`. Both follow the updates, so the new bits are there to be read.
    client.setRight_Module_ID(QString(kzSystemGroupId));
    client.setRight_Module_ID(group);
}

bool KzModuleClientTest::logInAsSystemUser(const QDateTime &now)
{
    if (roadNeedsPostgres(testRoad()) && !TestPgServer::available()) {
        // GTEST_SKIP and FAIL return without a value, which a bool function cannot do, so each
        // sits in a void lambda and the false is returned separately.
        [] { GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)"; }();
        return false;
    }
    if (testRoad() == TestRoad::LocalSqlite)
        folder.makeJet();
    else
        folder.makePostgres();
    access = std::make_unique<TDM_DataAccessForm>(folder.path());
    // Fatal failures: the test's body does not run without its client.
    if (!access->roadOpen()) {
        [this] { FAIL() << messages.errors.join(QLatin1Char('\n')).toStdString(); }();
        return false;
    }
    if (!access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword))) {
        [] { FAIL() << "the system user was not proved"; }();
        return false;
    }
    client = std::make_unique<TDM_ClientForm>(access.get());
    // Set before the user and group, so the fixed time already holds while they are assigned.
    if (now.isValid())
        client->setDateTimeSource([now] { return now; });
    client->setUser_Name(QStringLiteral("admin"));
    client->setRight_Module_ID(QString(kzSystemGroupId));
    client->setUser_ID(QString(kzSystemUserId));
    return true;
}

void KzModuleClientTest::failOn(const QString &table, const QString &operation)
{
    // Insert on Sale_Order gives "kz_fail_sale_order_insert". The name is taken until
    // dropFailure(), so the same pair cannot be made to fail twice in a row.
    const QString trigger = QStringLiteral("kz_fail_%1_%2").arg(table, operation).toLower();
    if (folder.db->type() == TKzDBType::ADO) {
        // One function serves all these triggers, hence "or replace"; dropFailure() leaves it in
        // place. The triggers fire per row, so an update or delete that matches no row still
        // succeeds.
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
    // EXPECT rather than ASSERT, so that the connection is closed even when the trigger could not
    // be created.
    EXPECT_EQ(sqlite3_exec(file, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(file);
}

void KzModuleClientTest::dropFailure(const QString &table, const QString &operation)
{
    const QString trigger = QStringLiteral("kz_fail_%1_%2").arg(table, operation).toLower();
    // PostgreSQL names a trigger within its table and needs the "on" part; SQLite takes the name
    // alone.
    folder.db->exec(folder.db->type() == TKzDBType::ADO ? QStringLiteral("drop trigger %1 on %2").arg(trigger, table)
                                                        : QStringLiteral("drop trigger %1").arg(trigger));
}

// Only KzError is caught; any other exception passes through to the test.
QString KzModuleClientTest::errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

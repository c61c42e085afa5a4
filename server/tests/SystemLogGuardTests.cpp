/*
 * Runs a real server on the loopback address and sends it writes to table SystemLog through one
 * client, each alone and again inside a unit of work. Every attempt must fail with the same
 * message and leave the table as it was, which is checked through the test's own database
 * connection and not through the server. After that the same client runs the purge and the
 * server's log call, the two paths that must still work. Stored queries and log rows are prepared
 * before the server starts.
 */
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "server/KzServerRuntime.h"
#include "server/tests/ServerTestDb.h"

#include <QDateTime>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

// The system log over TCP: no client writes it, whatever its rights; the
// login's purge keeps its call and deletes by the database's own date; the
// engine's log writer still writes.
namespace {

const QString kNoSystemLogRight = QStringLiteral("当前用户没有修改SystemLog的权限！");

// Local time to the second, the form in which the prepared rows are stored.
QString stamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

KzFieldDef field(const char *name)
{
    KzFieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = KzFieldType::String;
    f.size = 100;
    return f;
}

// One row of table SystemLog as a delta of the given kind.
QVariant logDelta(KzUpdateStatus status, const QString &id)
{
    KzDeltaPacket delta;
    delta.fields = {field("SystemLog_ID"), field("SystemLog_User")};
    KzDeltaRow row;
    row.values = {id, QStringLiteral("forged")};
    // A change takes two rows: the old one with the key, then the new one holding only what
    // changed. Bit 1 of `assigned` marks SystemLog_User as set, while the null at index 0 stays
    // unmarked and so doesn't count as a new key.
    if (status == KzUpdateStatus::Modified) {
        KzDeltaRow old;
        old.status = KzUpdateStatus::Unmodified;
        old.values = {id, QVariant()};
        delta.rows.append(old);
        row.values = {QVariant(), QStringLiteral("forged")};
        row.assigned = QBitArray(2);
        row.assigned.setBit(1);
    }
    row.status = status;
    delta.rows.append(row);
    // The delta is sent as a list, here with a single encoded packet.
    return QVariantList{QVariant(kzEncodeDelta(delta))};
}

class SystemLogGuard : public ServerKindTest
{
protected:
    // The log as it stands: its entries, their keys and users, the forged ones.
    QString logContents(const ServerTestDb &db) const
    {
        // Two rows by 'admin' read "2/2/1/0"; a forged insert would make it "3/3/2/1", an update
        // would raise the last number and a delete lower the first. On an emptied table sum() is
        // null, which makes the whole text null, so that differs from the earlier state too.
        return db.text(QStringLiteral(
            "select cast(count(*) as varchar(20)) || '/' || cast(count(distinct SystemLog_ID) as varchar(20)) || '/' "
            "|| cast(count(distinct SystemLog_User) as varchar(20)) || '/' "
            "|| cast(sum(case when SystemLog_User = 'forged' then 1 else 0 end) as varchar(20)) from SystemLog"));
    }
};

} // namespace

TEST_P(SystemLogGuard, NoClientWritesTheLogAndThePurgeGoesByTheDatabasesDate)
{
    ServerTestDb db(GetParam());
    // Removing an existing entry first leaves exactly one for this option.
    db.exec(QStringLiteral("delete from Lookup where FieldName='SystemOptions' and FieldValue='SystemLog'"));
    db.exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values (%1, 'SystemOptions', "
                           "'SystemLog', 'yes')")
                .arg(db.p(1)),
            {newId()});
    // The client sends only a query's name, so each forbidden statement is stored under a name
    // first.
    db.addQuery("ServerTest_LogInsert",
                "insert into SystemLog (SystemLog_ID, SystemLog_User) values ('F1', 'forged')\r\ngo");
    db.addQuery("ServerTest_LogUpdate", "update SystemLog set SystemLog_User = 'forged'\r\ngo");
    db.addQuery("ServerTest_LogDelete", "delete from SystemLog\r\ngo");
    // "go" splits this into two batches. The first changes no row, as 1 = 0 is never true; the
    // second holds the delete, with the table name in lower case. A check of the first batch
    // alone, or one that minds case, would let it through.
    db.addQuery("ServerTest_LogDeleteLater",
                "update Lookup set Entry = Entry where 1 = 0\r\ngo\r\n"
                "delete from systemlog where 1 = 1\r\ngo");
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = newId(), old = newId();
    const QString insertLog = QStringLiteral("insert into SystemLog (SystemLog_ID, SystemLog_User, SystemLog_Time) "
                                             "values (%1, 'admin', %2)")
                                  .arg(db.p(1), db.p(2));
    db.exec(insertLog, {today, stamp(now.addSecs(-60))});
    // Four months puts this row past the three months the purge keeps, while the other row is only
    // a minute old.
    db.exec(insertLog, {old, stamp(now.addMonths(-4))});

    KzServerRuntime::Options options;
    options.poolTimeoutMs = 5000;
    options.portOverride = 0;
    options.bindAddress = QStringLiteral("127.0.0.1");
    // Declared after `db` and so destroyed before it: the server is gone by the time the database
    // is dropped.
    KzServerRuntime runtime(db.config(), db.dataFolder(), options);
    runtime.start();
    TSocketConnection client;
    client.setAddress(QStringLiteral("127.0.0.1"));
    // The port is known only once start() has run, since port 0 leaves the choice to the system.
    client.setPort(runtime.listeningPort());
    client.setServerName(QStringLiteral("KzAppServer.KzServer"));
    client.Open();
    client.Login(newId());
    // The system user: every right there is.
    ASSERT_TRUE(client.VerifyUser(QString(kzSystemUserId), ServerTestDb::kSystemPassword));
    QString logTable;
    // The client claims another name here; the last check counts entries under 'admin', so a log
    // writer that believed the claim would fail it.
    client.UpdateData("InsertLog_SetUserName", "whoever", QVariant(), logTable);

    const auto exec = [&](const char *query) {
        return std::function<void()>([&client, query] {
            QString log;
            client.ExecSQL(QString::fromLatin1(query), QVariantList{QVariant()}, QVariantList{QVariant()}, QString(),
                           QVariant(), log);
        });
    };
    // Change and delete aim at today's row, which exists, so a refusal can't come from a missing
    // row.
    const auto update = [&](KzUpdateStatus status) {
        return std::function<void()>([&client, status, today] {
            QString log;
            client.UpdateData("SystemLog", "SystemLog_ID", logDelta(status, today), log);
        });
    };
    const std::vector<std::pair<const char *, std::function<void()>>> writes{
        {"delta insert", update(KzUpdateStatus::Inserted)},         {"delta update", update(KzUpdateStatus::Modified)},
        {"delta delete", update(KzUpdateStatus::Deleted)},          {"statement insert", exec("ServerTest_LogInsert")},
        {"statement update", exec("ServerTest_LogUpdate")},         {"statement delete", exec("ServerTest_LogDelete")},
        {"second batch delete", exec("ServerTest_LogDeleteLater")},
    };
    // Taken after login, so that entries written up to here are part of the expected state.
    const QString before = logContents(db);
    for (const auto &[name, write] : writes) {
        // An empty message would mean the write went through, as messageOf returns one when
        // nothing is thrown.
        EXPECT_EQ(messageOf(write), kNoSystemLogRight) << name;
        EXPECT_EQ(logContents(db), before) << name;
        // Inside a unit of work: refused too, and the unit is spent.
        client.BeginWork();
        EXPECT_EQ(messageOf(write), kNoSystemLogRight) << name << " in a unit";
        // The commit must fail as well, so a caller that ignored the refused write can't take the
        // unit for saved. The next round begins a new unit on the same client.
        EXPECT_FALSE(messageOf([&] { client.CommitWork(); }).isEmpty()) << name;
        EXPECT_EQ(logContents(db), before) << name << " in a unit";
    }

    // The login's purge, with a cut-off in the future: today's entry stays,
    // the one older than three months by the database's date goes.
    QString log;
    // Taken at its word, a cut-off two days ahead would match both prepared rows. Only the old one
    // may go, which shows that the client's date doesn't decide alone.
    client.ExecSQL("SystemLogForm_Delete", QVariantList{QStringLiteral("SystemLog_Time<")},
                   QVariantList{now.addDays(2)}, QString(), QVariant(), log);
    const QString byId = QStringLiteral("select count(*) from SystemLog where SystemLog_ID = %1").arg(db.p(1));
    EXPECT_EQ(db.count(byId, {today}), 1);
    EXPECT_EQ(db.count(byId, {old}), 0);

    // The engine's own writer still logs, under the proven user and address.
    const QString mine = QStringLiteral("select count(*) from SystemLog where SystemLog_User = 'admin' and "
                                        "SystemLog_Source = '127.0.0.1'");
    // Counted beforehand because earlier calls may have logged too; only the growth by one
    // matters.
    const qint64 entries = db.count(mine);
    // The assignment empties `log` of the purge's output and passes the same variable on for the
    // new one.
    client.UpdateData("InsertLog_Login", "open", QVariant(), log = QString());
    EXPECT_EQ(db.count(mine), entries + 1);
    client.Close();
}

// Runs the test once per database kind; without a PostgreSQL cluster, SetUp skips that run before
// a database is made.
KZ_SERVER_KINDS(SystemLogGuard);

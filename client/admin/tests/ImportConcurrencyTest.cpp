#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <future>
#include <memory>

#include <sqlite3.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"
#include "common/engine/TKzRemoteObject.h"

namespace {

// An SQLite file of one table "客户" holding the names in order, read by
// the client through the SQLite ODBC driver of the test's own driver list.
void writeSource(const QString &file, const QStringList &names)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    QByteArray sql = "create table \"客户\" (\"客户名称\" text, \"联系人\" text);";
    for (const QString &name : names)
        sql += "insert into \"客户\" values ('" + name.toUtf8() + "', '联系人" + name.toUtf8() + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Two clients over TCP import two sources naming the same new customers, in
// opposite orders, at the same time: each name is stored once, each customer
// has its own number, and both runs end.
TEST(ImportConcurrency, TwoImportsOfTheSameNewCustomersOverTcp)
{
    if (!TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[KzSQLite]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
    ini.close();
    // The clients inherit the driver list of the test, never the machine's.
    qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));

    QStringList names;
    for (int i = 1; i <= 300; ++i)
        names << QStringLiteral("并发客户%1").arg(i);
    QStringList reversed(names.crbegin(), names.crend());
    writeSource(dir.filePath(QStringLiteral("a.db")), names);
    writeSource(dir.filePath(QStringLiteral("b.db")), reversed);

    TestAppServer server(TKzDBType::ADO);
    ClientFolder first, second;
    first.makeNetwork(server.port());
    second.makeNetwork(server.port());
    ScriptedClientRun runA, runB;
    auto start = [&](const ScriptedClientRun &run, const ClientFolder &folder, const QString &source) {
        const QString steps = run.file(QStringLiteral("steps.txt"));
        QFile out(steps);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QStringList{QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
                              QStringLiteral("import customer other DRIVER={KzSQLite};Database=") + source
                                  + QStringLiteral(" 客户 admin"),
                              QStringLiteral("quit")}
                      .join(u'\n')
                      .toUtf8());
        out.close();
        const QString runtime = QFileInfo(steps).path();
        const QString data = folder.path();
        return std::async(std::launch::async, [=] {
            return runTestProgram(kzClientPath(),
                                  {QStringLiteral("--data-dir"), data, QStringLiteral("--script"), steps}, runtime);
        });
    };
    auto a = start(runA, first, dir.filePath(QStringLiteral("a.db")));
    auto b = start(runB, second, dir.filePath(QStringLiteral("b.db")));
    while (a.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready
           || b.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents();
    const ProgramRun ra = a.get();
    const ProgramRun rb = b.get();
    ASSERT_EQ(ra.exitCode, 0) << ra.log.toStdString();
    ASSERT_EQ(rb.exitCode, 0) << rb.log.toStdString();
    EXPECT_TRUE(ScriptedClientRun::scriptLines(ra).contains(QStringLiteral("script: import ok")))
        << ra.log.toStdString();
    EXPECT_TRUE(ScriptedClientRun::scriptLines(rb).contains(QStringLiteral("script: import ok")))
        << rb.log.toStdString();

    TestMainDb &db = server.db();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_Name like '并发客户%'")), 300);
    EXPECT_EQ(
        db.count(QStringLiteral("select count(distinct Cust_Name) from Customers where Cust_Name like '并发客户%'")),
        300);
    EXPECT_EQ(db.count(QStringLiteral("select count(distinct Cust_SerialNO) from Customers where Cust_Name like "
                                      "'并发客户%'")),
              300);
    // A contact per name: the second import completed the first's.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Contact where Contact_Name like '联系人并发客户%'")), 300);
    // Every name the other run stored first is reported by the one that came
    // second: as existing, or, when the contention cost that run its row, in
    // the list of rows not saved. No name goes unmentioned.
    const auto mentions = [](const ProgramRun &run) {
        return ScriptedClientRun::scriptLines(run)
            .filter(QStringLiteral("script: import result "))
            .filter(QStringLiteral("并发客户"))
            .size();
    };
    EXPECT_EQ(mentions(ra) + mentions(rb), 300);
}

} // namespace

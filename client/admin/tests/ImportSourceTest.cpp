/*
 * Checks how import data is read from Excel workbooks and from ODBC sources, both through the same
 * source object: open it, ask for its tables, columns and row count, then read row by row. A
 * refusal is a KzError, and the tests compare its exact text. The bounds, the program that reads
 * workbooks and the ODBC environment are shared by the whole process, so tests that lower a bound
 * or replace the program restore it through a scope object. The ODBC tests set up the driver list
 * before they open a source.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "client/admin/ImportSource.h"
#include "client/admin/tests/ImportOdbcDrivers.h"
#include "client/admin/tests/ImportWorkbooks.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"

namespace {

// The name is appended without a separator, so the prefix from importWorkbook has to end with one.
QString fixture(const QString &name)
{
    return importWorkbook(QString()) + name;
}

// Returns the message of a KzError, or an empty string when nothing was thrown, so comparing with
// QString() asserts success. An exception of another type passes through and fails the test.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

// Reads until next() returns false. An error in the middle passes to the caller and the rows read
// so far are lost, so a test that needs them calls next() itself.
QList<QVariantList> allRows(KzImportSource &source, const QString &table)
{
    QList<QVariantList> rows;
    auto reader = source.rows(table);
    QVariantList values;
    while (reader->next(values))
        rows << values;
    return rows;
}

// Bounds lowered for one test, restored after it.
struct BoundsScope
{
    // A copy, taken when the scope is created, so the scope must come before the first change. The
    // destructor also runs when a failed ASSERT leaves the test early.
    KzImportBounds saved = KzImportBounds::current();
    ~BoundsScope() { KzImportBounds::current() = saved; }
};

// Called before a source is opened, because the driver list must be in place by then. The first
// call writes it; later calls change nothing.
void odbcFolder()
{
    importOdbcFolder();
}

TEST(ImportSourceExcel, SheetsHeadingsAndTextForms)
{
    auto source = kzOpenExcelSource(fixture(QStringLiteral("sources.xls")));
    EXPECT_EQ(source->tables(), (QStringList{QStringLiteral("Types"), QStringLiteral("Empty")}));
    EXPECT_EQ(
        source->columns(QStringLiteral("Types")).mid(0, 4),
        (QStringList{QStringLiteral("文本"), QStringLiteral("整数"), QStringLiteral("小数"), QStringLiteral("手机")}));
    // The heading row is not counted: the sheet has headings and one row of data.
    EXPECT_EQ(source->rowCount(QStringLiteral("Types")), 1);
    EXPECT_EQ(source->rowCount(QStringLiteral("Empty")), 0);
    const QList<QVariantList> rows = allRows(*source, QStringLiteral("Types"));
    ASSERT_EQ(rows.size(), 1);
    const QVariantList &r = rows.first();
    ASSERT_EQ(r.size(), 9);
    EXPECT_EQ(r.at(0).toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(r.at(1).toString(), QStringLiteral("42"));
    EXPECT_EQ(r.at(2).toString(), QStringLiteral("1200.5"));
    EXPECT_EQ(r.at(3).toString(), QStringLiteral("13900000001"));
    EXPECT_EQ(r.at(4).toString(), QStringLiteral("2024-03-05"));
    // The time is written only where the cell has one; the date in the cell before stays a bare
    // date.
    EXPECT_EQ(r.at(5).toString(), QStringLiteral("2024-03-05 10:30:00"));
    // FreeXL evaluates no formula: the cell reads as empty.
    EXPECT_TRUE(r.at(7).isNull());
    // A text that begins with "=" is that text.
    EXPECT_EQ(r.at(8).toString(), QStringLiteral("=SUM(A1)"));
    EXPECT_TRUE(allRows(*source, QStringLiteral("Empty")).isEmpty());
}

TEST(ImportSourceExcel, NumbersHaveTheirShortestPlainForm)
{
    EXPECT_EQ(kzImportNumberText(13900000001.0), QStringLiteral("13900000001"));
    EXPECT_EQ(kzImportNumberText(1200.5), QStringLiteral("1200.5"));
    EXPECT_EQ(kzImportNumberText(0.1), QStringLiteral("0.1"));
    // Large numbers are written out in full, here a 1 and 21 zeros, never with an exponent.
    // Likewise a phone number stored as a number keeps its digits, and negative zero loses its
    // sign.
    EXPECT_EQ(kzImportNumberText(1e21), QStringLiteral("1000000000000000000000"));
    EXPECT_EQ(kzImportNumberText(-0.0), QStringLiteral("0"));
}

TEST(ImportSourceExcel, OtherFormatsAndDamagedFilesAreRefusedBeforeAnyRow)
{
    QTemporaryDir dir;
    // The damaged files are made from copies of these bytes, so the fixture itself stays as it is.
    const QByteArray good = [] {
        QFile f(fixture(QStringLiteral("sources.xls")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    QByteArray wrongOrder = good;
    wrongOrder[30] = char(0x05); // the sector size of the compound document
    QByteArray flippedSheet = good;
    // Inverts the 512 bytes that follow the 512-byte header. The header stays intact, so the
    // damage lies in the contents and cannot be found from the header alone.
    for (int i = 512; i < 1024; ++i)
        flippedSheet[i] = char(~flippedSheet.at(i));
    // The files are written while this table is built. The first has the ZIP signature that .xlsx
    // files begin with and is padded to 604 bytes, so that it is longer than a compound document's
    // header. The message for a missing file gives its whole path, the others only the file name.
    const struct
    {
        QString file;
        QString message;
    } cases[] = {
        {write(QStringLiteral("book.xls"), QByteArray("PK\x03\x04", 4) + QByteArray(600, 'x')),
         QStringLiteral("只能导入Excel 97-2003格式的工作簿（.xls）：book.xls")},
        {write(QStringLiteral("text.xls"), "客户名称,联系人\n甲公司,张三\n"),
         QStringLiteral("只能导入Excel 97-2003格式的工作簿（.xls）：text.xls")},
        {write(QStringLiteral("cut.xls"), good.left(good.size() / 2)),
         QStringLiteral("文件已损坏或不完整，无法导入：cut.xls")},
        {write(QStringLiteral("order.xls"), wrongOrder), QStringLiteral("文件已损坏或不完整，无法导入：order.xls")},
        {write(QStringLiteral("flipped.xls"), flippedSheet),
         QStringLiteral("文件已损坏或不完整，无法导入：flipped.xls")},
        {fixture(QStringLiteral("protected.xls")), QStringLiteral("文件受密码保护，无法导入：protected.xls")},
        {dir.filePath(QStringLiteral("missing.xls")),
         QStringLiteral("文件不存在或无法读取：") + dir.filePath(QStringLiteral("missing.xls"))},
    };
    // Only the opening is called and no table is asked for, so each refusal has to come from
    // there.
    for (const auto &c : cases)
        EXPECT_EQ(errorOf([&] { kzOpenExcelSource(c.file); }), c.message) << c.file.toStdString();
}

TEST(ImportSourceExcel, BoundsJustBelowAndAbove)
{
    BoundsScope scope;
    const QString file = fixture(QStringLiteral("sources.xls"));
    const qint64 size = QFileInfo(file).size();
    // The bound is inclusive: a file of exactly this size opens, and one byte less in the bound
    // refuses it.
    KzImportBounds::current().workbookBytes = size;
    EXPECT_EQ(errorOf([&] { kzOpenExcelSource(file); }), QString());
    KzImportBounds::current().workbookBytes = size - 1;
    EXPECT_EQ(errorOf([&] { kzOpenExcelSource(file); }), QStringLiteral("文件超过64MB，无法导入：sources.xls"));
    KzImportBounds::current().workbookBytes = size;

    auto source = kzOpenExcelSource(file);
    // The source was opened before this change, so the bound is looked up when columns() is
    // called. The sheet has nine columns: nine pass, eight refuse.
    KzImportBounds::current().columns = 9;
    EXPECT_EQ(source->columns(QStringLiteral("Types")).size(), 9);
    KzImportBounds::current().columns = 8;
    EXPECT_EQ(errorOf([&] { source->columns(QStringLiteral("Types")); }),
              QStringLiteral("数据表“Types”超过8列，无法导入。"));
    // Raised again so that the reads below can fail only on the length of a cell.
    KzImportBounds::current().columns = 1024;

    // "2024-03-05 10:30:00", the longest text of the row, has 19 characters.
    KzImportBounds::current().cellCharacters = 19;
    EXPECT_EQ(allRows(*source, QStringLiteral("Types")).size(), 1);
    // The message counts from 1 and leaves out the heading row: the text of 19 characters is in
    // the first data row at index 5, hence row 1, column 6.
    KzImportBounds::current().cellCharacters = 18;
    EXPECT_EQ(errorOf([&] { allRows(*source, QStringLiteral("Types")); }),
              QStringLiteral("第1行第6列超过18个字符，导入已在此行停止，此前各行已经导入。"));
}

TEST(ImportSourceOdbc, SqliteTablesQuotedNamesAndMemoBound)
{
    odbcFolder();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("source.db"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    // Twice the bound of 1048576 characters; the next value is exactly at it.
    const QByteArray big = QByteArray(2 * 1024 * 1024, 'x');
    const QByteArray edge = QByteArray(1024 * 1024, 'y');
    // One table is named it's "odd", with its double quotes doubled for SQL. Both kinds of quote
    // are in the name, so a query that inserted it without quoting would not parse.
    const QByteArray sql = "create table \"客户\" (名称 text, 电话 text, 金额 real);"
                           "insert into \"客户\" values ('甲公司', '13900000001', 1200.5);"
                           "insert into \"客户\" values ('乙公司', null, null);"
                           "create table \"it's \"\"odd\"\"\" (a text);"
                           "insert into \"it's \"\"odd\"\"\" values ('1');"
                           "create table memo (m text);"
                           "insert into memo values ('"
        + edge + "');insert into memo values ('" + big + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    KzOdbcSettings settings;
    settings.kind = KzOdbcSettings::Kind::Other;
    // Names the driver by its section in the test's driver list and the file directly, so no
    // configured data source is needed.
    settings.dataSource = QStringLiteral("DRIVER={KzSQLite};Database=") + file;
    auto source = kzOpenOdbcSource(settings);
    const QStringList tables = source->tables();
    EXPECT_TRUE(tables.contains(QStringLiteral("客户")));
    EXPECT_TRUE(tables.contains(QStringLiteral("it's \"odd\"")));
    EXPECT_EQ(source->columns(QStringLiteral("客户")),
              (QStringList{QStringLiteral("名称"), QStringLiteral("电话"), QStringLiteral("金额")}));
    EXPECT_EQ(source->rowCount(QStringLiteral("客户")), 2);
    EXPECT_EQ(source->rowCount(QStringLiteral("it's \"odd\"")), 1);
    const QList<QVariantList> rows = allRows(*source, QStringLiteral("客户"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).at(0).toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(rows.at(0).at(1).toString(), QStringLiteral("13900000001"));
    EXPECT_EQ(rows.at(0).at(2).toString(), QStringLiteral("1200.5"));
    EXPECT_TRUE(rows.at(1).at(1).isNull());
    // A name that is not one of the source's own tables is never sent.
    EXPECT_EQ(errorOf([&] { source->rowCount(QStringLiteral("客户\"; drop table memo; --")); }),
              QStringLiteral("数据源中没有数据表“客户\"; drop table memo; --”。"));
    // A memo of exactly 1 MiB is read, the one of 2 MiB stops at its row.
    auto reader = source->rows(QStringLiteral("memo"));
    QVariantList values;
    // The rows are read one at a time: the first is delivered before the second one fails, which
    // is what lets an import keep the rows before the error.
    ASSERT_TRUE(reader->next(values));
    EXPECT_EQ(values.at(0).toString().size(), 1024 * 1024);
    EXPECT_EQ(errorOf([&] { reader->next(values); }),
              QStringLiteral("第2行第1列超过1048576个字符，导入已在此行停止，此前各行已经导入。"));
}

TEST(ImportSourceOdbc, PasswordsStayOutOfTypedStringsAndFailuresNameTheSource)
{
    odbcFolder();
    KzOdbcSettings typed;
    typed.kind = KzOdbcSettings::Kind::Other;
    // The text contains a PWD entry. The expected message is about the password and not about a
    // failed connection, so the text is checked before connecting.
    typed.dataSource = QStringLiteral("DRIVER={KzPostgres};Server=127.0.0.1;PWD=secret");
    EXPECT_EQ(errorOf([&] { kzOpenOdbcSource(typed); }),
              QStringLiteral("连接字符串中不能包含密码，请在密码框中输入。"));

    KzOdbcSettings missing;
    missing.kind = KzOdbcSettings::Kind::Other;
    // A bare name without "=" is taken as the name of a data source, and the failure message
    // repeats it.
    missing.dataSource = QStringLiteral("KzNoSuchSource");
    EXPECT_EQ(errorOf([&] { kzOpenOdbcSource(missing); }),
              QStringLiteral("无法连接数据源“KzNoSuchSource”，请检查设置。"));

    // SQL Server through FreeTDS: Windows authentication is the trusted
    // login, a server login carries its user; the password is never part of
    // the text.
    KzOdbcSettings server;
    // The strings below are only built and compared, so no server or FreeTDS driver is needed. The
    // first one relies on trusted being true by default.
    server.kind = KzOdbcSettings::Kind::SqlServer;
    server.server = QStringLiteral("db1");
    server.database = QStringLiteral("crm");
    EXPECT_EQ(server.connectionString(),
              QStringLiteral("DRIVER={FreeTDS};Server=db1;Database=crm;Trusted_Connection=yes"));
    server.trusted = false;
    server.user = QStringLiteral("sa");
    // The semicolon would end the entry if the password were written into the string; the expected
    // text has no password entry at all.
    server.password = QStringLiteral("p;w");
    EXPECT_EQ(server.connectionString(), QStringLiteral("DRIVER={FreeTDS};Server=db1;Database=crm;UID=sa"));

    KzOdbcSettings access;
    access.kind = KzOdbcSettings::Kind::Access;
    // A semicolon separates entries in a connection string, so the path is put in braces to stay
    // one value.
    access.file = QStringLiteral("/data/a;b.mdb");
    EXPECT_EQ(access.connectionString(), QStringLiteral("DRIVER={MDBTools};DBQ={/data/a;b.mdb}"));
    QTemporaryDir dir;
    QFile mdb(dir.filePath(QStringLiteral("locked.mdb")));
    ASSERT_TRUE(mdb.open(QIODevice::WriteOnly));
    // One byte is no Access database, so the refusal cannot come from the contents: it follows
    // from a password being given.
    mdb.write("x");
    mdb.close();
    access.file = mdb.fileName();
    access.password = QStringLiteral("secret");
    EXPECT_EQ(errorOf([&] { kzOpenOdbcSource(access); }), QStringLiteral("文件受密码保护，无法导入：locked.mdb"));
}

TEST(ImportSourceOdbc, PostgresTypesAsText)
{
    if (!TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    odbcFolder();
    const TestPgServer pg = TestPgServer::fromEnvironment();
    // The name returned is the one to connect to and to drop at the end.
    const QString name = pg.createDatabase(QStringLiteral("kz_import_src"));
    PGconn *conn = PQconnectdb(pg.connectionString(name).toUtf8().constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    // PQexec runs both statements and returns the result of the last one, or of the first that
    // fails, so one status check covers the table and the row.
    PGresult *r = PQexec(conn,
                         "create table \"来源\" (名称 text, 日期 date, 时刻 timestamp, 是 boolean, "
                         "金额 numeric(19,4), 数 double precision, 大 bigint);"
                         "insert into \"来源\" values ('甲公司', '2024-03-05', '2024-03-05 10:30:00', true, "
                         "1200.5000, 0.1, 13900000001);");
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);

    KzOdbcSettings settings;
    settings.kind = KzOdbcSettings::Kind::Other;
    // With BoolsAsChar=0 the driver reports a boolean column as a bit type instead of as
    // characters; it is expected as "true" below. The user and the password go in their own
    // fields, since a typed string with a password is refused.
    settings.dataSource = QStringLiteral("DRIVER={KzPostgres};Server=%1;Port=%2;Database=%3;BoolsAsChar=0")
                              .arg(pg.host)
                              .arg(pg.port)
                              .arg(name);
    settings.user = pg.user;
    settings.password = pg.password;
    auto source = kzOpenOdbcSource(settings);
    EXPECT_TRUE(source->tables().contains(QStringLiteral("来源")));
    EXPECT_EQ(source->rowCount(QStringLiteral("来源")), 1);
    const QList<QVariantList> rows = allRows(*source, QStringLiteral("来源"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).at(0).toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(rows.at(0).at(1).toString(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(rows.at(0).at(2).toString(), QStringLiteral("2024-03-05 10:30:00"));
    EXPECT_EQ(rows.at(0).at(3).toString(), QStringLiteral("true"));
    // The column keeps four decimals, 1200.5000, and the trailing zeros are dropped.
    EXPECT_EQ(rows.at(0).at(4).toString(), QStringLiteral("1200.5"));
    EXPECT_EQ(rows.at(0).at(5).toString(), QStringLiteral("0.1"));
    EXPECT_EQ(rows.at(0).at(6).toString(), QStringLiteral("13900000001"));
    // The driver gives texts as Unicode, and those are bounded as they are
    // read: "13900000001" fits eleven characters, "甲公司" stops its row at two.
    {
        BoundsScope bounds;
        // The timestamp becomes 19 characters and still passes a bound of 11, so this bound does
        // not apply to values that the driver gives as dates and times.
        KzImportBounds::current().textCharacters = 11;
        EXPECT_EQ(allRows(*source, QStringLiteral("来源")).size(), 1);
        KzImportBounds::current().textCharacters = 2;
        EXPECT_EQ(errorOf([&] { allRows(*source, QStringLiteral("来源")); }),
                  QStringLiteral("第1行第1列超过2个字符，导入已在此行停止，此前各行已经导入。"));
    }
    // Closes the connection first: PostgreSQL does not drop a database that still has sessions
    // connected to it.
    source.reset();
    pg.dropDatabase(name);
}

// A workbook that crashes FreeXL 1.0.6 (it killed the client inside
// freexl_open) costs its reader only: the file "cannot be read", and the
// next workbook reads as ever.
TEST(ImportSourceExcel, AWorkbookThatCrashesFreeXLCostsOnlyItsReader)
{
    EXPECT_EQ(errorOf([] { kzOpenExcelSource(fixture(QStringLiteral("crashes-freexl.xls"))); }),
              QStringLiteral("文件无法读取（读取时出错或超时）：crashes-freexl.xls"));
    auto source = kzOpenExcelSource(fixture(QStringLiteral("customers.xls")));
    EXPECT_EQ(source->rowCount(QStringLiteral("客户")), 6);
}

// A reader that hangs, floods, lies, fails or dies: every time the file
// "cannot be read" within the reader's bounds, and the client goes on.
TEST(ImportSourceExcel, AReaderThatHangsFloodsLiesOrDiesCannotReadTheFile)
{
    BoundsScope scope;
    struct ReaderScope
    {
        // The reader program is set for the whole process. Without this, later tests would open
        // their workbooks with the last script of this one.
        ~ReaderScope() { useBuiltWorkbookReader(); }
    } reader;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto script = [&](const QString &name, const QByteArray &body) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        // Closed before it is run, as Linux refuses to execute a file that is still open for
        // writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return f.fileName();
    };
    // Lowered so that the scripts hit a bound quickly: one second of time, 64 KiB of reply.
    KzImportBounds::current().readerSeconds = 1;
    KzImportBounds::current().readerReplyBytes = 64 * 1024;
    const QString cannot = QStringLiteral("文件无法读取（读取时出错或超时）：sources.xls");
    // The scripts use exec where they can, so that the reader is a single process and stopping it
    // leaves no child behind. The slow flood sends 4096 bytes every 0.05 seconds and passes 64 KiB
    // after 16 pieces, in about a second, far below its 60 seconds. Its loop ends when head can no
    // longer write.
    const struct
    {
        const char *name;
        QString program;
        int seconds = 1; // the reader's time bound
    } readers[] = {
        {"hangs", script(QStringLiteral("hang"), "exec sleep 30")},
        {"floods", script(QStringLiteral("flood"), "exec yes KZXLS1")},
        // slowly enough for a long time bound to outlast the test: only the
        // size bound stops it
        {"floods slowly",
         script(QStringLiteral("slow-flood"), "while :; do head -c 4096 /dev/zero || exit; sleep 0.05; done"), 60},
        {"claims four billion sheets", script(QStringLiteral("lie"), "printf 'KZXLS1\\r\\n\\000\\377\\377\\377\\377'")},
        {"sends nothing", script(QStringLiteral("silent"), "exit 0")},
        {"fails", script(QStringLiteral("fail"), "exit 1")},
        {"crashes", script(QStringLiteral("crash"), "kill -SEGV $$")},
        {"is missing", dir.filePath(QStringLiteral("no-such-reader"))},
    };
    const QString workbook = fixture(QStringLiteral("sources.xls"));
    for (const auto &r : readers) {
        kzSetWorkbookReaderProgram(r.program);
        // Set in each round, because the slow flood needs a longer bound than the others.
        KzImportBounds::current().readerSeconds = r.seconds;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(errorOf([&] { kzOpenExcelSource(workbook); }), cannot) << r.name;
        // 20 seconds is less than the 30 that the hanging script sleeps and the 60 allowed to the
        // slow flood, so staying below it shows that a bound ended the reader and not the script's
        // own end or the long time limit.
        EXPECT_LT(clock.elapsed(), 20000) << r.name;
    }
}

// A FIFO (or a device, or a folder) is refused at once, without waiting for
// a writer that never comes.
TEST(ImportSourceExcel, AnythingButARegularFileIsRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.xls"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A writer that turns up late, so that a client that waits for one shows
    // as slow instead of hanging the suite.
    std::atomic<bool> done{false};
    // Waits up to 30 times 100 ms, about 3 seconds, unless the test is done sooner. That is more
    // than the 2 seconds allowed below, so a client that waits for a writer fails the time check.
    std::thread lateWriter([&] {
        for (int i = 0; i < 30 && !done; ++i)
            QThread::msleep(100);
        while (!done) {
            // Without O_NONBLOCK this open would itself wait for a reader. With it, the call fails
            // while nobody reads, and the loop tries again.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            QThread::msleep(50);
        }
    });
    const QString notAFile = QStringLiteral("不是普通文件，无法导入：");
    const struct
    {
        const char *name;
        QString path;
        QString expected;
    } cases[] = {
        {"FIFO", fifo, notAFile + QStringLiteral("pipe.xls")},
        {"device", QStringLiteral("/dev/null"), notAFile + QStringLiteral("null")},
        {"folder", dir.path(), notAFile + QFileInfo(dir.path()).fileName()},
        {"missing", dir.filePath(QStringLiteral("none.xls")),
         QStringLiteral("文件不存在或无法读取：") + dir.filePath(QStringLiteral("none.xls"))},
    };
    for (const auto &c : cases) {
        QElapsedTimer clock;
        clock.start();
        // EXPECT and not ASSERT: returning from here would destroy a thread that has not been
        // joined, which ends the whole program.
        EXPECT_EQ(errorOf([&] { kzOpenExcelSource(c.path); }), c.expected) << c.name;
        EXPECT_LT(clock.elapsed(), 2000) << c.name;
    }
    // Must come before join(), since the thread loops until it sees this flag.
    done = true;
    lateWriter.join();
}

// A small workbook whose cells read out pass the reply bound is refused
// for that, not as a file over the size bound.
TEST(ImportSourceExcel, CellsOverTheReplyBoundAreNamedAsSuch)
{
    BoundsScope scope;
    // The expected message repeats this bound as 100B. With 2 MiB the same workbook opens and has
    // its six rows, so nothing else about it was refused.
    KzImportBounds::current().readerReplyBytes = 100;
    EXPECT_EQ(errorOf([] { kzOpenExcelSource(fixture(QStringLiteral("customers.xls"))); }),
              QStringLiteral("文件中的数据读出后超过100B，无法导入：customers.xls"));
    KzImportBounds::current().readerReplyBytes = 2 * 1024 * 1024;
    EXPECT_EQ(kzOpenExcelSource(fixture(QStringLiteral("customers.xls")))->rowCount(QStringLiteral("客户")), 6);
}

TEST(ImportSourceOdbc, TextsAreDecodedInTheSourcesCharacterSetAndBadOnesAreUnreadable)
{
    odbcFolder();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gbk.db"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "create table t (n integer, name text, data blob)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt *insert = nullptr;
    // The values are bound instead of written into the SQL text, since they include a NUL and
    // bytes that are not valid UTF-8.
    ASSERT_EQ(sqlite3_prepare_v2(db, "insert into t values (?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
    const QByteArray gbk = QByteArray::fromHex("bcd7b9abcbbe");    // 甲公司 in GBK
    const QByteArray big5 = QByteArray::fromHex("a5d2a4bda571");   // 甲公司 in BIG5
    const QByteArray withNul = QByteArray("\xe4\xb8\x81\x00x", 5); // 丁, a NUL, x
    // A blob name stays a blob, even in a column declared as text, so the first two rows give the
    // same GBK bytes in both storage forms. The last row pairs bytes that fit none of the sets
    // tried with BIG5 text.
    const struct
    {
        QByteArray name;
        bool nameAsBlob;
        QByteArray data;
    } rows[] = {
        {gbk, false, QStringLiteral("乙公司").toUtf8()},
        {gbk, true, QByteArray()},
        {QStringLiteral("丙公司").toUtf8(), false, withNul},
        {QByteArray("\xff\xfe\x80"), true, big5},
    };
    int n = 0;
    for (const auto &r : rows) {
        // A statement that has been stepped must be reset before new values can be bound; on the
        // first round this does nothing.
        sqlite3_reset(insert);
        sqlite3_bind_int(insert, 1, ++n);
        if (r.nameAsBlob)
            sqlite3_bind_blob(insert, 2, r.name.constData(), int(r.name.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_text(insert, 2, r.name.constData(), int(r.name.size()), SQLITE_TRANSIENT);
        // A default-constructed QByteArray is null and is stored as NULL, which differs from an
        // empty blob.
        if (r.data.isNull())
            sqlite3_bind_null(insert, 3);
        else
            sqlite3_bind_blob(insert, 3, r.data.constData(), int(r.data.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    }
    // Finalised before closing, because sqlite3_close refuses while a statement is still open.
    sqlite3_finalize(insert);
    sqlite3_close(db);

    KzOdbcSettings settings;
    settings.kind = KzOdbcSettings::Kind::Other;
    settings.dataSource = QStringLiteral("DRIVER={KzSQLite};Database=") + file;
    // Unreadable is asked first, so that such a cell shows as unreadable whatever isNull() says
    // about it.
    const auto shown = [](const QVariant &v) {
        return kzIsUnreadable(v) ? QStringLiteral("<unreadable>")
            : v.isNull()         ? QStringLiteral("<null>")
                                 : v.toString();
    };
    // Takes the settings by reference and opens a new source on each call, so a character set
    // changed below applies to the next read.
    const auto read = [&] {
        QStringList cells;
        auto source = kzOpenOdbcSource(settings);
        for (const QVariantList &row : allRows(*source, QStringLiteral("t")))
            cells << shown(row.at(1)) + u'|' + shown(row.at(2));
        return cells;
    };
    // Automatic: UTF-8 where the bytes are UTF-8, GBK otherwise; a blob
    // holding text is that text; a NUL or bytes of no set are unreadable.
    const QStringList automatic = read();
    ASSERT_EQ(automatic.size(), 4);
    EXPECT_EQ(automatic.mid(0, 3),
              (QStringList{QStringLiteral("甲公司|乙公司"), QStringLiteral("甲公司|<null>"),
                           QStringLiteral("丙公司|<unreadable>")}));
    // Only the name is fixed here. How the BIG5 bytes read in automatic mode is left open, since
    // bytes of one set can happen to be valid in another.
    EXPECT_TRUE(automatic.at(3).startsWith(QStringLiteral("<unreadable>|"))) << automatic.at(3).toStdString();
    // With the set named, the same bytes read as 甲公司, while the name stays unreadable because its
    // bytes are not BIG5 either.
    settings.charset = QStringLiteral("BIG5");
    EXPECT_EQ(read().at(3), QStringLiteral("<unreadable>|甲公司"));
    settings.charset = QStringLiteral("KZ-NO-SUCH-SET");
    EXPECT_EQ(errorOf([&] { kzOpenOdbcSource(settings); }),
              QStringLiteral("不支持字符集“KZ-NO-SUCH-SET”，请检查文字编码。"));
}

} // namespace

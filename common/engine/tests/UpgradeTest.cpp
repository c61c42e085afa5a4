/*
 * Takes a fresh database back to an older form, connects an engine to it, and checks which schema
 * changes the connect makes and what happens to the data. Most cases run once for each engine kind
 * and build their own database with EngineTestDb, so their destructive fixtures do not meet. A
 * table of database forms pairs each fixture with the statements expected from the first connect,
 * and a statement trace set before the connect records what really ran. One case holds a
 * PostgreSQL advisory lock to make two engines upgrade the same database together. The last two
 * compare the upgrade's own catalogue readers with PostgreSQL's standard views.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>

#include "EngineTestDb.h"
#include "common/engine/KzSchemaUpgrade.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"

class UpgradeTest : public EngineKindTest
{
};

// An older database (a missing column, money held as floating point, document
// contents held as bytes, no mail index) is brought up to date on connect,
// and the next connect finds nothing left to do.
TEST_P(UpgradeTest, AnOlderDatabaseIsUpgradedInPlace)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    // TKzDBType::ADO stands for PostgreSQL throughout these tests; the other parameter value gets
    // the SQLite statements.
    const bool pg = GetParam() == TKzDBType::ADO;
    db.exec(QStringLiteral("alter table Quote_Detail drop column Product_Serial"));
    db.exec(QStringLiteral("drop table Mail_Index"));
    // The row goes in while Mail_Index is gone, so the only way M-1 can reach the index is for the
    // connect to fill the new table from the mail already stored.
    db.exec(QStringLiteral("insert into Mail_Info (Mail_Info_ID) values ('M-1')"));
    // PostgreSQL fixes a type for the whole column, so the old form is made by altering columns.
    // SQLite keeps a type with each value, so storing one blob is enough there, and the money
    // columns have nothing to convert.
    if (pg) {
        db.exec(QStringLiteral("alter table Product_Num alter column Product_Num_Amount type double precision"));
        db.exec(QStringLiteral("alter table Stock_Detail alter column Product_Num type double precision"));
        db.exec(QStringLiteral("alter table Sale_Order_Detail alter column Product_Num type double precision"));
        db.exec(QStringLiteral("alter table Document_File alter column Document_File_Content type bytea "
                               "using convert_to(Document_File_Content, 'LATIN1')"));
        // The four bytes 61 62 63 01 must come back as the text abc followed by character 1. The
        // control character shows that the conversion keeps bytes that are not printable.
        db.exec(QStringLiteral(
            "insert into Document_File (Document_File_ID, Document_File_Content) values ('F1', '\\x61626301'::bytea)"));
        db.exec(QStringLiteral("insert into Product_Num (Product_Num_ID, Product_Num_Amount) values ('N1', 2.5)"));
    } else {
        db.exec(QStringLiteral(
            "insert into Document_File (Document_File_ID, Document_File_Content) values ('F1', x'61626301')"));
    }
    // The upgrade runs inside this connect, so everything that makes the database old has to be
    // done before it.
    auto ro = db.connect();
    EXPECT_TRUE(ro->database()
                    .columnNames(QStringLiteral("Quote_Detail"))
                    .contains(QStringLiteral("Product_Serial"), Qt::CaseInsensitive));
    EXPECT_TRUE(ro->hasTable(QStringLiteral("Mail_Index")));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Index where Mail_Index_Text='M-1'")), 1);
    const KzDataPacket doc =
        ro->GetData(QStringLiteral("select Document_File_Content from Document_File where Document_File_ID='F1'"));
    ASSERT_EQ(doc.rows.size(), 1);
    EXPECT_EQ(doc.rows.at(0).at(0).toString(), QStringLiteral("abc\x01"));
    if (pg) {
        // The condition 1=2 returns no rows but still describes the field, so the type can be
        // checked on tables that are empty.
        for (const char *probe : {"select Product_Num_Amount from Product_Num", "select Product_Num from Stock_Detail",
                                  "select Product_Num from Sale_Order_Detail"}) {
            const KzDataPacket p = ro->GetData(QString::fromLatin1(probe) + QStringLiteral(" where 1=2"));
            EXPECT_EQ(p.fields.at(0).type, KzFieldType::Currency) << probe;
        }
        // Unquoted names are stored in lower case by PostgreSQL, hence the lower-case literals.
        // The count covers every table with such a column, not only the three altered above.
        EXPECT_EQ(db.count(QStringLiteral(
                      "select count(*) from information_schema.columns where data_type='double precision' "
                      "and column_name in ('product_num', 'product_num_amount')")),
                  0);
        // KzMoney counts ten-thousandths: 2.5 stored as floating point becomes 2.5 x 10000 = 25000
        // units after the conversion to numeric.
        EXPECT_EQ(
            ro->GetData(QStringLiteral("select Product_Num_Amount from Product_Num")).rows.at(0).at(0).value<KzMoney>(),
            KzMoney::fromUnits(25000));
    } else {
        // typeof looks at the stored value, so a count of 0 means the blob itself was rewritten as
        // text.
        EXPECT_EQ(
            db.count(QStringLiteral("select count(*) from Document_File where typeof(Document_File_Content)='blob'")),
            0);
    }
    // Done once: a second connect finds everything current.
    TKzRemoteObject again;
    again.setDataBaseType(GetParam());
    QStringList writes;
    // The trace must be set before ConnectDB, because the statements of interest run during that
    // call. It appends to a local list by reference, so the list is declared ahead of the connect
    // and read only after it.
    again.setStatementTrace([&](const QString &sql) {
        const QString s = sql.trimmed().toLower();
        if (s.startsWith(QLatin1String("alter")) || s.startsWith(QLatin1String("create"))
            || s.startsWith(QLatin1String("insert")))
            writes << sql;
    });
    again.ConnectDB(db.connStr());
    EXPECT_TRUE(writes.isEmpty()) << writes.join(u'\n').toStdString();
}

// Tables, columns and indexes that the schema gained after a database was
// made are added on its next connect, with the schema's types and defaults.
TEST_P(UpgradeTest, WhatTheSchemaGainedReachesAnExistingDatabase)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    // This row is stored before the two columns are dropped, so it shows what an added column
    // holds for rows that already exist.
    db.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name) values ('C1', 'before')"));
    db.exec(QStringLiteral("drop table Consignment"));
    db.exec(QStringLiteral("drop index IX_Customers_Name"));
    db.exec(QStringLiteral("alter table Customers drop column Cust_Demand5"));
    db.exec(QStringLiteral("alter table Customers drop column Cust_Memo"));
    auto ro = db.connect();
    EXPECT_TRUE(ro->hasTable(QStringLiteral("Consignment")));
    const QStringList columns = ro->database().columnNames(QStringLiteral("Customers"));
    // The comparison is case-sensitive, so on PostgreSQL too columnNames has to give the schema's
    // spelling and not the folded lower-case name.
    EXPECT_TRUE(columns.contains(QStringLiteral("Cust_Demand5")));
    EXPECT_TRUE(columns.contains(QStringLiteral("Cust_Memo")));
    // PostgreSQL folded the unquoted index name to lower case when it was created, while
    // sqlite_master keeps the spelling of the create statement. Each query therefore looks for its
    // own form of the same name.
    const QString indexes = GetParam() == TKzDBType::ADO
        ? QStringLiteral("select count(*) from pg_indexes where indexname='ix_customers_name'")
        : QStringLiteral("select count(*) from sqlite_master where type='index' and name='IX_Customers_Name'");
    EXPECT_EQ(db.count(indexes), 1);
    // The Boolean came back NOT NULL DEFAULT 0, also for the row that was there.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_Demand5=0")), 1);
    const KzDataPacket p =
        ro->GetData(QStringLiteral("select Cust_Demand5, Cust_Memo from Customers where Cust_ID='C1'"));
    EXPECT_EQ(p.fields.at(0).type, KzFieldType::Boolean);
    EXPECT_EQ(p.fields.at(1).type, KzFieldType::Memo);
    // A memo column is added without a value for old rows: null arrives as an invalid variant,
    // unlike the Boolean, which has its default.
    EXPECT_FALSE(p.rows.at(0).at(1).isValid());
    // The table is usable at once, with its money column exact.
    ro->ExecSQL(
        QStringLiteral("insert into Consignment (Consignment_ID, Consignment_Expense) values ('E1', 12.5)\ngo"));
    // 12.5 is 125000 ten-thousandths. An exact match shows that the recreated column has the money
    // type and not a floating one.
    EXPECT_EQ(
        ro->GetData(QStringLiteral("select Consignment_Expense from Consignment")).rows.at(0).at(0).value<KzMoney>(),
        KzMoney::fromUnits(125000));
}

namespace {

// One form a database may have on connect: the fixture that gives it and the
// upgrade statements a connect runs on it, each by its opening words, in
// order.
struct DatabaseShape
{
    // Shown with each failure through SCOPED_TRACE, so it should tell one form from the others.
    const char *name;
    // Set for forms that depend on a column's declared type. They are skipped on SQLite, and their
    // liteStatements stay empty because they are not read.
    bool postgresOnly;
    // Run in order on a fresh database of the current schema. One list serves both engines: on
    // SQLite the statements that start with "alter table Document_File" are left out, and on
    // PostgreSQL the x'61626301' literal is rewritten.
    std::vector<const char *> fixture;
    // Matched without regard to case as the beginning of each traced statement. The trailing space
    // in many of them ends the name, so that a longer name with the same start does not match.
    std::vector<const char *> pgStatements;
    std::vector<const char *> liteStatements;
};

const std::vector<DatabaseShape> &databaseShapes()
{
    // The expected order is part of the test. Conversions come first, then what is missing; in the
    // last form the index on the existing Quote_Detail precedes the new Consignment table, whose
    // own indexes follow it. In "float quantities" the fixture changes one table, yet four alter
    // statements are expected, since one floating quantity column has all four tables converted. A
    // new upgrade step in the engine needs its opening words added here at the place where it
    // runs.
    static const std::vector<DatabaseShape> shapes{
        {"current", false, {}, {}, {}},
        {"missing column",
         false,
         {"alter table Quote_Detail drop column Product_Serial"},
         {"ALTER TABLE Quote_Detail ADD COLUMN Product_Serial "},
         {"ALTER TABLE Quote_Detail ADD COLUMN Product_Serial "}},
        {"missing index",
         false,
         {"drop index IX_Customers_Name"},
         {"CREATE INDEX IX_Customers_Name ON Customers "},
         {"CREATE INDEX IX_Customers_Name ON Customers "}},
        {"missing table",
         false,
         {"drop table Consignment"},
         {"CREATE TABLE Consignment ", "CREATE INDEX IX_Consignment_Cust ON Consignment ",
          "CREATE INDEX IX_Consignment_Expressage ON Consignment "},
         {"CREATE TABLE Consignment ", "CREATE INDEX IX_Consignment_Cust ON Consignment ",
          "CREATE INDEX IX_Consignment_Expressage ON Consignment "}},
        {"float money",
         true,
         {"alter table Product_Num alter column Product_Num_Amount type double precision"},
         {"alter table Product_Num alter column Product_Num_Amount type numeric(19,4)"},
         {}},
        {"float quantities",
         true,
         {"alter table Sale_Order_Detail alter column Product_Num type real"},
         {"alter table Sale_Order_Detail alter column Product_Num type numeric(19,4)",
          "alter table Saleback_Order_Detail alter column Product_Num type numeric(19,4)",
          "alter table Stock_Detail alter column Product_Num type numeric(19,4)",
          "alter table Stockback_Detail alter column Product_Num type numeric(19,4)"},
         {}},
        // Bytes in SQLite are a value's type, not the column's: the fixture
        // stores one.
        {"document bytes",
         false,
         {"alter table Document_File alter column Document_File_Content type bytea "
          "using convert_to(Document_File_Content, 'LATIN1')",
          "insert into Document_File (Document_File_ID, Document_File_Content) values ('F1', x'61626301')"},
         {"alter table Document_File alter column Document_File_Content type text "},
         {"update Document_File set Document_File_Content=cast(Document_File_Content as text) "}},
        // The conversion builds Mail_Index; what is then missing must be read
        // after it, or the table is made twice.
        {"document bytes without mail index, a column missing",
         false,
         {"alter table Document_File alter column Document_File_Content type bytea "
          "using convert_to(Document_File_Content, 'LATIN1')",
          "insert into Document_File (Document_File_ID, Document_File_Content) values ('F1', x'61626301')",
          "drop table Mail_Index", "insert into Mail_Info (Mail_Info_ID) values ('M-1')",
          "alter table Customers drop column Cust_Memo"},
         {"alter table Document_File alter column Document_File_Content type text ", "CREATE TABLE Mail_Index ",
          "CREATE INDEX IX_Mail_Index_Text ON Mail_Index ", "insert into Mail_Index (Mail_Index_Text) select ",
          "ALTER TABLE Customers ADD COLUMN Cust_Memo "},
         {"update Document_File set Document_File_Content=cast(Document_File_Content as text) ",
          "CREATE TABLE Mail_Index ", "CREATE INDEX IX_Mail_Index_Text ON Mail_Index ",
          "insert into Mail_Index (Mail_Index_Text) select ", "ALTER TABLE Customers ADD COLUMN Cust_Memo "}},
        {"float money, missing table and index",
         true,
         {"alter table Product_Num alter column Product_Num_Amount type double precision", "drop table Consignment",
          "drop index IX_Quote_Detail_Head"},
         {"alter table Product_Num alter column Product_Num_Amount type numeric(19,4)",
          "CREATE INDEX IX_Quote_Detail_Head ON Quote_Detail ", "CREATE TABLE Consignment ",
          "CREATE INDEX IX_Consignment_Cust ON Consignment ", "CREATE INDEX IX_Consignment_Expressage ON Consignment "},
         {}},
    };
    return shapes;
}

// What a connect writes to the schema, and how often it reads the column
// catalogue.
struct ConnectTrace
{
    QStringList upgrades;
    int columnReads = 0;
};

// Uses a new engine object for each call, so a second call on the same database reads everything
// again and cannot rely on what the first one learned. The trace is declared before the engine
// whose callback refers to it, and so outlives it.
ConnectTrace traceConnect(TKzDBType type, const QString &connStr)
{
    ConnectTrace trace;
    TKzRemoteObject ro;
    ro.setDataBaseType(type);
    ro.setStatementTrace([&](const QString &sql) {
        const QString s = sql.trimmed();
        // Any alter or create counts, but an insert or update counts only when it touches the two
        // tables the upgrade converts or fills. Other rows a connect may write do not disturb the
        // expected list.
        if (s.startsWith(u"alter", Qt::CaseInsensitive) || s.startsWith(u"create", Qt::CaseInsensitive)
            || s.startsWith(u"insert into Mail_Index", Qt::CaseInsensitive)
            || s.startsWith(u"update Document_File", Qt::CaseInsensitive))
            trace.upgrades << s;
        if (s.contains(u"pg_attribute") || s.contains(u"pragma_table_info"))
            ++trace.columnReads;
    });
    ro.ConnectDB(connStr);
    return trace;
}

} // namespace

// Each form of database gets exactly its upgrades on connect, in order, the
// next connect finds nothing to do, and a connect to a current database reads
// the columns once.
TEST_P(UpgradeTest, EachShapeOfDatabaseGetsItsUpgradesOnce)
{
    const bool pg = GetParam() == TKzDBType::ADO;
    for (const DatabaseShape &shape : databaseShapes()) {
        if (shape.postgresOnly && !pg)
            continue;
        SCOPED_TRACE(shape.name);
        // Each form starts from its own fresh database, so the upgrades of one cannot hide or add
        // to those of the next.
        EngineTestDb db(GetParam(), EngineTestDb::Fresh);
        for (const char *sql : shape.fixture) {
            QString statement = QString::fromLatin1(sql);
            // SQLite has no statement to change a column's type. The insert that follows in the
            // fixture makes the old form there by storing a blob.
            if (statement.startsWith(u"alter table Document_File") && !pg)
                continue;
            // PostgreSQL reads x'...' as a bit string, not as bytes, so the literal is turned into
            // a bytea cast before it runs.
            if (pg)
                statement.replace(QStringLiteral("x'61626301'"), QStringLiteral("'\\x61626301'::bytea"));
            db.exec(statement);
        }
        const ConnectTrace first = traceConnect(GetParam(), db.connStr());
        const std::vector<const char *> &expected = pg ? shape.pgStatements : shape.liteStatements;
        EXPECT_EQ(first.upgrades.size(), qsizetype(expected.size())) << first.upgrades.join(u'\n').toStdString();
        // The size check above does not stop the test, so the loop stays within the shorter list.
        // With three statements expected and two traced, the first two are still compared and the
        // message shows where they part.
        for (qsizetype i = 0; i < qMin(first.upgrades.size(), qsizetype(expected.size())); ++i)
            EXPECT_TRUE(first.upgrades.at(i).startsWith(QLatin1String(expected.at(i)), Qt::CaseInsensitive))
                << first.upgrades.at(i).toStdString() << "\nexpected: " << expected.at(i);
        // The same database again, with nothing changed in between: whatever the first connect
        // upgraded must now be recognised as current, from the catalogue alone.
        const ConnectTrace again = traceConnect(GetParam(), db.connStr());
        EXPECT_TRUE(again.upgrades.isEmpty()) << again.upgrades.join(u'\n').toStdString();
        EXPECT_EQ(again.columnReads, 1);
    }
}

// Engines that read an older database's catalogue before the first of them
// upgraded it: the ones that waited read it again under the lock instead of
// repeating the conversions.
TEST(UpgradeTogetherTest, EnginesThatWaitedSeeTheFirstOnesUpgrade)
{
    KZ_REQUIRE_POSTGRES();
    EngineTestDb db(TKzDBType::ADO, EngineTestDb::Fresh);
    // Covers the content conversion, the money conversion, a missing table and a missing column,
    // so that an engine repeating any of these from an outdated reading would show up as an error
    // or a wrong result.
    for (const char *sql : {"alter table Document_File alter column Document_File_Content type bytea "
                            "using convert_to(Document_File_Content, 'LATIN1')",
                            "alter table Product_Num alter column Product_Num_Amount type double precision",
                            "drop table Mail_Index", "alter table Customers drop column Cust_Memo"})
        db.exec(QString::fromLatin1(sql));
    // The engines' reseed lock, held until both engines wait for it, so that
    // both have read the catalogue as it was.
    const QLatin1String lockKey("324174827860"); // 0x4B7A535154
    TKzDataBase holder(KzDialect::PostgreSQL);
    holder.ConnectDB(db.connStr());
    // A session-level lock: it stays until this same connection unlocks it or closes, so holder
    // has to remain connected up to the unlock below.
    holder.query(QStringLiteral("select pg_advisory_lock(%1)").arg(lockKey));
    QStringList errors;
    QMutex errorsLock;
    QList<QThread *> engines;
    for (int i = 0; i < 2; ++i) {
        // Each thread makes its own engine and connection. The lambda refers to the test's locals,
        // so these must live until the threads have ended. Errors are caught inside because an
        // exception leaving a thread would end the whole program; the mutex guards the list that
        // both threads append to.
        engines << QThread::create([&] {
            try {
                TKzRemoteObject ro;
                ro.setDataBaseType(TKzDBType::ADO);
                ro.ConnectDB(db.connStr());
            } catch (const KzError &e) {
                QMutexLocker locked(&errorsLock);
                errors << e.message();
            }
        });
        engines.last()->start();
    }
    // Restricted to the current database because other tests may be waiting for advisory locks of
    // their own on the same server.
    const QString waiting = QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                           "and wait_event_type = 'Lock' and wait_event = 'advisory'");
    // Polls every 10 ms, at most 3000 times, so for about 30 seconds plus the time of the queries.
    // Releasing the lock earlier could let one engine finish before the other had read the old
    // catalogue, and the case would no longer be tested.
    for (int tries = 0; tries < 3000 && holder.query(waiting).rows.at(0).at(0).toInt() < 2; ++tries)
        QThread::msleep(10);
    // Tells a real double wait from a loop that merely ran out of tries.
    EXPECT_EQ(holder.query(waiting).rows.at(0).at(0).toInt(), 2);
    holder.query(QStringLiteral("select pg_advisory_unlock(%1)").arg(lockKey));
    // The lock is released by now, so the engines go through one after the other; each gets up to
    // 60 seconds. as_const keeps the loop from detaching the list.
    for (QThread *t : std::as_const(engines)) {
        EXPECT_TRUE(t->wait(60000));
        delete t;
    }
    holder.DisConnectDB();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // No column of either name may still have its old type, whichever engine did the conversion.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from information_schema.columns where column_name in "
                                      "('document_file_content', 'product_num_amount') and data_type in ('bytea', "
                                      "'double precision')")),
              0);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from information_schema.columns where table_name = 'customers' "
                                      "and column_name = 'cust_memo'")),
              1);
}

KZ_ENGINE_KINDS(UpgradeTest);

namespace {

// "table|column|type" lines, sorted, of what kzExistingColumns returns.
QStringList existingColumnLines(TKzDataBase &db)
{
    QStringList lines;
    const KzExistingColumns columns = kzExistingColumns(db);
    // The result is a map of maps: table name to column name to type name.
    for (auto table = columns.cbegin(); table != columns.cend(); ++table)
        for (auto column = table->cbegin(); column != table->cend(); ++column)
            lines << table.key() + u'|' + column.key() + u'|' + column.value();
    lines.sort();
    return lines;
}

// Gives the same line format as existingColumnLines, so the two can be compared as plain text. The
// query sets no order, which is why the lines are sorted here too.
QStringList informationSchemaLines(TKzDataBase &db)
{
    QStringList lines;
    for (const KzRow &row :
         db.query(QStringLiteral("select table_name, column_name, data_type from information_schema.columns "
                                 "where table_schema = current_schema()"))
             .rows)
        lines << row.at(0).toString() + u'|' + row.at(1).toString() + u'|' + row.at(2).toString();
    lines.sort();
    return lines;
}

} // namespace

// The upgrade reads the columns from the catalogue; it must see exactly what
// information_schema shows, type names included, also for the columns a
// database may have gained by hand and for a user who may not see them all.
TEST(ExistingColumnsTest, PostgreSqlListsWhatInformationSchemaLists)
{
    KZ_REQUIRE_POSTGRES();
    EngineTestDb db(TKzDBType::ADO, EngineTestDb::Fresh);
    // Roles belong to the cluster, which parallel tests share.
    const QString role = QStringLiteral("kz_reader_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->bounded(1000000));
    // Each object tests one rule of information_schema. A domain shows its base type, so kz_amount
    // reads as double precision, but a domain over a domain reads as USER-DEFINED. Arrays read as
    // ARRAY. A dropped column stays in pg_attribute and must be left out, as must materialized
    // views, sequences and other schemas. The quoted names must keep their capitals.
    for (const char *sql :
         {"create domain kz_amount as double precision", "create domain kz_amounts as numeric(19,4)[]",
          "create domain kz_nested as kz_amount", "create type kz_mood as enum ('calm', 'cross')",
          "create table kz_odd (k varchar(10), f kz_amount, fs kz_amounts, d kz_nested, m kz_mood, a integer[], "
          "b bytea, r real, gone integer, n numeric(19,4), t timestamp)",
          "alter table kz_odd drop column gone", "create table \"Kz_Mixed\" (\"Col\" integer)",
          "create view kz_view as select k, f from kz_odd", "create materialized view kz_kept as select 1 as one",
          "create sequence kz_counter", "create schema kz_other", "create table kz_other.kz_hidden (x integer)"})
        db.exec(QString::fromLatin1(sql));
    db.exec(QStringLiteral("create role %1").arg(role));
    // Grants two columns only, so the role sees part of a table and a check made per table would
    // list too much.
    db.exec(QStringLiteral("grant select (k, r) on kz_odd to %1").arg(role));

    TKzDataBase plain(KzDialect::PostgreSQL);
    plain.ConnectDB(db.connStr());
    const QStringList all = existingColumnLines(plain);
    // Compared as one joined text, so a failure shows the differing lines and not just two unequal
    // lists.
    EXPECT_EQ(all.join(u'\n').toStdString(), informationSchemaLines(plain).join(u'\n').toStdString());
    // The fixture shows what it is meant to.
    for (const char *line : {"kz_odd|f|double precision", "kz_odd|d|USER-DEFINED", "kz_odd|fs|ARRAY",
                             "kz_odd|m|USER-DEFINED", "kz_odd|a|ARRAY", "kz_odd|b|bytea", "kz_odd|r|real",
                             "kz_odd|n|numeric", "Kz_Mixed|Col|integer", "kz_view|f|double precision"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(line))) << line;
    // The absent names are checked directly as well, since the comparison alone would pass if both
    // sides listed them.
    for (const QString &line : all)
        EXPECT_FALSE(line.startsWith(u"kz_kept|") || line.startsWith(u"kz_counter|") || line.startsWith(u"kz_hidden|")
                     || line.startsWith(u"kz_odd|gone|"))
            << line.toStdString();

    // Changes the current user of this connection only; db keeps its own rights and can still
    // remove the role afterwards.
    plain.exec(QStringLiteral("set role %1").arg(role));
    const QStringList limited = existingColumnLines(plain);
    EXPECT_EQ(limited.join(u'\n').toStdString(), informationSchemaLines(plain).join(u'\n').toStdString());
    // The literal result guards against both readers returning the same wrong list, for instance
    // two empty ones.
    EXPECT_EQ(limited.join(u'\n').toStdString(), "kz_odd|k|character varying\nkz_odd|r|real");
    plain.DisConnectDB();
    // PostgreSQL refuses to drop a role that still holds privileges, so its grants are removed
    // first.
    db.exec(QStringLiteral("drop owned by %1").arg(role));
    db.exec(QStringLiteral("drop role %1").arg(role));
}

// The missing-index check reads the index names from the catalogue; they must
// be those pg_indexes lists for the current schema, whatever the index is on.
TEST(ExistingIndexesTest, PostgreSqlListsWhatPgIndexesLists)
{
    KZ_REQUIRE_POSTGRES();
    EngineTestDb db(TKzDBType::ADO, EngineTestDb::Fresh);
    // Covers indexes on unusual owners: a partitioned table, whose index PostgreSQL repeats on the
    // partition under the name kz_parts_2020_k_idx, an expression, and a materialized view. The
    // one in kz_other must not be listed.
    for (const char *sql :
         {"create table kz_parts (k integer, d date) partition by range (d)",
          "create table kz_parts_2020 partition of kz_parts for values from ('2020-01-01') to ('2021-01-01')",
          "create index kz_parts_k on kz_parts (k)",
          "create unique index \"Kz_Mixed_Index\" on Customers (lower(Cust_ID))",
          "create materialized view kz_kept as select 1 as one", "create index kz_kept_one on kz_kept (one)",
          "create schema kz_other", "create table kz_other.kz_hidden (x integer)",
          "create index kz_hidden_x on kz_other.kz_hidden (x)"})
        db.exec(QString::fromLatin1(sql));
    TKzDataBase plain(KzDialect::PostgreSQL);
    plain.ConnectDB(db.connStr());
    // The reader returns index names in lower case, which is why the pg_indexes names are lowered
    // below: "Kz_Mixed_Index" has to appear as kz_mixed_index in both lists.
    QStringList read = kzExistingSchema(plain).indexes.values();
    read.sort();
    QStringList listed;
    for (const KzRow &row :
         plain.query(QStringLiteral("select indexname from pg_indexes where schemaname = current_schema()")).rows)
        listed << row.at(0).toString().toLower();
    listed.sort();
    EXPECT_EQ(read.join(u'\n').toStdString(), listed.join(u'\n').toStdString());
    for (const char *name : {"kz_parts_k", "kz_parts_2020_k_idx", "kz_mixed_index", "kz_kept_one", "ix_customers_name"})
        EXPECT_TRUE(read.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(read.contains(QStringLiteral("kz_hidden_x")));
    plain.DisConnectDB();
}

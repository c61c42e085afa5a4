/*
 * Runs TKzRemoteObject against test databases of the kind each suite is given and checks what a
 * connect writes or refuses, how calls behave as transactions, and when a failure leads to a
 * reseed of the SQLText catalogue. An EngineTestDb prepares or damages the rows and counts them
 * afterwards, while one or more engines connected to the same database do the work under test.
 * Statement traces show what row counts cannot, such as which statements wrote and how often a
 * failing one ran. Errors are compared by their exact text, so rewording an engine message means
 * changing it here too.
 */
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "DeltaBuilder.h"
#include "EngineTestDb.h"
#include "common/engine/KzDefaultReport.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzCatalogue.h"
#include "common/types/KzError.h"
#include "common/types/KzWallClock.h"

namespace {

// Judges by the first word, in any letter case and after leading blanks. "  UPDATE Lookup ..."
// counts, while "select ..." or a transaction command such as "begin" does not.
bool isWrite(const QString &sql)
{
    static const QRegularExpression write(QStringLiteral("^\\s*(insert|update|delete|create|alter|drop)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return write.match(sql).hasMatch();
}

// Connects a new engine and returns every writing statement it ran.
QStringList writesOfConnect(const EngineTestDb &db)
{
    // The engine is built by hand because the trace has to be set before ConnectDB. An engine
    // taken from db.connect() has already run the statements this function is meant to collect.
    TKzRemoteObject ro;
    ro.setDataBaseType(db.type());
    QStringList writes;
    ro.setStatementTrace([&writes](const QString &sql) {
        // Trimmed text lets callers compare the list with a constant, whatever blanks or line ends
        // surround the statement.
        if (isWrite(sql))
            writes << sql.trimmed();
    });
    ro.ConnectDB(db.connStr());
    return writes;
}

// Turns the outcome of a call into text, so that one comparison covers both a wrong message and a
// call that unexpectedly succeeds. Exceptions other than KzError pass through and fail the test.
QString remoteErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const KzError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The one write expected from a connect that finds nothing to repair. It is compared character for
// character with the traced statement.
const QString kServiceSource = QStringLiteral("update Service set Service_Source=0 where Service_Source is null");
// This text is a query's name as well as SQL: the catalogue holds it in SQLText.QueryName, and the
// GetData overload with parameters looks it up there.
const QString kSampleQuery = QStringLiteral("select * from Saleback_Order_Detail @where");

} // namespace

// ------------------------------------------------------------ connecting

class ConnectTest : public EngineKindTest
{
};

// The first engine connects before the traced one, so any seeding a new database still needs is
// done by the time the writes are collected.
TEST_P(ConnectTest, AFreshDatabaseConnectsAndASecondConnectWritesOnlyServiceSource)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect();
    EXPECT_TRUE(ro->IsMainDB());
    EXPECT_TRUE(ro->hasTable(QStringLiteral("customers")));
    EXPECT_TRUE(ro->tableList().contains(QStringLiteral("Cust_Active_List"))) << "the schema's spelling";
    // List equality checks number and order too, so a second write or a repeated one fails the
    // test.
    EXPECT_EQ(writesOfConnect(db), QStringList{kServiceSource});
    // The built-in rows a first login needs are there.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from SQLText")), KzCatalogue::builtIn().entries().size());
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Lookup where FieldName='CustomField'")),
              kzDefaultUiTexts().size());
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Product_Storage where Product_Storage_ID='1'")), 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Report where ReportType_ID='7'")), 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Right_Class where Right_Class_ID in ('172','173')")), 2);
}

// The stored version must match exactly: a trailing blank, a lower-case letter, another number and
// an empty value all give the same message, and so does a missing row.
TEST_P(ConnectTest, AWrongDatabaseVersionIsRefusedBeforeAnythingIsWritten)
{
    for (const char *version : {"V4.5 ", "v4.5", "V4.4", ""}) {
        SCOPED_TRACE(version);
        EngineTestDb db(GetParam(), EngineTestDb::Fresh);
        db.exec(QStringLiteral("update Lookup set FieldValue='%1' where FieldName='DatabaseVersion'")
                    .arg(QLatin1String(version)));
        QStringList writes;
        EXPECT_EQ(remoteErrorOf([&] { writes = writesOfConnect(db); }), QStringLiteral("数据库版本不匹配！"));
        EXPECT_TRUE(writes.isEmpty());
    }
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    db.exec(QStringLiteral("delete from Lookup where FieldName='DatabaseVersion'"));
    EXPECT_EQ(remoteErrorOf([&] { db.connect(); }), QStringLiteral("数据库版本不匹配！"));
}

// Each kind offers two causes: a missing file and a file that is no database for Jet, an unknown
// database and a wrong password for PostgreSQL. The engine reports one and the same message for
// all four.
TEST_P(ConnectTest, AFailedOpenIsReportedInChinese)
{
    // Declared outside the branch because QTemporaryDir deletes its directory when destroyed, and
    // both the loop and the last check still need it.
    QTemporaryDir dir;
    QStringList targets;
    if (GetParam() == TKzDBType::Jet) {
        QFile text(dir.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("this is not a database file, it is plain text of some length........");
        // Closing flushes the buffered text, so the engine meets a file with content and not an
        // empty one.
        text.close();
        targets << dir.filePath(QStringLiteral("missing.kz")) << text.fileName();
    } else {
        const TestPgServer s = TestPgServer::fromEnvironment();
        targets << s.connectionString(QStringLiteral("kz_no_such_database"));
        TestPgServer wrong = s;
        // Appending a character makes the password differ from the configured one even when that
        // one is empty.
        wrong.password += QStringLiteral("x");
        targets << wrong.connectionString(QStringLiteral("postgres"));
    }
    for (const QString &target : targets) {
        TKzRemoteObject ro;
        ro.setDataBaseType(GetParam());
        EXPECT_EQ(remoteErrorOf([&] { ro.ConnectDB(target); }), QStringLiteral("连接SQL Server数据库失败！"));
        EXPECT_FALSE(ro.isConnected());
    }
    // SQLite creates a missing file by default when it opens one, which is why this is checked.
    // For PostgreSQL the directory is not used.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.kz")))) << "a connect never creates a file";
}

// An engine may connect to a database that has no SQLText table. Named queries then fail as not
// found and a reseed does nothing, but plain statement batches still run.
TEST_P(ConnectTest, ADatabaseWithoutTheCatalogueIsNoMainDatabase)
{
    EngineTestDb db(GetParam(), EngineTestDb::Empty);
    db.exec(QStringLiteral("create table userconfig (Name varchar(50), Value varchar(250))"));
    auto ro = db.connect();
    EXPECT_FALSE(ro->IsMainDB());
    EXPECT_EQ(ro->tableList(), QStringList{QStringLiteral("userconfig")});
    ro->ReSetSQLText(); // nothing to do
    // Although the name reads like SQL, this overload does not run it as such: it looks the name
    // up and fails when there is no entry.
    EXPECT_EQ(remoteErrorOf([&] { ro->GetData(kSampleQuery, {}, {}, QString(), QVariant()); }),
              kSampleQuery + QStringLiteral(" Not Find!"));
    ro->ExecSQL(QStringLiteral("insert into userconfig (Name, Value) values ('a', 'b')\ngo"));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from userconfig")), 1);
}

// Each case damages a new database, stores a version and connects. The traced writes show whether
// the connect left the damage alone or repaired it.
TEST_P(ConnectTest, CatalogueAndUiTextsAreReseededOnlyWhenTheStoredVersionIsOlder)
{
    const QString program = KzCatalogue::builtIn().version();
    ASSERT_FALSE(kzDefaultUiTexts().isEmpty());
    // One UI text stands for the rest. Its key is the FieldValue of its Lookup row, which is how
    // the statements below find it again.
    const KzUiText text = kzDefaultUiTexts().first();
    struct Case
    {
        QString stored;
        bool reseed;
    };
    // As text, "2027000" sorts after "20261231" although it is the smaller number, because the
    // fourth character decides. A value that is the beginning of a longer one sorts before it, so
    // the part of the program's version ahead of the dot counts as older than the whole.
    const QList<Case> cases = {
        // Compared as text: a shorter value may sort after a longer one.
        {program, false},
        {QStringLiteral("20991231"), false},
        {QStringLiteral("2027000"), false},
        {QStringLiteral("20090101"), true},
        {QStringLiteral("2026121"), true},
        {QString(""), true},
        // The same generation with other texts (the hand-raised value every
        // database held before the version followed the texts, too).
        {program.section(u'.', 0, 0), true},
        {program.section(u'.', 0, 0) + QStringLiteral(".000000000000"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EngineTestDb db(GetParam(), EngineTestDb::Fresh);
        db.exec(QStringLiteral("update Lookup set FieldValue='%1' where FieldName='SQLVersion'").arg(c.stored));
        // Both columns get foreign wording, so the checks can tell the default in Entry, which a
        // reseed overwrites, from the user's U_Entry, which it must keep.
        db.exec(
            QStringLiteral("update Lookup set Entry='old wording', U_Entry='my wording' where FieldName='CustomField' "
                           "and FieldValue='%1'")
                .arg(text.key));
        // With the catalogue emptied and one unknown row added, a reseed has to replace the whole
        // table: filling the gaps alone would leave Hand_Made behind and the count one too high.
        db.exec(QStringLiteral("delete from SQLText"));
        db.exec(QStringLiteral(
            "insert into SQLText (QueryName, SQLText, AccessText) values ('Hand_Made', 'select 1', 'select 1')"));
        const QStringList writes = writesOfConnect(db);
        if (!c.reseed) {
            EXPECT_EQ(writes, QStringList{kServiceSource});
            // Without a reseed the rows stay as damaged above, even though the catalogue is now
            // nearly empty: the version alone decides at connect.
            continue;
        }
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from SQLText")), KzCatalogue::builtIn().entries().size());
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from SQLText where QueryName='Hand_Made'")), 0);
        // A bare database connection reads the result, since another engine connecting here could
        // make repairs of its own.
        TKzDataBase plain(kzDialectOf(GetParam()));
        plain.ConnectDB(db.connStr());
        const KzDataPacket p = plain.query(
            QStringLiteral("select Entry, U_Entry from Lookup where FieldName='CustomField' and FieldValue='%1'")
                .arg(text.key));
        ASSERT_EQ(p.rows.size(), 1);
        EXPECT_EQ(p.rows.at(0).at(0).toString(), text.text) << "the default wording follows the program";
        EXPECT_EQ(p.rows.at(0).at(1).toString(), QStringLiteral("my wording")) << "the user's wording survives";
        const KzDataPacket v =
            plain.query(QStringLiteral("select FieldValue from Lookup where FieldName='SQLVersion'"));
        ASSERT_EQ(v.rows.size(), 1);
        EXPECT_EQ(v.rows.at(0).at(0).toString(), program);
        // The reseed stored the program's version, so the next connect finds it current and goes
        // back to the single write.
        EXPECT_EQ(writesOfConnect(db), QStringList{kServiceSource});
    }
}

// The stored version stays current here, so these rows are restored by checks of their own and not
// by the version's reseed.
TEST_P(ConnectTest, MissingSeedRowsAndRightClassesAreAddedOnConnect)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    const qint64 modules = db.count(QStringLiteral("select count(*) from Right_Module"));
    ASSERT_GT(modules, 0);
    db.exec(QStringLiteral("delete from Product_Storage"));
    db.exec(QStringLiteral("delete from Report where ReportType_ID='7'"));
    // The group rows refer to their class by its ID, so they are deleted before the classes.
    db.exec(QStringLiteral("delete from Right_Group where Right_Class_ID in ('172','173')"));
    db.exec(QStringLiteral("delete from Right_Class where Right_Class_ID in ('172','173')"));
    // The returned engine is dropped at once, as just the effect of connecting matters.
    db.connect();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Product_Storage where Product_Storage_ID='1' and "
                                      "Product_Storage_Name='总仓'")),
              1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Report where ReportType_ID='7'")), 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from ReportType where ReportType_ID='7'")), 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Right_Class where Right_Class_Name='rcDataInAddressList'")),
              1);
    // Each of the two classes gets one row per module, so 5 modules would give 10 rows.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Right_Group where Right_Class_ID in ('172','173')")),
              2 * modules);
    // This count and the next one, which leaves out the module, must both be 2. Together they
    // prove that right type 16 goes to the kzSystemGroupId module for both classes and to no other
    // module.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Right_Group where Right_Class_ID in ('172','173') and "
                                      "Right_Group_RightType=16 and Right_Module_ID='%1'")
                           .arg(QString(kzSystemGroupId))),
              2);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Right_Group where Right_Class_ID in ('172','173') and "
                                      "Right_Group_RightType=16")),
              2);
    auto ro = db.connect();
    const KzDataPacket r = ro->GetData(QStringLiteral("select Report_Default from Report where ReportType_ID='7'"));
    EXPECT_EQ(r.rows.at(0).at(0).toByteArray(), kzDefaultReportTemplate());

    // A report of type 7 that exists keeps its missing type row missing.
    db.exec(QStringLiteral("delete from ReportType where ReportType_ID='7'"));
    EXPECT_EQ(writesOfConnect(db), QStringList{kServiceSource});
}

// GoogleTest runs TEST_P bodies just for the parameters their suite is instantiated with, so a new
// suite needs a line like this too.
KZ_ENGINE_KINDS(ConnectTest);

// ------------------------------------------------------- reads, statements

class EngineCallTest : public FreshEngineTest
{
protected:
    // Counts through the test database, not through the engine under test. The id is pasted into
    // the statement, so it must not contain a quote.
    qint64 customers(const char *id)
    {
        return db->count(QStringLiteral("select count(*) from Customers where Cust_ID='%1'").arg(QLatin1String(id)));
    }
};

// ExecSQL splits its text at lines reading "go" in lower case, and each batch needs such a line
// after it. A failure anywhere undoes the earlier batches: F1 is valid, yet it must be gone once
// the insert into NoSuchTable fails.
TEST_P(EngineCallTest, BatchesRunInOneTransaction)
{
    struct Case
    {
        const char *name;
        QString text;
        bool ok;
        QStringList present;
        QStringList absent;
    };
    const QList<Case> cases = {
        {"two batches",
         "insert into Customers (Cust_ID) values ('G1')\r\ngo\r\ninsert into Customers (Cust_ID) values "
         "('G2')\r\ngo\r\n",
         true,
         {"G1", "G2"},
         {}},
        {"several statements in a batch",
         "insert into Customers (Cust_ID) values ('G3');\ninsert into Customers (Cust_ID) values ('G4');\ngo",
         true,
         {"G3", "G4"},
         {}},
        {"second batch fails",
         "insert into Customers (Cust_ID) values ('F1')\ngo\ninsert into NoSuchTable values (1)\ngo",
         false,
         {},
         {"F1"}},
        {"text after the last go",
         "insert into Customers (Cust_ID) values ('F2')\ngo\ninsert into Customers (Cust_ID) values ('F3')",
         false,
         {},
         {"F2", "F3"}},
        {"no go line at all", "insert into Customers (Cust_ID) values ('F4')", false, {}, {"F4"}},
        {"an upper-case GO is no batch end",
         "insert into Customers (Cust_ID) values ('F5')\nGO\ngo",
         false,
         {},
         {"F5"}},
    };
    // All cases share one database, so each uses ids of its own. A reused id would collide with a
    // row left by a successful case or falsify an absence check.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ok)
            EXPECT_NO_THROW(ro->ExecSQL(c.text));
        else
            EXPECT_THROW(ro->ExecSQL(c.text), KzError);
        for (const QString &id : c.present)
            EXPECT_EQ(customers(id.toLatin1().constData()), 1) << id.toStdString();
        for (const QString &id : c.absent)
            EXPECT_EQ(customers(id.toLatin1().constData()), 0) << id.toStdString();
    }
}

TEST_P(EngineCallTest, AnUnknownQueryFailsWithoutTouchingTheCatalogue)
{
    QStringList writes;
    // Set after the fixture's engine has connected, so the write that belongs to connecting is not
    // counted.
    ro->database().setTrace([&](const QString &sql) {
        if (isWrite(sql))
            writes << sql;
    });
    // The upper-case name shows that the lookup respects letter case. Neither name is known to the
    // program, so a reseed could not supply it and none may happen.
    for (const QString &name : {QStringLiteral("No_Such_Query"), kSampleQuery.toUpper()}) {
        EXPECT_EQ(remoteErrorOf([&] { ro->GetData(name, {}, {}, QString(), QVariant()); }),
                  name + QStringLiteral(" Not Find!"));
        EXPECT_EQ(remoteErrorOf([&] { ro->ExecSQL(name, {}, {}, QString(), QVariant(), QString()); }),
                  name + QStringLiteral(" Not Find!"));
    }
    EXPECT_TRUE(writes.isEmpty()) << writes.join(u'\n').toStdString();
}

TEST_P(EngineCallTest, AKnownQueryMissingFromTheTableIsReseeded)
{
    // One row goes and one comes, so the table keeps its usual number of rows. The gap shows by
    // the query's name, not by a count.
    db->exec(QStringLiteral("delete from SQLText where QueryName='%1'").arg(kSampleQuery));
    db->exec(QStringLiteral("insert into SQLText (QueryName, SQLText, AccessText) values ('Hand_Made', 'x', 'x')"));
    // A new engine is used because one connected earlier may still hold the deleted query in its
    // cache.
    auto fresh = db->connect();
    const KzDataPacket p =
        fresh->GetData(kSampleQuery, {QStringLiteral("Product_ID")}, {QStringLiteral("P1")}, QString(), QVariant());
    EXPECT_TRUE(p.rows.isEmpty());
    // The table has no rows, so the presence of the column is the proof that the query was found
    // and run.
    EXPECT_GE(p.fieldIndex(QStringLiteral("Saleback_Order_Detail_ID")), 0);
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from SQLText where QueryName='%1'").arg(kSampleQuery)), 1);
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from SQLText")), KzCatalogue::builtIn().entries().size());
}

// The parameter's spelling picks the comparison: a bare name means equal, a trailing <> means
// unequal, and percent signs around it mean contains, ignoring case. "%Product_Name%" with "ONE"
// therefore finds D1, named "one". The value with quotes and "or" is compared as a whole with
// Product_ID and matches nothing.
TEST_P(EngineCallTest, CataloguedReadsFilterWithBoundValues)
{
    DeltaBuilder d({"Saleback_Order_Detail_ID", "Product_ID", "Product_Name"});
    d.insert({"D1", "P1", "one"}).insert({"D2", "P2", "it's two"});
    ro->UpdateData(QStringLiteral("Saleback_Order_Detail"), QStringLiteral("Saleback_Order_Detail_ID"), {d.packet()},
                   QString());
    struct Case
    {
        QVariantList params;
        QVariantList values;
        QStringList ids;
    };
    const QList<Case> cases = {
        {{}, {}, {"D1", "D2"}},
        {{"Product_ID"}, {"P2"}, {"D2"}},
        {{"Product_Name"}, {"it's two"}, {"D2"}},
        {{"%Product_Name%"}, {"ONE"}, {"D1"}},
        {{"Product_ID<>"}, {"P2"}, {"D1"}},
        {{"Product_ID"}, {"P1' or '1'='1"}, {}},
    };
    for (const Case &c : cases) {
        const KzDataPacket p = ro->GetData(kSampleQuery, c.params, c.values, QString(), QVariant());
        QStringList ids;
        for (const KzRow &row : p.rows)
            ids << row.at(p.fieldIndex(QStringLiteral("Saleback_Order_Detail_ID"))).toString();
        // The query sets no order, so the ids are sorted before they are compared.
        ids.sort();
        EXPECT_EQ(ids, c.ids) << (c.params.isEmpty() ? std::string() : c.params.first().toString().toStdString());
    }
}

TEST_P(EngineCallTest, VersionAndClock)
{
    // 2.69 is the one accepted version here and gives 2. Even 2.690001 gives -1, so the comparison
    // has next to no tolerance.
    const QList<QPair<double, int>> versions = {{2.69, 2}, {2.68, -1}, {2.7, -1}, {0, -1}, {2.690001, -1}};
    for (const auto &v : versions)
        EXPECT_EQ(ro->GetVersion(QStringLiteral("10.0.0.1"), v.first), v.second) << v.first;
    // The two clocks are read one after the other and may fall on different seconds, hence the
    // margin of two.
    EXPECT_LE(qAbs(ro->GetDateTime().secsTo(kzWallClockNow())), 2); // the local wall clock
}

TEST_P(EngineCallTest, AUnitOfWorkCommitsOrRollsBackEveryCallTogether)
{
    auto insertCustomer = [&](const char *id) {
        ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                       {DeltaBuilder({"Cust_ID"}).insert({QString::fromLatin1(id)}).packet()}, QString());
    };
    // Rolled back: nothing of it stays.
    ro->BeginWork();
    insertCustomer("W1");
    ro->ExecSQL(QStringLiteral("insert into Customers (Cust_ID) values ('W2')\ngo"));
    // Read through the engine itself, which sees its own uncommitted rows, so both kinds of write
    // are known to have worked before the rollback.
    EXPECT_EQ(ro->GetData(QStringLiteral("select Cust_ID from Customers where Cust_ID in ('W1','W2')")).rows.size(), 2);
    ro->RollbackWork();
    EXPECT_EQ(customers("W1") + customers("W2"), 0);

    // Committed: all of it stays.
    ro->BeginWork();
    // A unit cannot be nested, but the refused call leaves the open one intact: W3 and W4 still
    // commit below.
    EXPECT_THROW(ro->BeginWork(), KzError);
    insertCustomer("W3");
    ro->ExecSQL(QStringLiteral("insert into Customers (Cust_ID) values ('W4')\ngo"));
    ro->CommitWork();
    EXPECT_EQ(customers("W3") + customers("W4"), 2);

    // A failing call inside the unit undoes the earlier ones and says so.
    ro->BeginWork();
    insertCustomer("W5");
    // Relies on W3 having been committed by the unit above. The failure rolls back W5 at once, so
    // the engine is no longer in work but remembers the failed unit.
    EXPECT_THROW(insertCustomer("W3"), KzError); // duplicate key
    EXPECT_FALSE(ro->inWork());
    // Until its caller ends the unit, nothing more runs: not even on its own.
    EXPECT_TRUE(ro->workFailed());
    EXPECT_EQ(remoteErrorOf([&] { insertCustomer("W7"); }), QStringLiteral("事务中的操作失败，全部更改已撤销！"));
    EXPECT_EQ(customers("W7"), 0);
    // This commit throws and also ends the failed unit. That is why the same call on line two
    // below reports that no transaction is open, and why W6 can be inserted afterwards.
    EXPECT_EQ(remoteErrorOf([&] { ro->CommitWork(); }), QStringLiteral("事务中的操作失败，全部更改已撤销！"));
    EXPECT_EQ(customers("W5"), 0);
    EXPECT_EQ(remoteErrorOf([&] { ro->CommitWork(); }), QStringLiteral("没有进行中的事务！"));
    EXPECT_FALSE(ro->workFailed());
    // The engine works on afterwards.
    insertCustomer("W6");
    EXPECT_EQ(customers("W6"), 1);
}

KZ_ENGINE_KINDS(EngineCallTest);

// ------------------------------------------------------------- reseeding

class ReseedTest : public EngineKindTest
{
};

// A failing batch is tried again if the catalogue turns out to lack a query the program knows, and
// then once. The first call runs the bad statement once. After the delete, the second runs it,
// reseeds and runs it again, which makes 1 + 2 = 3 runs and one reseed.
TEST_P(ReseedTest, AFailedStatementIsRetriedOnceAndOnlyAfterANeededReseed)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect();
    int runs = 0;
    int reseeds = 0;
    // The counters rise when a statement is issued, whether or not it succeeds, so attempts that
    // end in an error are counted as well.
    ro->database().setTrace([&](const QString &sql) {
        if (sql.contains(QLatin1String("NoSuchTable")))
            ++runs;
        if (sql.trimmed().startsWith(QLatin1String("delete from SQLText")))
            ++reseeds;
    });
    const QString failing =
        QStringLiteral("insert into Customers (Cust_ID) values ('R1')\ngo\ninsert into NoSuchTable values (1)\ngo");
    // The catalogue is complete: no reseed, no second run.
    EXPECT_THROW(ro->ExecSQL(failing), KzError);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(reseeds, 0);
    // A query the program knows is missing: one reseed, one more run.
    db.exec(QStringLiteral("delete from SQLText where QueryName='%1'").arg(kSampleQuery));
    EXPECT_THROW(ro->ExecSQL(failing), KzError);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(reseeds, 1);
    // R1 was inserted ahead of the bad statement in all three attempts, so each one must have been
    // rolled back, including the one before the retry.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_ID='R1'")), 0);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from SQLText where QueryName='%1'").arg(kSampleQuery)), 1);
}

TEST_P(ReseedTest, AFailedReadIsRetriedOnlyAfterANeededReseed)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect();
    int runs = 0;
    ro->database().setTrace([&](const QString &sql) {
        if (sql.contains(QLatin1String("NoSuchTable")))
            ++runs;
    });
    const QString failing = QStringLiteral("select * from NoSuchTable");
    EXPECT_THROW(ro->GetData(failing), KzError);
    EXPECT_EQ(runs, 1);
    db.exec(QStringLiteral("delete from SQLText"));
    EXPECT_THROW(ro->GetData(failing), KzError);
    // One run from the first call, then the failed try and its repeat after the reseed.
    EXPECT_EQ(runs, 2 + 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from SQLText")), KzCatalogue::builtIn().entries().size());
}

TEST_P(ReseedTest, AnEngineServesCallsFromWhicheverThreadHoldsIt)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect(); // made on this thread
    QString error;
    for (int t = 0; t < 3; ++t) {
        // Each thread is waited for before the next one starts, so a single thread holds the
        // engine at a time and the shared error string needs no lock.
        QThread *thread = QThread::create([&, t] {
            try {
                ro->ExecSQL(QStringLiteral("insert into Customers (Cust_ID) values ('T%1')\ngo").arg(t));
                ro->GetData(kSampleQuery, {}, {}, QString(), QVariant());
            } catch (const KzError &e) {
                // An exception must not leave a thread's function, as that would end the whole
                // test program. It is kept as text and checked after the threads have finished.
                error = e.message();
            }
        });
        thread->start();
        thread->wait();
        delete thread;
    }
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_ID like 'T%'")), 3);
}

// Three engines connect and reseed four times each, so up to twelve reseeds overlap on one table.
// None may fail, and the final count shows that they left neither gaps nor surplus rows.
TEST_P(ReseedTest, EnginesReseedingAtTheSameTimeDoNotCollide)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    QStringList errors;
    // Protects the error list, which the threads may append to at the same moment.
    QMutex guard;
    QList<QThread *> threads;
    for (int t = 0; t < 3; ++t) {
        threads << QThread::create([&] {
            try {
                auto ro = db.connect();
                for (int i = 0; i < 4; ++i)
                    ro->ReSetSQLText();
            } catch (const KzError &e) {
                QMutexLocker lock(&guard);
                errors << e.message();
            }
        });
        threads.last()->start();
    }
    // Every thread is waited for before the list is read without the lock, and before the locals
    // that the threads use by reference go out of scope.
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from SQLText")), KzCatalogue::builtIn().entries().size());
}

KZ_ENGINE_KINDS(ReseedTest);

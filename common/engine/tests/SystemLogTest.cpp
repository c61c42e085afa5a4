/*
 * Checks which entries an engine adds to the SystemLog table while it carries out UpdateData
 * calls. The fixture first stores the option and the captions in Lookup, then initialises a
 * TSystemLog from the engine and attaches it. Tests send deltas or window events through the
 * engine and read the log back over a connection of their own. An entry joins a caption, an
 * operation, a source address and a user, and it shares the fate of the transaction that caused
 * it. Every test runs against each engine kind.
 */
#include <QUuid>
#include <gtest/gtest.h>

#include "DeltaBuilder.h"
#include "EngineTestDb.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/engine/TSystemLog.h"
#include "common/types/KzError.h"
#include "common/types/KzWallClock.h"

class SystemLogTest : public FreshEngineTest
{
protected:
    // The rows go in through db, not through the engine under test. The option has to be stored
    // before log.Init runs in SetUp, as the first test expects the log to be active from then on.
    void beforeConnect() override
    {
        setOption(QStringLiteral("yes"));
        // The captions a log entry is written with: the users' wordings.
        const QList<QPair<QString, QString>> captions = {
            {"CustomerManagerForm_Caption", "客户管理"},
            {"CustomerManagerForm_Customer", "客户"},
            {"CustomerManagerForm_TabDetailContact", "联系人"},
            {"ProjectManagerForm_ChanceCaption", "机会"},
            {"ProjectManagerForm_Project_Active_Chance", "机会活动"},
            {"SystemLogForm_Logout", "退出"},
            {"ReportManagerForm_Caption", "报表"},
        };
        // Any row already stored for the key is deleted first, so that exactly one caption per key
        // remains and the expected texts are certain.
        for (const auto &c : captions) {
            db->exec(
                QStringLiteral("delete from Lookup where FieldName='CustomField' and FieldValue='%1'").arg(c.first));
            // Entry and U_Entry differ on purpose: the tests expect the U_Entry wording, so a log
            // that took Entry would show 'default' in its lines.
            db->exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) values "
                                    "('%1', 'CustomField', '%2', 'default', '%3')")
                         .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), c.first, c.second));
        }
    }

    void SetUp() override
    {
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before ro is used.
        FreshEngineTest::SetUp();
        if (IsSkipped())
            return;
        // These two values reappear as the third and fourth part of each line that entries()
        // returns.
        log.SourceIP = QStringLiteral("10.1.2.3");
        log.UserName = QStringLiteral("张三");
        log.Init(*ro);
        ro->setSystemLog(&log);
    }

    // Replaces the SystemLog option. A null value leaves no row at all, which is a different case
    // from an empty string: that would be stored as an empty Entry.
    void setOption(const QString &value)
    {
        db->exec(QStringLiteral("delete from Lookup where FieldName='SystemOptions' and FieldValue='SystemLog'"));
        if (!value.isNull())
            db->exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values "
                                    "('OPT-LOG', 'SystemOptions', 'SystemLog', '%1')")
                         .arg(value));
    }

    // "Module|Operation|Source|User" lines in writing order.
    QStringList entries()
    {
        // A separate connection sees committed rows only, so an entry still held in an open
        // transaction of the engine would not be counted.
        TKzDataBase plain(kzDialectOf(GetParam()));
        plain.ConnectDB(db->connStr());
        const KzDataPacket p =
            plain.query(QStringLiteral("select SystemLog_Module, SystemLog_Operation, SystemLog_Source, "
                                       "SystemLog_User, SystemLog_ID, SystemLog_Time "
                                       "from SystemLog order by SystemLog_Time, SystemLog_Module"));
        // Entries with equal times are sorted by module, which keeps the order steady when one
        // call writes several entries within the same stored time.
        QStringList out;
        for (const KzRow &r : p.rows) {
            EXPECT_EQ(r.at(4).toString().size(), 36);
            // The time of writing can't be known exactly, so up to five seconds either way are
            // accepted.
            EXPECT_LE(qAbs(r.at(5).toDateTime().secsTo(kzWallClockNow())), 5);
            out << QStringList{r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString()}.join(
                u'|');
        }
        return out;
    }

    TSystemLog log;
};

TEST_P(SystemLogTest, DataChangesAreLoggedUnderTheirTablesCaptions)
{
    ASSERT_TRUE(log.Actived());
    DeltaBuilder cust({"Cust_ID", "Cust_Name"});
    cust.insert({"A", "Alpha"});
    DeltaBuilder contact({"Contact_ID", "Cust_ID"});
    contact.insert({"K", "A"});
    // Table names, key fields and packets are matched by position: the first packet goes to
    // CUSTOMERS with key Cust_ID, the second to Contact with Contact_ID. The capitals in CUSTOMERS
    // show that the caption is found whatever the case of the table name.
    ro->UpdateData(QStringLiteral("CUSTOMERS,Contact"), QStringLiteral("Cust_ID,Contact_ID"),
                   {cust.packet(), contact.packet()}, QString());
    EXPECT_EQ(entries(),
              (QStringList{"客户管理  -  客户|insert|10.1.2.3|张三", "客户管理  -  联系人|insert|10.1.2.3|张三"}));
}

// Each row of a long run of inserts has its own entry, as a row alone does.
TEST_P(SystemLogTest, EveryRowOfALongDeltaIsLogged)
{
    DeltaBuilder cust({"Cust_ID", "Cust_Name"});
    for (int i = 0; i < 40; ++i)
        cust.insert({QStringLiteral("C%1").arg(i), QStringLiteral("n")});
    // All forty rows travel in one packet. Forty equal lines are expected, so one entry for the
    // whole packet would fail, as would a run of inserts logged only by its first row.
    ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {cust.packet()}, QString());
    EXPECT_EQ(entries(), QStringList(40, QStringLiteral("客户管理  -  客户|insert|10.1.2.3|张三")));
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Customers")), 40);
}

// The last argument of UpdateData, Chance_Cust_Active, decides the caption for Cust_Active_List.
// Report, sent in the same call, keeps its own caption, a single one without a second part.
TEST_P(SystemLogTest, CustActiveListIsLoggedUnderTheGivenName)
{
    DeltaBuilder list({"Cust_Active_List_ID", "Cust_ID"});
    list.insert({"L1", "A"});
    DeltaBuilder report({"Report_ID", "ReportType_ID"});
    report.insert({"R1", "9"});
    ro->UpdateData(QStringLiteral("Cust_Active_List,Report"), QStringLiteral("Cust_Active_List_ID,Report_ID"),
                   {list.packet(), report.packet()}, QStringLiteral("Chance_Cust_Active"));
    // Both entries come from one call; their times may fall either side of a
    // second, so their order is not part of what is checked.
    QStringList logged = entries();
    logged.sort();
    QStringList expected{"报表|insert|10.1.2.3|张三", "机会  -  机会活动|insert|10.1.2.3|张三"};
    expected.sort();
    EXPECT_EQ(logged, expected);
}

// Product_Num has no caption to be logged under. SystemLog must not log itself, or the row
// inserted here would bring a second one with it; the count of 1 covers both tables.
TEST_P(SystemLogTest, UnlistedTablesAndTheLogItselfWriteNoEntry)
{
    ro->UpdateData(QStringLiteral("Product_Num,SystemLog"), QStringLiteral("Product_Num_ID,SystemLog_ID"),
                   {DeltaBuilder({"Product_Num_ID"}).insert({"N1"}).packet(),
                    DeltaBuilder({"SystemLog_ID", "SystemLog_Module"}).insert({"S1", "by hand"}).packet()},
                   QString());
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from SystemLog")), 1) << "only the row inserted by hand";
}

// With the InsertLog_ prefix the first argument names a window and the second the operation, and
// no packets are sent. An unknown window is logged with the logout caption and as close, even
// though open was passed here.
TEST_P(SystemLogTest, WindowEventsAreLoggedWithoutChangingData)
{
    ro->UpdateData(QStringLiteral("InsertLog_Customer"), QStringLiteral("close"), QList<KzDeltaPacket>(), QString());
    ro->UpdateData(QStringLiteral("InsertLog_NoSuchWindow"), QStringLiteral("open"), QList<KzDeltaPacket>(), QString());
    EXPECT_EQ(entries(), (QStringList{"客户管理|close|10.1.2.3|张三", "退出|close|10.1.2.3|张三"}));
}

// The first insert succeeds and the second repeats its key. The whole call is undone, so neither
// the first row nor an entry for it may remain.
TEST_P(SystemLogTest, EntriesGoWithTheirTransaction)
{
    DeltaBuilder cust({"Cust_ID"});
    cust.insert({"A"}).insert({"A"}); // the second insert fails
    EXPECT_THROW(ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {cust.packet()}, QString()),
                 KzError);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Customers")), 0);
}

TEST_P(SystemLogTest, NothingIsWrittenUnlessTheOptionIsExactlyYes)
{
    // The cases are a missing row, another word, a different capital and a trailing space. The
    // comparison therefore neither trims nor ignores case.
    for (const QString &option : {QString(), QStringLiteral("no"), QStringLiteral("Yes"), QStringLiteral("yes ")}) {
        setOption(option);
        // A new object is initialised after each change of the option, because the fixture's log
        // was initialised while the option was still yes.
        TSystemLog off;
        off.Init(*ro);
        EXPECT_FALSE(off.Actived());
        ro->setSystemLog(&off);
        // The option is part of the key, so the passes insert X, Xno, XYes and Xyes and never
        // collide.
        ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                       {DeltaBuilder({"Cust_ID"}).insert({QVariant(QStringLiteral("X") + option.trimmed())}).packet()},
                       QString());
        ro->UpdateData(QStringLiteral("InsertLog_Customer"), QStringLiteral("open"), QList<KzDeltaPacket>(), QString());
    }
    EXPECT_TRUE(entries().isEmpty());
}

// Pasted between quotes, the first key would make the condition true for every row and return some
// caption. Bound as a value it matches nothing, and the result is empty. The second lookup shows
// that an ordinary key still works.
TEST_P(SystemLogTest, CaptionKeysAreBoundNotPasted)
{
    EXPECT_EQ(TSystemLog::GetCaption(*ro, QStringLiteral("x' or '1'='1")), QString());
    EXPECT_EQ(TSystemLog::GetCaption(*ro, QStringLiteral("ReportManagerForm_Caption")), QStringLiteral("报表"));
}

KZ_ENGINE_KINDS(SystemLogTest);

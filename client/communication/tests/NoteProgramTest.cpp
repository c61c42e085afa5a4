// Short messages in the built KzClient, scripted, on the embedded database
// and through an application server over TCP, against the local SOAP stub:
// the account is set, a customer's contacts become the recipients from the
// customer window, the message goes out and is logged per number, and the
// recipients become activities.
#include <QDir>

#include "NoteServiceStub.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "TestRows.h"
#include "client/core/KzClientFiles.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"

namespace {

using Stub = KzNoteServiceStub;

// Runs the client as a program driven by a script. What the test can see is the script's output,
// the rows in the database and the requests that reached the stub, not the windows themselves.
class NoteProgram : public PlaceProgramRun
{
protected:
    // Prepares the client's settings and the stub's answers; the business rows are added by the
    // tests themselves.
    void seed() override
    {
        TKzDataBase config(KzDialect::SQLite);
        // The service address belongs to the workstation, so it goes into the client's own SQLite
        // settings file, also when the main data comes from the application server.
        config.ConnectDB(QDir(place.path()).filePath(QString::fromLatin1(kzUserConfigFileName)));
        for (const auto &[name, value] :
             {std::pair{QStringLiteral("NoteServiceURL"), stub.url()},
              std::pair{QStringLiteral("NoteServiceNamespace"), QStringLiteral("http://kz.test/")}}) {
            // Deleting first leaves exactly one row per setting, whether or not the file already
            // had one.
            config.exec(QStringLiteral("delete from userconfig where configname = ?1"), {name});
            config.exec(QStringLiteral("insert into userconfig (configname, configvalue) values (?1, ?2)"),
                        {name, value});
        }
        stub.respond = [this](const Stub::Request &r) {
            const QByteArray action = r.soapAction();
            // Keeps what follows the last slash of the SOAPAction and drops the quotes, leaving
            // the bare operation name.
            const QString op = QString::fromUtf8(action.mid(action.lastIndexOf('/') + 1)).remove(u'"');
            QString value = QStringLiteral("科智");
            if (op == QLatin1String("SendSM")) {
                const qsizetype from = r.body.indexOf("<pMobileList>") + 13;
                // Stores the list of one request as a single entry, commas included, so the test
                // can check both the numbers and how many requests carried them.
                numbers << QString::fromUtf8(r.body.mid(from, r.body.indexOf("</pMobileList>") - from));
                value = QStringLiteral("true");
            } else if (op == QLatin1String("QueryAccount")) {
                // The balance answer, well above the two messages the test sends.
                value = QStringLiteral("100");
            } else if (op == QLatin1String("GetNoteLen")) {
                value = QStringLiteral("70");
            }
            return Stub::Answer{Stub::Mode::Reply, 200, Stub::result(op, value)};
        };
    }
    Stub stub;
    // One entry per SendSM request, in order of arrival.
    QStringList numbers;
};

// Each test runs twice, so the same script has to give the same rows with the embedded database
// and through the server.
INSTANTIATE_TEST_SUITE_P(Places, NoteProgram,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace

TEST_P(NoteProgram, ACustomersContactsGetTheMessageAndItsActivities)
{
    TestMainDb &db = place.db();
    kzInsertRow(db, QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-1")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("华北客户")},
                 {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
    int n = 0;
    // The third number has only 10 digits. It is loaded as a recipient but must not be sent to,
    // which separates the "3 recipients" from the "2 sent" expected below.
    for (const QString &mobile :
         {QStringLiteral("13800138000"), QStringLiteral("13900139000"), QStringLiteral("1390013900")}) {
        kzInsertRow(db, QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("K-%1").arg(++n)},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C-1")},
                     {QStringLiteral("Contact_Name"), QStringLiteral("联系人%1").arg(n)},
                     {QStringLiteral("Contact_Mobile"), mobile}});
    }
    // The order matters, since each step works on what the one before left open: the customer has
    // to be found before its contacts can become recipients, and the account has to exist before
    // sending. The activities come after the send and so cover only the recipients left after
    // cleaning.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
        QStringLiteral("command 29"),
        QStringLiteral("keyword 华北客户"),
        QStringLiteral("sms-account kzacc kz-Pass1"),
        QStringLiteral("sms-customer"),
        QStringLiteral("sms-send 新品上市，欢迎垂询"),
        QStringLiteral("sms-activity"),
        QStringLiteral("grab ") + client.file(QStringLiteral("kz-note-program.png")),
        QStringLiteral("quit"),
    };
    const ProgramRun run = client.run(place.path(), steps);
    const QStringList lines = ScriptedClientRun::scriptLines(run);
    // Whole lines are compared, so the counts must match exactly. The quit line shows that the
    // script got to its end, and the program's log is printed when a line is missing.
    for (const QString &expected :
         {QStringLiteral("script: sms-account ok"), QStringLiteral("script: sms-customer -> 3 recipients"),
          QStringLiteral("script: sms-send -> 2 sent, 0 failed"), QStringLiteral("script: sms-activity ok"),
          QStringLiteral("script: quit")})
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << run.log.toStdString();
    // The 10-character number was cleaned away; both others went in one batch.
    EXPECT_EQ(numbers, QStringList{QStringLiteral("13800138000,13900139000")});
    // One row per number although both went in one request.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Note_Log where Note_Content = '新品上市，欢迎垂询'")), 2);
    // Three contacts were loaded but only two activities are expected: the one with the short
    // number left the list during the send.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Cust_Active a join Cust_Active_List l on "
                                      "l.Cust_Active_ID = a.Cust_Active_ID where l.Cust_ID = 'C-1' and "
                                      "a.Cust_Active_Name = '短信联系'")),
              2);
    // The account's password is never stored as typed.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Note_Config where Note_Config_AccountName = 'kzacc' "
                                      "and Note_Config_Password <> 'kz-Pass1'")),
              1);
}

// Two customers selected in the search centre: both their contacts become the
// recipients at once, and each gets its activity.
TEST_P(NoteProgram, TwoCustomersSelectedInTheSearchCentreAreBothRecipients)
{
    TestMainDb &db = place.db();
    // The letter builds all the keys and names: A gives customer C-A named 客户A with contact K-A.
    // The search-select step below finds the rows by these names.
    for (const auto &[id, mobile] : {std::pair{QStringLiteral("A"), QStringLiteral("13800138001")},
                                     std::pair{QStringLiteral("B"), QStringLiteral("13800138002")}}) {
        kzInsertRow(db, QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-") + id},
                     {QStringLiteral("Cust_Name"), QStringLiteral("客户") + id},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
        kzInsertRow(db, QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("K-") + id},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C-") + id},
                     {QStringLiteral("Contact_Name"), QStringLiteral("联系人") + id},
                     {QStringLiteral("Contact_Mobile"), mobile}});
    }
    // No account is set and nothing is sent here: activities can be made from the recipients
    // alone.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
        QStringLiteral("command 1"),
        QStringLiteral("search"),
        QStringLiteral("search-select 客户A 客户B"),
        QStringLiteral("search-action SendNote"),
        QStringLiteral("sms-activity"),
        QStringLiteral("quit"),
    };
    const ProgramRun run = client.run(place.path(), steps);
    const QStringList lines = ScriptedClientRun::scriptLines(run);
    for (const QString &expected : {QStringLiteral("script: search-select -> 2 rows"),
                                    QStringLiteral("script: sms-activity ok"), QStringLiteral("script: quit")})
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << run.log.toStdString();
    // Not limited to a customer, so a surplus activity for anyone would also break the count.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Cust_Active a join Cust_Active_List l on "
                                      "l.Cust_Active_ID = a.Cust_Active_ID where a.Cust_Active_Name = '短信联系'")),
              2);
    // The total of 2 would also be reached by two activities for one customer; counting distinct
    // customers rules that out.
    EXPECT_EQ(db.count(QStringLiteral("select count(distinct l.Cust_ID) from Cust_Active a join Cust_Active_List l "
                                      "on l.Cust_Active_ID = a.Cust_Active_ID where a.Cust_Active_Name = '短信联系'")),
              2);
}

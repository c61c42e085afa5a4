// The whole program, scripted: search, keep one contact, save and apply a
// template, delete a customer, and a customer with a reviewed order refused.
#include <QFile>

#include <gtest/gtest.h>

#include <tuple>

#include "ClientTestSupport.h"
#include "PdfText.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "TestRows.h"
#include "client/core/KzUiText.h"
#include "common/schema/KzSchema.h"

// Drives the whole client program with a list of script steps and judges it by its log, its files
// and its database. Each test seeds rows straight into place.db(), runs the steps through
// client.run, and then reads the script lines, where lines[i] answers steps[i]. That pairing is
// why the number of lines is asserted before any is indexed, and why inserting a step shifts the
// indexes of the checks after it. A refused step is logged as failed and the script goes on, so
// the exit code stays 0. The tests run for an embedded place and for a server over TCP.
class SearchProgramRun : public PlaceProgramRun
{
protected:
    // Seeds a customer of the system user, the account the scripts log in with. Contacts are
    // numbered from 0: ("C1", 3, 1) gives C1-K0 to C1-K2 with C1-K1 as the main one. With mainAt
    // at -1 no contact is main.
    void customer(const QString &id, int contacts, int mainAt)
    {
        kzInsertRow(place.db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), id},
                     {QStringLiteral("User_ID"), QString::fromLatin1(kzSystemUserId)},
                     {QStringLiteral("Cust_Name"), QStringLiteral("客户") + id}});
        for (int n = 0; n < contacts; ++n)
            kzInsertRow(place.db(), QStringLiteral("Contact"),
                        {{QStringLiteral("Contact_ID"), QStringLiteral("%1-K%2").arg(id).arg(n)},
                         {QStringLiteral("Cust_ID"), id},
                         {QStringLiteral("Contact_Name"), QStringLiteral("联系人%1-%2").arg(id).arg(n)},
                         {QStringLiteral("Contact_IsMain"), n == mainAt ? 1 : 0}});
    }
    // Asks the database itself, so a step that merely reports ok is not enough to pass.
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return place.db().count(sql, binds); }
};

// Follows one session in which each step builds on the state left by the one before: the list, the
// selection, the condition and the stored template.
TEST_P(SearchProgramRun, SearchKeepOneContactTemplatesAndDeletes)
{
    customer(QStringLiteral("C1"), 3, 1);
    customer(QStringLiteral("C2"), 1, 0);
    customer(QStringLiteral("C3"), 1, 0);
    // The reviewed order is what makes the later deletion of C3 fail; C2 has no order and can be
    // deleted.
    kzInsertRow(place.db(), QStringLiteral("Sale_Order"),
                {{QStringLiteral("Sale_Order_ID"), QStringLiteral("O3")},
                 {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("O3")},
                 {QStringLiteral("Cust_ID"), QStringLiteral("C3")},
                 {QStringLiteral("Sale_Order_Money"), 100.0},
                 {QStringLiteral("Sale_Order_Review"), 1}});
    // The template is saved while the condition names C2, then the condition is overwritten with a
    // name that matches nobody. Only a template-load that really restores the condition can make
    // the next search find a row.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
        QStringLiteral("command 1"),
        QStringLiteral("search"),
        QStringLiteral("search-select 客户C1"),
        QStringLiteral("search-action Distinct"),
        QStringLiteral("search-cond 1 Cust_Name 相似 客户C2"),
        QStringLiteral("template-save 我的模板"),
        QStringLiteral("search-cond 1 Cust_Name 相似 无此客户"),
        QStringLiteral("template-load 我的模板"),
        QStringLiteral("search"),
        QStringLiteral("grab ") + client.file(QStringLiteral("search-result.png")),
        QStringLiteral("search-select 客户C2"),
        QStringLiteral("search-action CustomerInfo_Delete"),
        QStringLiteral("search-cond 1 Cust_Name 相似 客户C3"),
        QStringLiteral("search"),
        QStringLiteral("search-select 客户C3"),
        QStringLiteral("search-action CustomerInfo_Delete"),
        QStringLiteral("template-delete 我的模板"),
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    ASSERT_EQ(lines.size(), steps.size()) << r.log.toStdString();
    // The result has one row per contact, not per customer: 3 for C1 and 1 each for C2 and C3.
    EXPECT_EQ(lines[2], QStringLiteral("script: search -> 5 rows"));
    // Distinct keeps one of the three rows of C1, so 5 rows become 3.
    EXPECT_EQ(lines[4], QStringLiteral("script: search-action ok -> 3 rows"));
    EXPECT_EQ(lines[6], QStringLiteral("script: template-save ok"));
    EXPECT_EQ(lines[8], QStringLiteral("script: template-load ok"));
    EXPECT_EQ(lines[9], QStringLiteral("script: search -> 1 rows"));
    // C2 was the only match of the restored condition, so its deletion leaves the list empty.
    EXPECT_EQ(lines[12], QStringLiteral("script: search-action ok -> 0 rows"));
    // The expected reason is taken from the UI text table by its key, so a reworded text does not
    // break the test.
    EXPECT_EQ(lines[16],
              QStringLiteral("script: search-action failed: ")
                  + kzDefaultUiText(QStringLiteral("CustomerManagerDM_ReviewedOrdersNoDelete")));
    EXPECT_EQ(lines[17], QStringLiteral("script: template-delete ok"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_ID='C2'")), 0);
    // Deleting a customer has to take its contacts along.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contact where Cust_ID='C2'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_ID='C3'")), 1);
    // Saved templates are rows of Lookup, and the delete step must leave none behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where FieldName='SearchTemplate'")), 0);
}

// The channel, supplier, activity and share tabs as a user drives them.
TEST_P(SearchProgramRun, ChannelSupplierActivityAndShareSearches)
{
    // Channels and the supplier belong to the user who logs in, so that they fall within what the
    // searches may list.
    const QString me = QString::fromLatin1(kzSystemUserId);
    for (int i = 1; i <= 3; ++i) {
        kzInsertRow(place.db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("H%1").arg(i)},
                     {QStringLiteral("User_ID"), me},
                     {QStringLiteral("Channel_Name"), QStringLiteral("渠道%1").arg(i)}});
        // Contacts of a channel share the table with those of customers; Cust_ID then holds the
        // channel's ID.
        kzInsertRow(place.db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("H%1-K").arg(i)},
                     {QStringLiteral("Cust_ID"), QStringLiteral("H%1").arg(i)},
                     {QStringLiteral("Contact_Name"), QStringLiteral("渠道联系人%1").arg(i)}});
    }
    kzInsertRow(place.db(), QStringLiteral("Provide"),
                {{QStringLiteral("Provide_ID"), QStringLiteral("V1")},
                 {QStringLiteral("User_ID"), me},
                 {QStringLiteral("Provide_Name"), QStringLiteral("供应商1")}});
    // One activity belongs to a channel, the other to a supplier. Their start times test the edge
    // of a day: A1 lies within 20 May, A2 exactly at the midnight that begins 21 May.
    for (const auto &[id, party, start] :
         {std::tuple{"A1", "H1", "2026-05-20 10:00:00"}, std::tuple{"A2", "V1", "2026-05-21 00:00:00"}}) {
        kzInsertRow(place.db(), QStringLiteral("Cust_Active"),
                    {{QStringLiteral("Cust_Active_ID"), QString::fromLatin1(id)},
                     {QStringLiteral("Cust_Active_Name"), QStringLiteral("拜访")},
                     {QStringLiteral("Cust_Active_Start"), QString::fromLatin1(start)},
                     {QStringLiteral("User_Name"), QStringLiteral("admin")}});
        kzInsertRow(place.db(), QStringLiteral("Cust_Active_List"),
                    {{QStringLiteral("Cust_Active_List_ID"), QString::fromLatin1(id) + QStringLiteral("-L")},
                     {QStringLiteral("Cust_Active_ID"), QString::fromLatin1(id)},
                     {QStringLiteral("Cust_ID"), QString::fromLatin1(party)},
                     {QStringLiteral("Active_Type"), 3}});
    }
    kzInsertUser(place.db(), QStringLiteral("U-B"), QStringLiteral("李四"), QString());
    // H3 is left unshared on purpose, so a share search that ignored the share rows would find
    // three channels instead of two.
    for (const char *channel : {"H1", "H2"})
        kzInsertRow(place.db(), QStringLiteral("Channel_UserList"),
                    {{QStringLiteral("Channel_UserList_ID"), QStringLiteral("S-") + QString::fromLatin1(channel)},
                     {QStringLiteral("Channel_ID"), QString::fromLatin1(channel)},
                     {QStringLiteral("User_ID"), QStringLiteral("U-B")}});
    // In the share steps a "-" leaves the owner or the sharer empty; the order is kind, owner,
    // sharer. The condition on the contact name is set between two channel searches to show the
    // list before and after it.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
        QStringLiteral("command 1"),
        QStringLiteral("channel-search"),
        QStringLiteral("search-cond 8 Contact_Name 等于 渠道联系人2"),
        QStringLiteral("channel-search"),
        QStringLiteral("grab ") + client.file(QStringLiteral("channel-result.png")),
        QStringLiteral("supplier-search"),
        QStringLiteral("activity-search"),
        QStringLiteral("activity-search 2026-05-20 2026-05-20"),
        QStringLiteral("activity-search 2026-05-20 2026-05-21 admin"),
        QStringLiteral("activity-search 无此人"),
        QStringLiteral("share-search 渠道 admin -"),
        QStringLiteral("share-search 渠道 - -"),
        QStringLiteral("share-search 供应商 - 李四"),
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    ASSERT_EQ(lines.size(), steps.size()) << r.log.toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("script: channel-search -> 3 rows"));
    EXPECT_EQ(lines[3], QStringLiteral("script: search-cond ok"));
    // Only the contact of H2 has the name asked for, so the three channels shrink to one.
    EXPECT_EQ(lines[4], QStringLiteral("script: channel-search -> 1 rows"));
    // V1 has no contact row and must be listed all the same.
    EXPECT_EQ(lines[6], QStringLiteral("script: supplier-search -> 1 rows"));
    EXPECT_EQ(lines[7], QStringLiteral("script: activity-search -> 2 rows"));
    // Searching 20 May alone has to include A1 at 10:00 and exclude A2, although A2 starts at the
    // first moment after that day.
    EXPECT_EQ(lines[8], QStringLiteral("script: activity-search -> 1 rows"));
    EXPECT_EQ(lines[9], QStringLiteral("script: activity-search -> 2 rows"));
    // An unknown person gives an empty result, not a failed step.
    EXPECT_EQ(lines[10], QStringLiteral("script: activity-search -> 0 rows"));
    EXPECT_EQ(lines[11], QStringLiteral("script: share-search -> 2 rows"));
    // With neither owner nor sharer the step is refused with the message of the share tab, and the
    // script continues with the next one.
    EXPECT_EQ(lines[12], QStringLiteral("script: share-search failed: 请先选择所属人员或共享人！"));
    // The sharer exists, but the supplier was shared with nobody.
    EXPECT_EQ(lines[13], QStringLiteral("script: share-search -> 0 rows"));
}

// The own company stored, then envelopes for two of three customers through
// the installed template, written to a PDF.
TEST_P(SearchProgramRun, OwnCompanyAndEnvelopesForASelection)
{
    customer(QStringLiteral("C1"), 1, 0);
    // C2 has no contact at all, which tests the envelope's fallback for the addressee.
    customer(QStringLiteral("C2"), 0, -1);
    customer(QStringLiteral("C3"), 1, 0);
    const QString pdf = client.file(QStringLiteral("envelopes.pdf"));
    // The company is stored before printing because its address is expected on the envelopes. Both
    // print steps name the same PDF.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
        QStringLiteral("self-info 科正软件 天津市南开区 300071"),
        QStringLiteral("command 1"),
        QStringLiteral("search"),
        QStringLiteral("search-select 客户C1 客户C2"),
        QStringLiteral("envelope-print 默认格式 ") + pdf,
        QStringLiteral("envelope-print 无此模板 ") + pdf,
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    ASSERT_EQ(lines.size(), steps.size()) << r.log.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("script: self-info ok"));
    // A customer without contacts still has a row in the result and can be selected, hence 2.
    EXPECT_EQ(lines[4], QStringLiteral("script: search-select -> 2 rows"));
    EXPECT_EQ(lines[5], QStringLiteral("script: envelope-print ok ") + pdf);
    EXPECT_EQ(lines[6], QStringLiteral("script: envelope-print failed: no envelope item 无此模板"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from SelfInfo where SelfInfo_Name='科正软件'")), 1);
    // The file is read after the second print step, so the refused one must have left the first
    // one's output in place.
    const QString text = pdfText(pdf);
    // (pdftotext reads 户 as the radical's look-alike 戶: the names by their tails)
    EXPECT_TRUE(text.contains(QStringLiteral("联系人C1-0 收"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("C2")));
    // C3 is in the list but not selected; its absence shows that the selection is printed and not
    // the whole result.
    EXPECT_FALSE(text.contains(QStringLiteral("C3")));
    // Without a contact the envelope is addressed to the person in charge, where C1's carries the
    // contact's name.
    EXPECT_TRUE(text.contains(QStringLiteral("负责人 收")));
    EXPECT_TRUE(text.contains(QStringLiteral("天津市南开区")));
}

// The report-template manager: a template added from the envelope default,
// saved as a file, printed through, and the system's own one kept.
TEST_P(SearchProgramRun, ReportTemplateAddedSavedAsAndTheDefaultKept)
{
    customer(QStringLiteral("C1"), 1, 0);
    // The path has no extension; the save step adds .kzr itself, as the checks below expect.
    const QString saved = client.file(QStringLiteral("envelope"));
    const QString pdf = client.file(QStringLiteral("labels.pdf"));
    // The added template is printed through before it is deleted, so these steps cannot change
    // places. The second add gives the type under its other name, EnvelopePrint, and repeats the
    // template name, which must still count as a duplicate.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
        QStringLiteral("report-add 信封标签 三列标签 3"),
        QStringLiteral("report-add EnvelopePrint 三列标签 0"),
        QStringLiteral("report-add 信封标签 双列标签 abc"),
        QStringLiteral("report-saveas 信封标签 三列标签 ") + saved,
        QStringLiteral("report-delete 信封标签 默认格式"),
        QStringLiteral("command 1"),
        QStringLiteral("search"),
        QStringLiteral("search-select 客户C1"),
        QStringLiteral("envelope-print 三列标签 ") + pdf,
        QStringLiteral("report-delete 信封标签 三列标签"),
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    ASSERT_EQ(lines.size(), steps.size()) << r.log.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("script: report-add ok"));
    EXPECT_EQ(lines[2], QStringLiteral("script: report-add failed: 该报表名称已经存在！请检查！"));
    // "abc" is no number of lines and is refused with the same message as an empty field.
    EXPECT_EQ(lines[3], QStringLiteral("script: report-add failed: 报表名称或打印行数不能为空！"));
    EXPECT_EQ(lines[4], QStringLiteral("script: report-saveas ok ") + saved + QStringLiteral(".kzr"));
    EXPECT_EQ(lines[5], QStringLiteral("script: report-delete failed: 默认报表，不能删除！"));
    EXPECT_EQ(lines[9], QStringLiteral("script: envelope-print ok ") + pdf);
    EXPECT_EQ(lines[10], QStringLiteral("script: report-delete ok"));
    EXPECT_TRUE(QFile::exists(saved + QStringLiteral(".kzr")));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("联系人C1-0")));
    // Counted after the added template was deleted again, so only one row of this type may remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Report where ReportType_ID='6'")), 1);
    // The refused deletion must not have removed a default template: all seven rows are still
    // there.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Report where Report_Name='默认格式' and ReportType='default'")), 7);
}

// Each test above runs once per place, and programPlaceName supplies the suffix that tells the two
// runs apart.
INSTANTIATE_TEST_SUITE_P(Places, SearchProgramRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

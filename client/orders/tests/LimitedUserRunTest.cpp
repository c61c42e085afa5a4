/*
 * Seeds one salesman's login and drives the built client with a list of text commands, once for
 * each place in the suite below. seed() writes the user, his group and its rights, one product and
 * its stock. Each test then hands its commands to client.run with the place's path and compares
 * the script lines of the log, in order, with one fixed list. That list is the same for both
 * places, so a right the server judges differently from the client fails only the server's run.
 * The first test also reads the stored rows back.
 */
#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "common/engine/PasswordHash.h"

#include <QMap>

// A user whose group holds the rights of a salesman (customers, their
// contacts and activities, sale orders and their review) works in the built
// KzClient on the embedded database and against an application server on
// PostgreSQL over TCP alike: the server lets through every save and review
// the client lets him make.
namespace {

// Both keys tie the seeded rows together. The user's key is also the owner the first test expects
// on the customer he adds.
const QString kGroup = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0B021");
const QString kUser = QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4E21");

// Both tests start from these rows and share no others. The login names and passwords in their
// scripts, the product name and the stock amount must stay in step with what is written here.
class LimitedUserRun : public PlaceProgramRun
{
protected:
    // The group and the user are written before the rows that name their IDs. Both tests log in as
    // this user, so a row left out here shows up as a failed or hidden command in the script
    // lines.
    void seed() override
    {
        kzInsertRow(db(), QStringLiteral("Right_Module"),
                    {{QStringLiteral("Right_Module_ID"), kGroup},
                     {QStringLiteral("Right_Module_Name"), QStringLiteral("销售组")},
                     {QStringLiteral("Right_Module_IsSystem"), false}});
        kzInsertRow(db(), QStringLiteral("Users"),
                    {{QStringLiteral("User_ID"), kUser},
                     {QStringLiteral("User_Name"), QStringLiteral("wang")},
                     {QStringLiteral("Department"), kDepartment}});
        // The login row joins the user to the group and stores the password as a hash of the text
        // that the script's login line sends. The two literals have to change together.
        kzInsertRow(db(), QStringLiteral("Right_UserRight"),
                    {{QStringLiteral("Right_UserRight_ID"), QStringLiteral("OP-WANG")},
                     {QStringLiteral("User_ID"), kUser},
                     {QStringLiteral("Right_Module_ID"), kGroup},
                     {QStringLiteral("Right_UserRight_PassWord"), kzHashPassword(QStringLiteral("wang-pw"))},
                     {QStringLiteral("Right_UserRight_IsForbid"), false}});
        // Only the keys are given here, so whatever else the table holds keeps its defaults for
        // this user.
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-WANG")},
                     {QStringLiteral("User_ID"), kUser},
                     {QStringLiteral("Right_Module_ID"), kGroup}});
        // A row for every class, as the rights window saves a group: the
        // salesman's bits where he has them, none elsewhere.
        const int browseNewEditDelete = 1 | 2 | 4 | 8;
        // The first five classes get 1 + 2 + 4 + 8 = 15. The two sales classes get 16 alone,
        // without the four lower bits. A class absent from this map gets 0 through the default of
        // held.value below.
        const QMap<QString, int> held{{QStringLiteral("rcCustomers"), browseNewEditDelete},
                                      {QStringLiteral("rcCustomersBase"), browseNewEditDelete},
                                      {QStringLiteral("rcContact"), browseNewEditDelete},
                                      {QStringLiteral("rcContactBase"), browseNewEditDelete},
                                      {QStringLiteral("rcActive"), browseNewEditDelete},
                                      {QStringLiteral("rcSalesManager"), 16},
                                      {QStringLiteral("rcSalesReview"), 16}};
        // Key and name are joined into one text because queryTexts gives one string for a row. The
        // loop splits at the first equals sign, so a row "X=rcContact" gives the key X, the name
        // rcContact and the bits 15.
        const QStringList classes =
            queryTexts(db(), QStringLiteral("select Right_Class_ID || '=' || Right_Class_Name from Right_Class"));
        for (const QString &row : classes) {
            const QString id = row.section(u'=', 0, 0), name = row.section(u'=', 1);
            kzInsertRow(db(), QStringLiteral("Right_Group"),
                        {{QStringLiteral("Right_Group_ID"), QStringLiteral("RG-") + id},
                         {QStringLiteral("Right_Module_ID"), kGroup},
                         {QStringLiteral("Right_Class_ID"), id},
                         {QStringLiteral("Right_Group_RightType"), held.value(name, 0)}});
        }
        // The warehouse he sells from.
        kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                    {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("SR-WANG")},
                     {QStringLiteral("User_ID"), kUser},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("1")}});
        addProduct(db(), QStringLiteral("P-EAR"), QStringLiteral("耳机"), money("2"));
        // Twenty pieces lie in warehouse 1, the one his storage right names. The first test's
        // order takes 3 of them.
        addStock(db(), QStringLiteral("N-EAR"), QStringLiteral("P-EAR"), QStringLiteral("1"), money("20"));
    }
};

// The steps build on each other: the customer he adds is the one the keyword finds and the one the
// order is made for, and the line must be entered before the order is saved and reviewed.
TEST_P(LimitedUserRun, CustomerContactActivityAndAReviewedOrderOfHisOwn)
{
    const ProgramRun r = client.run(place.path(),
                                    {
                                        QStringLiteral("login 管理部 wang wang-pw"),
                                        QStringLiteral("command 29"),
                                        QStringLiteral("customer-add 星辰公司"),
                                        QStringLiteral("keyword 星辰"),
                                        QStringLiteral("contact-add 王经理"),
                                        QStringLiteral("activity-add 回访"),
                                        QStringLiteral("command 36"),
                                        QStringLiteral("doc-new 星辰公司"),
                                        QStringLiteral("doc-line 耳机 3 4.5"),
                                        QStringLiteral("doc-save"),
                                        QStringLiteral("doc-review"),
                                        QStringLiteral("doc-delete"),
                                        QStringLiteral("quit"),
                                    });
    // The exit code is 0 although doc-delete is expected to fail. A failed command does not end
    // the program, so its outcome has to be read from the script lines.
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    QStringList lines = ScriptedClientRun::scriptLines(r);
    // The lines for the new customer and the saved order end in a number given during the run.
    // Keeping the first three words turns "script: doc-save ok N" into "script: doc-save ok". A
    // failure line does not match these prefixes and keeps its whole text for the comparison.
    for (QString &line : lines)
        if (line.startsWith(QLatin1String("script: customer-add ok "))
            || line.startsWith(QLatin1String("script: doc-save ok ")))
            line = line.section(u' ', 0, 2);
    // The order's line is 3 pieces at 4.5, which gives the 13.5 shown after doc-line.
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 29 -> window TCustomerManagerForm"),
                  QStringLiteral("script: customer-add ok"),
                  QStringLiteral("script: keyword -> 1 rows"),
                  QStringLiteral("script: contact-add ok"),
                  QStringLiteral("script: activity-add ok"),
                  QStringLiteral("script: command 36 -> window TSalesManagerForm"),
                  QStringLiteral("script: doc-new ok"),
                  QStringLiteral("script: doc-line ok 13.5"),
                  QStringLiteral("script: doc-save ok"),
                  QStringLiteral("script: doc-review ok"),
                  // A reviewed order is not deleted, here as on the embedded database.
                  QStringLiteral("script: doc-delete failed: the command MenuDeleteSale is disabled"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // queryTexts joins the columns with slashes: the customer's owner, the review flag 1, and the
    // stock of 20 - 3 = 17. Product_Num is joined without a condition, so the single expected row
    // also depends on there being one order and one stock row.
    EXPECT_EQ(queryTexts(db(),
                         QStringLiteral("select Customers.User_ID, Sale_Order_Review, Product_Num_Amount "
                                        "from Sale_Order inner join Customers on Customers.Cust_ID = "
                                        "Sale_Order.Cust_ID, Product_Num")),
              (QStringList{kUser + QStringLiteral("/1/17")}));
}

// Logged in after the administrator in the same program, he starts with his
// own group's rights: the program reads no other group's rows for him.
TEST_P(LimitedUserRun, AfterTheAdministratorInTheSameProgramHeWorksWithHisOwnGroup)
{
    // The administrator's session comes first so that anything the program kept from it would show
    // in the second login's windows and rights.
    const ProgramRun r = client.run(place.path(),
                                    {
                                        kAdminLogin,
                                        QStringLiteral("command 16"),
                                        QStringLiteral("login 管理部 wang wang-pw"),
                                        QStringLiteral("command 29"),
                                        QStringLiteral("customer-add 星辰公司"),
                                        QStringLiteral("keyword 星辰"),
                                        QStringLiteral("contact-add 王经理"),
                                        QStringLiteral("command 10"),
                                        QStringLiteral("quit"),
                                    });
    // A run that ended badly is reported with its whole log before its lines are compared.
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    QStringList lines = ScriptedClientRun::scriptLines(r);
    for (QString &line : lines)
        if (line.startsWith(QLatin1String("script: customer-add ok ")))
            line = line.section(u' ', 0, 2);
    // Nine commands give nine lines. The count is asserted first because removeAt needs a second
    // line, and because a missing line would otherwise shift the ones after it.
    ASSERT_EQ(lines.size(), 9) << r.log.toStdString();
    lines.removeAt(1); // the re-login command opens the login dialog
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 29 -> window TCustomerManagerForm"),
                  QStringLiteral("script: customer-add ok"),
                  QStringLiteral("script: keyword -> 1 rows"),
                  QStringLiteral("script: contact-add ok"),
                  // The users window was the administrator's, not his.
                  QStringLiteral("script: command 10 -> hidden"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The whole log is searched for the refusal text, since a refused call need not appear among
    // the script lines.
    EXPECT_FALSE(r.log.contains(QStringLiteral("没有执行此操作的权限"))) << r.log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, LimitedUserRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace

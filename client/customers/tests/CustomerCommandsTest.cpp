// The customer module's one table of commands: every command is there under
// the category its menus group it by, and every one has its operation once
// the window joined its own.
#include <QAction>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "CustomerDetailFixture.h"
#include "client/customers/CustomerManager.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/widgets/TRootForm.h"

namespace {

// Checks the customer module's commands against a list written out by hand. The registered data
// module is asked for each command by name and then for its whole list, so a missing, misfiled,
// extra or reordered command fails the test. After that the manager window is made: the check for
// operations has to throw before the window exists and pass once it does, so these two steps
// cannot change places.
class CustomerCommandsTest : public CustomerDetailTest
{
};

TEST_P(CustomerCommandsTest, EveryCommandIsMadeUnderItsCategoryInTheTablesOrder)
{
    // The fixture's SetUp returns quietly after a failed login, so the test ends here instead of
    // asking for a module without a client.
    if (!client)
        return;
    // The order of the groups and of the names in them is part of what is tested. Names are unique
    // over all groups, hence the suffix: NewConsignment stands under Sale, NewConsignment_1 under
    // Consignment.
    const struct
    {
        const char *category;
        QStringList names;
    } groups[] = {
        {"Customer", {"NewCustomer", "EditCustomer", "DeleteCustomer", "SendMail", "SearchMail", "SendNote"}},
        {"Contact",
         {"NewContact", "EditContact", "DeleteContact", "SendMail_1", "SearchMail_1", "SendNote_1", "ToPhone"}},
        {"Cust_Active",
         {"NewCust_Active", "EditCust_Active", "DeleteCust_Active", "Active_Done", "RecordPlay", "RecordStop",
          "RecordSave"}},
        {"Project", {"NewProject", "EditProject", "DeleteProject"}},
        {"SalesForecast", {"NewSalesForecast", "EditSalesForecast", "DeleteSalesForecast"}},
        {"Document", {"NewDocument", "ViewDocument", "DeleteDocument"}},
        {"Sale", {"NewSale", "EditSale", "DeleteSale", "ToSale", "ConvertContract", "NewConsignment"}},
        {"Contract", {"NewContract", "EditContract", "DeleteContract", "ToContract"}},
        {"Expense", {"NewExpense", "EditExpense", "DeleteExpense"}},
        {"Quote", {"NewQuote", "EditQuote", "DeleteQuote", "ToQuote", "ConvertSale"}},
        {"Consignment", {"NewConsignment_1", "EditConsignment", "DeleteConsignment"}},
        {"Saleback", {"NewSaleback", "EditSaleback", "DeleteSaleback", "ToSaleback"}},
        {"Other", {"ShareCustomer"}},
        {"", {"SetCustomerGroup"}},
    };
    TCustomerManagerDMForm *dm = TCustomerManagerDMForm::Instance();
    ASSERT_NE(dm, nullptr);
    QStringList expected, made;
    for (const auto &group : groups)
        for (const QString &name : group.names) {
            expected << name;
            QAction *action = dm->Action(name);
            // Stops the test before the next line reads a property through a null pointer.
            ASSERT_NE(action, nullptr) << name.toStdString();
            EXPECT_EQ(action->property("category").toString(), QString::fromLatin1(group.category))
                << name.toStdString();
        }
    for (QAction *action : dm->Actions())
        made << action->objectName();
    // Comparing the whole lists also finds a command that the table above lacks, or one in the
    // wrong place, which the lookups by name cannot show.
    EXPECT_EQ(made, expected);

    // Without a window the two window commands wait for it; with one, none is
    // left without an operation.
    EXPECT_THROW(dm->Commands().requireOperations(), std::logic_error);
    auto *window = CreateForm<TCustomerManagerForm>();
    EXPECT_NO_THROW(dm->Commands().requireOperations());
    delete window;
}

INSTANTIATE_TEST_SUITE_P(Roads, CustomerCommandsTest, ::testing::Values(TestRoad::LocalSqlite), testRoadName);

} // namespace

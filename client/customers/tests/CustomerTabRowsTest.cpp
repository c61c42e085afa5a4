// One table over the sixteen customer tabs: the right that shows each, the
// rights that give it a new-item row, the menu it opens, the dataset that
// menu's state rules read, whether its rows can be reviewed and what a double
// click runs. A tab row or menu row wired to the wrong class or dataset shows
// here by name.
#include <gtest/gtest.h>

#include "client/customers/CustomerDetailTabs.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerTabMenus.h"

namespace {

// "command class oper" per limit: oper R/I/E/D (the edit right's read,
// insert, edit, delete), S for the system bit; "=" when it sets the command.
QString limitsText(const QList<KzTabRightLimit> &limits)
{
    // The text gets one entry per limit, in the order the list holds them, so a table string fixes
    // the order of the limits as well as their content.
    QStringList out;
    for (const KzTabRightLimit &l : limits) {
        // The system kind is tested first, so a system right shows as S whatever its oper holds.
        // Among the other kinds, anything that is not insert, edit or delete falls through to R.
        const char *oper = l.right.kind == rtSystem ? "S"
            : l.right.oper == roInsert              ? "I"
            : l.right.oper == roEdit                ? "E"
            : l.right.oper == roDelete              ? "D"
                                                    : "R";
        // A limit on NewSale with class rcCustomerSales, oper roInsert and sets true gives
        // "NewSale rcCustomerSales I=". With sets false the same limit ends in a bare "I".
        out << l.command + u' ' + l.right.rightClass + u' ' + QString::fromLatin1(oper)
                + (l.sets ? QStringLiteral("=") : QString());
    }
    // An empty list joins to an empty string, which is how the tabs with "" in their limits column
    // state that they have no limits.
    return out.join(QStringLiteral(", "));
}

// Rows are matched by position, so the order of the tab table is part of what is tested. Each
// tab's own fields are compared first, then its menu is looked up by the tab's type and compared
// in turn.
TEST(CustomerTabRows, EachTabsRightsMenuAndMenuStateSource)
{
    using DM = TCustomerManagerDMForm;
    const struct
    {
        const char *tab;
        const char *readRight;
        TRightSetType readKind;
        // Compared as a whole list, so order counts too: the contact tab must name rcContactBase
        // before rcContactDetail. An empty list stands for a tab without a new-item row.
        QStringList insertRights;
        const char *menu; // nullptr: none
        // A pointer to member names which dataset of the form is meant without needing a form
        // object, so the test never builds one.
        KzDataSet DM::*dataSet;
        const char *reviewField;
        const char *doubleClick;
        // Read only for tabs that have a menu. In the share and move rows this value and the two
        // strings before it just fill the columns.
        bool doubleClickRunsStateRule;
    } cases[] = {
        // clang-format off
        {"TabDetailContact", "rcContact", rtEdit, {"rcContactBase", "rcContactDetail"}, "ContactPopupMenu",
         &DM::ContactDataSet, "", "EditContact", true},
        {"TabDetailActive", "rcActive", rtEdit, {"rcActive"}, "Cust_ActivePopupMenu", &DM::Cust_ActiveDataSet, "",
         "EditCust_Active", true},
        {"TabDetailActived", "rcActived", rtEdit, {}, "Cust_ActivePopupMenu", &DM::Cust_ActiveDataSet, "",
         "EditCust_Active", true},
        {"TabDetailQuote", "rcCustomerQuote", rtEdit, {}, "QuotePopupMenu", &DM::QuoteDataSet, "Quote_Review", "",
         true},
        {"TabDetailSale", "rcCustomerSales", rtEdit, {}, "SalePopupMenu", &DM::SaleDataSet, "Sale_Order_Review",
         "EditSale", true},
        {"TabDetailSaleback", "rcCustomerSaleback", rtEdit, {}, "SalebackPopupMenu", &DM::SalebackDataSet,
         "Saleback_Order_Review", "", true},
        {"TabContract", "rcContract", rtEdit, {}, "ContractPopupMenu", &DM::ContractDataSet, "Contract_Reviewed",
         "EditContract", false},
        {"TabDetailChange", "rcChange", rtEdit, {"rcChange"}, "ProjectPopupMenu", &DM::ProjectDataSet, "",
         "EditProject", true},
        {"TabDetailProject", "rcProject", rtEdit, {"rcProject"}, "ProjectPopupMenu", &DM::ProjectDataSet, "",
         "EditProject", true},
        {"TabDetailAfterSale", "rcAfterSale", rtEdit, {"rcAfterSale"}, "ProjectPopupMenu", &DM::ProjectDataSet, "",
         "EditProject", true},
        {"TabDetailProduct", "rcProduct", rtEdit, {"rcProduct"}, "SalesForecastPopupMenu", &DM::SalesForecastDataSet,
         "", "EditSalesForecast", true},
        {"TabDetailExpense", "rcExpense", rtEdit, {}, "ExpensePopupMenu", &DM::ExpenseDataSet, "Expense_Reviewed",
         "EditExpense", true},
        {"TabDetailDocument", "rcCustomerDocument", rtEdit, {"rcCustomerDocument"}, "DocumentPopupMenu",
         &DM::DocumentDataSet, "", "ViewDocument", true},
        {"TabDetailConsignment", "rcExpressage", rtSystem, {}, "ConsignmentPopupMenu", &DM::ConsignmentDataSet, "",
         "EditConsignment", false},
        {"TabDetailShare", "rcCustomerShareList", rtEdit, {}, nullptr, nullptr, "", "", true},
        {"TabDetailMove", "rcCustomerMoveList", rtEdit, {}, nullptr, nullptr, "", "", true},
        // clang-format on
    };
    const QList<CustomerDetailTabRow> &tabs = kzCustomerDetailTabRows();
    // This has to be an ASSERT: the loop indexes cases by the tab's position, and a longer tab
    // table would read past the end of the array.
    ASSERT_EQ(tabs.size(), int(std::size(cases)));
    for (int i = 0; i < tabs.size(); ++i) {
        const auto &c = cases[i];
        const CustomerDetailTabRow &tab = tabs[i];
        // Adds the expected tab's name to every failure in this pass of the loop, since the checks
        // below are the same lines for all sixteen tabs.
        SCOPED_TRACE(c.tab);
        EXPECT_EQ(tab.name, QString::fromLatin1(c.tab));
        EXPECT_EQ(tab.readRight, QString::fromLatin1(c.readRight));
        EXPECT_EQ(tab.readKind, c.readKind);
        EXPECT_EQ(tab.insertRights, c.insertRights);
        // Several tabs can lead to the same menu: the change, project and after-sale tabs all
        // expect ProjectPopupMenu, and both active tabs expect Cust_ActivePopupMenu.
        const CustomerTabMenuRow *menu = kzCustomerTabMenu(tab.type);
        if (!c.menu) {
            EXPECT_EQ(menu, nullptr);
            // The checks below dereference the menu, so a tab that expects none must leave the
            // pass here.
            continue;
        }
        // A missing menu ends the whole test, not just this pass, so the tabs after it go
        // unchecked until it is there.
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->name, QString::fromLatin1(c.menu));
        EXPECT_TRUE(menu->dataSet == c.dataSet) << "the menu's state rules read another dataset";
        EXPECT_EQ(menu->reviewField, QString::fromLatin1(c.reviewField));
        EXPECT_EQ(menu->doubleClick, QString::fromLatin1(c.doubleClick));
        EXPECT_EQ(menu->doubleClickRunsStateRule, c.doubleClickRunsStateRule);
        // Every menu ends with the five grid commands, one name each.
        const KzGridCommands::Names grid = kzGridCommandNames(menu->commands);
        // Only the presence of each name is tested, not its text. A menu shared by several tabs is
        // gone through once for each of them.
        for (const QString &name : grid)
            EXPECT_FALSE(name.isEmpty()) << menu->name.toStdString();
    }
}

// The same sixteen tabs: the dataset each shows, the queries that load it
// (with the key's where-parameter, or the module's own loader), its row
// check, and what the rights of its class do to its menu's commands.
TEST(CustomerTabRows, EachTabsDatasetQueriesRowCheckAndEditLimits)
{
    using DM = TCustomerManagerDMForm;
    // ByKey rows expect no loader function and name a key parameter. Loader rows expect a function
    // and leave the parameter empty.
    enum Load { ByKey, Loader };
    const struct
    {
        const char *tab;
        // The dataset the tab itself shows, so the share and move tabs have one here although they
        // have no menu.
        KzDataSet DM::*dataSet;
        QStringList queries;
        const char *keyParam;
        Load load;
        bool check;
        // Written in the form limitsText produces. Tabs that share a menu differ here by right
        // class: NewProject hangs on rcChange, rcProject or rcAfterSale depending on the tab.
        const char *limits;
    } cases[] = {
        // clang-format off
        {"TabDetailContact", &DM::ContactDataSet, {"CustomerManagerDM_GetContact"}, "Customers.Cust_ID", ByKey, true,
         ""},
        {"TabDetailActive", &DM::Cust_ActiveDataSet, {"CustomerManagerDM_GetCust_Active",
         "CustomerManagerDM_GetCust_Active_1", "CustomerManagerDM_GetCust_Active_List"}, "", Loader, true,
         "NewCust_Active rcActive I, EditCust_Active rcActive E, Active_Done rcActive E, "
         "DeleteCust_Active rcActive D"},
        {"TabDetailActived", &DM::Cust_ActiveDataSet, {"CustomerManagerDM_GetCust_Active",
         "CustomerManagerDM_GetCust_Active_1", "CustomerManagerDM_GetCust_Active_List"}, "", Loader, true,
         "EditCust_Active rcActived E, DeleteCust_Active rcActived D"},
        {"TabDetailQuote", &DM::QuoteDataSet, {"CustomerManagerDM_GetQuote"}, "Quote_CustID", ByKey, false, ""},
        {"TabDetailSale", &DM::SaleDataSet, {"CustomerManagerDM_GetSaleList"}, "Customers.Cust_ID", ByKey, false,
         "NewSale rcCustomerSales I=, EditSale rcCustomerSales E=, DeleteSale rcCustomerSales D=, "
         "NewConsignment rcExpressage S="},
        {"TabDetailSaleback", &DM::SalebackDataSet, {"CustomerManagerDM_GetSaleback"}, "Saleback_Order.Cust_ID",
         ByKey, false, ""},
        {"TabContract", &DM::ContractDataSet, {"CustomerManager_GetContractList"}, "Cust_ID", ByKey, false,
         "NewContract rcContract I=, EditContract rcContract E=, DeleteContract rcContract D="},
        {"TabDetailChange", &DM::ProjectDataSet, {"CustomerManagerDM_GetProject"}, "", Loader, true,
         "NewProject rcChange I, EditProject rcChange E, DeleteProject rcChange D"},
        {"TabDetailProject", &DM::ProjectDataSet, {"CustomerManagerDM_GetProject"}, "", Loader, true,
         "NewProject rcProject I, EditProject rcProject E, DeleteProject rcProject D"},
        {"TabDetailAfterSale", &DM::ProjectDataSet, {"CustomerManagerDM_GetProject"}, "", Loader, true,
         "NewProject rcAfterSale I, EditProject rcAfterSale E, DeleteProject rcAfterSale D"},
        {"TabDetailProduct", &DM::SalesForecastDataSet, {"CustomerManagerDM_GetSalesForecast"}, "Cust_ID", ByKey,
         true, "NewSalesForecast rcProduct I, EditSalesForecast rcProduct E, DeleteSalesForecast rcProduct D"},
        {"TabDetailExpense", &DM::ExpenseDataSet, {"CustomerManagerDM_GetExpense"}, "Expense.Cust_ID", ByKey, false,
         ""},
        {"TabDetailDocument", &DM::DocumentDataSet, {"CustomerManagerDM_GetDocument", "CustomerManagerDM_GetDocument_1",
         "CustomerManagerDM_GetDocument_2"}, "", Loader, false,
         "NewDocument rcCustomerDocument I=, ViewDocument rcCustomerDocument E=, DeleteDocument rcCustomerDocument D="},
        {"TabDetailConsignment", &DM::ConsignmentDataSet, {"CustomerManagerDM_GetConsignment"}, "Consignment_Cust_ID",
         ByKey, false, ""},
        {"TabDetailShare", &DM::ShareDataSet, {"CustomerManagerDM_GetShareList"}, "Cust_User_List.Cust_ID", ByKey,
         false, ""},
        {"TabDetailMove", &DM::MoveDataSet, {"CustomerManagerDM_GetCust_MoveList"}, "Cust_ID", ByKey, false, ""},
        // clang-format on
    };
    const QList<CustomerDetailTabRow> &tabs = kzCustomerDetailTabRows();
    ASSERT_EQ(tabs.size(), int(std::size(cases)));
    for (int i = 0; i < tabs.size(); ++i) {
        const auto &c = cases[i];
        const CustomerDetailTabRow &tab = tabs[i];
        SCOPED_TRACE(c.tab);
        EXPECT_EQ(tab.name, QString::fromLatin1(c.tab));
        EXPECT_TRUE(tab.dataSet == c.dataSet) << "the tab shows another dataset";
        EXPECT_EQ(tab.queries, c.queries);
        // The form's static lookup by tab type must give the same queries in the same order as the
        // table row, so a change to either one alone fails here.
        EXPECT_EQ(TCustomerManagerDMForm::detailQueryNames(tab.type), c.queries) << "the module lists the row's";
        EXPECT_EQ(tab.keyParam, QString::fromLatin1(c.keyParam));
        // Only whether a loader is set is compared, not which function it is; the row check below
        // is handled the same way.
        EXPECT_EQ(tab.load != nullptr, c.load == Loader);
        EXPECT_EQ(tab.check != nullptr, c.check);
        EXPECT_EQ(limitsText(tab.editLimits), QString::fromLatin1(c.limits));
    }
}

// Each command the menus run themselves has its operation row.
TEST(CustomerTabRows, EveryWindowCommandOfTheMenusHasItsOperation)
{
    int window = 0;
    for (const CustomerTabMenuRow &menu : kzCustomerTabMenuRows())
        for (const KzTabMenuCommand &c : menu.commands)
            if (c.run == KzTabCommandRun::Window) {
                // Counts menu entries, not distinct names, so a command that stands in two menus
                // adds two.
                ++window;
                bool found = false;
                for (const auto &row : TCustomerTabMenus::ownOperations())
                    found = found || c.name == QLatin1String(row.name);
                EXPECT_TRUE(found) << c.name.toStdString();
            }
    // Without this count the test would pass with nothing checked if no command were marked
    // Window. Adding or removing such a command means changing the number.
    EXPECT_EQ(window, 5);
}

} // namespace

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

TEST(CustomerTabRows, EachTabsRightsMenuAndMenuStateSource)
{
    using DM = TCustomerManagerDMForm;
    const struct
    {
        const char *tab;
        const char *readRight;
        TRightSetType readKind;
        QStringList insertRights;
        const char *menu; // nullptr: none
        KzDataSet DM::*dataSet;
        const char *reviewField;
        const char *doubleClick;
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
    const QList<KzDetailTabSpec> &tabs = kzCustomerDetailTabSpecs();
    ASSERT_EQ(tabs.size(), int(std::size(cases)));
    for (int i = 0; i < tabs.size(); ++i) {
        const auto &c = cases[i];
        const KzDetailTabSpec &tab = tabs[i];
        SCOPED_TRACE(c.tab);
        EXPECT_EQ(tab.name, QString::fromLatin1(c.tab));
        EXPECT_EQ(tab.readRight, QString::fromLatin1(c.readRight));
        EXPECT_EQ(tab.readKind, c.readKind);
        EXPECT_EQ(tab.insertRights, c.insertRights);
        const KzTabMenuSpec *menu = kzCustomerTabMenuSpec(tab.type);
        if (!c.menu) {
            EXPECT_EQ(menu, nullptr);
            continue;
        }
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->name, QString::fromLatin1(c.menu));
        EXPECT_TRUE(menu->dataSet == c.dataSet) << "the menu's state rules read another dataset";
        EXPECT_EQ(menu->reviewField, QString::fromLatin1(c.reviewField));
        EXPECT_EQ(menu->doubleClick, QString::fromLatin1(c.doubleClick));
        EXPECT_EQ(menu->doubleClickRunsStateRule, c.doubleClickRunsStateRule);
        // Every menu ends with the five grid commands, one name each.
        const KzGridCommands::Names grid = kzGridCommandNames(menu->commands);
        for (const QString &name : grid)
            EXPECT_FALSE(name.isEmpty()) << menu->name.toStdString();
    }
}

} // namespace

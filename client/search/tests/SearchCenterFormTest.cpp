// The search centre window: tabs and items by the user's rights, the
// customer menu's states, the template dialogs, and pictures of them.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include "SearchFixture.h"
#include "client/faces/KzCustomersServices.h"
#include "client/search/EditSearchTemplate.h"
#include "client/search/KzSearchPanel.h"
#include "client/search/SaveSearchTemplate.h"
#include "client/search/SearchCommandNames.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/schema/KzSchema.h"

// Logs in with chosen rights, opens the window and looks at which tabs, columns and actions are
// left. The template test instead works on the list held by the customers service, which the save
// and the edit dialog share.
class SearchCenterForm : public SearchClientTest
{
protected:
    // Looks at the customer grid of the open window. A field without a column gives false, the
    // same as a hidden one.
    bool columnShown(const char *field)
    {
        const KzGridColumn *c = window->KzGrid1->columnByField(QString::fromLatin1(field));
        return c && window->KzGrid1->columnVisible(c->name);
    }
};

TEST_P(SearchCenterForm, TabsFollowTheSearchRights)
{
    // Withdraws three search rights before the window opens; what should remain is the activity
    // tab and the shared searches.
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-ACTIVE"),
                        {{QStringLiteral("rcSearch"), 0},
                         {QStringLiteral("rcSearchChannel"), 0},
                         {QStringLiteral("rcSearchProvide"), 0}});
    TSearchCenterForm &w = openWindow();
    // Tabs are addressed by position. A hidden tab keeps its index, so the shared searches are
    // still number 4 with three tabs hidden before them.
    EXPECT_FALSE(w.KzPageControl1->isTabVisible(0));
    EXPECT_TRUE(w.KzPageControl1->isTabVisible(1));
    EXPECT_FALSE(w.KzPageControl1->isTabVisible(2));
    EXPECT_FALSE(w.KzPageControl1->isTabVisible(3));
    EXPECT_TRUE(w.KzPageControl1->isTabVisible(4));
    EXPECT_EQ(w.KzPageControl1->tabText(4), QStringLiteral("共享检索"));
}

TEST_P(SearchCenterForm, ColumnsAndItemsFollowTheCustomerRights)
{
    customer(QStringLiteral("C1"), QString::fromLatin1(kzSystemUserId));
    {
        TSearchCenterForm &w = openWindow();
        // Runs the customer search, so that the menu handler below has a current row to work on.
        w.KzButton1->click();
        EXPECT_TRUE(columnShown("Cust_TaxNo"));
        EXPECT_TRUE(columnShown("Contact_Mail"));
        w.Menu_CustomerPopup();
        EXPECT_TRUE(w.CustomerInfo_Delete->isVisible());
        EXPECT_TRUE(w.DM()->Action(QLatin1String(KzSearchCommand::ShareCustomer))->isEnabled());
        const KzGridColumn *owner = w.KzGrid1->columnByField(QStringLiteral("User_Name"));
        // Ends the test here when the column does not exist, as the caption is read through the
        // pointer next.
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->caption, QStringLiteral("所属人员"));
    }
    // no read right on the customers: their five groups go, the contact
    // groups follow rcContact, show-detail is off; the menu hides delete
    // (a new login frees the data modules: the window goes first)
    window.reset();
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-NOREAD"),
                        {{QStringLiteral("rcCustomers"), 0}, {QStringLiteral("rcShareCustomers"), 0}});
    TSearchCenterForm &w = openWindow();
    w.KzButton1->click();
    // Five fields, one for each customer group that goes with the read right.
    for (const char *gone : {"Cust_Name", "Cust_TaxNo", "Cust_Demand3", "Cust_Select2", "Cust_Memo"})
        EXPECT_FALSE(columnShown(gone)) << gone;
    // Contact_Mail stays because rcContact was not withdrawn; the other four are customer columns
    // outside the five groups.
    for (const char *kept : {"Cust_SerialNO", "User_Name", "Cust_Integral", "Cust_MemoCustom1", "Contact_Mail"})
        EXPECT_TRUE(columnShown(kept)) << kept;
    EXPECT_FALSE(w.DM()->Action(QLatin1String(KzSearchCommand::ShowDetail))->isEnabled());
    w.Menu_CustomerPopup();
    EXPECT_FALSE(w.CustomerInfo_Delete->isVisible());
    EXPECT_FALSE(w.DM()->Action(QLatin1String(KzSearchCommand::ShareCustomer))->isEnabled());
    // Cleared so that any call found below must come from the double click, which has to respect
    // the disabled show-detail action.
    KzCustomersFace::standIn().calls.clear();
    w.KzGrid1DBTableView1DblClick();
    EXPECT_TRUE(KzCustomersFace::standIn().calls.isEmpty());
}

TEST_P(SearchCenterForm, TemplateDialogsSavePickRenameAndDelete)
{
    // The service object outlives a single test, so its calls are cleared at the start and its
    // templates dropped at the end.
    KzCustomersServicesStandIn &customers = KzCustomersFace::standIn();
    customers.calls.clear();
    KzDataSet &templates = customers.SearchTemplateDataSet();
    // Filling the list from the real query gives it the real fields, which the dialogs need even
    // when the user has no template yet.
    templates.setData(access->GetData(QStringLiteral("SearchCenterDM_SearchTemplate"), {}, {},
                                      QStringLiteral("&FieldValue"), {kzQuotedLiteral(client->User_ID())}));
    TSearchCenterForm &w = openWindow();
    // an empty name: the message, nothing saved
    TSaveSearchTemplateForm save(&w);
    // The dialog is created directly, so this step is called by hand before anything is clicked.
    save.AfterConstruction();
    // The template's text is the window's current search conditions; the name comes from the edit
    // field.
    save.TemplateValue = w.SearchTemplateValue();
    save.KzButton1Click();
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("模板名称不能为空!"));
    save.KzEdit1->setText(QStringLiteral("Vip"));
    EXPECT_EQ(save.TemplateName(), QStringLiteral("Vip"));
    save.KzButton1Click();
    save.setTemplateName(QStringLiteral("vip")); // another case: a second template
    save.KzButton1Click();
    // Vip and vip count as two names, so neither save asked about overwriting.
    EXPECT_EQ(templates.RecordCount(), 2);
    // The save leaves the new row current, so this is the key of vip. It is compared again after
    // the overwrite.
    const QString key = kzFieldText(templates, QStringLiteral("Lookup_ID"));
    // overwriting asks first; No keeps everything, Yes keeps key and name
    save.setTemplateName(QStringLiteral("vip"));
    // A new text makes it visible whether the row was really overwritten; it is what Locate()
    // looks for below.
    save.TemplateValue = QStringLiteral("changed");
    save.KzButton1Click();
    EXPECT_EQ(messages.questions.value(0), QStringLiteral("该模板已经存在，是否需要覆盖？"));
    messages.answer = KzClientMessages::Yes;
    save.KzButton1Click();
    EXPECT_EQ(templates.RecordCount(), 2);
    // Finding the row by its text also makes it current, so the key and the name read next belong
    // to the overwritten template.
    ASSERT_TRUE(templates.Locate(QStringLiteral("U_Entry"), QStringLiteral("changed")));
    EXPECT_EQ(kzFieldText(templates, QStringLiteral("Lookup_ID")), key);
    EXPECT_EQ(kzFieldText(templates, QStringLiteral("Entry")), QStringLiteral("vip"));
    // Three saves reached the service: Vip, vip and the confirmed overwrite. The empty name and
    // the refused overwrite did not.
    EXPECT_EQ(customers.calls.count(QStringLiteral("SaveSearchTemplates")), 3);

    // pick: the window takes the name and applies the text
    TEditSearchTemplateForm pick(&w);
    pick.AfterConstruction();
    // The dialog acts on the current row of the shared list, so this choice decides which template
    // is picked and later deleted.
    ASSERT_TRUE(templates.Locate(QStringLiteral("Entry"), QStringLiteral("Vip")));
    pick.SelectTemplateClick();
    EXPECT_EQ(pick.SearchTemplateName, QStringLiteral("Vip"));
    // delete asks; No keeps the row, Yes removes it and the close saves
    messages.answer = KzClientMessages::No;
    pick.DeleteTemplateClick();
    EXPECT_EQ(templates.RecordCount(), 2);
    messages.answer = KzClientMessages::Yes;
    pick.DeleteTemplateClick();
    EXPECT_EQ(templates.RecordCount(), 1);
    // Cleared after the deletion, so the one call expected below comes from closing the dialog.
    customers.calls.clear();
    TCloseAction action = caHide;
    pick.FormClose(&pick, action);
    EXPECT_EQ(customers.calls, (QStringList{"SaveSearchTemplates"}));
    // an empty list: picking does nothing and the dialog stays
    templates.EmptyDataSet();
    TEditSearchTemplateForm empty(&w);
    empty.AfterConstruction();
    empty.SelectTemplateClick();
    // An empty name is how the dialog tells that nothing was picked.
    EXPECT_TRUE(empty.SearchTemplateName.isEmpty());
    // Drops the list so that a later test starts without these rows; `templates` must not be used
    // after this.
    KzCustomersFace::standIn().templates.reset();
}

// Pictures of the customer tab with results at two screen sizes and of both
// dialogs (looked at by the developer: texts whole, nothing clipped).
TEST_P(SearchCenterForm, Pictures)
{
    if (!ready || GetParam() != TestRoad::LocalSqlite)
        return;
    for (int c = 1; c <= 12; ++c)
        customer(QStringLiteral("C%1").arg(c), QString::fromLatin1(kzSystemUserId), 2, 0);
    // The two dialogs drawn at the end read this list, so it is filled before they open.
    KzDataSet &templates = KzCustomersFace::standIn().SearchTemplateDataSet();
    templates.setData(access->GetData(QStringLiteral("SearchCenterDM_SearchTemplate"), {}, {},
                                      QStringLiteral("&FieldValue"), {kzQuotedLiteral(client->User_ID())}));
    for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
        // Set before openWindow(), so that the window is built with this screen width in force.
        client->CXSCREEN = size.width();
        TSearchCenterForm &w = openWindow();
        w.resize(size);
        w.panel(1)->FieldValue_Edit->setText(QStringLiteral("客户"));
        w.KzButton1->click();
        kzGrabWidget(&w, QStringLiteral("search-centre-%1").arg(size.width()));
        // The grid shows the result at either size.
        EXPECT_GT(w.KzGrid1->model()->rowCount(), 0) << size.width();
    }
    // The window left from the last round, at 800 by 600, is the parent of both dialogs.
    TSaveSearchTemplateForm save(window.get());
    save.AfterConstruction();
    save.setTemplateName(QStringLiteral("重点客户模板"));
    save.show();
    kzGrabWidget(&save, QStringLiteral("search-template-save"));
    // Answers a possible question about overwriting. The save itself is needed so that the edit
    // dialog has a template to show.
    messages.answer = KzClientMessages::Yes;
    save.KzButton1Click();
    TEditSearchTemplateForm edit(window.get());
    edit.AfterConstruction();
    edit.show();
    kzGrabWidget(&edit, QStringLiteral("search-template-edit"));
    KzCustomersFace::standIn().templates.reset();
}

// Both databases run every test above; Pictures returns early on all but the SQLite road.
INSTANTIATE_TEST_SUITE_P(Roads, SearchCenterForm, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

// The courier window offscreen on a local SQLite file and on the throwaway
// PostgreSQL: its pages and filters, the keyword as every search box takes
// it, the print and export rights of its three grids, the menu items and
// double clicks that reach the data module's commands; and pictures of the
// window, the dialogs and the pickers (in $KZ_TEST_ARTIFACTS).
#include <gtest/gtest.h>

#include <QApplication>

#include "ExpressageTestClient.h"
#include "client/orders/ConsignmentEdit.h"
#include "client/orders/ExpressageEdit.h"
#include "client/orders/ExpressageManager.h"
#include "client/orders/OrdersCommandNames.h"
#include "client/orders/Select_Expressage.h"
#include "client/orders/Select_Sale.h"
#include "client/orders/tests/ExpressagePlays.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

class ExpressageManagerWindowTest : public ExpressageTestClient
{
protected:
    void TearDown() override
    {
        // Null when the test was skipped or never opened a window.
        if (window)
            window->deleteLater();
        // deleteLater only posts an event, and no event loop runs here to deliver it. Sending it
        // now destroys the window before the base class takes down what the window uses.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ExpressageTestClient::TearDown();
    }
    // Only the latest window is remembered, so a test that opens a second one has to delete the
    // first itself.
    TExpressageManagerForm *open()
    {
        window = CreateForm<TExpressageManagerForm>();
        window->resize(1100, 640);
        window->show();
        return window;
    }
    QStringList listed(KzDataSet &list) { return ids(list, QStringLiteral("Consignment_ID")); }

    // A QPointer turns null when the window is destroyed, so TearDown does not touch a window that
    // a test has already deleted.
    QPointer<TExpressageManagerForm> window;
};

TEST_P(ExpressageManagerWindowTest, EachPageFiltersItsOwnListByDatesAndKeyword)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The fourth value holds the text the keywords look for. K-PERCENT and K-PLAIN differ by the
    // percent sign, which shows whether it is matched literally.
    consign({"K-QUOTE", "EA", "CS", "O'Brien 收"});
    consign({"K-PERCENT", "EA", "", "100% 到付"});
    consign({"K-PLAIN", "EA", "", "100 件"});
    // Four months back lies outside this month, so the row appears only once the date boxes are
    // blank.
    consign({"K-OLD", "EA", "", "上季度", "", today().addMonths(-4)});
    // Same text as K-QUOTE but under the other courier: page 1 must leave it out and page 2 must
    // find it.
    consign({"K-OTHER", "EB", "", "O'Brien 收"});
    TExpressageManagerForm *w = open();
    TExpressageManagerDMForm *dm = w->DM();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(w->KzPageControl1->currentIndex(), 0);
    // This month, the first courier; the second page stays empty unsearched.
    EXPECT_EQ(listed(dm->ConsignmentDataSet), (QStringList{"K-PERCENT", "K-PLAIN", "K-QUOTE"}));
    EXPECT_EQ(dm->ConsignmentDataSet1.RecordCount(), 0);
    // One search made on both pages. The first page is expected to show only courier EA, the
    // second all couriers.
    struct Case
    {
        const char *keyword;
        bool allDates;
        QStringList page1;
        QStringList page2;
    };
    // With wildcards, 100% finds both "100% 到付" and "100 件", and in 1_0 the underscore stands for
    // the middle 0 of 100. The quotes in two keywords must reach the database as plain text:
    // O'Brien finds its rows, and the fourth keyword finds none and raises no error.
    const QList<Case> cases = {
        {"O'Brien", false, {"K-QUOTE"}, {"K-OTHER", "K-QUOTE"}},
        {"100%", false, {"K-PERCENT", "K-PLAIN"}, {"K-PERCENT", "K-PLAIN"}}, // % stays a wildcard
        {"1_0", false, {"K-PERCENT", "K-PLAIN"}, {"K-PERCENT", "K-PLAIN"}},  // and _ too
        {"'; drop table Consignment; --", false, {}, {}},
        {"",
         true,
         {"K-OLD", "K-PERCENT", "K-PLAIN", "K-QUOTE"},
         {"K-OLD", "K-OTHER", "K-PERCENT", "K-PLAIN", "K-QUOTE"}},
    };
    for (const Case &c : cases) {
        // Blank boxes mean no limit by date, which brings in K-OLD. This is the last case, so no
        // later pass inherits the blank dates.
        for (TKzDateEdit *box : {w->cd_from, w->cd_To, w->cd_from1, w->cd_To1}) {
            if (c.allDates)
                box->clearDate();
        }
        if (!c.allDates) {
            // The change handlers are called directly, one for each page, rather than by picking
            // an entry in the box.
            w->KzComboBox3Change();
            w->KzComboBox1Change();
        }
        w->ed_Search->setText(QString::fromUtf8(c.keyword));
        w->ed_Search1->setText(QString::fromUtf8(c.keyword));
        // Both searches run before either list is checked, so a search that disturbed the other
        // page's list would show.
        w->bn_search->click();
        w->bn_search1->click();
        EXPECT_TRUE(messages.errors.isEmpty()) << c.keyword << messages.errors.join(u'|').toStdString();
        EXPECT_EQ(listed(dm->ConsignmentDataSet), c.page1) << c.keyword;
        EXPECT_EQ(listed(dm->ConsignmentDataSet1), c.page2) << c.keyword;
    }
    // The five rows stored above are still there, so the keyword with a statement in it was only
    // searched for.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Consignment")), 5);
}

TEST_P(ExpressageManagerWindowTest, PrintAndExportFollowTheRightsOnEveryGrid)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // One command for each of the three grids: the couriers, the consignments of one courier, and
    // those of all couriers.
    const QStringList prints = {"Print_Main", "Print_Consignment", "Print_Consignment1"};
    const QStringList exports = {"Export_Main", "Export_Consignment", "Export_Consignment1"};
    TExpressageManagerForm *w = open();
    for (const QString &name : prints + exports)
        EXPECT_TRUE(w->Command(name)->isEnabled()) << name.toStdString();
    // A group without print: only the print items go. The data modules go
    // with the login, so the window goes first.
    window->deleteLater();
    // Delivers the deletion at once. Otherwise the old window would still be alive when the next
    // login replaces the data modules.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kzLoginLimitedGroup(db(), *client, QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000EX"),
                        {{QStringLiteral("rcPrint"), 0}});
    // The old pointer is dangling after the deletion, so it is replaced. The new window takes its
    // rights from the new login.
    w = open();
    for (const QString &name : prints)
        EXPECT_FALSE(w->Command(name)->isEnabled()) << name.toStdString();
    for (const QString &name : exports)
        EXPECT_TRUE(w->Command(name)->isEnabled()) << name.toStdString();
}

TEST_P(ExpressageManagerWindowTest, MenuItemsAndDoubleClicksReachTheCommands)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    consign({"K-EA", "EA", "CS"});
    QStringList opened;
    KzRequestPlay<KzConsignmentEditing> consignments(
        consignmentEditor([&opened](KzDataSet &list, TSelectType, const QString &) {
            opened << kzFieldText(list, QStringLiteral("Consignment_ID"));
            list.Cancel();
            list.CancelUpdates();
        }));
    KzRequestPlay<KzExpressageEditing> couriers(expressageEditor([&opened](KzDataSet &list) {
        opened << kzFieldText(list, QStringLiteral("Expressage_ID"));
        list.Cancel();
        list.CancelUpdates();
    }));
    TExpressageManagerForm *w = open();
    // The first grid opens the courier dialog on EA and the second the consignment dialog on K-EA,
    // which gives the two entries expected below.
    w->KzGrid1DblClick();
    w->KzGrid2DblClick();
    w->KzGrid3DblClick(); // page 2 is empty: nothing
    EXPECT_EQ(opened, (QStringList{"EA", "K-EA"}));
    opened.clear();
    w->Command(QLatin1String(KzOrdersCommand::Menu_NewConsignment1))->trigger();
    // Only the count is checked, since the new consignment gets a key the test cannot know.
    ASSERT_EQ(opened.size(), 1);
    // Page 2 was empty before, and the cancelled insert must not leave a row in it.
    EXPECT_EQ(w->DM()->ConsignmentDataSet1.RecordCount(), 0);
    // These items are only inspected, not triggered. Those for editing and deleting on page 2 have
    // to be enabled even though its list is empty.
    for (const char *item : {KzOrdersCommand::Menu_NewExpressage, KzOrdersCommand::Menu_EditExpressage,
                             KzOrdersCommand::Menu_DeleteExpressage, KzOrdersCommand::Menu_NewConsignment,
                             KzOrdersCommand::Menu_EditConsignment, KzOrdersCommand::Menu_DeleteConsignment,
                             KzOrdersCommand::Menu_NewConsignment1, KzOrdersCommand::Menu_EditConsignment1,
                             KzOrdersCommand::Menu_DeleteConsignment1}) {
        QAction *action = w->Command(QString::fromLatin1(item));
        // Fatal, because the next lines use the action.
        ASSERT_NE(action, nullptr) << item;
        EXPECT_TRUE(action->isEnabled()) << item;
        EXPECT_FALSE(action->text().isEmpty()) << item;
    }
}

// Pictures to look at: the window's two pages, both dialogs, both pickers.
TEST_P(ExpressageManagerWindowTest, PicturesOfTheWindowTheDialogsAndThePickers)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The pictures do not depend on the database, and a second run would only make the same set
    // again.
    if (GetParam() != TestRoad::LocalSqlite)
        GTEST_SKIP() << "one set of pictures";
    kzInsertRow(db(), QStringLiteral("Sale_Order"),
                {{QStringLiteral("Sale_Order_ID"), QStringLiteral("O1")},
                 {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("SO00000012")},
                 {QStringLiteral("Cust_ID"), QStringLiteral("CS")},
                 {QStringLiteral("Sale_Order_Review"), 1}});
    consign({"K-1", "EA", "CS", "客户CS", "易碎品，轻放"});
    consign({"K-2", "EB", "HS", "渠道HS", "到付"});
    TExpressageManagerForm *w = open();
    // The second page lists nothing until searched, so the search comes before its picture.
    w->bn_search1->click();
    // Lets the pending layout and paint events run, so that the picture shows the finished window.
    QApplication::processEvents();
    kzGrabWidget(w, QStringLiteral("ExpressageManagerForm-page1"));
    w->KzPageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    kzGrabWidget(w, QStringLiteral("ExpressageManagerForm-page2"));

    const auto grabDialog = [](QWidget *dialog, const QString &name) {
        QApplication::processEvents();
        kzGrabWidget(dialog, name);
    };
    KzRequestPlay<KzConsignmentEditing> consignments(
        consignmentEditor([&](KzDataSet &list, TSelectType kind, const QString &log) {
            // Has to be set up before the dialog is shown: that call does not return until the
            // dialog closes, and the watch is what closes it.
            auto watch = whenModalShows<TConsignmentEditForm>([&](TConsignmentEditForm *dialog) {
                grabDialog(dialog, QStringLiteral("ConsignmentEditForm"));
                dialog->KzButton2->click();
            });
            kzShowConsignmentEditor(list, kind, log);
        }));
    w->DM()->Action(QLatin1String(KzOrdersCommand::EditConsignment))->trigger();
    KzRequestPlay<KzExpressageEditing> couriers(expressageEditor([&](KzDataSet &list) {
        auto watch = whenModalShows<TExpressageEditForm>([&](TExpressageEditForm *dialog) {
            grabDialog(dialog, QStringLiteral("ExpressageEditForm"));
            dialog->KzButton2->click();
        });
        kzShowExpressageEditor(list);
    }));
    w->DM()->Action(QLatin1String(KzOrdersCommand::EditExpressage))->trigger();
    {
        // The pickers are not reached through a command here, so they are created and run
        // directly. The block ends this watch before the next one starts.
        auto watch = whenModalShows<TSelect_SaleForm>([&](TSelect_SaleForm *picker) {
            grabDialog(picker, QStringLiteral("Select_SaleForm"));
            picker->KzButton2->click();
        });
        std::unique_ptr<TSelect_SaleForm> picker(CreateForm<TSelect_SaleForm>());
        picker->exec();
    }
    {
        auto watch = whenModalShows<TSelect_ExpressageForm>([&](TSelect_ExpressageForm *picker) {
            grabDialog(picker, QStringLiteral("Select_ExpressageForm"));
            picker->KzButton2->click();
        });
        std::unique_ptr<TSelect_ExpressageForm> picker(CreateForm<TSelect_ExpressageForm>());
        // Given before exec, so the picker already has it when it shows.
        picker->SelectNO = QStringLiteral("EA");
        picker->exec();
    }
    // Checked once at the end, for the window, both dialogs and both pickers together.
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, ExpressageManagerWindowTest, EXPENSE_ROADS);

} // namespace

// The sale-order window over its data module on a local SQLite file and on
// the throwaway PostgreSQL: the first search, the order menu's states by the
// current order and the rights, the worktable's and the other modules'
// entries, the batch review of a mixed selection, the commands that reach
// the other modules, and pictures of the window.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "DocumentListWindowTest.h"
#include "FaceRecorders.h"
#include "ModuleClientTest.h"
#include "OrdersSettingsFixture.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzGridCommands.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/orders/OrdersServices.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/orders/SalesManager.h"
#include "client/orders/SalesManagerDM.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzProgressPopup.h"
#include "client/widgets/TRootForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/schema/KzSchema.h"

namespace {

using U = KzStandardCustomers;

// The same id goes to kzLoginLimitedGroup and into the query-right row that logInLimited stores,
// so the rights and the data scope of a limited login belong to one group. Change it here and both
// follow.
const QString kLimitedGroup = QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000SW");

// One order stored straight into the database.
struct StoredOrder
{
    const char *id;
    const char *custId;
    bool reviewed = false;
    // Empty: the logged-in user's name.
    QString owner = {};
    // The default equals today(), so an order stored without a date falls on the login day: it
    // passes both the December filter and the worktable's filter for today.
    QDate date = QDate(2026, 12, 14);
    // An empty string is stored as NULL in Quote_Order_ID. store() looks at the first character,
    // so this may be empty but must not be a null pointer.
    const char *quote = "";
};

// The window's tests: the system user logged in on the road of the test;
// customers C1, C2 of 张三 and C3 of 李四 in the user's data scope, channel
// CH1 of 张三; the customer orders SO-OPEN (from a quotation), SO-DONE
// (reviewed), SO-OLD (three months old), SO-B (李四's) and the channel order
// SO-CH.
class SalesManagerWindowTest : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }

    // The login comes first because store() asks the client for the user's name. If the login
    // fails, nothing below is set up, yet GoogleTest still calls TearDown, which therefore has to
    // cope with a window that was never opened.
    void SetUp() override
    {
        // The fixed clock makes every expected date a constant: a login on 14 December 2026 gives
        // a first search from 1 to 31 December, whatever day the tests run.
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        U::insertInto(db());
        for (const QString &user : {U::userA, U::userB})
            kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                        {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-") + user},
                         {QStringLiteral("User_ID"), user},
                         {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("CH1")},
                     {QStringLiteral("Channel_Name"), QStringLiteral("渠道CH1")},
                     {QStringLiteral("User_ID"), U::userA}});
        // The only order with a quotation, so the only one for which ViewQuote can be enabled. The
        // empty owner in the middle makes store() fall back to the logged-in user.
        store({"SO-OPEN", "C1", false, {}, today(), "QU-0001"});
        store({"SO-DONE", "C2", true});
        // Three months back is 14 September 2026, outside the window's first period. The order
        // shows up only in searches without a start date, which is how the tests tell "every date"
        // from "this month".
        store({"SO-OLD", "C1", false, {}, today().addMonths(-3)});
        store({"SO-B", "C3", false, QStringLiteral("李四")});
        // A channel's order keeps the channel id in Cust_ID, the column that holds a customer id
        // for the other orders.
        store({"SO-CH", "CH1"});
        KzPriorGatheringServices::setMakeDataModule([] { return new TPriorGatheringManagerDMForm(nullptr); });
        // Both hooks capture the fixture, so TearDown has to clear them before it is destroyed.
        // shownCommands starts empty: no command counts as shown until a test adds its tag.
        KzMainWindowServices::setCommandClick([this](int tag) { clicked << tag; });
        KzMainWindowServices::setCommandShown([this](int tag) { return shownCommands.contains(tag); });
        KzCustomersFace::standIn().calls.clear();
        KzPartnersFace::standIn().calls.clear();
        sales.recorder.calls.clear();
    }
    // The order matters: the window goes while its data modules and the login still exist, then
    // the hooks that point into the test, then the client and the access objects.
    void TearDown() override
    {
        window.reset();
        KzMainWindowServices::setCommandClick({});
        KzMainWindowServices::setCommandShown({});
        // A test's event hook writes to a list on that test's stack. If an assertion ends the test
        // early, its own reset is never reached, and this one keeps the hook from outliving the
        // list.
        KzSchedulerServices::setAddEvent({});
        KzSalesFace::install(nullptr);
        client.reset();
        access.reset();
    }

    // Every text is derived from the id, so the expected values can be worked out by hand: SO-OPEN
    // gets the serial number SO-OPEN, the recipient 收货人SO-OPEN and the memo 备注SO-OPEN. The id is
    // also the serial number, so a search by number can use it directly.
    void store(const StoredOrder &o)
    {
        const QString id = QString::fromLatin1(o.id);
        kzInsertRow(db(), QStringLiteral("Sale_Order"),
                    {{QStringLiteral("Sale_Order_ID"), id},
                     {QStringLiteral("Sale_Order_SerialNO"), id},
                     {QStringLiteral("Cust_ID"), QString::fromLatin1(o.custId)},
                     {QStringLiteral("Sale_Order_Date"), QDateTime(o.date, QTime(0, 0))},
                     {QStringLiteral("Sale_Order_Money"), 0},
                     {QStringLiteral("Sale_Order_PayMoney"), 0},
                     {QStringLiteral("User_Name"), o.owner.isEmpty() ? me() : o.owner},
                     {QStringLiteral("Sale_Order_Review"), o.reviewed ? 1 : 0},
                     {QStringLiteral("Sale_Order_User"), QStringLiteral("收货人") + id},
                     {QStringLiteral("Sale_Order_Memo"), QStringLiteral("备注") + id},
                     {QStringLiteral("Quote_Order_ID"), *o.quote ? QVariant(QString::fromLatin1(o.quote)) : QVariant()},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("1")}});
    }
    QString me() const { return client->User_Name(); }

    // Opening is enough to get a list: the tests read rows right after it and rely on the search
    // the window makes by itself. Calling it again replaces the former window, and the references
    // taken from that one become invalid.
    TSalesManagerForm &open()
    {
        window.reset(CreateForm<TSalesManagerForm>());
        return *window;
    }
    // Needs an open window. The data module belongs to that window, so fetch it again after each
    // open() or logInLimited().
    TSalesManagerDMForm &registered() { return *window->DM(); }
    KzDataSet &orders() { return registered().Sale_OrderDataSet; }

    // The ids the order grid shows, sorted.
    QStringList shownIds()
    {
        QStringList ids;
        TKzGrid *grid = window->KzGrid12;
        const KzDataSet *rows = grid->dataSet();
        const int column = rows->fieldIndex(QStringLiteral("Sale_Order_ID"));
        // The loop runs over the rows that pass the grid's own filter and maps each back to its
        // data row. A filter left on the grid therefore shortens the result even when the data set
        // holds more orders.
        for (int i = 0; i < grid->model()->filteredRowCount(); ++i)
            ids << rows->valueAt(grid->model()->filteredDataRow(i), column).toString();
        // Sorting keeps the expectations independent of the query's order, but every expected list
        // has to be written sorted too: SO-B, SO-DONE, SO-OLD, SO-OPEN.
        ids.sort();
        return ids;
    }
    // Moves the data set's current record and leaves the grid's selection alone. The menu and the
    // single-order commands follow the current record, the batch review follows the selection.
    // Returns false when the order is not in the list.
    bool locate(const char *id) { return orders().Locate(QStringLiteral("Sale_Order_ID"), QString::fromLatin1(id)); }
    // Selects these orders in the grid, as a user's clicks with Ctrl would.
    void select(std::initializer_list<const char *> ids)
    {
        QList<QByteArray> keys;
        for (const char *id : ids)
            keys << QByteArray(id);
        selectKeys(keys);
    }
    // Takes a list built at run time, which an initializer_list cannot be; the batch protocol's
    // callback needs that because it composes its ids. An id that is not loaded selects nothing
    // and raises no error.
    void selectKeys(const QList<QByteArray> &ids)
    {
        TKzGrid *grid = window->KzGrid12;
        // The loop below only adds rows, so without this the selection of an earlier call would
        // stay and join the new one.
        grid->view()->clearSelection();
        const int column = orders().fieldIndex(QStringLiteral("Sale_Order_ID"));
        for (const QByteArray &id : ids)
            for (int row = 0; row < orders().RecordCount(); ++row)
                if (orders().valueAt(row, column).toString() == QLatin1String(id)) {
                    // Data rows and view rows are numbered separately, since the grid may sort or
                    // filter. Selecting by the data row's number could mark another order.
                    const int viewRow = grid->model()->rowOfDataRow(row);
                    grid->view()->selectionModel()->select(grid->model()->index(viewRow, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
    }
    // Asks the database and not the window's data set, so it proves that the review was saved and
    // not merely shown. The placeholder comes from db() because the two databases may write it
    // differently. An unknown id counts zero rows and gives false.
    bool storedReviewed(const char *id)
    {
        return db().count(QStringLiteral("select count(*) from Sale_Order where Sale_Order_ID=%1 and "
                                         "Sale_Order_Review<>0")
                              .arg(db().p(1)),
                          {QString::fromLatin1(id)})
            == 1;
    }
    // The command has to exist, since the pointer is used unchecked. The state is the one set
    // last, so run dxBarPopupMenu1Popup() after moving to another order.
    bool enabled(const char *name) { return window->Command(QString::fromLatin1(name))->isEnabled(); }
    bool visible(const char *name) { return window->Command(QString::fromLatin1(name))->isVisible(); }
    // The data modules go with the login, so the window goes first.
    void logInLimited(const QList<QPair<QString, int>> &bits)
    {
        window.reset();
        kzLoginLimitedGroup(db(), *client, kLimitedGroup, bits);
        // The row has a fixed key and the rights test logs in seven times on one database, so it
        // is inserted the first time only. Later logins use the same group and find it there.
        if (limitedScope)
            return;
        limitedScope = true;
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-LIMITED")},
                     {QStringLiteral("User_ID"), U::userA},
                     {QStringLiteral("Right_Module_ID"), kLimitedGroup}});
    }

    bool limitedScope = false;
    // The tags of the main window's commands that were triggered, in order; a test can see from it
    // both that a command ran and that it ran once.
    QList<int> clicked;
    QList<int> shownCommands;
    KzSalesRecording sales;
    KzQuoteContractRecording quotes;
    // Declared after the recorders, so it would be destroyed before them even without the reset in
    // TearDown.
    std::unique_ptr<TSalesManagerForm, FreeForm> window;
};

TEST_P(SalesManagerWindowTest, TheFirstSearchListsThisMonthsCustomerOrders)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    open();
    EXPECT_EQ(window->KzComboBox2->currentIndex(), int(SOTCustomer));
    EXPECT_EQ(window->KzComboBox1->currentIndex(), 0);
    // The first and last day of the login's month. That leaves out SO-OLD of September, while
    // SO-CH is missing from the list below because the source is customers.
    EXPECT_EQ(window->KzDateEdit1->date(), QDate(2026, 12, 1));
    EXPECT_EQ(window->KzDateEdit2->date(), QDate(2026, 12, 31));
    EXPECT_EQ(shownIds(), (QStringList{"SO-B", "SO-DONE", "SO-OPEN"}));
    EXPECT_EQ(registered().CurrentType, SOTCustomer);
    // Without several currencies the currency column is gone.
    EXPECT_EQ(window->KzGrid12->columnByField(QStringLiteral("CurrencyFormat")), nullptr);
    EXPECT_NE(window->KzGrid12->columnByField(QStringLiteral("Sale_Order_ArrearageMoney")), nullptr);
    // Refreshing empties both lists until the next search.
    window->RefreshData();
    EXPECT_TRUE(shownIds().isEmpty());
}

TEST_P(SalesManagerWindowTest, TheFilterBarNarrowsTheListAndChoosesTheSource)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The states, as the expected ids show: 0 lists both kinds, 1 the unreviewed orders and 2 the
    // reviewed ones. The source is the index of KzComboBox2 and equals the data module's
    // CurrentType after the search.
    struct Case
    {
        int source, state;
        bool allDates;
        const char *keyword;
        QStringList ids;
    };
    // The keyword matches part of a text: 收货人SO-O is the start of the recipients of SO-OLD and
    // SO-OPEN but not of 收货人SO-DONE. The keyword 客户C1 finds the same two orders through their
    // customer's name.
    const QList<Case> cases = {
        {0, 1, false, "", {"SO-B", "SO-OPEN"}},
        {0, 2, false, "", {"SO-DONE"}},
        {0, 0, true, "", {"SO-B", "SO-DONE", "SO-OLD", "SO-OPEN"}},
        {0, 0, true, "收货人SO-O", {"SO-OLD", "SO-OPEN"}},
        {0, 0, true, "客户C1", {"SO-OLD", "SO-OPEN"}},
        {1, 0, false, "", {"SO-CH"}},
    };
    open();
    for (const Case &c : cases) {
        window->KzComboBox2->setCurrentIndex(c.source);
        window->KzComboBox1->setCurrentIndex(c.state);
        // All cases share one window, so a start date cleared by one case would carry over to the
        // next. The other cases run the period box's handler to set the dates again. Only the
        // start date needs clearing to reach SO-OLD.
        if (c.allDates)
            window->KzDateEdit1->clearDate();
        else
            window->KzComboBox3PropertiesEditValueChanged();
        window->KzEdit1->setText(QString::fromUtf8(c.keyword));
        window->KzButton1Click();
        EXPECT_EQ(shownIds(), c.ids) << c.source << c.state << c.keyword;
        EXPECT_EQ(int(registered().CurrentType), c.source);
    }
}

TEST_P(SalesManagerWindowTest, TheOrderMenuFollowsTheCurrentOrder)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // A reviewed order still has its edit command enabled, but under the caption for viewing, and
    // it can be neither deleted nor reviewed again. The caption is therefore checked along with
    // the enabled states.
    struct Case
    {
        const char *current; // null: an empty list
        bool edit, remove, review, unreview, quote;
        const char *editCaption;
    };
    const QList<Case> cases = {
        {nullptr, false, false, false, false, false, "SalesManagerForm_EditSale"},
        {"SO-OPEN", true, true, true, false, true, "SalesManagerForm_EditSale"},
        {"SO-DONE", true, false, false, true, false, "CustomerForm_ViewSale"},
        {"SO-B", true, true, true, false, false, "SalesManagerForm_EditSale"},
    };
    open();
    for (const Case &c : cases) {
        if (c.current) {
            // The first case empties the list, so the next one has to search again before it can
            // locate its order. The later cases find the list still filled.
            if (shownIds().isEmpty())
                window->KzButton1Click();
            ASSERT_TRUE(locate(c.current)) << c.current;
        } else {
            window->RefreshData();
        }
        // The states are worked out when the menu pops up, so this must follow the change of the
        // current order; otherwise the checks would read the previous case's states.
        window->dxBarPopupMenu1Popup();
        const char *at = c.current ? c.current : "empty";
        EXPECT_EQ(enabled("MenuEditSale"), c.edit) << at;
        EXPECT_EQ(enabled("MenuDeleteSale"), c.remove) << at;
        EXPECT_EQ(enabled("MenuReview"), c.review) << at;
        EXPECT_EQ(enabled("MenuUnReview"), c.unreview) << at;
        EXPECT_EQ(enabled("ViewQuote"), c.quote) << at;
        // The system group holds every right.
        EXPECT_EQ(enabled("MenuConsignment"), c.current != nullptr) << at;
        EXPECT_EQ(enabled("MenuContract"), c.current != nullptr) << at;
        EXPECT_EQ(window->Command(QStringLiteral("MenuEditSale"))->text(), kzUiText(QString::fromLatin1(c.editCaption)))
            << at;
    }
}

TEST_P(SalesManagerWindowTest, RightsHideTheReviewExpenseAndQuoteCommandsAndLockTheOthers)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        // An empty name keeps the system user's login and serves as the baseline: everything
        // visible, and everything but MenuUnReview enabled.
        const char *rightClass;
        int bits; // the group's bits on the class; every other class has all
        QStringList hidden, disabled;
    };
    // 15: every edit bit, not the system one; 14: no insert.
    const QList<Case> cases = {
        {"", 0, {}, {}},
        {"rcSalesReview", 15, {"MenuReview", "MenuUnReview"}, {}},
        {"rcExpenseManager", 15, {"MenuAddExpense", "MenuViewExpense"}, {}},
        {"rcQuote", 15, {"ViewQuote"}, {}},
        {"rcExpressage", 15, {}, {"MenuConsignment"}},
        {"rcContract", 14, {}, {"MenuContract"}},
        {"rcPrint", 15, {}, {"MenuMainPrint", "MenuDetailPrint"}},
        {"rcDataOut", 15, {}, {"MenuMainExport", "MenuDetailExport"}},
    };
    // Every command is checked in every case, so a right that hides or locks a command outside its
    // own class fails as well. A new command tied to a right belongs in this list.
    const QStringList watched = {"MenuReview",      "MenuUnReview",    "MenuAddExpense",  "MenuViewExpense",
                                 "ViewQuote",       "MenuConsignment", "MenuContract",    "MenuMainPrint",
                                 "MenuDetailPrint", "MenuMainExport",  "MenuDetailExport"};
    for (const Case &c : cases) {
        if (*c.rightClass)
            logInLimited({{QString::fromLatin1(c.rightClass), c.bits}});
        // logInLimited has closed the window, so the rights are seen by a newly opened one,
        // together with its first search.
        open();
        ASSERT_TRUE(locate("SO-OPEN")) << c.rightClass;
        window->dxBarPopupMenu1Popup();
        for (const QString &name : watched) {
            QAction *action = window->Command(name);
            ASSERT_NE(action, nullptr) << name.toStdString();
            EXPECT_EQ(action->isVisible(), !c.hidden.contains(name)) << c.rightClass << " " << name.toStdString();
            // MenuUnReview is left out because SO-OPEN is not reviewed: the command is disabled
            // for that reason under any rights. For a hidden command only the visibility counts.
            if (!c.hidden.contains(name) && name != QLatin1String("MenuUnReview")) {
                EXPECT_EQ(action->isEnabled(), !c.disabled.contains(name)) << c.rightClass << " " << name.toStdString();
            }
        }
    }
}

TEST_P(SalesManagerWindowTest, TheWorktableShowsTodaysOrTheUnreviewedOrdersOfItsUser)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        bool isSystem, isReview;
        QStringList ids;
    };
    // The first flag widens the list to other users' orders, which adds SO-B. The second drops the
    // date limit, which adds SO-OLD. With the second flag alone the reviewed SO-DONE disappears;
    // with both flags it stays in the list.
    const QList<Case> cases = {
        {true, false, {"SO-B", "SO-DONE", "SO-OPEN"}},
        {true, true, {"SO-B", "SO-DONE", "SO-OLD", "SO-OPEN"}},
        {false, false, {"SO-DONE", "SO-OPEN"}},
        {false, true, {"SO-OLD", "SO-OPEN"}},
    };
    open();
    // Leftovers that together match no stored order: a channel's reviewed orders containing
    // "leftover". If GetWorktableData failed to reset any of them, the first case would not get
    // its ids.
    window->KzComboBox2->setCurrentIndex(SOTChannel);
    window->KzComboBox1->setCurrentIndex(2);
    window->KzEdit1->setText(QStringLiteral("leftover"));
    for (const Case &c : cases) {
        window->GetWorktableData(c.isSystem, c.isReview);
        EXPECT_EQ(shownIds(), c.ids) << c.isSystem << c.isReview;
        EXPECT_EQ(window->KzComboBox2->currentIndex(), int(SOTCustomer));
        EXPECT_EQ(window->KzComboBox1->currentIndex(), 0);
        EXPECT_TRUE(window->KzEdit1->text().isEmpty());
        // The review lists have no start date. The others start today, 14 December, and not on the
        // first of the month as the window's own first search does.
        EXPECT_EQ(window->KzDateEdit1->isNull(), c.isReview);
        if (!c.isReview) {
            EXPECT_EQ(window->KzDateEdit1->date(), today());
        }
    }
}

TEST_P(SalesManagerWindowTest, OtherModulesSearchANumberOverEveryDateAndState)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Not open: the face's search has no window to search.
    KzOrdersSalesServices services;
    KzSalesFace::install(&services);
    // The call must do nothing when no window is open, and in particular must not create one,
    // which the next line checks.
    KzSalesFace::get().SearchSales(1, QStringLiteral("SO-CH"));
    EXPECT_EQ(TSalesManagerForm::openWindow(), nullptr);

    open();
    window->GetWorktableData(false, true); // a filter the search clears
    KzSalesFace::get().SearchSales(1, QStringLiteral("SO-CH"));
    EXPECT_EQ(shownIds(), QStringList{"SO-CH"});
    EXPECT_EQ(window->KzComboBox2->currentIndex(), int(SOTChannel));
    EXPECT_TRUE(window->KzDateEdit1->isNull() && window->KzDateEdit2->isNull());
    // The ids alone would not tell whether the worktable's filter was removed or merely happened
    // to let SO-CH through, so the grid is asked directly.
    EXPECT_FALSE(window->KzGrid12->filtered());

    // By number: only through the main window's command, when the user has it.
    TSalesManagerForm::GetDataBySerialNO(0, QStringLiteral("SO-OLD"));
    // While the command is not shown to the user, the call neither triggers it nor touches the
    // list: the result of the search before is still there.
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_EQ(shownIds(), QStringList{"SO-CH"});
    shownCommands << KzMainWindowServices::SalesWindowCommand;
    TSalesManagerForm::GetDataBySerialNO(0, QStringLiteral("SO-OLD"));
    // Now the command runs exactly once and the search follows. SO-OLD is found although it lies
    // three months back, so the search by number has no date limit either.
    EXPECT_EQ(clicked, QList<int>{KzMainWindowServices::SalesWindowCommand});
    EXPECT_EQ(shownIds(), QStringList{"SO-OLD"});
    EXPECT_EQ(window->KzEdit1->text(), QStringLiteral("SO-OLD"));
}

TEST_P(SalesManagerWindowTest, ABatchReviewActsOnlyOnTheSelectedOrdersInTheOtherState)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    open();
    // The shared protocol speaks of orders by short names; this turns OPEN into SO-OPEN. All
    // callbacks go through it, so the names the protocol uses must exist among the orders stored
    // in SetUp.
    const auto id = [](const char *name) { return QStringLiteral("SO-") + QLatin1String(name); };
    kzExpectBatchReviewProtocol(
        {.window = window.get(),
         .messages = &messages,
         .formKey = QStringLiteral("SalesManagerForm"),
         .id = id,
         .select =
             [this, id](std::initializer_list<const char *> names) {
                 QList<QByteArray> keys;
                 for (const char *name : names)
                     keys << id(name).toLatin1();
                 selectKeys(keys);
             },
         .listAll =
             [this] {
                 // Without a start date the list also takes in SO-OLD, so that the protocol can
                 // select it. Rows that are not listed cannot be selected.
                 window->KzDateEdit1->clearDate();
                 window->KzButton1Click();
             },
         .storedReviewed = [this, id](const char *name) { return storedReviewed(id(name).toLatin1().constData()); }});
}

// The list's new, copy and edit commands are the data module's: they open
// the sale-order editor, a copy and an edit on the current order.
TEST_P(SalesManagerWindowTest, NewCopyAndEditOpenTheModulesEditor)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    open();
    ASSERT_TRUE(locate("SO-OPEN"));
    for (const char *command : {"MenuEditSale", "MenuReNewSale", "MenuNewSale"})
        window->Command(QString::fromLatin1(command))->trigger();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    QStringList opened;
    // Keeps the first two words of each recorded call, its name and the editor's mode, and drops
    // the remaining arguments. The copy is expected in the same mode as a new order, so these two
    // entries are equal.
    for (const QString &call : sales.recorder.calls)
        opened << call.section(u' ', 0, 1);
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("ShowSale_OrderEditor %1").arg(int(SOETEdit)),
                           QStringLiteral("ShowSale_OrderEditor %1").arg(int(SOETNew)),
                           QStringLiteral("ShowSale_OrderEditor %1").arg(int(SOETNew))}))
        << sales.recorder.calls.join(u'\n').toStdString();
}

TEST_P(SalesManagerWindowTest, TheRelatedRecordsAreReachedAsTheListsSourceSays)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    QStringList events;
    // The parts are joined with a bar so that one comparison covers them all; the empty contact
    // and location show as the two bars at the end. The serial number equals the id in these
    // orders, hence the same text twice.
    KzSchedulerServices::setAddEvent([&events](KzSchedulerServices::PartyKind kind, const QString &ID,
                                               const QString &ATitle, const QString &AMSG, const QString &APartyName,
                                               const QString &AContact_Name, const QString &ALocation) {
        events << QStringList{QString::number(int(kind)), ID, ATitle, AMSG, APartyName, AContact_Name, ALocation}.join(
            u'|');
    });
    open();
    ASSERT_TRUE(locate("SO-OPEN"));
    window->MenuConsignmentClick();
    window->MenuContractClick();
    window->ViewCustomerClick();
    window->ViewQuoteClick();
    window->AddSchedulerEventClick();
    // The first line that contains the call's name decides: it must contain all the words, in any
    // order, and later calls of that name are not looked at. Words are matched as parts of the
    // line.
    const auto hasCall = [](const QStringList &calls, const char *call, const QStringList &words) {
        for (const QString &line : calls)
            if (line.contains(QLatin1String(call))) {
                for (const QString &w : words)
                    if (!line.contains(w))
                        return false;
                return true;
            }
        return false;
    };
    EXPECT_TRUE(hasCall(sales.recorder.calls, "NewConsignment_1", {"SO-OPEN", "客户C1", "customers_consignment", "C1"}))
        << sales.recorder.calls.join(u'\n').toStdString();
    EXPECT_TRUE(hasCall(quotes.recorder.calls, "NewContractbyCustomer",
                        {"C1", "客户C1", "收货人SO-OPEN", "SO-OPEN", "customers_contract", "QU-0001"}))
        << quotes.recorder.calls.join(u'\n').toStdString();
    EXPECT_TRUE(hasCall(KzCustomersFace::standIn().calls, "ShowCustomerByCust_ID", {"'C1'"}));
    EXPECT_TRUE(hasCall(quotes.recorder.calls, "ViewQuote", {"QU-0001"}));
    EXPECT_EQ(events, QStringList{"0|SO-OPEN|SO-OPEN|备注SO-OPEN|客户C1||"});

    // A channel's order: the channel's commands.
    window->Search(SOTChannel, QStringLiteral("SO-CH"));
    ASSERT_TRUE(locate("SO-CH"));
    window->MenuContractClick();
    window->ViewCustomerClick();
    window->AddSchedulerEventClick();
    EXPECT_TRUE(hasCall(quotes.recorder.calls, "NewContractbyChannel", {"CH1", "渠道CH1", "收货人SO-CH", "SO-CH"}));
    EXPECT_TRUE(hasCall(KzPartnersFace::standIn().calls, "ShowChannelByChannel_Name", {"渠道CH1"}));
    // value() gives an empty string when there is no second event, so a missing one fails the
    // comparison and does not break off the test.
    EXPECT_EQ(events.value(1), QStringLiteral("1|SO-CH|SO-CH|备注SO-CH|渠道CH1||"));
    // Without a calendar the user hears so.
    KzSchedulerServices::setAddEvent({});
    EXPECT_EQ(errorOf([this] { window->AddSchedulerEventClick(); }),
              kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}

TEST_P(SalesManagerWindowTest, PicturesOfTheWindowAndItsMenu)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    open();
    window->resize(1200, 640);
    ASSERT_TRUE(locate("SO-OPEN"));
    // Loads the order's lines explicitly, so that the picture shows the detail list of the located
    // order.
    registered().LoadDetail();
    window->dxBarPopupMenu1Popup();
    const QImage list = kzGrabWidget(window.get(), QStringLiteral("SalesManagerForm"));
    EXPECT_FALSE(kzPictureIsBlank(list));
    // The menu is grabbed without being opened on screen, so it has to be given the size of its
    // entries first.
    window->dxBarPopupMenu1->adjustSize();
    kzGrabWidget(window->dxBarPopupMenu1, QStringLiteral("SalesManagerForm-menu"));
    window->dxBarPopupMenu2->adjustSize();
    kzGrabWidget(window->dxBarPopupMenu2, QStringLiteral("SalesManagerForm-linemenu"));
}

// The stock question of a batch review as it shows over the batch's progress
// window: the order's line takes three of the one in stock; No leaves the
// order unreviewed.
TEST_P(SalesManagerWindowTest, PicturesOfTheStockQuestionOverTheBatchProgress)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addProduct(db(), QStringLiteral("P1"), QStringLiteral("激光打印机"), KzMoney::fromDouble(100));
    // One piece in storage 1, the storage every stored order names, against a line of 3: the stock
    // falls short by 2, and that is what raises the question.
    addStock(db(), QStringLiteral("N1"), QStringLiteral("P1"), QStringLiteral("1"), KzMoney::fromDouble(1));
    kzInsertRow(db(), QStringLiteral("Sale_Order_Detail"),
                {{QStringLiteral("Sale_Order_Detail_ID"), QStringLiteral("L1")},
                 {QStringLiteral("Sale_Order_ID"), QStringLiteral("SO-OPEN")},
                 {QStringLiteral("Product_ID"), QStringLiteral("P1")},
                 {QStringLiteral("Product_Name"), QStringLiteral("激光打印机")},
                 {QStringLiteral("Product_Num"), 3},
                 {QStringLiteral("Product_Price"), 100},
                 {QStringLiteral("Product_Total"), 300}});
    open();
    window->resize(1200, 640);
    window->show();
    QStringList asked;
    messages.answer = KzClientMessages::Yes; // the batch's question
    // Stands in for the module's question during the batch. It captures a list of this test, so it
    // is set back to null right after the review.
    registered().StockQuestion = [this, &asked](const QString &productName) {
        asked << productName;
        // The batch creates its progress window itself and the test holds no pointer to it, so it
        // is looked for among the application's top-level widgets while the question is pending.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<KzProgressPopup *>(top); progress && progress->isVisible())
                kzGrabWidget(progress, QStringLiteral("SalesManagerForm-batch-progress"));
        // The question as the client's message boxes show it.
        QMessageBox box(
            QMessageBox::Question, kzUiText(QStringLiteral("RootForm_QueryMessageCaption")),
            kzUiText(QStringLiteral("SalesManagerForm_StorageWarning")).replace(QStringLiteral("%s"), productName),
            QMessageBox::Yes | QMessageBox::No, window.get());
        box.setDefaultButton(QMessageBox::No);
        // The box is only drawn, never executed, so nothing waits for a click; the answer No is
        // the false returned below.
        kzGrabWidget(&box, QStringLiteral("SalesManagerForm-stock-question"));
        return false;
    };
    // SO-B has no lines and so needs no question. The checks at the end show that a No holds back
    // only its own order: SO-B is reviewed, SO-OPEN is not, and the question came once.
    select({"SO-OPEN", "SO-B"});
    window->MenuReviewClick();
    registered().StockQuestion = nullptr;
    EXPECT_EQ(asked, QStringList{QStringLiteral("激光打印机")});
    EXPECT_TRUE(storedReviewed("SO-B"));
    EXPECT_FALSE(storedReviewed("SO-OPEN"));
}

} // namespace

// Runs every test above once on SQLite and once on PostgreSQL, so an expectation has to hold for
// both, including any that depends on SQL text or matching.
INSTANTIATE_TEST_SUITE_P(Roads, SalesManagerWindowTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

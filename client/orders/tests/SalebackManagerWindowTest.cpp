// The sales-return window over its data module on a local SQLite file and on
// the throwaway PostgreSQL: the first search, the source and state boxes, the
// list menu's states by the current return and the rights, the other
// modules' entry by number (customers' returns first, then channels'), the
// batch review of a mixed selection, and pictures for the system and a
// limited user.
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/orders/SalebackManager.h"
#include "client/orders/SalebackManagerDM.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/TRootForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSet.h"
#include "common/schema/KzSchema.h"

namespace {

// Keys both the group that logInLimited logs in and its Right_QueryRight row, so the two must go
// on sharing this constant.
const QString kSalebackLimitedGroup = QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000SB");

// The system user logged in on the road of the test; customer CX and channel
// H1 of 张三 in the user's data scope; the returns OPEN, DONE (reviewed) and
// OLD (three months old) of CX and CH of H1, without lines.
class SalebackManagerWindowTest : public KzModuleClientTest
{
protected:
    // A fixed day handed to the login and to the stored returns, so which returns fall in the
    // default period does not hang on the machine's date.
    static QDate today() { return QDate(2026, 12, 14); }

    // The login comes first because storeReturn takes the user name from the client. Where it
    // fails nothing is seeded, which is why the tests begin with a check for a skip or a fatal
    // failure.
    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        using U = KzStandardCustomers;
        U::insertInto(db());
        // Ties user A to the system group. CX and H1 both belong to user A, so this row brings
        // their returns into the scope of the logged-in system user.
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-A")},
                     {QStringLiteral("User_ID"), U::userA},
                     {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
        kzInsertCustomer(db(), QStringLiteral("CX"), U::userA);
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("H1")},
                     {QStringLiteral("Channel_Name"), QStringLiteral("渠道H1")},
                     {QStringLiteral("User_ID"), U::userA}});
        storeReturn("OPEN", QStringLiteral("CX"), false, today());
        storeReturn("DONE", QStringLiteral("CX"), true, today());
        // Three months back is outside the period of the first search, so this return turns up
        // just where the dates have been cleared.
        storeReturn("OLD", QStringLiteral("CX"), false, today().addMonths(-3));
        // A channel's id goes into the same Cust_ID column as a customer's. The stored row has no
        // other mark of its source.
        storeReturn("CH", QStringLiteral("H1"), false, today());
        // This maker captures nothing and may outlive the test. The two hooks below capture the
        // fixture and are therefore cleared in TearDown.
        KzPriorGatheringServices::setMakeDataModule([] { return new TPriorGatheringManagerDMForm(nullptr); });
        // Records the tag and opens nothing, so a test that goes through this hook has to open the
        // window itself.
        KzMainWindowServices::setCommandClick([this](int tag) { clicked << tag; });
        // With shownCommands empty, as at the start of a test, every command counts as not shown.
        KzMainWindowServices::setCommandShown([this](int tag) { return shownCommands.contains(tag); });
    }
    // The window goes before the client and its access because it works on data modules that live
    // with the login. The hooks are emptied before the fixture they point to is gone.
    void TearDown() override
    {
        window.reset();
        KzMainWindowServices::setCommandClick({});
        KzMainWindowServices::setCommandShown({});
        client.reset();
        access.reset();
    }

    // "OPEN" becomes "TH-OPEN". The prefix is three characters long, and shown() cuts exactly
    // three off again, so a change here needs one there.
    static QString id(const char *name) { return QStringLiteral("TH-") + QString::fromLatin1(name); }

    // The same text serves as key and as serial number, so id(name) works both for Locate and for
    // the search by number. It needs a logged-in client for User_Name.
    void storeReturn(const char *name, const QString &party, bool reviewed, const QDate &date)
    {
        kzInsertRow(db(), QStringLiteral("Saleback_Order"),
                    {{QStringLiteral("Saleback_Order_ID"), id(name)},
                     {QStringLiteral("Saleback_Order_SerialNO"), id(name)},
                     {QStringLiteral("Cust_ID"), party},
                     {QStringLiteral("Saleback_Order_Date"), QDateTime(date, QTime(0, 0))},
                     {QStringLiteral("Saleback_Order_Money"), 0},
                     {QStringLiteral("Saleback_Order_PayMoney"), 0},
                     {QStringLiteral("User_Name"), client->User_Name()},
                     {QStringLiteral("Saleback_Order_Review"), reviewed ? 1 : 0},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("1")}});
    }

    TSalebackManagerForm &open()
    {
        // The new form is built before reset() lets the old one go. Code that changes the login
        // must therefore empty the pointer first, as logInLimited does.
        window.reset(CreateForm<TSalebackManagerForm>());
        return *window;
    }
    // The short names ("OPEN") the grid shows, sorted.
    QStringList shown()
    {
        QStringList names;
        TKzGrid *grid = window->KzGrid12;
        const KzDataSet *rows = grid->dataSet();
        const int column = rows->fieldIndex(QStringLiteral("Saleback_Order_ID"));
        // Walks the rows left by the grid's filter and maps each to its row in the data set, so
        // the result is what the user sees and not all that was loaded.
        for (int i = 0; i < grid->model()->filteredRowCount(); ++i)
            names << rows->valueAt(grid->model()->filteredDataRow(i), column).toString().mid(3);
        // Sorting takes the grid's own order out of the comparison. Expected lists have to be
        // written alphabetically: DONE, OLD, OPEN.
        names.sort();
        return names;
    }
    bool locate(const char *name)
    {
        // The grid hands out its data set as const, while locating moves the current row. That
        // move is wanted here, since the menu goes by the current return.
        return const_cast<KzDataSet *>(window->KzGrid12->dataSet())
            ->Locate(QStringLiteral("Saleback_Order_ID"), id(name));
    }
    // Replaces the selection with the named returns. A name that no loaded row holds is passed
    // over silently, so the list must be loaded widely enough beforehand.
    void select(std::initializer_list<const char *> names)
    {
        TKzGrid *grid = window->KzGrid12;
        grid->view()->clearSelection();
        const KzDataSet *rows = grid->dataSet();
        const int column = rows->fieldIndex(QStringLiteral("Saleback_Order_ID"));
        // The data set's row number is turned into the view's row before selecting, since the two
        // may differ under sorting or filtering. The Select flag adds to what earlier names chose.
        for (const char *name : names)
            for (int row = 0; row < rows->RecordCount(); ++row)
                if (rows->valueAt(row, column).toString() == id(name))
                    grid->view()->selectionModel()->select(grid->model()->index(grid->model()->rowOfDataRow(row), 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Every state and date of the source.
    void listAll(int source)
    {
        // Source 0 is the customers and 1 the channels. The boxes and dates are set first and the
        // search runs once at the end, with state 0 and no dates to narrow it.
        window->KzComboBox2->setCurrentIndex(source);
        window->KzComboBox1->setCurrentIndex(0);
        window->KzDateEdit1->clearDate();
        window->KzDateEdit2->clearDate();
        window->KzButton1Click();
    }
    bool enabled(const char *name) { return window->Command(QString::fromLatin1(name))->isEnabled(); }
    // Asks the database and not the grid, so a stale list cannot hide a wrong result. A missing
    // return gives false as well.
    bool storedReviewed(const char *name)
    {
        return db().count(QStringLiteral("select count(*) from Saleback_Order where Saleback_Order_ID=%1 and "
                                         "Saleback_Order_Review<>0")
                              .arg(db().p(1)),
                          {id(name)})
            == 1;
    }
    // The data modules go with the login, so the window goes first.
    void logInLimited(const QList<QPair<QString, int>> &bits)
    {
        window.reset();
        kzLoginLimitedGroup(db(), *client, kSalebackLimitedGroup, bits);
        // The scope row has a fixed key, so it goes in once per test even when a test logs in with
        // several sets of rights.
        if (limitedScope)
            return;
        limitedScope = true;
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-LIMITED")},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA},
                     {QStringLiteral("Right_Module_ID"), kSalebackLimitedGroup}});
    }

    // Tells that the scope row of the limited group is already stored.
    bool limitedScope = false;
    // The command tags in the order they were clicked.
    QList<int> clicked;
    QList<int> shownCommands;
    std::unique_ptr<TSalebackManagerForm, FreeForm> window;
};

// The first search leaves out DONE by its state, OLD by its date and CH by its source. The cases
// then lift the date limit and vary source and state.
TEST_P(SalebackManagerWindowTest, TheFirstSearchAndTheSourceAndStateBoxesChooseTheListedReturns)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    open();
    // Customers' unreviewed returns of the default period.
    EXPECT_EQ(window->KzComboBox2->currentIndex(), 0);
    EXPECT_EQ(window->KzComboBox2->currentText(), QStringLiteral("客户"));
    EXPECT_EQ(window->KzComboBox1->currentIndex(), 1);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("OPEN")});
    struct Case
    {
        int source, state;
        QStringList names;
    };
    const QList<Case> cases = {
        {0, 0, {"DONE", "OLD", "OPEN"}},
        {0, 2, {"DONE"}},
        {1, 0, {"CH"}},
        {1, 2, {}},
    };
    // listAll is called for its source and cleared dates. The state is then set and searched
    // again, because listAll itself puts the state back to 0.
    for (const Case &c : cases) {
        listAll(c.source);
        window->KzComboBox1->setCurrentIndex(c.state);
        window->KzButton1Click();
        EXPECT_EQ(shown(), c.names) << c.source << "/" << c.state;
        // The data module must follow the source box, even where the list comes out empty, as for
        // reviewed channel returns.
        EXPECT_EQ(window->DM()->FCurrentSaleback_OrderType, c.source == 1 ? SOTChannel : SOTCustomer);
    }
}

// One flag covers editing and viewing the customer, as both need just a current return. Deleting
// and reviewing also need it unreviewed, and unreviewing needs it reviewed.
TEST_P(SalebackManagerWindowTest, TheListMenuFollowsTheCurrentReturn)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        const char *current; // null: an empty list
        bool edit, remove, review, unreview;
    };
    const QList<Case> cases = {
        {nullptr, false, false, false, false},
        {"OPEN", true, true, true, false},
        {"DONE", true, false, false, true},
    };
    open();
    for (const Case &c : cases) {
        if (c.current) {
            listAll(0);
            ASSERT_TRUE(locate(c.current)) << c.current;
        } else {
            // A number that no return has gives the empty list. The box is cleared afterwards so
            // that the text does not narrow the searches of the next cases.
            window->KzEdit1->setText(QStringLiteral("无此单号"));
            window->KzButton1Click();
            window->KzEdit1->clear();
        }
        // The popup handler sets the commands' states from the current row, so it has to run after
        // the row is located and before anything is checked.
        window->dxBarPopupMenu1Popup();
        const char *at = c.current ? c.current : "empty";
        EXPECT_EQ(enabled("MenuEditSale"), c.edit) << at;
        EXPECT_EQ(enabled("ViewCustomer"), c.edit) << at;
        EXPECT_EQ(enabled("MenuDeleteSale"), c.remove) << at;
        EXPECT_EQ(enabled("MenuReview"), c.review) << at;
        EXPECT_EQ(enabled("MenuUnReview"), c.unreview) << at;
        // A reviewed return can be opened but not changed, and the command's caption says so. On
        // an empty list the editing caption is expected.
        const bool reviewed = c.current && QLatin1String(c.current) == QLatin1String("DONE");
        EXPECT_EQ(window->Command(QStringLiteral("MenuEditSale"))->text(),
                  reviewed ? QStringLiteral("查看退货信息") : QStringLiteral("编辑销售退货"))
            << at;
    }
}

// Naming a class in the limited login takes away that class's commands and leaves the others.
// Review commands vanish, while printing stays visible and is merely disabled.
TEST_P(SalebackManagerWindowTest, WithoutTheReviewRightTheReviewCommandsAreHidden)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        const char *rightClass;
        bool shown;
        bool printable;
    };
    // 15: every edit bit, not the system one.
    const QList<Case> cases = {
        {"", true, true},
        {"rcSalebackReview", false, true},
        {"rcPrint", true, false},
    };
    for (const Case &c : cases) {
        // The empty name keeps the system login of SetUp. It has to be the first case, since
        // logInLimited replaces that login for the rest of the test.
        if (*c.rightClass)
            logInLimited({{QString::fromLatin1(c.rightClass), 15}});
        open();
        listAll(0);
        ASSERT_TRUE(locate("OPEN")) << c.rightClass;
        window->dxBarPopupMenu1Popup();
        EXPECT_EQ(window->Command(QStringLiteral("MenuReview"))->isVisible(), c.shown) << c.rightClass;
        EXPECT_EQ(window->Command(QStringLiteral("MenuUnReview"))->isVisible(), c.shown) << c.rightClass;
        EXPECT_EQ(window->Command(QStringLiteral("MenuMainPrint"))->isEnabled(), c.printable) << c.rightClass;
        EXPECT_TRUE(window->Command(QStringLiteral("MenuNewSale"))->isVisible()) << c.rightClass;
    }
}

TEST_P(SalebackManagerWindowTest, ANumberIsSoughtAmongTheCustomersReturnsThenTheChannels)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Without the command shown nothing opens.
    TSalebackManagerForm::GetDataBySerialNO(id("CH"));
    EXPECT_TRUE(clicked.isEmpty());
    // The click is merely recorded, so the window must already be open for the search to have a
    // place to show its result.
    shownCommands = {KzMainWindowServices::SalebackWindowCommand};
    open();
    struct Case
    {
        const char *number;
        int source;
        QStringList names;
    };
    const QList<Case> cases = {
        {"DONE", 0, {"DONE"}},
        {"OLD", 0, {"OLD"}},
        {"CH", 1, {"CH"}},
        // Found nowhere: the channels' empty list stays.
        {"NONE", 1, {}},
    };
    for (const Case &c : cases) {
        clicked.clear();
        TSalebackManagerForm::GetDataBySerialNO(id(c.number));
        // One click is expected per number, even where both sources are searched.
        EXPECT_EQ(clicked, QList<int>{KzMainWindowServices::SalebackWindowCommand}) << c.number;
        EXPECT_EQ(window->KzComboBox2->currentIndex(), c.source) << c.number;
        // State 0 is what lets the reviewed DONE be found. OLD likewise shows that the default
        // period does not limit a search by number.
        EXPECT_EQ(window->KzComboBox1->currentIndex(), 0) << c.number;
        EXPECT_EQ(shown(), c.names) << c.number;
    }
}

TEST_P(SalebackManagerWindowTest, ABatchReviewsOnlyTheSelectedReturnsInTheOtherStateAfterOneQuestion)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    open();
    listAll(0);
    // Two of the three are unreviewed. DONE is in the selection to show that the batch passes it
    // over.
    select({"OPEN", "DONE", "OLD"});
    messages.answer = KzClientMessages::Yes;
    window->MenuReviewClick();
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("确实要审核该单据吗？")});
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_TRUE(storedReviewed("OPEN"));
    EXPECT_TRUE(storedReviewed("OLD"));
    EXPECT_TRUE(storedReviewed("DONE"));
    EXPECT_FALSE(storedReviewed("CH"));
    // Outcomes are counted for OPEN and OLD; DONE adds none because it was already reviewed.
    EXPECT_EQ(window->LastBatch().Outcomes.size(), 2);
    EXPECT_TRUE(window->LastBatch().FailureMessage.isEmpty());

    // The questions pile up in the list, so the earlier one is dropped before the next is
    // compared.
    messages.questions.clear();
    messages.answer = KzClientMessages::No;
    select({"OPEN", "OLD"});
    window->MenuUnReviewClick();
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("该单据确实要取消审核吗？")});
    // Answering no must leave both returns reviewed in the database.
    EXPECT_TRUE(storedReviewed("OPEN"));
    EXPECT_TRUE(storedReviewed("OLD"));
}

TEST_P(SalebackManagerWindowTest, PicturesForTheSystemAndALimitedUser)
{
    // One road is enough: both draw the same window.
    if (IsSkipped() || HasFatalFailure() || GetParam() != TestRoad::LocalSqlite)
        return;
    // The system user's picture comes first, because the limited login takes the place of the
    // system one.
    for (const bool limited : {false, true}) {
        if (limited)
            logInLimited({{QStringLiteral("rcSalebackReview"), 15}, {QStringLiteral("rcPrint"), 15}});
        open();
        window->resize(1200, 640);
        listAll(0);
        ASSERT_TRUE(locate("OPEN"));
        window->dxBarPopupMenu1Popup();
        const QString name = QStringLiteral("SalebackManagerForm") + (limited ? QStringLiteral("-limited") : QString());
        kzGrabWidget(window.get(), name);
        // The menu is drawn without being popped up on screen, so it is given its size by hand
        // after the handler has set which commands it shows.
        window->dxBarPopupMenu1->adjustSize();
        kzGrabWidget(window->dxBarPopupMenu1, name + QStringLiteral("-menu"));
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Roads, SalebackManagerWindowTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

// The popup menus of the customer window's detail tabs, offscreen, on a
// local SQLite file and on the throwaway PostgreSQL: their commands, the
// state rules by dataset state, the limits of the tabs' right classes as
// users lacking them, captions of reviewed rows and of the project kinds,
// double clicks, the commands the menus run themselves, and pictures of
// every menu open.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <map>

#include "CustomerDetailFixture.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerDetailTabs.h"
#include "client/customers/CustomerManager.h"
#include "client/customers/CustomerTabMenus.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridParts.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/types/KzMoney.h"

namespace {

// Turns one space-separated string into a list, so the tables below can hold several command names
// in a single literal. SkipEmptyParts makes "" an empty list rather than a list with one empty
// name, which is how a case states that nothing is expected.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Gives two lists of names a common form for comparison, whatever order they were collected in.
// The list is taken by value, so sorting it leaves the caller's own order alone.
QString sortedWords(QStringList list)
{
    list.sort();
    return list.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------- the tables

TEST(CustomerTabMenuRows, ElevenMenusListTheirCommandsInOrder)
{
    // One tab stands for each menu here; the tabs that share a menu with another are checked at
    // the end of the test. The strings hold the commands in menu order, so a command added or
    // moved in a menu has to be added or moved here too.
    const std::map<TCustomerTabSheetType, const char *> expected = {
        {ctsContact,
         "NewContact_1 EditContact_1 DeleteContact_1 ToPhone Contact_QQ Contact_MSN SendNote_1 SendMail_1 "
         "SearchMail_1 PrintContact ExportContact AddSchedulerEvent_1 AddSchedulerEvent_2 SetGridContact "
         "FullExpandContact FullCollapseContact"},
        {ctsActive,
         "NewCust_Active EditCust_Active DeleteCust_Active Active_Done Button_Play Button_Stop Button_Save "
         "PrintCust_Active ExportCust_Active SetGridCust_Active FullExpandCust_Active FullCollapseCust_Active"},
        {ctsChange,
         "NewProject EditProject DeleteProject ChanceManager PrintProject ExportProject SetGrid_Project "
         "FullExpandProject FullCollapseProject"},
        {ctsProduct,
         "NewSalesForecast EditSalesForecast DeleteSalesForecast PrintSalesForecast ExportSalesForecast "
         "SetGridSalesForecast FullExpandSalesForecast FullCollapseSalesForecast"},
        {ctsDocument,
         "NewDocument ViewDocument DeleteDocument PrintDocument ExportDocument SetGridDocument "
         "FullExpandDocument FullCollapseDocument"},
        {ctsSale,
         "NewSale EditSale DeleteSale ConvertContract NewConsignment ToSale PrintSale ExportSale SetGridSale "
         "FullExpandSale FullCollapseSale"},
        {ctsContract,
         "NewContract EditContract DeleteContract ToContract PrintContract ExportContract SetGridContract "
         "FullExpandContract FullCollapseContract"},
        {ctsExpense,
         "NewExpense EditExpense DeleteExpense PrintExpense ExportExpense SetGridExpense FullExpandExpense "
         "FullCollapseExpense"},
        {ctsQuote,
         "NewQuote EditQuote DeleteQuote ConvertSale ToQuote PrintQuote ExportQuote SetGridQuote "
         "FullExpandQuote FullCollapseQuote"},
        {ctsConsignment,
         "NewConsignment_1 EditConsignment DeleteConsignment PrintConsignment ExportConsignment "
         "SetGridConsignment FullExpandConsignment FullCollapseConsignment"},
        {ctsSaleback,
         "NewSaleback EditSaleback DeleteSaleback ToSaleback PrintSaleback ExportSaleback SetGridSaleback "
         "FullExpandSaleback FullCollapseSaleback"},
    };
    // The map has 11 entries as well, so a twelfth menu that nobody entered above fails here
    // instead of going unchecked by the loop.
    ASSERT_EQ(kzCustomerTabMenuRows().size(), 11);
    for (const auto &[tab, commands] : expected) {
        const CustomerTabMenuRow *menu = kzCustomerTabMenu(tab);
        ASSERT_NE(menu, nullptr) << int(tab);
        QStringList names;
        for (const KzTabMenuCommand &c : menu->commands)
            names << c.name;
        // Both sides stay unsorted on purpose: the position of a command within its menu is part
        // of what is compared.
        EXPECT_EQ(names.join(QLatin1Char(' ')), QString::fromLatin1(commands));
    }
    // The history shares the activities' menu, the projects one menu; the
    // sharing and owner-change tabs have none.
    EXPECT_EQ(kzCustomerTabMenu(ctsActived), kzCustomerTabMenu(ctsActive));
    EXPECT_EQ(kzCustomerTabMenu(ctsAfterSale), kzCustomerTabMenu(ctsChange));
    EXPECT_EQ(kzCustomerTabMenu(ctsProject), kzCustomerTabMenu(ctsChange));
    EXPECT_EQ(kzCustomerTabMenu(ctsShare), nullptr);
    EXPECT_EQ(kzCustomerTabMenu(ctsMove), nullptr);
}

TEST(CustomerTabMenuRows, EveryCaptionOfEveryProjectKindAndReviewedRowHasItsText)
{
    // Missing keys are gathered over all menus and reported together, so one run names them all
    // rather than stopping at the first.
    QStringList missing;
    for (const CustomerTabMenuRow &menu : kzCustomerTabMenuRows())
        for (const KzTabMenuCommand &c : menu.commands)
            for (const QString &key : {c.captionKey, c.viewCaptionKey}) {
                // A command without a separate caption for reviewed rows has an empty
                // viewCaptionKey, which is no missing text.
                if (key.isEmpty())
                    continue;
                for (const char *kind : {"Chance", "Project", "SaleAfter"}) {
                    // A key with the marker "%1" becomes three keys, one per project kind. A key
                    // without it is looked up unchanged in all three rounds, so a missing one
                    // lands in the list three times, hence the removal of duplicates afterwards.
                    const QString k = key.contains(QLatin1String("%1")) ? key.arg(QLatin1String(kind)) : key;
                    if (kzDefaultUiText(k).isEmpty())
                        missing << k;
                }
            }
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();

    // The same command name appears with several tabs because the tab decides the caption:
    // ChanceManager reads differently on ctsChange, ctsProject and ctsAfterSale. PrintProject
    // stands for a command of that menu whose caption names no project kind.
    const struct
    {
        const char *command;
        TCustomerTabSheetType tab;
        const char *text;
    } cases[] = {
        {KzCustomerCommand::NewProject, ctsAfterSale, "新建后期维护"},
        {KzCustomerCommand::EditProject, ctsAfterSale, "编辑后期维护"},
        {KzCustomerCommand::DeleteProject, ctsAfterSale, "删除后期维护"},
        {KzCustomerCommand::ChanceManager, ctsAfterSale, "后期维护管理器"},
        {KzCustomerCommand::ChanceManager, ctsChange, "机会管理器"},
        {KzCustomerCommand::ChanceManager, ctsProject, "项目管理器"},
        {KzCustomerCommand::NewProject, ctsProject, "新建项目"},
        {KzCustomerCommand::DeleteProject, ctsChange, "删除机会"},
        {"PrintProject", ctsProject, "打印"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kzUiText(kzProjectCommandCaptionKey(QString::fromLatin1(c.command), c.tab)),
                  QString::fromUtf8(c.text))
            << c.command;
}

// ---------------------------------------------------------------- on a database

// The current customer of a case.
enum class Customer { One, Reviewed, Empty, None };

// Runs the real customer window on a filled database but cuts it off from the outside: actions of
// the data module are watched by signal spies, and grid commands go into gridCalls. A test calls
// show() to choose customer and tab, usually PrepareMenu() to apply the state rules as opening the
// menu does, and then reads or triggers the actions.
class CustomerTabMenusTest : public CustomerDetailTest
{
protected:
    void SetUp() override
    {
        CustomerDetailTest::SetUp();
        // Without a client there is no database to work on, so the rest is skipped and window
        // stays null. TearDown() and module() both test window for that reason.
        if (!client)
            return;
        // The rows go in before the form is created, so whatever the form reads while it is built
        // and shown already finds them.
        fixture();
        window = CreateForm<TCustomerManagerForm>();
        window->resize(1100, 720);
        window->show();
        // Lets the events posted by creating and showing the window run now, before the actions
        // are cut loose and the spies attached.
        QCoreApplication::processEvents();
        // The operations of the data module belong to its other parts; here
        // only whether the menus run them counts.
        for (QAction *action : module()->Actions())
            QObject::disconnect(action, &QAction::triggered, module(), nullptr);
        // Builds one spy per action of the data module that a menu command leads to. A twin is
        // filed under its target's name, so a twin and a command that lead to the same action
        // share one spy; the count() test keeps the first spy from being replaced by the second.
        for (const CustomerTabMenuRow &menu : kzCustomerTabMenuRows())
            for (const KzTabMenuCommand &c : menu.commands)
                if (c.run == KzTabCommandRun::DataModule || c.run == KzTabCommandRun::Twin) {
                    const QString target = c.run == KzTabCommandRun::Twin ? c.target : c.name;
                    if (!spies.count(target))
                        spies[target] = std::make_unique<QSignalSpy>(module()->Action(target), &QAction::triggered);
                }
        // This replaces a static setting of TCustomerTabMenus, not one of this window. The
        // recorder holds a pointer to this fixture, so TearDown() has to put the defaults back
        // before the fixture goes.
        TCustomerTabMenus::setGridCommands(recordingGridCommands());
    }
    void TearDown() override
    {
        // The spies watch actions that belong to the data module, so they are dropped first, while
        // those actions still exist.
        spies.clear();
        if (window) {
            window->deleteLater();
            // deleteLater() merely posts an event. Sending that event here deletes the window at
            // once, before the base class takes down the database its datasets work on, instead of
            // whenever an event loop next runs.
            QCoreApplication::sendPostedEvents(window, QEvent::DeferredDelete);
            window = nullptr;
        }
        TCustomerTabMenus::setGridCommands(TCustomerTabMenus::defaultGridCommands());
        // The hooks set by the tests are static and outlive a test, while the lambdas in them
        // refer to local variables of that test. Empty functions are put back here, also when a
        // test was left early by a failed assertion, so a later test cannot call into a dead
        // frame.
        KzSchedulerServices::setAddEvent({});
        KzSchedulerServices::setAddBirthdayEvent({});
        KzMainWindowServices::setCommandClick({});
        TDM_ClientForm::setUrlOpener({});
        CustomerDetailTest::TearDown();
    }

    // The window's own data module while there is a window, otherwise the shared instance. The
    // window must therefore exist before the spies are attached, or they could watch the actions
    // of another module.
    TCustomerManagerDMForm *module() { return window ? window->DM() : TCustomerManagerDMForm::Instance(); }
    TCustomerTabMenus *menus() { return window->TabMenus; }
    QAction *command(const QString &name) { return menus()->Command(name); }
    QAction *command(const char *name) { return command(QString::fromLatin1(name)); }
    // Forgets the recorded signals but keeps the spies connected. Call it right before the step
    // under test, since show() and PrepareMenu() come earlier and their effects are not meant to
    // count.
    void clearTriggers()
    {
        for (auto &[name, spy] : spies)
            spy->clear();
    }

    // Makes five callbacks that write down what was asked and of which grid, such as "Print
    // KzGrid_TabDetailSaleback", instead of printing or opening a dialog. The braces fill
    // GridCommands by position, so the labels must stay in the order of its members.
    TCustomerTabMenus::GridCommands recordingGridCommands()
    {
        const auto note = [this](const char *what) {
            return [this, what](TKzGrid *grid) { gridCalls << QLatin1String(what) + u' ' + grid->objectName(); };
        };
        return {note("Print"), note("Export"), note("Columns"), note("Expand"), note("Collapse")};
    }

    // Three customers carry the cases: C-ONE has plain detail rows, C-REV the same set reviewed or
    // recorded, and C-TWO has no detail rows at all, which gives an open but empty dataset on each
    // tab. The tests rely on the ids and names used here, so changing one means changing expected
    // strings below.
    void fixture()
    {
        customer(QStringLiteral("C-ONE"), QStringLiteral("上海甲贸易有限公司"));
        customer(QStringLiteral("C-REV"), QStringLiteral("北京乙科技"));
        customer(QStringLiteral("C-TWO"), QStringLiteral("广州丙公司"));
        // This contact has a birthday, a QQ and an MSN entry, which the calendar and chat tests
        // read. The contact of C-REV below is created without them, and those tests count on their
        // absence.
        insert(QStringLiteral("Contact"),
               {{QStringLiteral("Contact_ID"), QStringLiteral("K-1")},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("Contact_Name"), QStringLiteral("张三")},
                {QStringLiteral("Contact_Birthday"), QDateTime(QDate(1980, 5, 4), QTime())},
                {QStringLiteral("Contact_QQ"), QStringLiteral("12345")},
                {QStringLiteral("Contact_MSN"), QStringLiteral("zs@example.com")}});
        contact(QStringLiteral("K-R"), QStringLiteral("C-REV"), QStringLiteral("王五"));
        // C-ONE's rows are plain, C-REV's reviewed and its activities recorded.
        for (const bool reviewed : {false, true}) {
            const QString s = reviewed ? QStringLiteral("R") : QStringLiteral("1");
            const QString cust = reviewed ? QStringLiteral("C-REV") : QStringLiteral("C-ONE");
            // Each customer gets one open and one done activity, so both the activities tab and
            // the history have a row. The ids read A-1O and A-1D for C-ONE, A-RO and A-RD for
            // C-REV.
            for (const bool done : {false, true}) {
                const QString id = QStringLiteral("A-") + s + (done ? QStringLiteral("D") : QStringLiteral("O"));
                QVariantMap activity = {{QStringLiteral("Cust_Active_ID"), id},
                                        {QStringLiteral("Cust_Active_Name"), QStringLiteral("电话回访")},
                                        {QStringLiteral("Cust_Active_Done"), done ? 1 : 0}};
                // Only the activities of C-REV refer to a recording, A-RO for instance to
                // REC-A-RO. That is what sets the play, stop and save commands apart between the
                // plain and the reviewed column of the state table.
                if (reviewed)
                    activity[QStringLiteral("Shorthand_Record_ID")] = QStringLiteral("REC-") + id;
                insert(QStringLiteral("Cust_Active"), activity);
                // An activity row itself names no customer; this list row ties it to one. Without
                // it the activity would belong to nobody and the tab would stay empty.
                insert(QStringLiteral("Cust_Active_List"),
                       {{QStringLiteral("Cust_Active_List_ID"), QStringLiteral("L") + id},
                        {QStringLiteral("Cust_Active_ID"), id},
                        {QStringLiteral("Cust_ID"), cust}});
            }
            // One project per kind, with the kind as last character of the id: C-ONE gets P-10,
            // P-11 and P-12, C-REV gets P-R0, P-R1 and P-R2. The project manager test expects
            // exactly these ids on the three project tabs.
            for (int type = 0; type <= 2; ++type)
                insert(QStringLiteral("Project"),
                       {{QStringLiteral("Project_ID"), QStringLiteral("P-%1%2").arg(s).arg(type)},
                        {QStringLiteral("Project_Type"), type},
                        {QStringLiteral("Cust_ID"), cust},
                        {QStringLiteral("Project_Name"), QStringLiteral("机房改造")}});
            insert(QStringLiteral("SalesForecast"),
                   {{QStringLiteral("SalesForecast_ID"), QStringLiteral("F-") + s},
                    {QStringLiteral("Cust_ID"), cust},
                    {QStringLiteral("SalesForecast_Product"), QStringLiteral("服务器")}});
            insert(QStringLiteral("Document_File"),
                   {{QStringLiteral("Document_File_ID"), QStringLiteral("D-") + s},
                    {QStringLiteral("Document_File_Name"), QStringLiteral("报价单.xlsx")},
                    {QStringLiteral("Document_File_Size"), 1536}});
            // As with activities, the document reaches its customer through a list row: DL-1 joins
            // C-ONE to D-1. Both rows are needed for the document tab to show anything.
            insert(QStringLiteral("Cust_Document_List"),
                   {{QStringLiteral("Cust_Document_List_ID"), QStringLiteral("DL-") + s},
                    {QStringLiteral("Cust_ID"), cust},
                    {QStringLiteral("Document_ID"), QStringLiteral("D-") + s}});
            // The review flag has a different column name from table to table: Sale_Order_Review
            // here, Contract_Reviewed and Expense_Reviewed below, then Quote_Review and
            // Saleback_Order_Review. Consignments get no flag, so their plain and reviewed
            // expectations are the same.
            insert(QStringLiteral("Sale_Order"),
                   {{QStringLiteral("Sale_Order_ID"), QStringLiteral("S-") + s},
                    {QStringLiteral("Cust_ID"), cust},
                    {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("XS-") + s},
                    {QStringLiteral("Sale_Order_Review"), reviewed ? 1 : 0}});
            insert(QStringLiteral("Contract"),
                   {{QStringLiteral("Contract_ID"), QStringLiteral("T-") + s},
                    {QStringLiteral("Cust_ID"), cust},
                    {QStringLiteral("Contract_Name"), QStringLiteral("年度维护合同")},
                    {QStringLiteral("Contract_Reviewed"), reviewed ? 1 : 0}});
            insert(QStringLiteral("Expense"),
                   {{QStringLiteral("Expense_ID"), QStringLiteral("E-") + s},
                    {QStringLiteral("Cust_ID"), cust},
                    {QStringLiteral("Expense_Type"), QStringLiteral("差旅")},
                    {QStringLiteral("Expense_Reviewed"), reviewed ? 1 : 0}});
            // Quotes keep their customer in Quote_CustID, and consignments in Consignment_Cust_ID,
            // where the other tables filled here use Cust_ID.
            insert(QStringLiteral("Quote"),
                   {{QStringLiteral("Quote_ID"), QStringLiteral("Q-") + s},
                    {QStringLiteral("Quote_CustID"), cust},
                    {QStringLiteral("Quote_Title"), QStringLiteral("服务器报价")},
                    {QStringLiteral("Quote_Review"), reviewed ? 1 : 0}});
            insert(QStringLiteral("Consignment"),
                   {{QStringLiteral("Consignment_ID"), QStringLiteral("G-") + s},
                    {QStringLiteral("Consignment_Cust_ID"), cust},
                    {QStringLiteral("Consignment_NO"), QStringLiteral("FH-") + s}});
            insert(QStringLiteral("Saleback_Order"),
                   {{QStringLiteral("Saleback_Order_ID"), QStringLiteral("B-") + s},
                    {QStringLiteral("Cust_ID"), cust},
                    {QStringLiteral("Saleback_Order_SerialNO"), QStringLiteral("TH-") + s},
                    {QStringLiteral("Saleback_Order_Review"), reviewed ? 1 : 0}});
        }
    }

    // Finds a tab's name from its type, as pages and grids of the window are looked up by name. A
    // type that is not in the table gives a null string.
    static QString tabName(TCustomerTabSheetType type)
    {
        for (const CustomerDetailTabRow &tabRow : kzCustomerDetailTabRows())
            if (tabRow.type == type)
                return tabRow.name;
        return QString();
    }
    TKzGrid *grid(TCustomerTabSheetType type) { return window->DetailTabs->View(tabName(type)); }

    // Makes the customer current (or empties the list) and the tab active,
    // its detail loaded and the window's rights applied as after a switch.
    void show(Customer who, TCustomerTabSheetType tab)
    {
        // The steps build on each other: first the customer, then the timers, then the tab, as the
        // detail loaded for the tab is that of the customer current at that moment.
        TCustomerManagerDMForm *dm = module();
        if (who == Customer::None) {
            // No customer has the id NONE, so the query comes back empty and the list holds no
            // current customer, which is a different state from a customer without detail rows.
            dm->GetCustomerList(KzCustomerListKind::Standard, {QStringLiteral("Cust_ID")}, {QStringLiteral("NONE")});
        } else {
            // The list is fetched again only when C-ONE is not in it, as after a case with
            // Customer::None. The ids are passed with their quotes because they form the inside of
            // an SQL list.
            if (!dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")))
                dm->GetCustomerListByCust_IDs(QStringLiteral("'C-ONE','C-REV','C-TWO'"));
            const QString id = who == Customer::One ? QStringLiteral("C-ONE")
                : who == Customer::Reviewed         ? QStringLiteral("C-REV")
                                                    : QStringLiteral("C-TWO");
            // A failed ASSERT leaves show() alone, not the test that called it. The test then goes
            // on with the wrong customer or tab, so the first failure reported is the one to look
            // at.
            ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), id));
        }
        // Stops any load that is still waiting for a timeout. It could otherwise run in the middle
        // of a later check, for example reopen a dataset the test has just closed; the detail is
        // loaded directly below instead.
        dm->CustomerTimer->stop();
        dm->DetailTimer->stop();
        QWidget *page = window->DetailTabs->Page(tabName(tab));
        ASSERT_TRUE(window->DetailTabs->TabShown(tabName(tab))) << tabName(tab).toStdString();
        // Going to another page lets the window do its own work for a tab switch. If the page is
        // already the current one there is no switch, so the load and the rights are done by hand.
        // Cases that repeat a tab with another customer or changed rights depend on that second
        // branch.
        if (window->DetailTabs->currentWidget() != page) {
            window->DetailTabs->setCurrentWidget(page);
        } else {
            dm->GetDetailData(tab);
            window->ApplyRight();
        }
        // The contacts are wanted by the calendar commands whatever the tab.
        if (tab != ctsContact)
            dm->GetDetailData(ctsContact);
        // Confirms that the window itself takes the tab for the active one, since the menu
        // commands act on what the window reports and not on the argument given here.
        ASSERT_EQ(window->GetTabSheetType(), tab);
    }

    // Returns the watched commands a user could choose, which means enabled and visible at once; a
    // hidden command counts as unavailable even when it is still enabled. The names come back
    // sorted, so compare them with sortedWords(). An unknown name fails the test and is skipped.
    QString enabledAmong(const QStringList &watched)
    {
        QStringList on;
        for (const QString &name : watched) {
            QAction *a = command(name);
            EXPECT_NE(a, nullptr) << name.toStdString();
            if (a && a->isEnabled() && a->isVisible())
                on << name;
        }
        return sortedWords(on);
    }

    // The rights of the logged-in group to a class: the bits of
    // Right_Group_RightType (New 1, Edit 2, Delete 4, ReadOnly 8, System 16).
    void setRight(const QString &className, int bits)
    {
        // Goes from the class name to its id and from there to the row of rights. The change is
        // made in the data alone; the window's commands follow it after the next ApplyRight() or a
        // show() that runs it.
        KzDataSet &classes = client->RightClass;
        ASSERT_TRUE(classes.Locate(QStringLiteral("Right_Class_Name"), className)) << className.toStdString();
        const QString classId = classes.FieldByName(QStringLiteral("Right_Class_ID")).AsString();
        KzDataSet &rights = client->RightDataSet;
        ASSERT_TRUE(rights.Locate(QStringLiteral("Right_Class_ID"), classId)) << className.toStdString();
        // Keeps the value from before the first change only. A class may be set twice, as rcActive
        // is for the limited user, and the second call must not take the first test value for the
        // original.
        if (!savedRights.count(className))
            savedRights[className] = rights.FieldByName(QStringLiteral("Right_Group_RightType")).AsInteger();
        rights.ModifyUnlogged({{QStringLiteral("Right_Group_RightType"), bits}});
    }
    void restoreRights()
    {
        // Works on a copy because setRight() can itself write to savedRights. During the loop the
        // member is still filled, so setRight() saves nothing anew; it is cleared afterwards so
        // that the next change records a fresh original.
        const auto saved = savedRights;
        for (const auto &[name, bits] : saved)
            setRight(name, bits);
        savedRights.clear();
    }

    // Null until SetUp() has created the form, and again after TearDown(); also null throughout
    // when there was no client.
    TCustomerManagerForm *window = nullptr;
    // Keyed by the name of the data module's action, not by that of the menu command, since a twin
    // goes by another name. The map also fixes the order in which the double click test lists the
    // actions that ran.
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
    std::map<QString, int> savedRights;
    // One entry per call of a recorded grid command, kept until a test clears it.
    QStringList gridCalls;
};

// Cases that depend on the road only through the fixture run on the SQLite
// file alone; the state rules and the rights, which read fields the detail
// queries deliver, run on both.
class CustomerTabMenusSqliteTest : public CustomerTabMenusTest
{
};

// Per tab: the commands a state rule decides, then those enabled on opening
// the menu with the dataset closed, empty, holding plain rows, holding a
// reviewed (or recorded) row, and with an empty customer list.
TEST_P(CustomerTabMenusTest, StateRulesByDatasetState)
{
    // The watched list may hold names that are not in the menu, such as EditContact or RecordPlay;
    // the state rule sets these along with the menu's own commands. A name absent from an expected
    // column must be unavailable in that state. For ctsSale the reviewed column lacks DeleteSale,
    // so a reviewed order can be edited and converted but not deleted.
    const struct
    {
        TCustomerTabSheetType tab;
        const char *watched;
        const char *closed, *empty, *rows, *reviewed, *noCustomer;
    } cases[] = {
        {ctsContact, "NewContact_1 EditContact_1 DeleteContact_1 EditContact DeleteContact", "NewContact_1",
         "NewContact_1", "NewContact_1 EditContact_1 DeleteContact_1 EditContact DeleteContact",
         "NewContact_1 EditContact_1 DeleteContact_1 EditContact DeleteContact", "NewContact_1"},
        {ctsActive,
         "NewCust_Active EditCust_Active DeleteCust_Active Active_Done Button_Play Button_Stop Button_Save RecordPlay "
         "RecordStop RecordSave",
         "", "NewCust_Active", "NewCust_Active EditCust_Active DeleteCust_Active Active_Done",
         "NewCust_Active EditCust_Active DeleteCust_Active Active_Done Button_Play Button_Stop Button_Save RecordPlay "
         "RecordStop RecordSave",
         "NewCust_Active"},
        {ctsActived, "NewCust_Active Active_Done EditCust_Active DeleteCust_Active Button_Play Button_Stop Button_Save",
         "", "", "EditCust_Active DeleteCust_Active",
         "EditCust_Active DeleteCust_Active Button_Play Button_Stop Button_Save", ""},
        {ctsChange, "NewProject EditProject DeleteProject ChanceManager", "", "NewProject",
         "NewProject EditProject DeleteProject ChanceManager", "NewProject EditProject DeleteProject ChanceManager",
         "NewProject"},
        {ctsProject, "NewProject EditProject DeleteProject ChanceManager", "", "NewProject",
         "NewProject EditProject DeleteProject ChanceManager", "NewProject EditProject DeleteProject ChanceManager",
         "NewProject"},
        {ctsAfterSale, "NewProject EditProject DeleteProject ChanceManager", "", "NewProject",
         "NewProject EditProject DeleteProject ChanceManager", "NewProject EditProject DeleteProject ChanceManager",
         "NewProject"},
        {ctsProduct, "NewSalesForecast EditSalesForecast DeleteSalesForecast", "", "NewSalesForecast",
         "NewSalesForecast EditSalesForecast DeleteSalesForecast",
         "NewSalesForecast EditSalesForecast DeleteSalesForecast", "NewSalesForecast"},
        {ctsDocument, "NewDocument ViewDocument DeleteDocument", "", "NewDocument",
         "NewDocument ViewDocument DeleteDocument", "NewDocument ViewDocument DeleteDocument", "NewDocument"},
        {ctsSale, "NewSale EditSale DeleteSale ConvertContract NewConsignment ToSale", "NewSale", "NewSale",
         "NewSale EditSale DeleteSale ConvertContract NewConsignment ToSale",
         "NewSale EditSale ConvertContract NewConsignment ToSale", "NewSale"},
        {ctsContract, "NewContract EditContract DeleteContract ToContract", "NewContract", "NewContract",
         "NewContract EditContract DeleteContract ToContract", "NewContract EditContract ToContract", "NewContract"},
        {ctsExpense, "NewExpense EditExpense DeleteExpense", "NewExpense", "NewExpense",
         "NewExpense EditExpense DeleteExpense", "NewExpense EditExpense", ""},
        {ctsQuote, "NewQuote EditQuote DeleteQuote ConvertSale ToQuote", "", "NewQuote",
         "NewQuote EditQuote DeleteQuote ToQuote", "NewQuote EditQuote ConvertSale ToQuote", ""},
        {ctsConsignment, "NewConsignment_1 EditConsignment DeleteConsignment", "NewConsignment_1", "NewConsignment_1",
         "NewConsignment_1 EditConsignment DeleteConsignment", "NewConsignment_1 EditConsignment DeleteConsignment",
         ""},
        {ctsSaleback, "NewSaleback EditSaleback DeleteSaleback ToSaleback", "", "NewSaleback",
         "NewSaleback EditSaleback DeleteSaleback ToSaleback", "NewSaleback EditSaleback ToSaleback", "NewSaleback"},
    };
    // The numbers of these states index the array of expected strings in the loop, so both must
    // keep the same order.
    enum State { Closed, Empty, Rows, Reviewed, NoCustomer };
    for (const auto &c : cases) {
        const CustomerTabMenuRow *menu = kzCustomerTabMenu(c.tab);
        ASSERT_NE(menu, nullptr);
        const char *expected[] = {c.closed, c.empty, c.rows, c.reviewed, c.noCustomer};
        for (const State state : {Closed, Empty, Rows, Reviewed, NoCustomer}) {
            SCOPED_TRACE(testing::Message() << tabName(c.tab).toStdString() << " state " << int(state));
            // Closed uses C-ONE just as Rows does and differs only by the Close() below. The next
            // state needs no cleaning up, as show() loads the detail again.
            show(state == Empty            ? Customer::Empty
                     : state == Reviewed   ? Customer::Reviewed
                     : state == NoCustomer ? Customer::None
                                           : Customer::One,
                 c.tab);
            if (state == Closed)
                (module()->*menu->dataSet).Close();
            menus()->PrepareMenu(c.tab);
            EXPECT_EQ(enabledAmong(words(c.watched)), sortedWords(words(expected[state])));
            // A reviewed row shows its edit command as "查看".
            for (const KzTabMenuCommand &cmd : menu->commands) {
                // Commands without a caption for reviewed rows are left out. For the others the
                // plain caption must also come back in the state after Reviewed, so a caption that
                // sticks is caught too.
                if (!cmd.viewCaptionKey.isEmpty()) {
                    EXPECT_EQ(command(cmd.name)->text(),
                              kzUiText(state == Reviewed ? cmd.viewCaptionKey : cmd.captionKey));
                }
            }
        }
    }
    // Checked once for the whole run: preparing a menu over a closed dataset or without a customer
    // must not bring up an error message either.
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(CustomerTabMenusSqliteTest, TheHistoryOffersNeitherNewNorDoneAndNeverAddsRows)
{
    // Set before show(), so that the rights applied there already see the option.
    client->SystemOptions()->CanGridEdit = false;
    show(Customer::One, ctsActived);
    menus()->PrepareMenu(ctsActived);
    EXPECT_FALSE(command("NewCust_Active")->isVisible());
    EXPECT_FALSE(command("Active_Done")->isVisible());
    EXPECT_TRUE(command("EditCust_Active")->isVisible());
    TKzGrid *history = grid(ctsActived);
    EXPECT_FALSE(history->newItemRowVisible());
    EXPECT_FALSE(history->navigator()->buttonVisible(KzNavButton::Insert));
    EXPECT_TRUE(history->cellSelect());
    // With grid editing off, the history selects single cells and has no navigator.
    EXPECT_FALSE(history->navigatorVisible());

    client->SystemOptions()->CanGridEdit = true;
    // The option does not reach the grid by itself here; applying the rights makes it take effect.
    // The navigator then appears, but the row for new entries stays away even with editing
    // allowed.
    window->ApplyRight();
    EXPECT_TRUE(history->navigatorVisible());
    EXPECT_FALSE(history->newItemRowVisible());

    // Both tabs share the same action objects, so what was hidden for the history has to be shown
    // again for the activities. Going from one tab to the other in this order is what proves it.
    show(Customer::One, ctsActive);
    menus()->PrepareMenu(ctsActive);
    EXPECT_TRUE(command("NewCust_Active")->isVisible());
    EXPECT_TRUE(command("Active_Done")->isVisible());
    QMenu *menu = menus()->Menu(ctsActive);
    EXPECT_EQ(menu, menus()->Menu(ctsActived));
    EXPECT_TRUE(menu->actions().contains(command("NewCust_Active")));
}

TEST_P(CustomerTabMenusSqliteTest, AnActivityBeingAddedCannotBeDeleted)
{
    show(Customer::One, ctsActive);
    KzDataSet &activities = module()->Cust_ActiveDataSet;
    // Leaves the dataset in Insert state with a row that is not stored yet, so there is nothing to
    // delete, while editing that row remains possible.
    activities.Append();
    ASSERT_EQ(activities.State(), KzDataSetState::Insert);
    menus()->PrepareMenu(ctsActive);
    EXPECT_FALSE(command("DeleteCust_Active")->isEnabled());
    EXPECT_TRUE(command("EditCust_Active")->isEnabled());
    activities.Cancel();
    // The menu is prepared again so that the rule judges the dataset as it stands after the
    // cancel.
    menus()->PrepareMenu(ctsActive);
    EXPECT_TRUE(command("DeleteCust_Active")->isEnabled());
}

// A user lacking one right: the commands it limits go disabled (or hidden)
// on opening the menu; with the right they are enabled.
TEST_P(CustomerTabMenusTest, CommandsFollowTheRightsOfTheTabsClasses)
{
    // All five bits add up to 31. Taking one away gives 30 without New, 29 without Edit, 27
    // without Delete and 15 without System; the other rights stay, so a command that goes away
    // does so because of the single missing bit.
    constexpr int all = 1 | 2 | 4 | 8 | 16;
    constexpr int noNew = all & ~1, noEdit = all & ~2, noDelete = all & ~4, noSystem = all & ~16;
    // All classes of a case lose the bit together; for new and edited contacts these are
    // rcContactBase and rcContactDetail. hidden marks commands that must vanish rather than turn
    // grey. ConvertSale is tried on the reviewed customer because the state rule offers it on
    // reviewed quotes alone, and on a plain one it would be disabled even with the right.
    const struct
    {
        TCustomerTabSheetType tab;
        QStringList classes;
        int bits;
        const char *limited;
        bool hidden = false;
        Customer who = Customer::One;
    } cases[] = {
        {ctsContact, {"rcContactBase", "rcContactDetail"}, noNew, "NewContact_1 NewContact"},
        {ctsContact, {"rcContactBase", "rcContactDetail"}, noEdit, "EditContact_1 EditContact"},
        {ctsContact, {"rcContact"}, noDelete, "DeleteContact_1 DeleteContact"},
        {ctsContact, {"rcNoteSend"}, noSystem, "SendNote_1", true},
        {ctsContact, {"rcMail"}, noSystem, "SendMail_1 SearchMail_1"},
        {ctsContact, {"rcCalendar"}, noSystem, "AddSchedulerEvent_1 AddSchedulerEvent_2", true},
        {ctsActive, {"rcActive"}, noNew, "NewCust_Active"},
        {ctsActive, {"rcActive"}, noEdit, "EditCust_Active Active_Done"},
        {ctsActive, {"rcActive"}, noDelete, "DeleteCust_Active"},
        {ctsActived, {"rcActived"}, noEdit, "EditCust_Active"},
        {ctsActived, {"rcActived"}, noDelete, "DeleteCust_Active"},
        {ctsChange, {"rcChange"}, noNew, "NewProject"},
        {ctsChange, {"rcChange"}, noEdit, "EditProject"},
        {ctsProject, {"rcProject"}, noDelete, "DeleteProject"},
        {ctsAfterSale, {"rcAfterSale"}, noNew, "NewProject"},
        {ctsAfterSale, {"rcAfterSale"}, noEdit, "EditProject"},
        {ctsAfterSale, {"rcAfterSale"}, noDelete, "DeleteProject"},
        {ctsProduct, {"rcProduct"}, noNew, "NewSalesForecast"},
        {ctsProduct, {"rcProduct"}, noEdit, "EditSalesForecast"},
        {ctsProduct, {"rcProduct"}, noDelete, "DeleteSalesForecast"},
        {ctsDocument, {"rcCustomerDocument"}, noNew, "NewDocument"},
        {ctsDocument, {"rcCustomerDocument"}, noEdit, "ViewDocument"},
        {ctsDocument, {"rcCustomerDocument"}, noDelete, "DeleteDocument"},
        {ctsSale, {"rcCustomerSales"}, noNew, "NewSale"},
        {ctsSale, {"rcCustomerSales"}, noEdit, "EditSale"},
        {ctsSale, {"rcCustomerSales"}, noDelete, "DeleteSale"},
        {ctsSale, {"rcContract"}, noNew, "ConvertContract"},
        {ctsSale, {"rcExpressage"}, noSystem, "NewConsignment"},
        {ctsSale, {"rcSalesManager"}, noSystem, "ToSale"},
        {ctsContract, {"rcContract"}, noNew, "NewContract"},
        {ctsContract, {"rcContract"}, noEdit, "EditContract"},
        {ctsContract, {"rcContract"}, noDelete, "DeleteContract"},
        {ctsExpense, {"rcExpense"}, noNew, "NewExpense"},
        {ctsExpense, {"rcExpense"}, noEdit, "EditExpense"},
        {ctsExpense, {"rcExpense"}, noDelete, "DeleteExpense"},
        {ctsQuote, {"rcCustomerQuote"}, noNew, "NewQuote"},
        {ctsQuote, {"rcCustomerQuote"}, noEdit, "EditQuote"},
        {ctsQuote, {"rcCustomerQuote"}, noDelete, "DeleteQuote"},
        {ctsQuote, {"rcCustomerSales"}, noNew, "ConvertSale", false, Customer::Reviewed},
        {ctsQuote, {"rcQuote"}, noSystem, "ToQuote"},
        {ctsSaleback, {"rcCustomerSaleback"}, noNew, "NewSaleback"},
        {ctsSaleback, {"rcCustomerSaleback"}, noEdit, "EditSaleback"},
        {ctsSaleback, {"rcCustomerSaleback"}, noDelete, "DeleteSaleback"},
        {ctsSaleback, {"rcSaleback"}, noSystem, "ToSaleback"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << tabName(c.tab).toStdString() << " " << c.classes.join(u',').toStdString()
                                        << " " << c.bits);
        const QStringList limited = words(c.limited);
        // The round with full rights comes first. It shows that the state rule alone leaves the
        // commands enabled, so their loss in the second round can only come from the right.
        for (const bool lacking : {false, true}) {
            if (lacking)
                for (const QString &rightClass : c.classes)
                    setRight(rightClass, c.bits);
            // In the second round the tab is already the current one, so show() takes the branch
            // that calls ApplyRight() and the changed bits reach the commands. PrepareMenu() then
            // has to keep to them and not enable a command by its state rule.
            show(c.who, c.tab);
            menus()->PrepareMenu(c.tab);
            for (const QString &name : limited) {
                QAction *a = command(name);
                ASSERT_NE(a, nullptr) << name.toStdString();
                EXPECT_EQ(a->isEnabled() && a->isVisible(), !lacking) << name.toStdString();
                if (lacking && c.hidden) {
                    EXPECT_FALSE(a->isVisible()) << name.toStdString();
                }
            }
        }
        // Several cases use the same class, rcCustomerSales for instance on both the sales and the
        // quotes tab. Without the restore, the limits would pile up and the first round of a later
        // case would fail.
        restoreRights();
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(CustomerTabMenusSqliteTest, PrintAndExportOfEveryMenuFollowTheirSystemRights)
{
    // The commands are picked by how they run and not by their names, so a print or export command
    // added to a menu joins the check, and the two counts then ask for an update.
    QStringList prints, exports;
    for (const CustomerTabMenuRow &menu : kzCustomerTabMenuRows())
        for (const KzTabMenuCommand &c : menu.commands) {
            if (c.run == KzTabCommandRun::Print)
                prints << c.name;
            if (c.run == KzTabCommandRun::Export)
                exports << c.name;
        }
    ASSERT_EQ(prints.size(), 11);
    ASSERT_EQ(exports.size(), 11);
    // One tab is enough for the commands of all menus: applying the rights reaches the print and
    // export commands of the tabs that are not active as well.
    show(Customer::One, ctsSale);
    EXPECT_EQ(enabledAmong(prints + exports), sortedWords(prints + exports));
    // The value 8 leaves ReadOnly and takes away System (16), the bit these two classes are asked
    // for. The steps add up: first the print commands go while exports stay, then the exports go
    // as well, and the restore has to bring both back.
    setRight(QStringLiteral("rcPrint"), 8);
    window->ApplyRight();
    EXPECT_EQ(enabledAmong(prints + exports), sortedWords(exports));
    setRight(QStringLiteral("rcDataOut"), 8);
    window->ApplyRight();
    EXPECT_EQ(enabledAmong(prints + exports), QString());
    restoreRights();
    window->ApplyRight();
    EXPECT_EQ(enabledAmong(prints + exports), sortedWords(prints + exports));
}

TEST_P(CustomerTabMenusSqliteTest, NavigatorEditButtonsFollowTheEditRight)
{
    const struct
    {
        TCustomerTabSheetType tab;
        QStringList classes;
    } cases[] = {
        {ctsContact, {QStringLiteral("rcContactBase"), QStringLiteral("rcContactDetail")}},
        {ctsActive, {QStringLiteral("rcActive")}},
        {ctsChange, {QStringLiteral("rcChange")}},
        {ctsProject, {QStringLiteral("rcProject")}},
        {ctsAfterSale, {QStringLiteral("rcAfterSale")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(tabName(c.tab).toStdString());
        show(Customer::One, c.tab);
        // The button must be there with full rights, or its absence further down would say
        // nothing.
        EXPECT_TRUE(grid(c.tab)->navigator()->buttonVisible(KzNavButton::Edit));
        // New, Delete and ReadOnly make 13, which leaves out Edit (2) and System (16). Contacts
        // need the change in two classes, the other tabs in one.
        for (const QString &rightClass : c.classes)
            setRight(rightClass, 1 | 4 | 8);
        window->ApplyRight();
        EXPECT_FALSE(grid(c.tab)->navigator()->buttonVisible(KzNavButton::Edit));
        restoreRights();
    }
}

// Every data-module command of a menu, chosen there, runs the module's
// action of its name (twins that of their target), once.
TEST_P(CustomerTabMenusSqliteTest, ChoosingACommandRunsTheDataModulesAction)
{
    // Counts the commands really tried. A loop that skips too much would otherwise pass without
    // checking anything.
    int checked = 0;
    for (const CustomerTabMenuRow &menuRow : kzCustomerTabMenuRows()) {
        // Menus are fetched by tab, and any tab of a menu leads to the same one, so the first will
        // do.
        QMenu *menu = menus()->Menu(kzCustomerTabsOfMenu(menuRow.name).first());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), menuRow.name);
        for (const KzTabMenuCommand &c : menuRow.commands) {
            if (c.run != KzTabCommandRun::DataModule && c.run != KzTabCommandRun::Twin)
                continue;
            SCOPED_TRACE(c.name.toStdString());
            QAction *item = nullptr;
            // Looks among the actions the QMenu really shows instead of asking Command(), so the
            // test also fails if the menu shows another action than the one known by that name.
            for (QAction *a : menu->actions())
                if (a->objectName() == c.name)
                    item = a;
            ASSERT_NE(item, nullptr);
            const QString target = c.run == KzTabCommandRun::Twin ? c.target : c.name;
            item->setEnabled(true);
            // A twin runs its target whatever state the module left that in.
            module()->Action(target)->setEnabled(c.run == KzTabCommandRun::DataModule);
            // Cleared directly before the trigger, so the count of 1 belongs to this command and
            // would show a double connection as 2. The item was enabled above because trigger() on
            // a disabled action does nothing.
            clearTriggers();
            item->trigger();
            EXPECT_EQ(spies.at(target)->count(), 1);
            ++checked;
        }
    }
    // The 11 menus list 108 commands. Each has five for its grid (print, export, columns, expand,
    // collapse), 55 in all; the two chats, the two calendar commands and ChanceManager are run by
    // the menus themselves. That leaves 108 - 55 - 5 = 48.
    EXPECT_EQ(checked, 48);
}

TEST_P(CustomerTabMenusSqliteTest, DoubleClicksRunTheirCommandWhenEnabled)
{
    // runs names the action of the data module. A tab listed twice with the same customer, once
    // with disableFirst, tells the two kinds of double click apart: sales and expenses renew the
    // state first and run, contracts and consignments respect the disabled command and do nothing.
    const struct
    {
        TCustomerTabSheetType tab;
        Customer who;
        const char *runs; // empty: nothing runs
        const char *disableFirst = nullptr;
    } cases[] = {
        {ctsContact, Customer::One, "EditContact"},
        {ctsContact, Customer::Empty, ""},
        {ctsActive, Customer::One, "EditCust_Active"},
        {ctsActived, Customer::One, "EditCust_Active"},
        {ctsActived, Customer::Empty, ""},
        {ctsChange, Customer::One, "EditProject"},
        {ctsAfterSale, Customer::One, "EditProject"},
        {ctsProduct, Customer::One, "EditSalesForecast"},
        {ctsDocument, Customer::One, "ViewDocument"},
        {ctsDocument, Customer::Empty, ""},
        {ctsSale, Customer::Reviewed, "EditSale"},
        // The state rule runs first: a command left disabled comes back.
        {ctsSale, Customer::One, "EditSale", "EditSale"},
        {ctsExpense, Customer::One, "EditExpense", "EditExpense"},
        {ctsExpense, Customer::Empty, ""},
        // Contracts and consignments run their command as it stands.
        {ctsContract, Customer::One, "EditContract"},
        {ctsContract, Customer::One, "", "EditContract"},
        {ctsConsignment, Customer::One, "EditConsignment"},
        {ctsConsignment, Customer::One, "", "EditConsignment"},
        // Quotes and sale returns have no double click.
        {ctsQuote, Customer::One, ""},
        {ctsSaleback, Customer::One, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << tabName(c.tab).toStdString() << " " << int(c.who) << " " << c.runs);
        show(c.who, c.tab);
        menus()->PrepareMenu(c.tab);
        // The command must be disabled after PrepareMenu(), which would otherwise set its state
        // again before the double click comes.
        if (c.disableFirst)
            command(c.disableFirst)->setEnabled(false);
        clearTriggers();
        Q_EMIT grid(c.tab)->doubleClicked();
        // Collects all actions that fired, not just the expected one, so a double click that sets
        // off a second command fails as well.
        QStringList ran;
        for (const auto &[name, spy] : spies)
            if (spy->count() > 0)
                ran << name;
        EXPECT_EQ(ran.join(u' '), QString::fromLatin1(c.runs));
    }
}

TEST_P(CustomerTabMenusSqliteTest, GridCommandsActOnTheActiveTabsGridOnly)
{
    // The same command appears with different tabs because the grid follows the active tab and not
    // the command: PrintCust_Active reaches the history's grid on ctsActived. On ctsSale the
    // contact and activity commands have no grid of their own menu in front and must do nothing.
    const struct
    {
        TCustomerTabSheetType tab;
        const char *command;
        const char *call; // empty: nothing
    } cases[] = {
        {ctsActive, "PrintCust_Active", "Print KzGrid_TabDetailActive"},
        {ctsActived, "PrintCust_Active", "Print KzGrid_TabDetailActived"},
        {ctsActived, "ExportCust_Active", "Export KzGrid_TabDetailActived"},
        {ctsAfterSale, "FullExpandProject", "Expand KzGrid_TabDetailAfterSale"},
        {ctsProject, "FullCollapseProject", "Collapse KzGrid_TabDetailProject"},
        {ctsChange, "SetGrid_Project", "Columns KzGrid_TabDetailChange"},
        {ctsContact, "ExportContact", "Export KzGrid_TabDetailContact"},
        {ctsSale, "ExportContact", ""},
        {ctsSale, "PrintCust_Active", ""},
        {ctsSaleback, "PrintSaleback", "Print KzGrid_TabDetailSaleback"},
        {ctsConsignment, "SetGridConsignment", "Columns KzGrid_TabDetailConsignment"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        show(Customer::One, c.tab);
        // The entries are cleared after show(), so that nothing but the triggered command can add
        // one.
        gridCalls.clear();
        command(c.command)->trigger();
        EXPECT_EQ(gridCalls.join(u';'), QString::fromLatin1(c.call));
    }
}

TEST_P(CustomerTabMenusSqliteTest, CalendarCommandsNameTheCustomerAndContactAndNeedABirthday)
{
    QStringList events;
    // Writes each request as one line of text. Of the id it keeps just the length, so the expected
    // strings need not know its value; the customer and contact names stand in brackets, which
    // makes an empty name visible as [].
    KzSchedulerServices::setAddEvent([&events](KzSchedulerServices::PartyKind kind, const QString &id, const QString &,
                                               const QString &, const QString &cust, const QString &contact,
                                               const QString &) {
        events << QStringLiteral("event %1 %2 [%3] [%4]").arg(int(kind)).arg(id.size()).arg(cust, contact);
    });
    KzSchedulerServices::setAddBirthdayEvent([&events](KzSchedulerServices::PartyKind kind, const QString &id,
                                                       const QString &, const QString &, const QString &cust,
                                                       const QString &contact, const QDate &birthday) {
        events << QStringLiteral("birthday %1 %2 [%3] [%4] %5")
                      .arg(int(kind))
                      .arg(id.size())
                      .arg(cust, contact, birthday.toString(Qt::ISODate));
    });
    // C-ONE has a contact with a birthday, C-REV one without, C-TWO no contact. The last two both
    // get the message for AddSchedulerEvent_2. With no customer at all the same command adds a
    // plain event with empty names instead of complaining, so Customer::None and Customer::Empty
    // must not be treated alike.
    const struct
    {
        Customer who;
        const char *command;
        const char *event;
        const char *message;
    } cases[] = {
        {Customer::One, "AddSchedulerEvent_1", "event 0 36 [上海甲贸易有限公司] [张三]", ""},
        {Customer::Empty, "AddSchedulerEvent_1", "event 0 36 [广州丙公司] []", ""},
        {Customer::None, "AddSchedulerEvent_1", "event 0 36 [] []", ""},
        {Customer::One, "AddSchedulerEvent_2", "birthday 0 36 [上海甲贸易有限公司] [张三] 1980-05-04", ""},
        {Customer::Reviewed, "AddSchedulerEvent_2", "", "请先选择联系人的生日!"},
        {Customer::Empty, "AddSchedulerEvent_2", "", "请先选择联系人的生日!"},
        {Customer::None, "AddSchedulerEvent_2", "event 0 36 [] []", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << int(c.who));
        show(c.who, ctsContact);
        events.clear();
        // Messages pile up on the fixture from case to case, so they are cleared here like the
        // events.
        messages.errors.clear();
        command(c.command)->trigger();
        EXPECT_EQ(events.join(u';'), QString::fromUtf8(c.event));
        EXPECT_EQ(messages.errors.join(u';'), QString::fromUtf8(c.message));
    }
    // Without a calendar module the user hears so.
    KzSchedulerServices::setAddEvent({});
    show(Customer::One, ctsContact);
    messages.errors.clear();
    command("AddSchedulerEvent_1")->trigger();
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("ContactForm_NoCalendar"))});
}

TEST_P(CustomerTabMenusSqliteTest, ChatsOpenTheContactsQQAndMSN)
{
    QList<QUrl> opened;
    // Takes the place of the system's URL handling: the address is noted and success reported, and
    // no chat program is started.
    TDM_ClientForm::setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    show(Customer::One, ctsContact);
    command("Contact_QQ")->trigger();
    command("Contact_MSN")->trigger();
    ASSERT_EQ(opened.size(), 2);
    // Of the QQ address only the part with the number is compared, while the MSN address has to
    // match as a whole.
    EXPECT_TRUE(opened[0].toString().contains(QLatin1String("uin=12345"))) << opened[0].toString().toStdString();
    EXPECT_EQ(opened[1].toString(), QStringLiteral("msnim:chat?contact=zs@example.com"));
    // A contact without either opens nothing.
    show(Customer::Reviewed, ctsContact);
    command("Contact_QQ")->trigger();
    command("Contact_MSN")->trigger();
    // Still the two addresses from before: the contact of C-REV has neither entry, so both
    // commands ended without opening anything.
    EXPECT_EQ(opened.size(), 2);
}

TEST_P(CustomerTabMenusSqliteTest, TheProjectManagerOpensTheWindowOfTheTabsKindOnTheProject)
{
    auto *standIn = dynamic_cast<KzPipelineServicesStandIn *>(&KzPipelineFace::get());
    ASSERT_NE(standIn, nullptr);
    // The recorded call holds the form class, the project id and the kind. On ctsAfterSale that is
    // kind 2 with P-12, the project the fixture stored with type 2, which shows that both the
    // window and the row belong to the tab.
    const struct
    {
        TCustomerTabSheetType tab;
        const char *call;
    } cases[] = {
        {ctsChange, "CreateByID TProjectManagerForm P-10 0"},
        {ctsProject, "CreateByID TProjectManagerForm_1 P-11 1"},
        {ctsAfterSale, "CreateByID TProjectManagerForm_2 P-12 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        show(Customer::One, c.tab);
        menus()->PrepareMenu(c.tab);
        EXPECT_EQ(command("ChanceManager")->text(),
                  kzUiText(kzProjectCommandCaptionKey(QStringLiteral("ChanceManager"), c.tab)));
        standIn->calls.clear();
        command("ChanceManager")->trigger();
        EXPECT_EQ(standIn->calls, QStringList{QString::fromLatin1(c.call)});
    }
    // Without a project nothing opens.
    show(Customer::Empty, ctsChange);
    standIn->calls.clear();
    command("ChanceManager")->trigger();
    EXPECT_TRUE(standIn->calls.isEmpty());
}

// Right clicks open the menus, prepared; pictures of each menu open, for the
// system user and for a user with little more than reading.
TEST_P(CustomerTabMenusSqliteTest, PicturesOfEveryMenuOpen)
{
    // Tabs that share a menu are listed separately, since the same menu looks different on the
    // activities and the history, and on the three project tabs.
    const TCustomerTabSheetType tabs[] = {ctsContact, ctsActive,      ctsActived, ctsChange,   ctsAfterSale,
                                          ctsProduct, ctsDocument,    ctsSale,    ctsContract, ctsExpense,
                                          ctsQuote,   ctsConsignment, ctsSaleback};
    for (const char *user : {"system", "limited"}) {
        if (QByteArray(user) == "limited") {
            // Reading everything, adding activities, no print, no calendar,
            // no short messages.
            for (const QString &rightClass : kzRightClassNames())
                setRight(rightClass, 8 | 16);
            // Overrides the value the loop above has just given this class, so it relies on
            // setRight() remembering the very first value. New and ReadOnly make 9: such a user
            // can add activities but not edit or delete them.
            setRight(QStringLiteral("rcActive"), 1 | 8);
            for (const char *system : {"rcPrint", "rcCalendar", "rcNoteSend", "rcSalesManager"})
                setRight(QString::fromLatin1(system), 8);
        }
        for (const TCustomerTabSheetType tab : tabs) {
            SCOPED_TRACE(testing::Message() << user << " " << tabName(tab).toStdString());
            // Sales and contracts are shown on reviewed rows, so the pictures include the captions
            // and the disabled delete command that go with them.
            show(tab == ctsSale || tab == ctsContract ? Customer::Reviewed : Customer::One, tab);
            QCoreApplication::processEvents();
            TKzGrid *g = grid(tab);
            // Emits the signal a right click on the grid would cause, at a point inside it; no
            // mouse event is needed offscreen.
            Q_EMIT g->view()->customContextMenuRequested(QPoint(40, 30));
            QMenu *menu = menus()->Menu(tab);
            // The test gets here while the menu is still open, so the menu has to be shown without
            // an event loop of its own. One that waited for a choice would hang the test at the
            // line that emits the signal.
            ASSERT_TRUE(menu->isVisible());
            QCoreApplication::processEvents();
            // The window with the menu where it opened, room made for a menu
            // that reaches past the window's edge.
            const QPixmap windowShot = window->grab();
            const QPixmap menuShot = menu->grab();
            // A menu is a window of its own and its position is in screen coordinates; this
            // converts it to those of the customer window, where it may be negative or lie beyond
            // the edge.
            const QPoint menuAt = window->mapFromGlobal(menu->pos());
            // The smallest area that holds both. A menu of 300 by 200 at (900, 600) over the
            // window of 1100 by 720 makes it 1200 by 800. If the menu starts left of or above the
            // window, the top left corner turns negative, and subtracting it below shifts both
            // pictures back into the image.
            const QRect area = QRect(QPoint(0, 0), windowShot.size()).united(QRect(menuAt, menuShot.size()));
            QImage shot(area.size(), QImage::Format_RGB32);
            // A new QImage has undefined contents, and the window and menu need not cover the
            // whole area between them.
            shot.fill(Qt::white);
            {
                // The inner block ends the painter before the image is saved, as an image should
                // not be saved while it is still being painted on.
                QPainter painter(&shot);
                painter.drawPixmap(-area.topLeft(), windowShot);
                painter.drawPixmap(menuAt - area.topLeft(), menuShot);
            }
            const QString folder = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
            // Pictures are written only when the environment names a folder. Without one the test
            // still opens and draws all menus, so it checks them just the same.
            if (!folder.isEmpty()) {
                QDir().mkpath(folder);
                EXPECT_TRUE(shot.save(QDir(folder).filePath(
                    QStringLiteral("CustomerTabMenus_%1_%2.png").arg(QLatin1String(user), tabName(tab)))));
            }
            // Closed by hand, as nothing is chosen from it; otherwise it would still be open when
            // the next tab is shown.
            menu->hide();
        }
        if (QByteArray(user) == "limited") {
            // Checked once after the last tab: without System for rcCalendar the calendar command
            // is hidden, while a print command without System for rcPrint stays visible and is
            // only disabled.
            EXPECT_FALSE(command("AddSchedulerEvent_1")->isVisible());
            EXPECT_FALSE(command("PrintSaleback")->isEnabled());
            restoreRights();
        }
    }
}

// The two tests of the base fixture run twice, once per database. The name function keeps the runs
// apart in the report.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerTabMenusTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
// A derived fixture is a suite of its own and does not inherit the tests written for its base, so
// it needs this line, and the state and rights tests are not repeated by it.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerTabMenusSqliteTest, ::testing::Values(TestRoad::LocalSqlite), testRoadName);

} // namespace

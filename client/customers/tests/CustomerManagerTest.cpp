// The customer window over its data module on a local SQLite file and on the
// throwaway PostgreSQL: layout and list, keyword search and the entry points
// of other modules, the list's menu and its rights as users lacking them,
// batch update, the calendar entry, closing and destruction.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerManager.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerTree.h"
#include "client/customers/CustomerTreeNode.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/KzGridParts.h"
#include "client/widgets/KzGridPrint.h"
#include "client/widgets/KzWindowTabStrip.h"
#include "client/widgets/LookupForm.h"
#include "client/widgets/tests/GridTestSupport.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

// Records what the window hands to the hooks that later rules fill in.
class RecordingCustomerDM : public TCustomerManagerDMForm
{
public:
    // One line per hook call, in the order the calls came in. Nothing empties it between steps, so
    // a test clears it just before the action it wants to look at.
    QStringList calls;
    // The field groups also act on the grids, as the module itself does.
    bool applyRights = false;

    void SetCustomersBaseRight(TUserRightOper o, bool v) override
    {
        note("Base", o, v);
        if (applyRights)
            TCustomerManagerDMForm::SetCustomersBaseRight(o, v);
    }
    void SetCustomersDetailRight(TUserRightOper o, bool v) override
    {
        note("Detail", o, v);
        if (applyRights)
            TCustomerManagerDMForm::SetCustomersDetailRight(o, v);
    }
    void SetCustomersFinanceRight(TUserRightOper o, bool v) override
    {
        note("Finance", o, v);
        if (applyRights)
            TCustomerManagerDMForm::SetCustomersFinanceRight(o, v);
    }
    void SetCustomersDemandRight(TUserRightOper o, bool v) override
    {
        note("Demand", o, v);
        if (applyRights)
            TCustomerManagerDMForm::SetCustomersDemandRight(o, v);
    }
    void SetCustomersCustomRight(TUserRightOper o, bool v) override
    {
        note("Custom", o, v);
        if (applyRights)
            TCustomerManagerDMForm::SetCustomersCustomRight(o, v);
    }
    // Recorded without arguments. With applyRights off, the module's own version does not run, so
    // a test sees this one line and nothing that the version would have set off.
    void SetEditCustomerRight() override
    {
        calls << QStringLiteral("SetEditCustomerRight");
        if (applyRights)
            TCustomerManagerDMForm::SetEditCustomerRight();
    }
    // Records the list's key and opens no dialog. The base version is not called even with
    // applyRights on, so a click on a lookup button leaves the field unchanged.
    void EditLookup(QObject *, const QString &key) override { calls << QStringLiteral("EditLookup ") + key; }
    // These two replace the module's work completely: the tests check that and when the window
    // asks for detail edits to be checked and stored, not the storing itself.
    void UpdateDetailData() override { calls << QStringLiteral("UpdateDetailData"); }
    void CheckDetailData() override { calls << QStringLiteral("CheckDetailData"); }

protected:
    std::unique_ptr<QObject> ShowSearchHint() override { return std::make_unique<QObject>(); }

private:
    // Builds texts such as "Finance 3 0": the field group, the number of the right operation, and
    // 1 or 0 for granted or not. The tests compare whole strings, so a change of this format
    // breaks them.
    void note(const char *group, TUserRightOper o, bool v)
    {
        calls << QStringLiteral("%1 %2 %3").arg(QLatin1String(group)).arg(int(o)).arg(v ? 1 : 0);
    }
};

constexpr char kLimitedGroup[] = "GRP-LIMITED";
// The sum is 31. The tests build smaller sets from the same bits, with 1 for insert, 2 for edit, 8
// for read and 16 for the system right.
constexpr int kAllBits = 1 | 2 | 4 | 8 | 16;

class CustomerManagerTest : public ::testing::TestWithParam<TestRoad>
{
protected:
    void SetUp() override
    {
        // The PostgreSQL runs need a test cluster. Without one they are reported as skipped, and
        // TearDown still runs, so it has to cope with members that were never filled.
        if (roadNeedsPostgres(GetParam()) && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        folder = std::make_unique<ClientFolder>();
        if (GetParam() == TestRoad::LocalSqlite)
            folder->makeJet();
        else
            folder->makePostgres();
        // The system log on, so the window's entries are written.
        exec(QStringLiteral("delete from Lookup where FieldName='SystemOptions' and FieldValue='SystemLog'"));
        exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values "
                            "('L-SYSTEMLOG', 'SystemOptions', 'SystemLog', 'yes')"));
        login();
        // An ASSERT inside login() ends login() alone and not its caller. Without this check the
        // setup would go on with a missing client.
        if (HasFatalFailure())
            return;

        // The rows cover what the tests tell apart: C-DUE is due today and has class 1, C-LATER is
        // due tomorrow, C-QUOTE has an apostrophe in its name, and C-STRANGER is due today but
        // belongs to another user. The name of C-STRANGER also contains 联系, so a keyword search
        // shows whether it is in the user's scope.
        exec(QStringLiteral("insert into Users (User_ID, User_Name) values ('U-STRANGER', '赵六')"));
        customer(QStringLiteral("C-DUE"), QString(kzSystemUserId), QStringLiteral("今天联系"),
                 QDateTime(QDate(2024, 3, 31), QTime(15, 0)), QStringLiteral("1"));
        customer(QStringLiteral("C-LATER"), QString(kzSystemUserId), QStringLiteral("明天联系"),
                 QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
        customer(QStringLiteral("C-QUOTE"), QString(kzSystemUserId), QStringLiteral("O'Hara 贸易"),
                 QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        customer(QStringLiteral("C-STRANGER"), QStringLiteral("U-STRANGER"), QStringLiteral("别人的联系"),
                 QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
    }
    // The order matters. The window goes first because it uses the client's data module, the
    // host's pointers are cleared before the area and the strip they point to, and the client goes
    // before the data access form it was built on. The hooks are set through static functions and
    // would otherwise carry over into the next test. It also runs from restart(), so it has to
    // leave each member ready to be filled again.
    void TearDown() override
    {
        if (window)
            KzFormOpenerFree();
        KzPartnersServices::setBatchUpdateDialog({});
        KzSchedulerServices::setAddEvent({});
        KzMainWindowServices::setExitedSource({});
        KzMainWindowServices::setRestored(false);
        kzFormHost().mdiArea = nullptr;
        kzFormHost().tabStrip = nullptr;
        area.reset();
        strip.reset();
        client.reset();
        access.reset();
        folder.reset();
    }
    // A fresh database and login for the next case of a table.
    void restart()
    {
        TearDown();
        SetUp();
    }
    // The window closed and a new login on the same database, for the next
    // case of a table whose cases differ only in the rights they grant: a
    // fresh database per case made the table a minute long.
    void relogin()
    {
        if (window)
            KzFormOpenerFree();
        client.reset();
        access.reset();
        login();
    }
    // The assertions return from this function only, so each caller has to check for a fatal
    // failure before it goes on.
    void login()
    {
        access = std::make_unique<TDM_DataAccessForm>(folder->path());
        ASSERT_TRUE(access->roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)));
        client = std::make_unique<TDM_ClientForm>(access.get());
        // Fixes the clock at 10:00 on 31 March 2024. C-DUE is due at 15:00 that day, five hours
        // ahead, and still counts as today's contact, so the tests give the same result on
        // whatever day they run.
        client->setDateTimeSource([] { return QDateTime(QDate(2024, 3, 31), QTime(10, 0)); });
        client->setUser_Name(QStringLiteral("admin"));
        client->setRight_Module_ID(QString(kzSystemGroupId));
        client->setUser_ID(QString(kzSystemUserId));
    }

    // deleteLater alone would wait for an event loop that the test may not enter. Sending the
    // posted deferred delete at once destroys the window here, so its destructor's effects can be
    // checked on the next line. The window must not be null, and the pointer is cleared so that
    // TearDown does not free it a second time.
    void KzFormOpenerFree()
    {
        window->deleteLater();
        QCoreApplication::sendPostedEvents(window, QEvent::DeferredDelete);
        window = nullptr;
    }

    TestMainDb &db() { return *folder->db; }
    QString p(int n) { return db().p(n); }
    void exec(const QString &sql, const QVariantList &binds = {}) { db().exec(sql, binds); }
    // The class defaults to 0, an ordinary customer; the setup passes 1 for C-DUE so that the
    // class column has another text to show.
    void customer(const QString &id, const QString &owner, const QString &name, const QDateTime &next,
                  const QString &custClass = QStringLiteral("0"))
    {
        exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name, Cust_NextTime, Cust_Class) "
                            "values (%1, %2, %3, %4, %5)")
                 .arg(p(1), p(2), p(3), p(4), p(5)),
             {id, owner, name, next, custClass});
    }

    // A right group that holds `bits` on every class but those named, whose
    // bits are given; the user then logs in with it. The stranger's
    // customers are in its data scope.
    void loginLimited(int bits, const QList<QPair<QString, int>> &classBits)
    {
        // What an earlier case of the table granted is gone.
        exec(QStringLiteral("delete from Right_QueryRight where Right_QueryRight_ID = 'Q-1'"));
        exec(QStringLiteral("delete from Right_Group where Right_Module_ID = '%1'").arg(QLatin1String(kLimitedGroup)));
        exec(QStringLiteral("delete from Right_Module where Right_Module_ID = '%1'").arg(QLatin1String(kLimitedGroup)));
        // The group's rows were deleted before the group itself and are inserted after it, so no
        // Right_Group row names a missing module at any point.
        exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                            "values ('%1', '业务员', 0)")
                 .arg(QLatin1String(kLimitedGroup)));
        // The select makes one row for each entry of Right_Class, with a key built from the class
        // ID. A class added to the schema later is covered without a change here.
        exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                            "Right_Group_RightType) select 'G-' || Right_Class_ID, '%1', Right_Class_ID, %2 "
                            "from Right_Class")
                 .arg(QLatin1String(kLimitedGroup))
                 .arg(bits));
        // The class is found by its name through a subselect. A name that matches no class updates
        // nothing and leaves the general bits in force, so the names in the tables below have to
        // be spelled as in Right_Class.
        for (const auto &[name, b] : classBits)
            exec(QStringLiteral("update Right_Group set Right_Group_RightType = %1 where Right_Module_ID = '%2' and "
                                "Right_Class_ID = (select Right_Class_ID from Right_Class where Right_Class_Name = %3)")
                     .arg(b)
                     .arg(QLatin1String(kLimitedGroup), p(1)),
                 {name});
        exec(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) values "
                            "('Q-1', 'U-STRANGER', '%1')")
                 .arg(QLatin1String(kLimitedGroup)));
        // Switching the group frees the data modules that exist so far. The next dm() therefore
        // makes a new recording module, and settings such as applyRights have to be made after
        // this call.
        client->setRight_Module_ID(QString::fromLatin1(kLimitedGroup));
    }

    // The factory is used when no module is registered under the name; later calls return the same
    // object with the calls it has recorded. The cast is valid because the tests reach the module
    // through here before anything else can register a plain one.
    RecordingCustomerDM *dm()
    {
        TDM_RootForm *module = client->GetDataModule(QString::fromLatin1(TCustomerManagerDMForm::RegistryName),
                                                     [] { return new RecordingCustomerDM; });
        return static_cast<RecordingCustomerDM *>(module);
    }

    TCustomerManagerForm *open()
    {
        // Registers the recording module before the window is created. The other way round, the
        // window would bring in the plain module, and the cast in dm() would be wrong.
        dm();
        window = CreateForm<TCustomerManagerForm>();
        return window;
    }

    // Walks the list to the end and then goes back to the record it started from, so a check in
    // the middle of a test does not change the current customer. A position that is not positive
    // is not restored, as there is no row to return to.
    QStringList listIds()
    {
        KzDataSet &ds = dm()->CustomerDataSet;
        QStringList out;
        const int keep = ds.RecNo();
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("Cust_ID")).AsString();
        if (keep > 0)
            ds.setRecNo(keep);
        out.sort();
        return out;
    }

    // The operations of the window's system-log entries, sorted.
    QStringList windowLog()
    {
        QStringList out;
        for (const char *op : {"close", "open"})
            for (qint64 n = db().count(QStringLiteral("select count(*) from SystemLog where SystemLog_Module = %1 and "
                                                      "SystemLog_Operation = %2")
                                           .arg(p(1), p(2)),
                                       {QStringLiteral("客户管理"), QString::fromLatin1(op)});
                 n > 0; --n)
                out << QString::fromLatin1(op);
        return out;
    }

    // Moves the list to the customer.
    void focus(const QString &id) { ASSERT_TRUE(dm()->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), id)); }

    // Declared first and so destroyed last: messages raised while the other members are created or
    // destroyed still find the recorder.
    MessageRecorder messages;
    std::unique_ptr<ClientFolder> folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
    // Not owned by a smart pointer, because the window is freed through Qt's deferred delete. Null
    // means that no window is open, which TearDown and relogin() rely on.
    TCustomerManagerForm *window = nullptr;
    std::unique_ptr<QMdiArea> area;
    std::unique_ptr<KzWindowTabStrip> strip;
};

} // namespace

TEST_P(CustomerManagerTest, OpensWithTodaysContactsInItsThreePanes)
{
    TCustomerManagerForm *w = open();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("客户管理"));
    EXPECT_EQ(w->SearchButton->text(), QStringLiteral("查询"));
    EXPECT_EQ(w->MainSplitter->sizes().value(0), TCustomerManagerForm::LeftPaneWidth);
    EXPECT_EQ(w->MainSplitter->handleWidth(), 3);
    EXPECT_EQ(w->RightSplitter->handleWidth(), 8);
    EXPECT_EQ(w->KeywordEdit->width(), 105);
    EXPECT_EQ(w->KeywordEdit->parentWidget()->height(), 28);
    EXPECT_TRUE(w->LeftPanel->isVisible());
    // The module alone leaves this off; the window switches it on when it is ready, and from then
    // on details may load.
    EXPECT_TRUE(dm()->CanGetDetail);
    EXPECT_EQ(w->CustomerGrid->DataSource(), dm()->CustomerDataSource);
    EXPECT_EQ(windowLog(), QStringList{QStringLiteral("open")});

    // Today's contacts: due at 15:00 today, the user's own.
    EXPECT_EQ(listIds(), QStringList{QStringLiteral("C-DUE")});
    EXPECT_EQ(w->CustomerGrid->footerText(QStringLiteral("Column_Cust_Name")), QStringLiteral("1"));

    // Columns: order, captions, read-only, the lookup lists of their buttons,
    // dates without time and the class text.
    const QStringList order = w->CustomerGrid->columnOrder();
    EXPECT_EQ(order.first(), QStringLiteral("Column_Cust_ID"));
    EXPECT_EQ(order.last(), QStringLiteral("Column_Cust_Class"));
    // The sum is 76 columns. It is left as separate terms so that a change in one run of columns
    // can be made in its own term.
    EXPECT_EQ(w->CustomerGrid->columnCount(), 30 + 24 + 6 + 6 + 3 + 3 + 4);
    EXPECT_FALSE(w->CustomerGrid->columnVisible(QStringLiteral("Column_Cust_ID")));
    // A null key means that the column has no lookup button. For the others, the key is the text
    // that the button must hand to EditLookup.
    const struct
    {
        const char *field;
        const char *caption;
        bool readOnly;
        const char *lookupKey;
    } columns[] = {
        {"Cust_Name", "客户名称", false, nullptr},       {"Department", "所属部门", true, nullptr},
        {"User_Name", "所属人员", true, nullptr},        {"Cust_Country", "国家", false, "BE_Country"},
        {"Cust_Province", "省份", false, "BE_Province"}, {"Cust_City", "城市", false, "BE_City"},
        {"Cust_Rate", "客户等级", false, "BE_Rate"},     {"Cust_Credit", "信用等级", false, "BE_Credit"},
        {"Cust_Integral", "积分", true, nullptr},        {"Cust_Select6", "选项6", false, "BE_Cust_Select6"},
        {"Cust_Class", "客户类别", true, nullptr},
    };
    for (const auto &c : columns) {
        SCOPED_TRACE(c.field);
        KzGridColumn *column = w->CustomerGrid->columnByField(QString::fromLatin1(c.field));
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(column->readOnly, c.readOnly);
        // Checks both directions: a column with a key has to have the button, and one without a
        // key must not.
        EXPECT_EQ(column->editor == KzGridEditor::LookupButton, c.lookupKey != nullptr);
        if (c.lookupKey) {
            dm()->calls.clear();
            // Calls the column's handler directly, without a mouse. The call list was cleared just
            // before, so the one expected line belongs to this column: Cust_City, for instance,
            // has to give "EditLookup BE_City".
            column->onButtonClick(*column);
            EXPECT_EQ(dm()->calls, QStringList{QStringLiteral("EditLookup ") + QLatin1String(c.lookupKey)});
        }
    }
    EXPECT_EQ(w->CustomerGrid->columnByField(QStringLiteral("Cust_Integral"))->displayFormat,
              QStringLiteral("0.00;-,0.00"));
    EXPECT_EQ(w->CustomerGrid->columnByField(QStringLiteral("Cust_Memo"))->editor, KzGridEditor::Memo);
    EXPECT_EQ(w->CustomerGrid->columnByField(QStringLiteral("Cust_Demand24"))->editor, KzGridEditor::Check);

    KzGridModel *model = w->CustomerGrid->model();
    // The position in the column order serves as the model's column number, so both indexes have
    // to be taken from the order as it stands now.
    const int next = w->CustomerGrid->columnOrder().indexOf(QStringLiteral("Column_Cust_NextTime"));
    const int cls = w->CustomerGrid->columnOrder().indexOf(QStringLiteral("Column_Cust_Class"));
    // Stored as 15:00 on that day; the cell shows the date alone.
    EXPECT_EQ(model->data(model->index(0, next)).toString(), QStringLiteral("2024-03-31"));
    EXPECT_EQ(model->data(model->index(0, cls)).toString(), QStringLiteral("渠道客户"));
    // Goes past the rows in the database: a null value reads like class 0, and class 2, which no
    // customer here has, reads like class 1.
    const struct
    {
        QVariant stored;
        const char *text;
    } classes[] = {{QVariant(), "一般客户"},
                   {QStringLiteral("0"), "一般客户"},
                   {QStringLiteral(""), "一般客户"},
                   {QStringLiteral("1"), "渠道客户"},
                   {QStringLiteral("2"), "渠道客户"}};
    for (const auto &c : classes)
        EXPECT_EQ(w->Cust_ClassText(c.stored), QString::fromUtf8(c.text)) << c.stored.toString().toStdString();

    // Lets pending layout and paint events run, so that the picture shows the finished window.
    QCoreApplication::processEvents();
    kzGrabWidget(w, QStringLiteral("CustomerManagerForm_System"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("客户管理"));
}

TEST_P(CustomerManagerTest, KeywordSearchFindsWhatItShouldAndRefusesAnEmptyBox)
{
    TCustomerManagerForm *w = open();
    // The cases build on each other. The refused ones expect C-LATER because the case before them
    // left it in the list, so a new case placed between them changes what they have to expect.
    // C-STRANGER contains 联系 too but is missing from the first result, as it is outside this
    // user's scope.
    const struct
    {
        const char *text;
        QStringList ids;
        bool refused;
    } cases[] = {
        {"联系", {"C-DUE", "C-LATER"}, false},
        {"O'Hara", {"C-QUOTE"}, false},
        {"o'hara 贸", {"C-QUOTE"}, false},
        {"%", {"C-DUE", "C-LATER", "C-QUOTE"}, false}, // a wildcard, as in every search box
        {"明天", {"C-LATER"}, false},
        {"", {"C-LATER"}, true},
        {"   ", {"C-LATER"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The recorder adds up messages, so it is emptied for each case; otherwise one refusal
        // would count against the next case.
        messages.errors.clear();
        w->KeywordEdit->setText(QString::fromUtf8(c.text));
        w->SearchButton->click();
        if (c.refused)
            EXPECT_EQ(messages.errors, QStringList{QStringLiteral("查询内容不能为空！")});
        else
            EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u' ').toStdString();
        EXPECT_EQ(listIds(), c.ids);
    }
}

// Printed with every column shown, the list continues its columns on
// further pages: every caption and every name comes out whole, never
// squeezed into one page width.
TEST_P(CustomerManagerTest, PrintingEveryColumnKeepsCaptionsAndNamesWhole)
{
    // All three names contain 联系, so the search below finds them together with C-DUE and C-LATER:
    // five rows, two of them with names long enough to be cut in a narrow column.
    const QStringList names = {QStringLiteral("上海浦东新区张江高科技园区国际贸易联系有限公司"),
                               QStringLiteral("北京联系"),
                               QStringLiteral("广州市天河区珠江新城联系电子科技股份有限公司")};
    for (int i = 0; i < names.size(); ++i)
        customer(QStringLiteral("C-LONG%1").arg(i), QString(kzSystemUserId), names[i],
                 QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    TCustomerManagerForm *w = open();
    w->KeywordEdit->setText(QStringLiteral("联系"));
    w->SearchButton->click();
    TKzGrid *grid = w->CustomerGrid;
    QStringList captions;
    // Shows each column, hidden ones included, and keeps its caption for the check against the
    // printed text. Columns without a caption are left out, as there is nothing to look for.
    for (const QString &name : grid->columnOrder()) {
        grid->setColumnVisible(name, true);
        const QString caption = grid->model()->column(grid->model()->columnByName(name)).caption;
        if (!caption.isEmpty())
            captions << caption;
    }
    ASSERT_GT(captions.size(), 60);

    QTemporaryDir dir;
    const QString pdf = artifactPath(dir.path(), QStringLiteral("customer-list-print.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // The printer is set up first and the orientation chosen for this grid after that. With this
    // many columns the choice has to be landscape, which is checked further down.
    kzSetupGridPrinter(printer);
    kzChooseGridOrientation(*grid, printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const int pages = kzRenderGrid(*grid, printer, w->windowTitle());
    EXPECT_GT(pages, 1);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    QProcess text;
    // Needs the pdftotext program on the path. The text is read from its standard output, and the
    // test fails here if the program cannot be run or takes longer than 30 seconds.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    // pdftotext reads some shared glyphs as radicals (户 as ⼾, 页 as ⻚): a
    // radical stands for any ideograph.
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    // Turns the expected text into a pattern, character by character. A Han character becomes a
    // set of itself and the range U+2E80 to U+2FDF, so 户 also matches ⼾ (U+2F3E); other characters
    // are escaped and have to match exactly. Line breaks are not allowed for, so a text wrapped
    // inside a cell would not be found.
    const auto shows = [&all](const QString &expected) {
        QString pattern;
        for (const QChar c : expected)
            pattern += c.script() == QChar::Script_Han ? QStringLiteral("[%1\\x{2E80}-\\x{2FDF}]").arg(c)
                                                       : QRegularExpression::escape(QString(c));
        return all.contains(QRegularExpression(pattern));
    };
    // pdftotext ends each page with a form feed, so their number has to equal the page count that
    // the renderer returned.
    EXPECT_EQ(all.count(u'\f'), pages);
    // U+2026 is the ellipsis, the sign left behind when a text is shortened to fit its cell.
    EXPECT_FALSE(all.contains(QChar(0x2026))) << "a text was cut";
    for (const QString &caption : captions)
        EXPECT_TRUE(shows(caption)) << caption.toStdString();
    for (const QString &name : names + QStringList{QStringLiteral("今天联系"), QStringLiteral("明天联系")})
        EXPECT_TRUE(shows(name)) << name.toStdString();
    // Each page repeats the captions of its columns: the name's caption on
    // the first page only, as the first column.
    const QStringList pageTexts = all.split(u'\f', Qt::SkipEmptyParts);
    EXPECT_TRUE(pageTexts.value(0).contains(QRegularExpression(QStringLiteral("客[户\\x{2E80}-\\x{2FDF}]名称"))));
}

// After a keyword search the tree names no node, so a click on the node that
// was chosen before loads it again instead of leaving the search's rows.
TEST_P(CustomerManagerTest, ASearchLetsTheTreeLoadAnyNodeAgain)
{
    TCustomerManagerForm *w = open();
    TKzTreeView *view = w->CustomerTreeView;
    QTreeWidgetItem *mine = w->Tree()->FindNodeByTypeName(QStringLiteral("CustomerManagerForm_MyQueryAll"));
    ASSERT_NE(mine, nullptr);
    // Scrolls first, because a node outside the visible part could not be hit. visualItemRect
    // answers in viewport coordinates, so the click goes to the viewport and not to the tree
    // widget itself.
    auto leftClick = [&](QTreeWidgetItem *node) {
        view->scrollToItem(node);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(node).center());
    };
    const QStringList allMine = {QStringLiteral("C-DUE"), QStringLiteral("C-LATER"), QStringLiteral("C-QUOTE")};
    leftClick(mine);
    ASSERT_EQ(listIds(), allMine);

    w->KeywordEdit->setText(QStringLiteral("明天"));
    w->SearchButton->click();
    EXPECT_EQ(listIds(), QStringList{QStringLiteral("C-LATER")});
    // Current item, selection and the window's own node are three separate states, and all have to
    // be empty. If one still named the old node, the next click on it could pass as no change and
    // leave the search's single row in the list.
    EXPECT_EQ(view->currentItem(), nullptr);
    EXPECT_TRUE(view->selectedItems().isEmpty());
    EXPECT_EQ(w->FNode(), nullptr);

    // The same node as before the search; it has to bring all three customers back and become the
    // window's node again.
    leftClick(mine);
    EXPECT_EQ(listIds(), allMine);
    EXPECT_EQ(w->FNode(), mine);
}

TEST_P(CustomerManagerTest, OtherModulesShowTheCustomersTheyName)
{
    TCustomerManagerForm *w = open();
    // The ID argument is a text of quoted IDs separated by commas, as 'C-DUE','C-QUOTE' shows.
    // C-STRANGER exists but is outside the user's scope, so naming it gives an empty list and no
    // error.
    const struct
    {
        const char *name;
        std::function<void()> show;
        QStringList ids;
    } cases[] = {
        {"one quoted ID", [w] { w->ShowCustomerByCust_ID(QStringLiteral("'C-LATER'")); }, {"C-LATER"}},
        {"two quoted IDs",
         [w] { w->ShowCustomerByCust_ID(QStringLiteral("'C-DUE','C-QUOTE'")); },
         {"C-DUE", "C-QUOTE"}},
        {"a stranger's ID", [w] { w->ShowCustomerByCust_ID(QStringLiteral("'C-STRANGER'")); }, {}},
        {"by name", [w] { w->ShowCustomerByCustName(QStringLiteral("明天联系")); }, {"C-LATER"}},
        {"by field",
         [w] { w->ShowCustomerByFieldName(QStringLiteral("Cust_SerialNO"), QStringLiteral("O'H")); },
         {"C-QUOTE"}},
        {"today's contacts", [w] { w->GetContactCustomer_My(); }, {"C-DUE"}},
        {"today's contacts of all visible", [w] { w->GetContactCustomer_System(); }, {"C-DUE"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm()->calls.clear();
        c.show();
        EXPECT_EQ(listIds(), c.ids);
        // The case's name decides this: those that begin with "today" are not checked for a call
        // of UpdateDetailData. Renaming a case can therefore change what is tested.
        if (QString::fromLatin1(c.name).startsWith(QLatin1String("today")))
            continue;
        EXPECT_TRUE(dm()->calls.contains(QStringLiteral("UpdateDetailData")));
    }

    // A text that is not a list of quoted IDs is refused and the list keeps its rows.
    w->ShowCustomerByCust_ID(QStringLiteral("'C-LATER'"));
    EXPECT_THROW(w->ShowCustomerByCust_ID(QStringLiteral("'C-DUE') or (1=1")), KzError);
    EXPECT_EQ(listIds(), QStringList{QStringLiteral("C-LATER")});
    // The grid has to be joined to the customer dataset again after the failure; a source left
    // detached would show an empty grid although the rows are there.
    EXPECT_EQ(w->CustomerGrid->DataSource()->DataSet(), &dm()->CustomerDataSet);
}

TEST_P(CustomerManagerTest, TheListMenuInItsOrderWithSeparators)
{
    TCustomerManagerForm *w = open();
    QStringList items;
    for (QAction *a : w->CustomerPopupMenu->actions())
        items << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(items.join(u' '),
              QStringLiteral("NewCustomer EditCustomer DeleteCustomer | BatchEdit | ShareCustomer | CustomerExport "
                             "CustomerPrint | SendNote SendMail | SearchMail | AddSchedulerEvent | SetGridCustomer | "
                             "FullExpandCustomer FullCollapseCustomer"));
    EXPECT_EQ(w->Command(QLatin1String(KzCustomerCommand::NewCustomer))->text(), QStringLiteral("新增客户"));
    EXPECT_EQ(w->Command(QLatin1String(KzCustomerCommand::SendNote))->text(), QStringLiteral("发送短信"));
    EXPECT_EQ(w->Command(QLatin1String(KzCustomerCommand::SetGridCustomer))->text(), QStringLiteral("显示/隐藏列"));

    // Opening the menu applies the rights and posts the detail edits.
    dm()->calls.clear();
    w->PrepareCustomerMenu();
    // The check of the detail data has to come no later than the update that stores it, so the
    // positions in the call list are compared.
    EXPECT_GE(dm()->calls.indexOf(QStringLiteral("UpdateDetailData")),
              dm()->calls.indexOf(QStringLiteral("CheckDetailData")));
    // Operation 3 is the read right, granted here because the system user has all rights.
    EXPECT_TRUE(dm()->calls.contains(QStringLiteral("Finance 3 1")));

    w->PopupCustomerMenu(w->CustomerGrid->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    kzGrabWidget(w->CustomerPopupMenu, QStringLiteral("CustomerManagerForm_SystemMenu"));
    // The menu was opened without blocking and would stay on the screen over the rest of the test.
    w->CustomerPopupMenu->hide();
}

// What a user lacking rights sees of the list's commands, on one of the
// user's own customers and on a customer of the data scope.
TEST_P(CustomerManagerTest, CommandsFollowTheRightsOfTheGroup)
{
    constexpr int sys = 16, ins = 1, edit = 2, read = 8;
    // Each case gives the group all rights and then narrows the named classes. The two enabled
    // columns differ because some commands also ask whose customer it is: sharing and deleting
    // stay off on the stranger's row even with the right, while printing does not depend on the
    // owner.
    const struct
    {
        const char *name;
        QList<QPair<QString, int>> rights;
        const char *command;
        bool onOwn;    // enabled on the user's own customer
        bool onOthers; // enabled on a customer of the data scope
        bool visible;
    } cases[] = {
        {"share with the right", {}, KzCustomerCommand::ShareCustomer, true, false, true},
        {"share without", {{"rcShareCustomers", read}}, KzCustomerCommand::ShareCustomer, false, false, true},
        {"delete with the right", {}, KzCustomerCommand::DeleteCustomer, true, false, true},
        {"delete without", {{"rcCustomers", read | ins | edit}}, KzCustomerCommand::DeleteCustomer, false, false, true},
        {"print without", {{"rcPrint", read}}, KzCustomerCommand::CustomerPrint, false, false, true},
        {"export without", {{"rcDataOut", read}}, KzCustomerCommand::CustomerExport, false, false, true},
        {"print with", {{"rcPrint", sys}}, KzCustomerCommand::CustomerPrint, true, true, true},
        {"note without", {{"rcNoteSend", read}}, KzCustomerCommand::SendNote, false, false, false},
        {"calendar with", {}, KzCustomerCommand::AddSchedulerEvent, true, true, true},
        // A hidden command cannot run either.
        {"calendar without", {{"rcCalendar", read}}, KzCustomerCommand::AddSchedulerEvent, false, false, false},
        {"mail without", {{"rcMail", read}}, KzCustomerCommand::SearchMail, false, false, true},
        {"new with one group's insert",
         {{"rcCustomersBase", read},
          {"rcCustomersDetail", read},
          {"rcCustomersFinance", read},
          {"rcCustomersDemand", read},
          {"rcCustomersCustom", read | ins}},
         KzCustomerCommand::NewCustomer,
         true,
         true,
         true},
        {"new without any insert",
         {{"rcCustomersBase", read | edit},
          {"rcCustomersDetail", read},
          {"rcCustomersFinance", read},
          {"rcCustomersDemand", read},
          {"rcCustomersCustom", read}},
         KzCustomerCommand::NewCustomer,
         false,
         false,
         true},
        {"edit without any edit",
         {{"rcCustomersBase", read | ins},
          {"rcCustomersDetail", read},
          {"rcCustomersFinance", read},
          {"rcCustomersDemand", read},
          {"rcCustomersCustom", read}},
         KzCustomerCommand::BatchEdit,
         false,
         false,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new login per case removes the previous window and module, so nothing granted earlier
        // can show through.
        ASSERT_NO_FATAL_FAILURE(relogin());
        loginLimited(kAllBits, c.rights);
        TCustomerManagerForm *w = open();
        // The stranger's customer now appears in the search, as the group's data scope includes
        // that user. The test needs it in the list as the second row to stand on.
        w->ShowCustomerByFieldName(QStringLiteral("Cust_Name"), QStringLiteral("联系"));
        ASSERT_EQ(listIds(),
                  (QStringList{QStringLiteral("C-DUE"), QStringLiteral("C-LATER"), QStringLiteral("C-STRANGER")}));
        QAction *action = w->Command(QString::fromLatin1(c.command));
        ASSERT_NE(action, nullptr);
        // The rights are worked out for the current customer, so they are applied again after each
        // move: first on an own row, then on the stranger's.
        focus(QStringLiteral("C-LATER"));
        w->ApplyRight();
        EXPECT_EQ(action->isEnabled(), c.onOwn) << "own";
        EXPECT_EQ(action->isVisible(), c.visible);
        focus(QStringLiteral("C-STRANGER"));
        w->ApplyRight();
        EXPECT_EQ(action->isEnabled(), c.onOthers) << "others";
    }
}

// What a group may do with the finance columns: without read they are not
// shown, with read and no edit they show but cannot be changed, and the
// points stay the system group's.
TEST_P(CustomerManagerTest, FinanceColumnsFollowTheFinanceRights)
{
    // The bits are 0, 8 and 10. With 0 the columns are hidden and stay read-only, with 8 they are
    // shown but locked, and 10 adds the edit bit 2, which opens Cust_TaxNo.
    const struct
    {
        const char *name;
        int financeBits;
        bool visible;
        bool readOnlyAfterAMove;
    } cases[] = {
        {"no read", 0, false, true},
        {"read only", 8, true, true},
        {"read and edit", 8 | 2, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(relogin());
        loginLimited(kAllBits, {{"rcCustomersFinance", c.financeBits}});
        // Set after the group is switched, as that replaces the module, and before the window
        // opens, so that the rights applied while it opens already reach the grid.
        dm()->applyRights = true;
        TCustomerManagerForm *w = open();
        w->ApplyRight();
        for (const char *field : {"Cust_Back", "Cust_TaxNo", "Cust_TaxPhone"}) {
            const KzGridColumn *column = w->CustomerGrid->columnByField(QString::fromLatin1(field));
            ASSERT_NE(column, nullptr) << field;
            EXPECT_EQ(column->visible, c.visible) << field;
        }
        Q_EMIT w->CustomerGrid->newItemRowFocused(false); // a move onto a stored row
        EXPECT_EQ(w->CustomerGrid->columnByField(QStringLiteral("Cust_TaxNo"))->readOnly, c.readOnlyAfterAMove);
        // The other field groups have all rights, so the name stays open whatever the finance bits
        // are. The points column stays locked even with finance edit, since this user is not in
        // the system group.
        EXPECT_FALSE(w->CustomerGrid->columnByField(QStringLiteral("Cust_Name"))->readOnly);
        EXPECT_TRUE(w->CustomerGrid->columnByField(QStringLiteral("Cust_Integral"))->readOnly);
    }
}

// The field groups get their read rights; the finance group without read.
TEST_P(CustomerManagerTest, FieldGroupsAreHandedTheirReadAndInsertRights)
{
    loginLimited(
        kAllBits,
        {{"rcCustomersFinance", 0}, {"rcCustomersDemand", 8}, {"rcPrint", 8}, {"rcNoteSend", 8}, {"rcCalendar", 8}});
    TCustomerManagerForm *w = open();
    dm()->calls.clear();
    w->ApplyRight();
    // The operation's number is the position of its bit: read is operation 3 and bit 8, insert is
    // operation 0 and bit 1. Demand has 8, so its read call ends in 1; Finance has 0, so its read
    // call ends in 0.
    for (const char *call : {"Base 3 1", "Finance 3 0", "Demand 3 1", "Custom 3 1"})
        EXPECT_TRUE(dm()->calls.contains(QLatin1String(call))) << call;

    // Onto the new-item row: the insert right of each group; off it: the edit rights.
    dm()->calls.clear();
    Q_EMIT w->CustomerGrid->newItemRowFocused(true);
    EXPECT_TRUE(dm()->NewCustomerItemRecord);
    // The whole list is compared, so the order of the groups counts as well. Demand holds bit 8
    // without bit 1 and is refused insert, Finance has nothing, and the other three have all bits.
    EXPECT_EQ(dm()->calls,
              (QStringList{QStringLiteral("Base 0 1"), QStringLiteral("Detail 0 1"), QStringLiteral("Finance 0 0"),
                           QStringLiteral("Demand 0 0"), QStringLiteral("Custom 0 1")}));
    dm()->calls.clear();
    Q_EMIT w->CustomerGrid->newItemRowFocused(false);
    EXPECT_FALSE(dm()->NewCustomerItemRecord);
    // applyRights is off here, so the module's own version does not run and this stays the single
    // entry.
    EXPECT_EQ(dm()->calls, QStringList{QStringLiteral("SetEditCustomerRight")});
    QCoreApplication::processEvents();
    kzGrabWidget(w, QStringLiteral("CustomerManagerForm_Limited"));
    // The list's menu as this user sees it: print disabled, no short
    // message, no calendar entry.
    w->PopupCustomerMenu(w->CustomerGrid->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->Command(QLatin1String(KzCustomerCommand::CustomerPrint))->isEnabled());
    EXPECT_FALSE(w->Command(QLatin1String(KzCustomerCommand::SendNote))->isVisible());
    kzGrabWidget(w->CustomerPopupMenu, QStringLiteral("CustomerManagerForm_LimitedMenu"));
    w->CustomerPopupMenu->hide();
}

TEST_P(CustomerManagerTest, TheListViewFollowsTheInsertRightAndGridEditing)
{
    // The other four field groups get read alone, so an insert right can come from the base group
    // and nowhere else. With bits 10 there is no insert, and the new-item row and its button go
    // while the navigator stays. With grid editing off, the row and the navigator go although the
    // right is there.
    const struct
    {
        bool canGridEdit;
        int baseBits;
        bool newItemRow, navigator, insertButton;
    } cases[] = {
        {true, kAllBits, true, true, true},
        {true, 8 | 2, false, true, false},
        {false, kAllBits, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.canGridEdit << " " << c.baseBits);
        restart();
        loginLimited(kAllBits,
                     {{"rcCustomersBase", c.baseBits},
                      {"rcCustomersDetail", 8},
                      {"rcCustomersFinance", 8},
                      {"rcCustomersDemand", 8},
                      {"rcCustomersCustom", 8}});
        // The options belong to the client, which restart() has replaced, so this has to come
        // after the login and before the window reads them.
        client->SystemOptions()->CanGridEdit = c.canGridEdit;
        TCustomerManagerForm *w = open();
        EXPECT_EQ(w->CustomerGrid->newItemRowVisible(), c.newItemRow);
        EXPECT_EQ(w->CustomerGrid->navigatorVisible(), c.navigator);
        EXPECT_EQ(w->CustomerGrid->cellSelect(), c.canGridEdit);
        EXPECT_EQ(w->CustomerGrid->navigator()->buttonVisible(KzNavButton::Insert), c.insertButton);
        // Compared with the command and not with a fixed value, so the button and the menu entry
        // cannot drift apart.
        EXPECT_EQ(w->CustomerGrid->navigator()->buttonVisible(KzNavButton::Edit),
                  w->Command(QLatin1String(KzCustomerCommand::EditCustomer))->isEnabled());
    }
}

TEST_P(CustomerManagerTest, DoubleClickEditsOnlyWhenEditingIsAllowed)
{
    // The first round runs as the system user, the second with bit 8 on each class, which is read
    // without edit.
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        restart();
        if (!allowed)
            loginLimited(8, {});
        TCustomerManagerForm *w = open();
        int edits = 0;
        // Counts how often the command runs. A disabled action does not emit triggered, so the
        // refused round has to end at 0.
        QObject::connect(w->Command(QLatin1String(KzCustomerCommand::EditCustomer)), &QAction::triggered,
                         [&edits] { ++edits; });
        // The customer dialog opens and is left at once.
        kzSetCustomerDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
        Q_EMIT w->CustomerGrid->doubleClicked();
        kzSetCustomerDialogRunner({});
        EXPECT_EQ(edits, allowed ? 1 : 0);
    }
}

// The cell of a grid's first dataset row under the field.
// The cell editor shown over a grid's cells, if any.
static QWidget *openEditor(QAbstractItemView *view)
{
    // An item view puts its cell editor on the viewport as a direct child. Hidden children are
    // passed over, so an editor that has been closed but not yet deleted does not count as open.
    for (QWidget *child : view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            return child;
    return nullptr;
}

// Finds the column by its field and turns dataset row 0 into the model's row. The two can differ,
// because the new-item row takes the model's first row when it is shown. Without a column for the
// field the index is invalid, which callers check before they use it.
static QModelIndex firstRowCell(TKzGrid *grid, const QString &field)
{
    KzGridModel *model = grid->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->column(c).fieldName == field)
            return model->index(model->rowOfDataRow(0), c);
    return {};
}

TEST_P(CustomerManagerTest, WithoutGridEditingNoCellOpensAnEditorAndADoubleClickOnlyTheDialog)
{
    for (const bool canGridEdit : {false, true}) {
        SCOPED_TRACE(canGridEdit);
        restart();
        // The contact tab needs a stored row, or there would be no cell to type into.
        exec(QStringLiteral("insert into Contact (Contact_ID, Cust_ID, Contact_Name) values ('K-1', 'C-DUE', '张三')"));
        client->SystemOptions()->CanGridEdit = canGridEdit;
        TCustomerManagerForm *w = open();
        w->resize(1100, 700);
        w->show();
        QCoreApplication::processEvents();
        focus(QStringLiteral("C-DUE"));
        w->DetailTabs->showContactTab();
        // Loads the contacts of the current customer at once, so the test does not wait for the
        // delayed loading of details.
        dm()->GetDetailData(ctsContact);
        const struct
        {
            const char *what;
            TKzGrid *grid;
            const char *field;
        } cells[] = {
            {"customer list", w->CustomerGrid, "Cust_Name"},
            {"contact tab", w->DetailTabs->View(QStringLiteral("TabDetailContact")), "Contact_Name"},
        };
        for (const auto &c : cells) {
            SCOPED_TRACE(c.what);
            const QModelIndex cell = firstRowCell(c.grid, QString::fromLatin1(c.field));
            ASSERT_TRUE(cell.isValid());
            QAbstractItemView *view = c.grid->view();
            view->setFocus();
            view->setCurrentIndex(cell);
            // A plain letter starts editing in a cell that allows it. The cell has to be the
            // current one and the view needs the focus, both set just before.
            QTest::keyClick(view, Qt::Key_X);
            QWidget *editor = openEditor(view);
            EXPECT_EQ(editor != nullptr, canGridEdit) << "a key press";
            // Escape leaves the editor without a change; the dataset then has to be back in browse
            // state, or the next case would start in the middle of an edit.
            if (editor)
                QTest::keyClick(editor, Qt::Key_Escape);
            EXPECT_EQ(c.grid->dataSet()->State(), KzDataSetState::Browse);
        }
        if (canGridEdit)
            continue;
        // A double click on the list opens the dialog and leaves no editor behind.
        int dialogs = 0;
        // Counts the dialogs and rejects each one, so the dataset stays unchanged. The counter
        // covers both the simulated double click and the signal emitted after it, and has to end
        // at exactly 1.
        kzSetCustomerDialogRunner([&dialogs](QDialog *) {
            ++dialogs;
            return int(QDialog::Rejected);
        });
        QAbstractItemView *view = w->CustomerGrid->view();
        const QModelIndex cell = firstRowCell(w->CustomerGrid, QStringLiteral("Cust_Name"));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(openEditor(view), nullptr) << "a double click on a cell";
        Q_EMIT w->CustomerGrid->doubleClicked();
        QCoreApplication::processEvents();
        kzSetCustomerDialogRunner({});
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(openEditor(view), nullptr);
        EXPECT_EQ(dm()->CustomerDataSet.State(), KzDataSetState::Browse);
    }
}

// A group that may add but not edit activities, contacts, opportunities,
// projects, forecasts and documents: the existing rows stay shut whenever
// the rights are applied (a tab switch, a menu opening), and only the
// new-item row opens by the insert right.
TEST_P(CustomerManagerTest, TheInsertRightOpensOnlyTheNewItemRowOfADetailTab)
{
    // Links each tab to the right classes that govern it. Contacts have two, and both get the same
    // bits below, so the first typeable column is covered whichever class it belongs to.
    const struct
    {
        const char *tab;
        QStringList classes;
    } tabs[] = {
        {"TabDetailContact", {QStringLiteral("rcContactBase"), QStringLiteral("rcContactDetail")}},
        {"TabDetailActive", {QStringLiteral("rcActive")}},
        {"TabDetailChange", {QStringLiteral("rcChange")}},
        {"TabDetailProject", {QStringLiteral("rcProject")}},
        {"TabDetailProduct", {QStringLiteral("rcProduct")}},
        {"TabDetailDocument", {QStringLiteral("rcCustomerDocument")}},
    };
    // The bits given are 1, 4 and 8, and in the second round also 2: 13 without edit, 15 with it.
    // Insert is there in both rounds, so a difference between them comes from the edit bit.
    for (const int editBit : {0, 2}) {
        SCOPED_TRACE(editBit ? "with edit" : "insert without edit");
        restart();
        exec(QStringLiteral("insert into Contact (Contact_ID, Cust_ID, Contact_Name) values ('K-1', 'C-DUE', '张三')"));
        // Each tab needs a stored row of the focused customer. Contacts, projects and forecasts
        // name the customer themselves; activities and documents are tied to it by a row in a list
        // table, so they take two inserts.
        exec(QStringLiteral("insert into Cust_Active (Cust_Active_ID, Cust_Active_Name, Cust_Active_Done) values "
                            "('A-1', '电话回访', 0)"));
        exec(QStringLiteral("insert into Cust_Active_List (Cust_Active_List_ID, Cust_Active_ID, Cust_ID) values "
                            "('AL-1', 'A-1', 'C-DUE')"));
        // Makes P-0 with type 0 and P-1 with type 1, so a tab that shows either type has a row.
        for (int type = 0; type <= 1; ++type)
            exec(QStringLiteral("insert into Project (Project_ID, Cust_ID, Project_Type, Project_Name) values "
                                "('P-%1', 'C-DUE', %1, '项目')")
                     .arg(type));
        exec(QStringLiteral("insert into SalesForecast (SalesForecast_ID, Cust_ID, SalesForecast_Product) values "
                            "('F-1', 'C-DUE', '服务器')"));
        exec(QStringLiteral("insert into Document_File (Document_File_ID, Document_File_Name) values ('D-1', "
                            "'a.doc')"));
        exec(QStringLiteral("insert into Cust_Document_List (Cust_Document_List_ID, Cust_ID, Document_ID) values "
                            "('DL-1', 'C-DUE', 'D-1')"));
        QList<QPair<QString, int>> bits;
        for (const auto &t : tabs)
            for (const QString &c : t.classes)
                bits.append({c, 1 | 4 | 8 | editBit});
        loginLimited(kAllBits, bits);
        client->SystemOptions()->CanGridEdit = true;
        TCustomerManagerForm *w = open();
        dm()->applyRights = true;
        w->show();
        QCoreApplication::processEvents();
        focus(QStringLiteral("C-DUE"));
        for (const auto &t : tabs) {
            SCOPED_TRACE(t.tab);
            const QString name = QString::fromLatin1(t.tab);
            TKzGrid *grid = w->DetailTabs->View(name);
            w->DetailTabs->setCurrentWidget(w->DetailTabs->Page(name));
            // Opening the page does not bring its rows at once; loading by the tab's own type
            // fills the grid before a cell is looked up.
            dm()->GetDetailData(w->DetailTabs->GetTabSheetType());
            // The first column anyone may type into.
            QString field;
            // Takes the field from the table the tabs are described by, so the test follows a
            // change of columns. The isEmpty test keeps the first match, and User_Name is passed
            // over although the table does not mark it read-only.
            for (const CustomerDetailTabRow &tabRow : kzCustomerDetailTabRows())
                if (tabRow.name == name)
                    for (const KzColumnRow &c : tabRow.columns)
                        if (field.isEmpty() && !c.readOnly && c.field != QLatin1String("User_Name"))
                            field = c.field;
            const QModelIndex cell = firstRowCell(grid, field);
            ASSERT_TRUE(cell.isValid()) << field.toStdString();
            grid->view()->setCurrentIndex(cell);
            // Asks the model's flags, which is where a view looks before it opens an editor, so
            // column and row rights are judged together.
            const auto editable = [&](const QModelIndex &at) {
                return bool(grid->model()->flags(at) & Qt::ItemIsEditable);
            };
            // The rights as a tab switch, a menu, a move onto the new-item
            // row and back apply them, one after the other.
            w->ApplyRight();
            EXPECT_EQ(editable(cell), editBit != 0) << "after the menu's rights";
            EXPECT_TRUE(grid->newItemRowVisible());
            EXPECT_TRUE(grid->navigator()->buttonVisible(KzNavButton::Insert));
            Q_EMIT grid->newItemRowFocused(true);
            // Row 0 of the model is the new-item row while that row is shown. It has to be open in
            // both rounds, while the stored row follows the edit bit.
            EXPECT_TRUE(editable(grid->model()->index(0, cell.column()))) << "the new-item row";
            Q_EMIT grid->newItemRowFocused(false);
            EXPECT_EQ(editable(cell), editBit != 0) << "back on the row";
            // Applied once more because visiting the new-item row had opened the column; the
            // rights must not keep that state for the stored rows.
            w->ApplyRight();
            EXPECT_EQ(editable(cell), editBit != 0) << "after the menu's rights again";
        }
    }
}

namespace {

// What a user meets of a grid: its columns (name, caption, shown, read-only,
// width), its stored layout, its new-item row and its navigator.
QStringList gridState(TKzGrid *grid)
{
    QStringList out;
    if (!grid)
        return {QStringLiteral("no grid")};
    for (int i = 0; i < grid->columnCount(); ++i) {
        const KzGridColumn &c = grid->columnAt(i);
        out << QStringLiteral("%1 %2 shown=%3 readOnly=%4 width=%5")
                   .arg(c.name, c.caption)
                   .arg(c.visible)
                   .arg(c.readOnly)
                   .arg(c.width);
    }
    // The stored layout goes in as hex, so differences that the column lines do not show are
    // caught as well.
    out << QStringLiteral("layout ") + QString::fromLatin1(grid->StoreLayout().toHex());
    out << QStringLiteral("newItemRow=%1 cellSelect=%2").arg(grid->newItemRowVisible()).arg(grid->cellSelect());
    // Goes through the buttons by number up to Count, so a button added to the enumeration is
    // compared without a change here.
    for (int b = 0; b < int(KzNavButton::Count); ++b)
        out << QStringLiteral("button %1 shown=%2 enabled=%3")
                   .arg(b)
                   .arg(grid->navigator()->buttonVisible(KzNavButton(b)))
                   .arg(grid->navigator()->buttonEnabled(KzNavButton(b)));
    return out;
}

} // namespace

// A detail tab's grid is built when its page first shows or when something
// reaches for it; built late, it has what it would have had built with the
// window: the stored layout, the captions, no money-type column, the field
// groups' and the tabs' rights of a limited user.
TEST_P(CustomerManagerTest, ATabGridBuiltLateIsTheGridBuiltWithTheWindow)
{
    // A mix of narrowed classes: some with read alone, some with nothing. The comparison therefore
    // covers locked and hidden columns as well as open ones.
    const QList<QPair<QString, int>> rights = {
        {"rcContactBase", 8}, {"rcContractMemo", 0}, {"rcContractDetail", 0}, {"rcActive", 8}, {"rcProject", 0}};
    // Opens the window step by step, without CreateForm, so that the tab grids can be built
    // between construction and completion. relogin() has destroyed the previous window by then, so
    // pointers to it are dead. The failure check is an EXPECT because the lambda returns a value,
    // and an ASSERT may stand only in a function that returns nothing.
    const auto openLimited = [&](bool everyTabFirst) {
        EXPECT_NO_FATAL_FAILURE(relogin());
        loginLimited(kAllBits, rights);
        client->SystemOptions()->UseMoneyType = false;
        client->SystemOptions()->CanGridEdit = true;
        dm()->applyRights = true;
        // Every grid built with the window: before it is completed and shown.
        auto *w = new TCustomerManagerForm();
        if (everyTabFirst)
            w->DetailTabs->Views();
        w->AfterConstruction();
        window = w;
        w->show();
        QCoreApplication::processEvents();
        return w;
    };

    // A user's own arrangement of two tabs' grids, kept by the first window.
    TCustomerManagerForm *first = openLimited(true);
    for (const char *tab : {"TabContract", "TabDetailSale"}) {
        TKzGrid *grid = first->DetailTabs->View(QString::fromLatin1(tab));
        // The width 211 is easy to find again in the text of the state; moving the third column to
        // the front changes the order too.
        grid->setColumnWidth(grid->columnAt(1).name, 211);
        QStringList order = grid->columnOrder();
        order.move(2, 0);
        grid->setColumnOrder(order);
    }
    // Shown in the stored layout, hidden by the rights.
    TKzGrid *contracts = first->DetailTabs->View(QStringLiteral("TabContract"));
    // Stores the memo column as shown although the group has no right to it. A grid that applied
    // the rights first and the layout after them would show the column, so this pins the order of
    // the two steps.
    contracts->setColumnVisible(contracts->columnByField(QStringLiteral("Contract_Memo"))->name, true);
    first->SaveGridUI();

    // Holds texts and not grids, because opening the next window destroys the one they were read
    // from.
    QMap<QString, QStringList> builtWithTheWindow;
    TCustomerManagerForm *eager = openLimited(true);
    for (const CustomerDetailTabRow &row : kzCustomerDetailTabRows())
        builtWithTheWindow[row.name] = gridState(eager->DetailTabs->View(row.name));

    TCustomerManagerForm *w = openLimited(false);
    // builtView reports a grid without building it, while View builds it on demand. These checks
    // therefore have to stand before the loop, which reaches for each grid.
    EXPECT_EQ(w->DetailTabs->builtView(QStringLiteral("TabContract")), nullptr) << "not shown, not reached";
    EXPECT_LE(w->DetailTabs->builtViews().size(), 2) << "the first page shown and the activity tab";
    EXPECT_NE(w->DetailTabs->builtView(QStringLiteral("TabDetailActive")), nullptr) << "the tab the window shows";
    for (const CustomerDetailTabRow &row : kzCustomerDetailTabRows()) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(gridState(w->DetailTabs->View(row.name)), builtWithTheWindow[row.name]);
    }
    // Guards the comparison itself: two grids that both missed the stored layout would still be
    // equal. One column with width 211 shows that the layout was really loaded.
    EXPECT_EQ(builtWithTheWindow[QStringLiteral("TabContract")].filter(QStringLiteral("width=211")).size(), 1)
        << "the stored layout is in the comparison";
    EXPECT_EQ(builtWithTheWindow[QStringLiteral("TabContract")].filter(QStringLiteral("Contract_Memo")).join(u' '),
              QStringLiteral("Column_Contract_Memo 备注 shown=0 readOnly=1 width=100"))
        << "the rights are in the comparison";
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

TEST_P(CustomerManagerTest, BatchEditDetachesFiveEventsAndPutsThemBack)
{
    TCustomerManagerForm *w = open();
    KzDataSet &ds = dm()->CustomerDataSet;
    int fired = 0;
    // Five handlers that raise one counter. They are set once, before both rounds, so the second
    // round also depends on the first having put them back.
    ds.AfterEdit = [&fired](KzDataSet &) { ++fired; };
    ds.BeforePost = [&fired](KzDataSet &) { ++fired; };
    ds.AfterPost = [&fired](KzDataSet &) { ++fired; };
    ds.BeforeScroll = [&fired](KzDataSet &) { ++fired; };
    ds.AfterScroll = [&fired](KzDataSet &) { ++fired; };
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        KzPartnersServices::BatchUpdateRequest seen;
        bool detached = false;
        // Runs in place of the batch dialog. It looks at the handlers while the dialog would be
        // open, and in the second round it throws to take the path where saving fails.
        KzPartnersServices::setBatchUpdateDialog([&](const KzPartnersServices::BatchUpdateRequest &r) {
            seen = r;
            detached = !ds.AfterEdit && !ds.BeforePost && !ds.AfterPost && !ds.BeforeScroll && !ds.AfterScroll;
            if (fails)
                throw KzError(QStringLiteral("保存失败"));
        });
        if (fails)
            EXPECT_THROW(w->BatchEdit(), KzError);
        else
            w->BatchEdit();
        EXPECT_TRUE(detached);
        EXPECT_EQ(seen.GridView, w->CustomerGrid);
        EXPECT_EQ(seen.DeleteFieldList,
                  (QStringList{QStringLiteral("Department"), QStringLiteral("User_Name"), QStringLiteral("Cust_Class"),
                               QStringLiteral("Cust_Name"), QStringLiteral("Cust_SerialNO")}));
        EXPECT_EQ(seen.UpdateTableName, QStringLiteral("Customers"));
        EXPECT_EQ(seen.PrimaryKey, QStringLiteral("Cust_ID"));
        // Calling each handler once by hand has to give 5. Fewer would mean that one came back
        // empty or was swapped for another.
        fired = 0;
        ds.AfterEdit(ds);
        ds.BeforePost(ds);
        ds.AfterPost(ds);
        ds.BeforeScroll(ds);
        ds.AfterScroll(ds);
        EXPECT_EQ(fired, 5);
    }
}

// A lookup column's new value in the batch update is picked from the
// column's own list, as the grid's button picks it.
TEST_P(CustomerManagerTest, BatchEditPicksALookupColumnsValueFromItsList)
{
    TCustomerManagerForm *w = open();
    KzPartnersServices::BatchUpdateRequest seen;
    // Keeps a copy of the request, so its Lookup can be called after BatchEdit has returned.
    KzPartnersServices::setBatchUpdateDialog([&](const KzPartnersServices::BatchUpdateRequest &r) { seen = r; });
    w->BatchEdit();
    KzPartnersServices::setBatchUpdateDialog(nullptr);
    ASSERT_TRUE(seen.Lookup) << "a lookup column's value would be typed";
    QString listShown;
    // Plays the user: notes which list the lookup shows, picks A级 and accepts. Other dialogs are
    // rejected, so the value can come from the lookup form alone.
    kzSetCustomerDialogRunner([&](QDialog *d) {
        if (auto *lookup = qobject_cast<TLookupForm *>(d)) {
            listShown = lookup->LookupFieldName();
            lookup->LookupField()->setAsString(QStringLiteral("A级"));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    // A dataset of its own with one string field and one new row, to receive the value as the
    // batch dialog's input field would; no customer is touched.
    KzDataSet scratch;
    scratch.CreateDataSet({KzFieldDef{QStringLiteral("Cust_Rate"), KzFieldType::String, 0}});
    scratch.Append();
    seen.Lookup(QStringLiteral("Cust_Rate"), scratch.FieldByName(QStringLiteral("Cust_Rate")));
    kzSetCustomerDialogRunner({});
    EXPECT_EQ(listShown, QStringLiteral("Cust_Rate"));
    EXPECT_EQ(kzFieldText(scratch, QStringLiteral("Cust_Rate")), QStringLiteral("A级"));
}

TEST_P(CustomerManagerTest, ACalendarEntryNamesTheCurrentCustomer)
{
    TCustomerManagerForm *w = open();
    QStringList seen;
    // Keeps two of the arguments: the length of the entry's ID and the customer's name. The ID is
    // checked by length, which is 36 in both calls.
    KzSchedulerServices::setAddEvent([&seen](KzSchedulerServices::PartyKind, const QString &id, const QString &,
                                             const QString &, const QString &cust, const QString &,
                                             const QString &) { seen << QString::number(id.size()) << cust; });
    w->Command(QLatin1String(KzCustomerCommand::AddSchedulerEvent))->trigger();
    // Empties the list, as no customer has this ID. The command still adds an entry with an ID,
    // but with no customer name.
    w->ShowCustomerByCust_ID(QStringLiteral("'NOBODY'"));
    w->Command(QLatin1String(KzCustomerCommand::AddSchedulerEvent))->trigger();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("36"), QStringLiteral("今天联系"), QStringLiteral("36"), QString()}));
}

TEST_P(CustomerManagerTest, WithoutMoneyTypesNoMoneyTypeColumnIsLeft)
{
    for (const bool useMoneyType : {false, true}) {
        SCOPED_TRACE(useMoneyType);
        client->SystemOptions()->UseMoneyType = useMoneyType;
        // The first round opens the window and the second uses it again. The column is added by
        // hand in each round, since InitUI took it away in the first and has to leave it in the
        // second.
        TCustomerManagerForm *w = window ? window : open();
        w->CustomerGrid->addColumn(QStringLiteral("CurrencyFormat"));
        w->InitUI();
        EXPECT_EQ(w->CustomerGrid->columnByField(QStringLiteral("CurrencyFormat")) != nullptr, useMoneyType);
    }
}

TEST_P(CustomerManagerTest, HideCustomerListHidesTheLeftPane)
{
    // Set before the window opens, which is when the pane is laid out. The list itself has to stay
    // visible without the pane.
    access->setHideCustomerList(true);
    TCustomerManagerForm *w = open();
    EXPECT_FALSE(w->LeftPanel->isVisible());
    EXPECT_TRUE(w->CustomerGrid->isVisible());
    access->setHideCustomerList(false);
}

// Closing minimises the window with its tab; the data stays loaded.
TEST_P(CustomerManagerTest, ClosingMinimisesAndKeepsTheTab)
{
    area = std::make_unique<QMdiArea>();
    strip = std::make_unique<KzWindowTabStrip>();
    area->resize(1000, 700);
    area->show();
    // The host has to know the area and the strip before the window is created; then it becomes a
    // sub-window with a tab of its own.
    kzFormHost().mdiArea = area.get();
    kzFormHost().tabStrip = strip.get();
    TCustomerManagerForm *w = open();
    ASSERT_NE(w->SubWindow(), nullptr);
    ASSERT_EQ(strip->count(), 1);
    EXPECT_EQ(strip->tabText(0), QStringLiteral("客户管理"));

    // At exit, a pending edit of the list is posted first.
    KzMainWindowServices::setExitedSource([] { return true; });
    dm()->CustomerDataSet.Edit();
    dm()->CustomerDataSet.FieldByName(QStringLiteral("Cust_Name")).setValue(QStringLiteral("改名"));
    w->SubWindow()->close();
    EXPECT_EQ(dm()->CustomerDataSet.State(), KzDataSetState::Browse);
    EXPECT_TRUE(w->SubWindow()->isMinimized());
    EXPECT_EQ(strip->count(), 1);
    EXPECT_EQ(strip->windowAt(0), w);
    EXPECT_EQ(listIds(), QStringList{QStringLiteral("C-DUE")});
    // The host's pointers are cleared before the window is destroyed, while area and strip live on
    // until TearDown. The tab has to go all the same.
    kzFormHost().mdiArea = nullptr;
    kzFormHost().tabStrip = nullptr;
    KzFormOpenerFree();
    EXPECT_EQ(strip->count(), 0);
}

// Destruction saves pending customer edits, unless a restore ran.
TEST_P(CustomerManagerTest, DestructionSavesPendingEditsUnlessRestored)
{
    // Each round starts on a fresh database, so the log holds one opening and one closing, and no
    // customer has the new name yet. The closing is logged whether or not the edits are saved.
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored);
        restart();
        // Set after restart(), because the teardown inside it switches the flag off again.
        KzMainWindowServices::setRestored(restored);
        open();
        RecordingCustomerDM *m = dm();
        // The contact list is not loaded by this window: any open dataset
        // without changes stands in for it.
        m->ContactDataSet.setData(access->GetData(QStringLiteral("DM_DataAccess_GetCustomField"),
                                                  {QStringLiteral("FieldName")}, {QStringLiteral("none")}));
        // A row posted but not saved yet: the module's own save on posting is
        // detached, so only the window's destruction can store it.
        m->CustomerDataSet.BeforePost = nullptr;
        m->CustomerDataSet.AfterPost = nullptr;
        // Two different names, so the count for one round cannot be met by a row of the other.
        const QString name = restored ? QStringLiteral("今天联系 改后还原") : QStringLiteral("今天联系 改");
        m->CustomerDataSet.Edit();
        m->CustomerDataSet.FieldByName(QStringLiteral("Cust_Name")).setValue(name);
        // Puts the change into the dataset in memory. With both handlers detached nothing is sent
        // to the database yet, so a match below can come from the window's destructor alone.
        m->CustomerDataSet.Post();
        KzFormOpenerFree();
        // Asks the database and not the dataset: one row with the new name after a normal
        // destruction, none after a restore, where writing the old window's data would overwrite
        // what was restored.
        EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers where Cust_Name = %1").arg(p(1)), {name}),
                  restored ? 0 : 1);
        EXPECT_EQ(windowLog(), (QStringList{QStringLiteral("close"), QStringLiteral("open")}));
    }
}

// Repeats each test of the fixture on both databases. A rule that holds on one and not on the
// other then shows up under that database's name.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerManagerTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

// The stock-limit window on a local SQLite file and on the throwaway
// PostgreSQL: the check's rows per warehouse on the two pages, the menu by
// the rights of users lacking them and by the page, print and export acting
// on the page's grid, and the supplier quotation made from one warehouse's
// shortages, handed to the quotation editor (a recorder here) unsaved; both
// pages grabbed as the system group and as a limited user.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <optional>

#include "ModalDialogs.h"
#include "ProductWindowFixture.h"
#include "WindowScriptRun.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/kit/KzGridCommands.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/kit/KzScriptSteps.h"
#include "client/products/CheckProductStorage.h"
#include "client/products/CheckProductStorageQuote.h"
#include "client/products/CheckProductStorageScriptSteps.h"
#include "client/products/ProductCommandNames.h"
#include "client/products/Select_Storage.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzVariant.h"

namespace {

// Lists and the picker show warehouse names, while stock rows, rights and the quotation head carry
// ids, so the tests need both and must not swap them.
const QString kMain = QStringLiteral("W-MAIN");
const QString kSecond = QStringLiteral("W-2");
const QString kMainName = QStringLiteral("主仓库");
const QString kSecondName = QStringLiteral("二号仓库");

// Right bits without the system operation (16).
constexpr int kNoSystem = 63 & ~16;

// What the quotation editor was handed: the request and, as they stood at
// that moment, the head's current row and the prepared lines.
struct QuoteEditorRecorder : IKzQuoteContractServices
{
    // Holds copies, not pointers to the request's datasets: the recorder discards the head's
    // changes before it returns, and the tests read the values after that.
    struct Call
    {
        TQuoteType type = QTEdit;
        TQuoteEditType editType = qetCustomer;
        QString storageID;
        QString renewID;
        bool headInserting = false;
        QVariantMap head;
        QList<QVariantMap> lines;
    };
    using IKzQuoteContractServices::ShowQuoteEditor;
    // Stands in for the editor and returns at once instead of waiting for a user. It copies the
    // request, the head and the lines, then drops the pending head, so a quotation row in the
    // database could not come from here.
    void ShowQuoteEditor(const KzQuoteEditorRequest &request) override
    {
        Call call;
        call.type = request.QuoteType;
        call.editType = request.QuoteEditType;
        call.storageID = request.FStorageID;
        call.renewID = request.ReNewID;
        // The state and the head's values have to be read before the discard below, which ends the
        // pending insert that headInserting reports.
        if (request.DataSet) {
            call.headInserting = request.DataSet->State() == KzDataSetState::Insert;
            call.head = request.DataSet->CurrentValues();
        }
        // Walks the prepared lines from the first row, because the caller may have left the cursor
        // anywhere; a missing or closed line set gives an empty list.
        if (request.Lines && request.Lines->Active())
            for (request.Lines->First(); !request.Lines->Eof(); request.Lines->Next())
                call.lines << request.Lines->CurrentValues();
        calls << call;
        // Closed without saving, as the user may.
        if (request.DataSet)
            kzDiscardChanges(*request.DataSet);
    }
    // This and the other empty overrides leave no trace in calls, so the tests notice requests for
    // the quotation editor and nothing else from this interface.
    void ShowContractEditor(KzDataSet &, TContractType, TContractEditType, const QString &) override {}
    void NewContractbyCustomer(const QString &, const QString &, const QString &, const QString &, const QString &,
                               const QString &, const KzMoney &) override
    {
    }
    void NewContractbyChannel(const QString &, const QString &, const QString &, const QString &, const QString &,
                              const KzMoney &) override
    {
    }
    void SearchContracts(const QString &) override {}
    void ViewQuote(const QString &) override {}
    void SearchQuotes(int, const QString &) override {}

    // Grows by one entry per request and is not cleared between two quotations of the same test,
    // so a second one is found at index 1.
    QList<Call> calls;
};

using LimitForm = std::unique_ptr<TCheckProductStorageForm, FreeForm>;

// Fixture for the window's tests. A test usually calls addProducts, may log in as a limited user,
// and then opens the window with runCheck; data and rights must be in place by then, since the
// check runs as part of opening.
class CheckProductStorageTest : public ProductWindowTest
{
protected:
    void SetUp() override
    {
        ProductWindowTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so without
        // this test the lines below would go on to use a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        addStorage(db(), kMain, kMainName);
        addStorage(db(), kSecond, kSecondName);
        KzQuoteContractFace::install(&recorder);
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it has to be withdrawn
        // before the fixture is destroyed. GoogleTest calls TearDown after a skipped or failed
        // SetUp as well, and clearing is harmless then.
        KzQuoteContractFace::install(nullptr);
        // Clears the hook for tests that set their own, such as the script step test, whose lambda
        // refers to a local variable that is gone by now.
        KzMainWindowServices::setRunDialog({});
        ProductWindowTest::TearDown();
    }

    // Amounts are kept as decimal text and converted with money(), so that values such as 99.99 do
    // not pass through a floating-point number.
    struct Product
    {
        const char *id;
        const char *price;
        const char *upper;
        const char *lower;
        const char *main;   // stock in the main warehouse (null: no row)
        // A null pointer and "0" mean different things: null adds no stock row, while "0" adds a
        // row holding nothing, which is how E-SERIAL comes to be short (0 is below 5).
        const char *second; // stock in the second one
        bool useSerial = false;
    };
    // Products with limits and stock rows. A-BOTH is short in both
    // warehouses, B-SPLIT over in one and short in the other, C-OK within
    // its limits, D-NOUPPER short but without an upper limit (never
    // reported), E-SERIAL short in the second warehouse and serial-tracked;
    // F-ATUPPER and G-ATLOWER hold exactly their upper or lower limit in
    // both warehouses, which is within the limits.
    void addProducts()
    {
        // Gives one row over its limit (B-SPLIT, 11 against 10) and four short ones: A-BOTH with 3
        // and 4 against 10, B-SPLIT with 1 against 2, E-SERIAL with 0 against 5. Several tests
        // count on these 1 + 4 rows, so a change here changes their expected lists and the script
        // step's total of 5.
        const QList<Product> products = {
            {"A-BOTH", "12.5", "100", "10", "3", "4"},
            {"B-SPLIT", "20", "10", "2", "11", "1"},
            {"C-OK", "5", "10", "2", "5", "5"},
            {"D-NOUPPER", "7", "0", "5", "1", nullptr},
            {"E-SERIAL", "99.99", "50", "5", nullptr, "0", true},
            {"F-ATUPPER", "8", "10", "2", "10", "10"},
            {"G-ATLOWER", "9", "10", "2", "2", "2"},
        };
        for (const Product &pr : products) {
            const QString id = QString::fromLatin1(pr.id);
            addProduct(db(), id, id, money("1"), true, pr.useSerial);
            // The price set here differs from the 1 passed to addProduct, so the quotation test
            // can tell which amount reached its lines.
            setField(id, QStringLiteral("Product_Price"), QVariant::fromValue(money(pr.price)));
            setField(id, QStringLiteral("Product_Upperlimit"), QVariant::fromValue(money(pr.upper)));
            setField(id, QStringLiteral("Product_Lowerlimit"), QVariant::fromValue(money(pr.lower)));
            // Each of the three texts joins the product's id with a suffix of its own, so a value
            // copied into the wrong column or from another product shows up in the quotation's
            // lines.
            setField(id, QStringLiteral("Product_Spec"), id + QStringLiteral("-规格"));
            setField(id, QStringLiteral("Product_TextCustom3"), id + QStringLiteral("-自定义3"));
            setField(id, QStringLiteral("Product_Memo"), id + QStringLiteral("-备注"));
            // The prefixes N1- and N2- keep the stock row keys apart when one product is stocked
            // in both warehouses.
            if (pr.main)
                addStock(db(), QStringLiteral("N1-") + id, id, kMain, money(pr.main));
            if (pr.second)
                addStock(db(), QStringLiteral("N2-") + id, id, kSecond, money(pr.second));
        }
    }
    // The column name becomes part of the statement's text, while the value and the product id are
    // bound as parameters; pass literal column names here.
    void setField(const QString &product, const QString &field, const QVariant &value)
    {
        db().exec(QStringLiteral("update Product set %1=%2 where Product_ID=%3").arg(field, p(1), p(2)),
                  {value, product});
    }
    // Placeholder for the nth parameter as the connected database writes it, which lets one
    // statement serve both databases of the suite.
    QString p(int n) { return db().p(n); }

    // The window as the product data module's check opens it.
    LimitForm runCheck()
    {
        // Stays empty when the check finds nothing to list, because the hook is then not called;
        // the tests therefore assert the form before they use it.
        LimitForm form;
        // Replaces the main window's modal run: the form is created and set up but not executed,
        // so the call returns and the test can work on the open window. The lambda refers to the
        // local form, which is why the hook is cleared again before this function returns.
        KzMainWindowServices::setRunDialog(
            [&form](const QString &className, const KzMainWindowServices::DialogSetupFn &setup) {
                EXPECT_EQ(className, QStringLiteral("TCheckProductStorageForm"));
                form.reset(CreateForm<TCheckProductStorageForm>());
                setup(form.get());
            });
        TProductManagerDMForm::CheckProductStateEx(true);
        KzMainWindowServices::setRunDialog({});
        if (form)
            form->show();
        return form;
    }

    // Gives each row as product@warehouse in the dataset's current order, for example B-SPLIT@主仓库.
    // It moves the cursor and leaves it on the first row.
    static QStringList rowsOf(KzDataSet &rows)
    {
        QStringList out;
        for (rows.First(); !rows.Eof(); rows.Next())
            out << kzFieldText(rows, QStringLiteral("Product_Name")) + QLatin1Char('@')
                    + kzFieldText(rows, QStringLiteral("Product_Storage_Name"));
        rows.First();
        return out;
    }

    // ToQuote with the warehouse picker answered: the warehouse named, or
    // Cancel (nullopt). `offered` receives the picker's list.
    void toQuote(TCheckProductStorageForm &form, const std::optional<QString> &warehouse,
                 QStringList *offered = nullptr)
    {
        // The page comes first, because PreparePopup decides by the active page whether the
        // quotation command is shown; on the other page the assertion below would fail.
        form.PageControl1->setCurrentWidget(form.Tab_Lowerlimit);
        form.PreparePopup();
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks of the recorder.
        ASSERT_TRUE(form.ToQuote->isVisible());
        bool asked = false;
        // Has to be armed before the command is triggered: the picker is modal, so trigger() does
        // not return until somebody has answered it.
        auto watch = whenModalShows<TSelect_StorageForm>([&](TSelect_StorageForm *picker) {
            asked = true;
            if (offered)
                for (int i = 0; i < picker->cb_Storage->count(); ++i)
                    *offered << picker->cb_Storage->itemText(i);
            if (!warehouse) {
                picker->KzButton2->click();
                return;
            }
            // findText gives -1 for a name that is not listed, and setting that index clears the
            // selection, so pass a name the picker offers.
            picker->cb_Storage->setCurrentIndex(picker->cb_Storage->findText(*warehouse));
            picker->KzButton1->click();
        });
        form.ToQuote->trigger();
        // Without this check the cancelling test would also pass if the picker had never appeared,
        // since no quotation is made in either case.
        EXPECT_TRUE(asked);
    }

    qint64 stored(const char *table)
    {
        return db().count(QStringLiteral("select count(*) from ") + QString::fromLatin1(table));
    }

    // GoogleTest builds a new fixture object for every test, so each one starts with no recorded
    // calls.
    QuoteEditorRecorder recorder;
};

TEST_P(CheckProductStorageTest, EachPageListsTheRowsOutsideTheLimitsPerWarehouse)
{
    addProducts();
    LimitForm form = runCheck();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->Tab_Upperlimit);
    EXPECT_EQ(rowsOf(form->UpperlimitDataSet), QStringList{QStringLiteral("B-SPLIT@主仓库")});
    // Sorted here because the database's collation decides which warehouse of A-BOTH comes first.
    // QString compares by code unit, which puts 主 (U+4E3B) before 二 (U+4E8C) on both databases.
    QStringList shortages = rowsOf(form->LowerlimitDataSet);
    shortages.sort();
    EXPECT_EQ(shortages,
              (QStringList{QStringLiteral("A-BOTH@主仓库"), QStringLiteral("A-BOTH@二号仓库"),
                           QStringLiteral("B-SPLIT@二号仓库"), QStringLiteral("E-SERIAL@二号仓库")}));
    // Compares addresses: each grid has to show the form's own dataset, not a copy that happens to
    // hold the same rows.
    EXPECT_EQ(form->KzGrid1->dataSet(), &form->UpperlimitDataSet);
    EXPECT_EQ(form->KzGrid2->dataSet(), &form->LowerlimitDataSet);
    EXPECT_EQ(form->KzGrid2->model()->rowCount(), 4);
    // The stock column carries the window's own caption.
    EXPECT_EQ(form->KzGrid1->column(QStringLiteral("Column_Product_Num_Amount"))->caption,
              kzUiText(QStringLiteral("ProductManagerForm_Product_Storage")));
}

TEST_P(CheckProductStorageTest, AUserOutsideTheSystemGroupSeesHisWarehousesOnly)
{
    addProducts();
    loginLimited({}, {kSecond});
    LimitForm form = runCheck();
    ASSERT_TRUE(form);
    // The single row over its limit, B-SPLIT with 11, lies in the main warehouse, which this user
    // may not see.
    EXPECT_TRUE(rowsOf(form->UpperlimitDataSet).isEmpty());
    // With one warehouse visible each product appears at most once, so the product decides the
    // order and the list can be compared unsorted.
    EXPECT_EQ(rowsOf(form->LowerlimitDataSet),
              (QStringList{QStringLiteral("A-BOTH@二号仓库"), QStringLiteral("B-SPLIT@二号仓库"),
                           QStringLiteral("E-SERIAL@二号仓库")}));
}

TEST_P(CheckProductStorageTest, TheQuotationHoldsTheChosenWarehousesShortagesOnly)
{
    addProducts();
    LimitForm form = runCheck();
    ASSERT_TRUE(form);
    QStringList offered;
    toQuote(*form, kSecondName, &offered);
    // Each warehouse once, in the order of its first row (the database's
    // collation orders the names).
    QStringList firstSeen;
    // section() from field 1 cuts off the product, so A-BOTH@二号仓库 gives 二号仓库; the first occurrence
    // of each name builds the order the picker should have.
    for (const QString &row : rowsOf(form->LowerlimitDataSet))
        if (!firstSeen.contains(row.section(QLatin1Char('@'), 1)))
            firstSeen << row.section(QLatin1Char('@'), 1);
    EXPECT_EQ(offered, firstSeen);
    // Checks against fixed names as well, because the comparison above would also hold if a
    // warehouse were missing from both the list and the picker.
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()), (QSet<QString>{kMainName, kSecondName}));
    ASSERT_EQ(recorder.calls.size(), 1);
    const QuoteEditorRecorder::Call &call = recorder.calls.first();
    EXPECT_EQ(call.type, QTNew);
    EXPECT_EQ(call.editType, qetProvide);
    // The picker was answered with a name; the request has to carry the matching id.
    EXPECT_EQ(call.storageID, kSecond);
    EXPECT_TRUE(call.renewID.isEmpty());

    // The head: a new supplier quotation of this user, dated today, for the
    // warehouse, still to be saved by the editor.
    EXPECT_TRUE(call.headInserting);
    const QString quoteID = call.head.value(QStringLiteral("Quote_ID")).toString();
    EXPECT_EQ(quoteID.size(), 36);
    EXPECT_EQ(call.head.value(QStringLiteral("Quote_Type")).toInt(), 1);
    EXPECT_EQ(call.head.value(QStringLiteral("Product_Storage_ID")).toString(), kSecond);
    EXPECT_EQ(call.head.value(QStringLiteral("Quote_UserName")).toString(), DM_ClientForm->User_Name());
    EXPECT_EQ(call.head.value(QStringLiteral("Quote_Date")).toDate(), QDate(2026, 12, 14));
    EXPECT_EQ(call.head.value(QStringLiteral("Quote_CreateDate")).toDate(), QDate(2026, 12, 14));
    EXPECT_FALSE(call.head.value(QStringLiteral("Quote_Review")).toBool());
    EXPECT_TRUE(call.head.value(QStringLiteral("Quote_CustID")).toString().isEmpty());

    // The lines: the warehouse's shortages in list order, at the sales
    // price, discount 100, quantity and total 0.
    struct Line
    {
        const char *product;
        const char *price;
        bool useSerial;
    };
    // The second warehouse's shortages: 4 against 10, 1 against 2 and 0 against 5. G-ATLOWER holds
    // exactly its 2 there and stays out, and A-BOTH appears once although it is short in both
    // warehouses.
    const QList<Line> expected = {{"A-BOTH", "12.5", false}, {"B-SPLIT", "20", false}, {"E-SERIAL", "99.99", true}};
    // Has to be an ASSERT, since the loop below indexes call.lines by the expected count.
    ASSERT_EQ(call.lines.size(), expected.size());
    QSet<QString> keys;
    for (int i = 0; i < expected.size(); ++i) {
        const QVariantMap &line = call.lines[i];
        const QString product = QString::fromLatin1(expected[i].product);
        SCOPED_TRACE(product.toStdString());
        EXPECT_EQ(line.value(QStringLiteral("Product_ID")).toString(), product);
        EXPECT_EQ(line.value(QStringLiteral("Product_Name")).toString(), product);
        EXPECT_EQ(line.value(QStringLiteral("Product_Spec")).toString(), product + QStringLiteral("-规格"));
        EXPECT_EQ(line.value(QStringLiteral("Product_TextCustom3")).toString(), product + QStringLiteral("-自定义3"));
        EXPECT_EQ(line.value(QStringLiteral("Product_Memo")).toString(), product + QStringLiteral("-备注"));
        // The lines refer to a head that is not saved yet, so they must already carry the id it
        // was given.
        EXPECT_EQ(line.value(QStringLiteral("Quote_ID")).toString(), quoteID);
        EXPECT_EQ(kzToMoney(line.value(QStringLiteral("Product_Price"))), money(expected[i].price));
        EXPECT_EQ(kzToMoney(line.value(QStringLiteral("Product_Agio"))), money(100));
        EXPECT_EQ(kzToMoney(line.value(QStringLiteral("Product_Num"))), money(0));
        EXPECT_EQ(kzToMoney(line.value(QStringLiteral("Product_Total"))), money(0));
        EXPECT_EQ(line.value(QStringLiteral("Product_UseSerial")).toBool(), expected[i].useSerial);
        // Collected in a set, where equal keys fall together: two lines sharing a key would leave
        // 2 entries instead of 3.
        keys << line.value(QStringLiteral("Quote_Detail_ID")).toString();
    }
    EXPECT_EQ(keys.size(), expected.size()) << "each line has its own key";
    // The count alone would accept one line without a key, because a missing value reads as an
    // empty string and counts as one entry.
    EXPECT_FALSE(keys.contains(QString()));
    EXPECT_EQ(form->LowerlimitDataSet.RecNo(), 1) << "the list is back on its first row";
    // The window saves nothing; the editor would.
    EXPECT_EQ(stored("Quote"), 0);
    EXPECT_EQ(stored("Quote_Detail"), 0);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();

    // The other warehouse gives a quotation of its own row only.
    toQuote(*form, kMainName);
    // The second call was appended to the same list, which may move the entries, so the reference
    // call should not be used from here on; quoteID is a copy and stays usable.
    ASSERT_EQ(recorder.calls.size(), 2);
    EXPECT_EQ(recorder.calls[1].storageID, kMain);
    // A-BOTH with 3 against 10 is the main warehouse's one reported shortage: B-SPLIT is over its
    // limit there, D-NOUPPER has no upper limit and E-SERIAL has no row.
    ASSERT_EQ(recorder.calls[1].lines.size(), 1);
    EXPECT_EQ(recorder.calls[1].lines[0].value(QStringLiteral("Product_ID")).toString(), QStringLiteral("A-BOTH"));
    EXPECT_NE(recorder.calls[1].head.value(QStringLiteral("Quote_ID")), quoteID);
}

TEST_P(CheckProductStorageTest, CancellingThePickerMakesNoQuotation)
{
    addProducts();
    LimitForm form = runCheck();
    ASSERT_TRUE(form);
    // toQuote also checks that the picker did open, so the empty recorder below is the result of
    // Cancel.
    toQuote(*form, std::nullopt);
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_EQ(stored("Quote"), 0);
}

TEST_P(CheckProductStorageTest, AWarehouseGoneSinceTheCheckIsRefused)
{
    addProducts();
    LimitForm form = runCheck();
    ASSERT_TRUE(form);
    // Renames the warehouse but keeps its id, while the open window still lists the old name. The
    // refusal shows that the chosen name is looked up again in the database when the quotation is
    // made.
    db().exec(QStringLiteral("update Product_Storage set Product_Storage_Name='改名仓库' where Product_Storage_ID=%1")
                  .arg(p(1)),
              {kSecond});
    toQuote(*form, kSecondName);
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("CheckProductStorage_StorageNotExisted"))});
}

// What the menu offers on each page, and the cost columns, as text.
QString menuState(TCheckProductStorageForm &form)
{
    // Builds one line of text so that a whole case can be compared at once. The upper-limit page
    // comes first, then the shortage page, and the two cost digits follow the same order: cost:10
    // would mean shown on the first grid and hidden on the second.
    QString out;
    for (QWidget *page : {form.Tab_Upperlimit, form.Tab_Lowerlimit}) {
        form.PageControl1->setCurrentWidget(page);
        // Has to follow each page change, because the state of the commands is worked out here and
        // would otherwise still be that of the page before.
        form.PreparePopup();
        const auto on = [&form](const char *name) {
            QAction *action = form.Command(QString::fromLatin1(name));
            // A missing, hidden or disabled command all count as 0, so the text does not tell
            // these three apart.
            return QString::number(action && action->isVisible() && action->isEnabled() ? 1 : 0);
        };
        out += QStringLiteral("print:%1 export:%2 quote:%3 | ")
                   .arg(on("Menu_Print"), on("Menu_Export"), on(KzProductCommand::ToQuote));
    }
    const auto shown = [](TKzGrid *grid) {
        return QString::number(grid->columnVisible(QStringLiteral("Column_Product_Cost")) ? 1 : 0);
    };
    return out + QStringLiteral("cost:%1%2").arg(shown(form.KzGrid1), shown(form.KzGrid2));
}

TEST_P(CheckProductStorageTest, TheRightsOfUsersLackingThemDecideTheMenuAndTheCost)
{
    struct Case
    {
        const char *lacking;
        const char *state;
    };
    // The case without a missing right has to stay first: it uses the login made by the fixture,
    // and each loginLimited below stays in force for what follows. The quotation is 0 on the first
    // page in every case because it belongs to the shortage page.
    const QList<Case> cases = {
        {nullptr, "print:1 export:1 quote:0 | print:1 export:1 quote:1 | cost:11"},
        {"rcPrint", "print:0 export:1 quote:0 | print:0 export:1 quote:1 | cost:11"},
        {"rcDataOut", "print:1 export:0 quote:0 | print:1 export:0 quote:1 | cost:11"},
        {"rcQuote", "print:1 export:1 quote:0 | print:1 export:1 quote:0 | cost:11"},
        {"rcGoodsCost", "print:1 export:1 quote:0 | print:1 export:1 quote:1 | cost:00"},
    };
    addProducts();
    // The limited user sees both warehouses, so that both pages have rows.
    for (const QString &storage : {kMain, kSecond})
        kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                    {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("R-") + storage},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                     {QStringLiteral("Product_Storage_ID"), storage}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lacking ? c.lacking : "system group");
        if (c.lacking)
            loginLimited({{QString::fromLatin1(c.lacking), kNoSystem}});
        LimitForm form = runCheck();
        ASSERT_TRUE(form);
        EXPECT_EQ(menuState(*form), QString::fromLatin1(c.state));
        if (c.lacking && QLatin1String(c.lacking) == QLatin1String("rcQuote")) {
            // Not even reached another way.
            form->PageControl1->setCurrentWidget(form->Tab_Lowerlimit);
            // Calls the handler directly, past the hidden menu command, so the handler itself has
            // to check the right.
            form->ToQuoteClick();
            EXPECT_TRUE(recorder.calls.isEmpty());
        }
    }
}

TEST_P(CheckProductStorageTest, LayoutsComeBackButNotTheCostTheRightsHide)
{
    addProducts();
    for (const QString &storage : {kMain, kSecond})
        kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                    {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("R-") + storage},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                     {QStringLiteral("Product_Storage_ID"), storage}});
    {
        // The inner scope frees the first window before the second one is opened, so what the
        // second shows has to come from the stored layout.
        LimitForm form = runCheck();
        ASSERT_TRUE(form);
        // Changes one grid only, which lets the checks below tell two separate layouts from one
        // shared by both pages.
        form->KzGrid2->setColumnVisible(QStringLiteral("Column_Product_Spec"), false);
        form->KzButton1->click(); // OK closes; the layouts are stored
        EXPECT_EQ(form->result(), QDialog::Accepted);
    }
    LimitForm again = runCheck();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->KzGrid2->columnVisible(QStringLiteral("Column_Product_Spec")));
    EXPECT_TRUE(again->KzGrid1->columnVisible(QStringLiteral("Column_Product_Spec"))) << "each page its own layout";
    EXPECT_TRUE(again->KzGrid2->columnVisible(QStringLiteral("Column_Product_Cost")));
    // Frees the window before the login changes, so it does not live on under another user's
    // rights.
    again.reset();

    // The stored layouts show the cost; a user without "rcGoodsCost" does not
    // get it back through them.
    loginLimited({{QStringLiteral("rcGoodsCost"), kNoSystem}});
    LimitForm limited = runCheck();
    ASSERT_TRUE(limited);
    // The hidden column shows that this user did get the stored layout; the cost columns below are
    // therefore hidden by the right and not for want of a layout.
    EXPECT_FALSE(limited->KzGrid2->columnVisible(QStringLiteral("Column_Product_Spec")));
    EXPECT_FALSE(limited->KzGrid1->columnVisible(QStringLiteral("Column_Product_Cost")));
    EXPECT_FALSE(limited->KzGrid2->columnVisible(QStringLiteral("Column_Product_Cost")));
}

TEST_P(CheckProductStorageTest, PrintAndExportActOnTheGridOfTheActivePage)
{
    addProducts();
    LimitForm form = runCheck();
    ASSERT_TRUE(form);
    // The replaced operations write here by reference, so the defaults have to be back before this
    // list goes out of scope. Keep checks that can leave the test early out of the lines between.
    QStringList acted;
    KzGridCommands::Operations ops;
    ops.Print = [&](TKzGrid *grid) { acted << QStringLiteral("print ") + grid->objectName(); };
    ops.Export = [&](TKzGrid *grid) { acted << QStringLiteral("export ") + grid->objectName(); };
    KzGridCommands::setOperations(ops);
    // The window opens on the upper-limit page, so printing from the other page first and
    // exporting after going back shows that the grid is chosen when the command runs.
    form->PageControl1->setCurrentWidget(form->Tab_Lowerlimit);
    form->Command(QStringLiteral("Menu_Print"))->trigger();
    form->PageControl1->setCurrentWidget(form->Tab_Upperlimit);
    form->Command(QStringLiteral("Menu_Export"))->trigger();
    KzGridCommands::setOperations(KzGridCommands::defaultOperations());
    EXPECT_EQ(acted, (QStringList{QStringLiteral("print KzGrid2"), QStringLiteral("export KzGrid1")}));
}

TEST_P(CheckProductStorageTest, BothPagesAsSystemAndLimitedUser)
{
    addProducts();
    for (const QString &who : {QStringLiteral("System"), QStringLiteral("Limited")}) {
        if (who == QLatin1String("Limited"))
            loginLimited({{QStringLiteral("rcGoodsCost"), kNoSystem}, {QStringLiteral("rcQuote"), kNoSystem}},
                         {kMain, kSecond});
        LimitForm form = runCheck();
        ASSERT_TRUE(form);
        // Lets pending layout and paint events run before the picture is taken; the same holds for
        // the calls after each later change.
        QApplication::processEvents();
        // The shortage page has to come last, because the scrolled picture and the menu below are
        // taken of the page this loop leaves active.
        for (QWidget *page : {form->Tab_Upperlimit, form->Tab_Lowerlimit}) {
            form->PageControl1->setCurrentWidget(page);
            QApplication::processEvents();
            kzGrabWidget(form.get(), QStringLiteral("CheckProductStorageForm_%1_%2").arg(who, page->objectName()));
        }
        // The columns at the right end: limits, type and warehouse.
        form->KzGrid2->view()->horizontalScrollBar()->setValue(form->KzGrid2->view()->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        kzGrabWidget(form.get(), QStringLiteral("CheckProductStorageForm_%1_Tab_Lowerlimit_Right").arg(who));
        // The menu of the shortage page, open.
        form->PreparePopup();
        // popup() returns at once, whereas exec() would wait here for a choice; the menu is hidden
        // again before the form is freed.
        form->PopupMenu1->popup(form->KzGrid2->mapToGlobal(QPoint(40, 40)));
        QApplication::processEvents();
        kzGrabWidget(form->PopupMenu1, QStringLiteral("CheckProductStorageForm_%1_Menu").arg(who));
        form->PopupMenu1->hide();
    }
}

// A scripted run over the open product window; what the program shows is
// what the test's message recorder holds.
TEST_P(CheckProductStorageTest, TheScriptStepCountsBothPagesAndClosesTheWindow)
{
    KzScriptSteps steps;
    kzAddCheckProductStorageScriptSteps(steps);
    const KzScriptStep *step = steps.find(QStringLiteral("stock-limit"));
    ASSERT_NE(step, nullptr);
    // The main window runs the dialog modally, as the program does.
    QPointer<TCheckProductStorageForm> opened;
    // Here the form really runs modally: exec() holds this lambda until the script step has
    // counted the rows and closed the window, and then the form is freed. A step that failed to
    // close it would leave the test waiting.
    KzMainWindowServices::setRunDialog([&opened](const QString &, const KzMainWindowServices::DialogSetupFn &setup) {
        auto *form = CreateForm<TCheckProductStorageForm>();
        opened = form;
        setup(form);
        form->exec();
        kzFreeForm(form);
    });
    TProductManagerForm *window = openWindow();
    KzWindowScriptRun run(window, messages.errors);

    // All within the limits: no window, no rows.
    step->handler(run, {}, QString());
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("script: stock-limit -> 0 rows")});
    // Null here means that no window was ever created, as opposed to the check at the end, where
    // the QPointer has become null because the form was deleted.
    EXPECT_TRUE(opened.isNull());

    addProducts();
    // The run keeps adding to its lines, so the first answer has to go before the second is
    // compared.
    run.lines.clear();
    step->handler(run, {}, QString());
    // One row over the limit plus four shortages, both pages together.
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("script: stock-limit -> 5 rows")});
    EXPECT_TRUE(opened.isNull()) << "closed and freed";
}

TEST(CheckProductStorageNames, EachWarehouseOnceInTheOrderOfItsFirstRow)
{
    KzDataSet rows;
    rows.CreateDataSet({{QStringLiteral("Product_Storage_Name"), KzFieldType::String, 50}});
    // Repeats 乙 and 甲 with other names between them. Sorting by code would put 丙 first, so the
    // expected 乙, 甲, 丙 can only come from the order of first appearance.
    for (const char *name : {"乙", "甲", "乙", "", "丙", "甲"})
        rows.AppendUnlogged({{QStringLiteral("Product_Storage_Name"), QString::fromUtf8(name)}});
    EXPECT_EQ(kzShortageStorageNames(rows),
              (QStringList{QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("丙")}));
    // A dataset that was never created has no rows to walk; the function has to answer with an
    // empty list.
    KzDataSet closed;
    EXPECT_TRUE(kzShortageStorageNames(closed).isEmpty());
}

// Runs every TEST_P of this fixture once per database; the plain TEST above needs none and runs
// once.
INSTANTIATE_TEST_SUITE_P(Roads, CheckProductStorageTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace

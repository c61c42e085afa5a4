// The serial dialogs offscreen on both databases: serial texts read and
// written, the rules of adding a typed serial (outgoing documents take only
// serials the warehouse holds, and ask before taking more than it holds),
// and the batch dialog's tick list and what its OK writes into the list.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include "StockDialogsFixture.h"
#include "client/core/KzUiText.h"
#include "client/products/SetProduct_Serial.h"
#include "client/products/SetProduct_SerialBatch.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// Fixture for the tests below. Each test starts from the same small stock and drives the real
// dialogs through their controls and public fields. What the dialogs tell or ask the user arrives
// in the messages recorder, whose errors and questions pile up until a test clears them, and whose
// answer decides the reply to a question.
class SetProductSerialFormTest : public StockDialogsTest
{
protected:
    void SetUp() override
    {
        StockDialogsTest::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so it has
        // to be checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        addStorage(db(), QStringLiteral("W-1"), QStringLiteral("一号仓"));
        addStorage(db(), QStringLiteral("W-2"), QStringLiteral("二号仓"));
        addProduct(db(), QStringLiteral("P-1"), QStringLiteral("服务器"), money("100"), true, true);
        addProduct(db(), QStringLiteral("P-2"), QStringLiteral("交换机"), money("50"), true, true);
        addStock(db(), QStringLiteral("N-11"), QStringLiteral("P-1"), QStringLiteral("W-1"), money("6"));
        addStock(db(), QStringLiteral("N-12"), QStringLiteral("P-1"), QStringLiteral("W-2"), money("1"));
        addStock(db(), QStringLiteral("N-21"), QStringLiteral("P-2"), QStringLiteral("W-1"), money("1"));
        // The serial counts of N-11 add up to its stock of 6 (2 + 1 + 3). SN-W2 is the same
        // product in the other warehouse and SN-P2 another product in the same warehouse, so each
        // differs from a match in just one respect. The quote in O'C would end a string literal if
        // a name were pasted into SQL unescaped.
        addSerial(db(), QStringLiteral("N-11"), QStringLiteral("SN-A"), 2);
        addSerial(db(), QStringLiteral("N-11"), QStringLiteral("SN-B"), 1);
        addSerial(db(), QStringLiteral("N-11"), QStringLiteral("O'C"), 3);
        addSerial(db(), QStringLiteral("N-12"), QStringLiteral("SN-W2"), 1);
        addSerial(db(), QStringLiteral("N-21"), QStringLiteral("SN-P2"), 1);
    }

    // Opens the dialog for product P-1 on stock row N-11 in warehouse W-1, so that kind is the
    // only thing that varies between tests. The caller owns the form and must keep it alive while
    // a batch dialog points at its list.
    std::unique_ptr<TSetProduct_SerialForm> open(TSelect_ProductType kind)
    {
        auto form = std::make_unique<TSetProduct_SerialForm>();
        form->AfterConstruction();
        form->Product_ID = QStringLiteral("P-1");
        form->Select_ProductType = kind;
        form->StorageID = QStringLiteral("W-1");
        form->Product_Num_ID = QStringLiteral("N-11");
        form->show();
        return form;
    }
    // Goes through the button instead of calling the form directly, so the checks behind the click
    // run too. The click is handled before this returns, so a test must set messages.answer
    // beforehand.
    static void add(TSetProduct_SerialForm &form, const QString &name, const QString &count)
    {
        form.Edit_Name->setText(name);
        form.Edit_Num->setText(count);
        form.Button_Add->click();
    }
};

// The text form is name;count joined by commas. A missing count means 1, and a repeated name is
// summed: "A,A;2" gives 1 + 2 = 3 in one row. Writing back always spells out the count, so "A;2,B"
// returns as "A;2,B;1". A trailing comma adds no row.
TEST_P(SetProductSerialFormTest, SerialTextsReadIntoOneRowPerNameAndWriteBack)
{
    const struct
    {
        const char *text;
        QStringList rows;
        const char *written;
        // Sum of the counts over all rows, not the number of rows: "A;2,B" has two rows but 3
        // units.
        int units;
    } cases[] = {
        {"A;2,B", {"A;2", "B;1"}, "A;2,B;1", 3},
        {"A100;1,A101;2", {"A100;1", "A101;2"}, "A100;1,A101;2", 3},
        {"A,A;2", {"A;3"}, "A;3", 3},
        {"A;2,B,", {"A;2", "B;1"}, "A;2,B;1", 3},
        {"", {}, "", 0},
        {"序列'1;4", {"序列'1;4"}, "序列'1;4", 4},
    };
    auto form = open(SPTStock);
    // One form serves all cases, so each call must replace the rows of the case before it. The
    // empty text shows this best, as it has to clear the two rows left by "A;2,B,".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        form->SetProduct_Serial(QString::fromUtf8(c.text));
        EXPECT_EQ(serialRows(form->Product_SerialDataSet), c.rows);
        EXPECT_EQ(form->GetProduct_Serial(), QString::fromUtf8(c.written));
        EXPECT_EQ(form->GetProductNumber(), c.units);
        // Reading a text leaves the cursor on the first row. An empty list has no current row to
        // look at, hence the guard.
        if (!form->Product_SerialDataSet.IsEmpty()) {
            EXPECT_EQ(form->Product_SerialDataSet.RecNo(), 1);
            EXPECT_EQ(form->Product_SerialDataSet.FieldByName(QStringLiteral("Product_ID")).AsString(),
                      QStringLiteral("P-1"));
        }
    }
    // A count that is not a whole number is refused and the list stays.
    form->SetProduct_Serial(QStringLiteral("A;2"));
    // Neither a row for B nor an emptied list may remain after the throw, so a failed read must
    // not leave the list half replaced.
    EXPECT_THROW(form->SetProduct_Serial(QStringLiteral("B;x")), KzError);
    EXPECT_EQ(serialRows(form->Product_SerialDataSet), QStringList{QStringLiteral("A;2")});
}

// A separator inside a name would not survive the text form: "SN;9" would read back as SN with
// count 9, and "SN,9" as two serials, SN and 9, with one each.
TEST_P(SetProductSerialFormTest, ATypedSerialIsRefusedWhenEmptyWithoutCountOrWithASeparator)
{
    const struct
    {
        const char *name, *count, *message;
    } cases[] = {
        {"", "1", "ProductManagerForm_Product_Serial_NameIsEmpty"},
        {"SN-9", "", "SetProduct_SerialForm_NumError"},
        {"SN,9", "1", "SetProduct_SerialForm_Charactererror"},
        {"SN;9", "1", "SetProduct_SerialForm_Charactererror"},
    };
    auto form = open(SPTStock);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.count);
        messages.errors.clear();
        add(*form, QString::fromLatin1(c.name), QString::fromLatin1(c.count));
        // Comparing the whole list also proves that a refused entry raises exactly one message,
        // not one per failed rule.
        EXPECT_EQ(messages.errors, QStringList{kzUiText(QString::fromLatin1(c.message))});
        EXPECT_TRUE(form->Product_SerialDataSet.IsEmpty());
        EXPECT_EQ(form->Edit_Name->text(), QString::fromLatin1(c.name)) << "the entry stays for correcting";
    }
    // The refusals leave the dialog open so that the user can go on.
    EXPECT_TRUE(form->isVisible());
}

TEST_P(SetProductSerialFormTest, TheSameSerialTwiceAddsUpInOneRowOnTheStockRow)
{
    // The stock kind takes names the warehouse does not hold, so these new serials go in without a
    // lookup failing.
    auto form = open(SPTStock);
    add(*form, QStringLiteral("新序列"), QStringLiteral("1"));
    // An accepted entry clears the name box, whereas a refused one keeps its text.
    EXPECT_TRUE(form->Edit_Name->text().isEmpty());
    add(*form, QStringLiteral("新序列"), QStringLiteral("2"));
    add(*form, QStringLiteral("NEW-2"), QStringLiteral("1"));
    // The second entry of the first name is added to its row, 1 + 2 = 3, and the row keeps its
    // place ahead of NEW-2.
    EXPECT_EQ(serialRows(form->Product_SerialDataSet),
              (QStringList{QStringLiteral("新序列;3"), QStringLiteral("NEW-2;1")}));
    KzDataSet &list = form->Product_SerialDataSet;
    // The cursor may be on any row after the adds, and FieldByName reads the current one.
    list.First();
    EXPECT_EQ(list.FieldByName(QStringLiteral("Product_Num_ID")).AsString(), QStringLiteral("N-11"));
    EXPECT_EQ(list.FieldByName(QStringLiteral("Product_ID")).AsString(), QStringLiteral("P-1"));
    EXPECT_EQ(list.FieldByName(QStringLiteral("Product_Serial_ID")).AsString().size(), 36);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();

    // OK marks the form as successful, and the list can still be read as text afterwards, which is
    // how a caller gets the result.
    form->KzButton1->click();
    EXPECT_TRUE(form->Successed);
    EXPECT_EQ(form->GetProduct_Serial(), QStringLiteral("新序列;3,NEW-2;1"));
}

// Outgoing documents take only serials of the product in the warehouse; any
// other kind takes any serial.
TEST_P(SetProductSerialFormTest, OutgoingKindsTakeOnlySerialsTheWarehouseHolds)
{
    // SPTSale and SPTStockback are the kinds that look the serial up. SN-W2 fails for them because
    // W-2 holds it, and SN-P2 because it belongs to P-2, though it lies in W-1. SPTSaleback
    // accepts that same SN-P2, since it makes no such check.
    const struct
    {
        TSelect_ProductType kind;
        const char *name;
        bool taken;
    } cases[] = {
        {SPTSale, "SN-A", true},        {SPTSale, "O'C", true},       {SPTSale, "SN-NONE", false},
        {SPTSale, "SN-W2", false},      {SPTSale, "SN-P2", false},    {SPTStockback, "SN-B", true},
        {SPTStockback, "SN-W2", false}, {SPTStock, "SN-NONE", true},  {SPTSaleback, "SN-P2", true},
        {SPTCustomerQuote, "X", true},  {SPTProvideQuote, "Y", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
        messages.errors.clear();
        // A fresh form per case keeps a serial taken earlier out of the row comparison.
        auto form = open(c.kind);
        add(*form, QString::fromUtf8(c.name), QStringLiteral("1"));
        if (c.taken) {
            EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
            EXPECT_EQ(serialRows(form->Product_SerialDataSet), QStringList{QString::fromUtf8(c.name) + ";1"});
        } else {
            EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("SetProduct_SerialForm_NofFound"))});
            EXPECT_TRUE(form->Product_SerialDataSet.IsEmpty());
        }
    }
}

TEST_P(SetProductSerialFormTest, TakingMoreThanTheWarehouseHoldsNeedsAYes)
{
    auto form = open(SPTSale);
    messages.answer = KzClientMessages::No;
    // SN-A is held twice, so 3 is one too many. On No the entry is dropped whole, not cut down to
    // the 2 that are there.
    add(*form, QStringLiteral("SN-A"), QStringLiteral("3"));
    EXPECT_EQ(messages.questions, QStringList{kzUiText(QStringLiteral("SetProduct_SerialForm_NumTooBig"))});
    EXPECT_TRUE(form->Product_SerialDataSet.IsEmpty());

    add(*form, QStringLiteral("SN-A"), QStringLiteral("2")); // what it holds: no question
    // The questions are not cleared in this test, so a size still at 1 means the second add asked
    // nothing. Only a count above the held one asks, not an equal one.
    EXPECT_EQ(messages.questions.size(), 1);

    messages.answer = KzClientMessages::Yes;
    add(*form, QStringLiteral("SN-B"), QStringLiteral("4"));
    EXPECT_EQ(messages.questions.size(), 2);
    // With Yes the typed count is taken as it is: SN-B gets 4 although 1 is held.
    EXPECT_EQ(serialRows(form->Product_SerialDataSet),
              (QStringList{QStringLiteral("SN-A;2"), QStringLiteral("SN-B;4")}));
}

TEST_P(SetProductSerialFormTest, TheBatchButtonIsOfferedExceptForGoodsComingIn)
{
    for (const TSelect_ProductType kind : {SPTSale, SPTStock, SPTStockback, SPTSaleback}) {
        auto form = open(kind);
        // isHidden reports whether the button itself was hidden, which does not depend on its
        // parent windows being on screen.
        EXPECT_EQ(form->Button_Batch->isHidden(), kind == SPTStock) << kind;
    }
}

// A row's take count comes from the dialog's list, while its tick comes from the database flag.
// SN-B therefore shows take 1 unticked, and SN-A, flagged just before loading, shows take 0
// ticked. OTHER gets no row because W-1 does not hold it.
TEST_P(SetProductSerialFormTest, TheTickListHoldsTheWarehousesSerialsWithWhatTheListTakesAlready)
{
    auto form = open(SPTSale);
    form->SetProduct_Serial(QStringLiteral("SN-B;1,OTHER;5"));
    db().exec(QStringLiteral("update Product_Serial set Product_Serial_Used=1 where Product_Serial_Name='SN-A'"));

    TSetProduct_SerialBatchForm batch;
    // The batch dialog works directly on the form's list through this pointer. The list and the
    // warehouse must be set before SetProductID, which loads the rows using both.
    batch.SerialList = &form->Product_SerialDataSet;
    batch.Storage_ID = QStringLiteral("W-1");
    batch.SetProductID(QStringLiteral("P-1"));

    const KzDataSet &rows = batch.BatchSerialDataSet;
    QStringList shown;
    // Reading by row index leaves the cursor alone, so the RecNo check below still sees where
    // loading put it.
    for (int row = 0; row < rows.RecordCount(); ++row)
        shown.append(QStringLiteral("%1 held %2 take %3 ticked %4")
                         .arg(rows.valueAt(row, rows.fieldIndex(QStringLiteral("Product_Serial_Name"))).toString())
                         .arg(rows.valueAt(row, rows.fieldIndex(QStringLiteral("Product_Serial_Num"))).toInt())
                         .arg(rows.valueAt(row, rows.fieldIndex(QStringLiteral("UsedNum"))).toInt())
                         .arg(rows.valueAt(row, rows.fieldIndex(QStringLiteral("Product_Serial_Used"))).toBool()));
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("SN-B held 1 take 1 ticked 0"), QStringLiteral("SN-A held 2 take 0 ticked 1"),
                           QStringLiteral("O'C held 3 take 0 ticked 0")}));
    // Filling in the take counts while loading must not count as an edit by the user.
    EXPECT_EQ(rows.ChangeCount(), 0);
    EXPECT_EQ(rows.RecNo(), 1);
}

// OK writes every ticked row with the count to take, replacing what the list
// held; unticked rows leave the list alone.
TEST_P(SetProductSerialFormTest, BatchOkReplacesTheCountsOfTheTickedRows)
{
    auto form = open(SPTSale);
    form->SetProduct_Serial(QStringLiteral("SN-B;1,SN-A;2"));

    TSetProduct_SerialBatchForm batch;
    batch.SerialList = &form->Product_SerialDataSet;
    batch.Storage_ID = QStringLiteral("W-1");
    batch.SetProductID(QStringLiteral("P-1"));
    // Edits one row the way the grid would, with Edit and Post around the change. A failed ASSERT
    // leaves only this lambda, not the test, so the later steps still run.
    const auto set = [&](const QString &name, bool ticked, int take) {
        KzDataSet &rows = batch.BatchSerialDataSet;
        ASSERT_TRUE(rows.Locate(QStringLiteral("Product_Serial_Name"), name));
        rows.Edit();
        rows.FieldByName(QStringLiteral("Product_Serial_Used")).setAsBoolean(ticked);
        rows.FieldByName(QStringLiteral("UsedNum")).setAsInteger(take);
        rows.Post();
    };
    set(QStringLiteral("SN-B"), false, 1); // unticked: SN-B stays in the list
    set(QStringLiteral("SN-A"), true, 1);  // replaces 2 by 1
    set(QStringLiteral("O'C"), true, 0);   // ticked with nothing to take: written with 0
    batch.KzButton1->click();

    // No count exceeds what is held (SN-A 1 of 2, O'C 0 of 3), so OK writes without asking.
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(serialRows(form->Product_SerialDataSet),
              (QStringList{QStringLiteral("SN-B;1"), QStringLiteral("SN-A;1"), QStringLiteral("O'C;0")}));
    KzDataSet &list = form->Product_SerialDataSet;
    ASSERT_TRUE(list.Locate(QStringLiteral("Product_Serial_Name"), QStringLiteral("O'C")));
    EXPECT_EQ(list.FieldByName(QStringLiteral("Product_ID")).AsString(), QStringLiteral("P-1"));
    // A serial taken from the tick list carries the ID of its database record, not a newly made
    // one. The name is bound as a parameter because of its quote, and p(1) supplies the
    // placeholder text for the database in use.
    EXPECT_EQ(
        list.FieldByName(QStringLiteral("Product_Serial_ID")).AsString(),
        queryDb(
            db(),
            QStringLiteral("select Product_Serial_ID from Product_Serial where Product_Serial_Name=%1").arg(db().p(1)),
            {QStringLiteral("O'C")})
            .rows.at(0)
            .at(0)
            .toString());
}

// The question is about the single row that goes over. With SN-A at 5 of 2 held, No leaves out
// SN-A alone, while SN-B and O'C, ticked with 0 to take, are written either way.
TEST_P(SetProductSerialFormTest, BatchRowsTakingMoreThanHeldAreWrittenOnlyOnYes)
{
    for (const auto answer : {KzClientMessages::No, KzClientMessages::Yes}) {
        messages.answer = answer;
        messages.questions.clear();
        auto form = open(SPTSale);
        // Declared after the form, so it is destroyed first and its pointer into the form's list
        // never outlives that list.
        TSetProduct_SerialBatchForm batch;
        batch.SerialList = &form->Product_SerialDataSet;
        batch.Storage_ID = QStringLiteral("W-1");
        batch.SetProductID(QStringLiteral("P-1"));
        batch.TickAll(true);
        KzDataSet &rows = batch.BatchSerialDataSet;
        ASSERT_TRUE(rows.Locate(QStringLiteral("Product_Serial_Name"), QStringLiteral("SN-A")));
        rows.Edit();
        rows.FieldByName(QStringLiteral("UsedNum")).setAsInteger(5);
        rows.Post();
        batch.DoAction();
        // All three rows are ticked, but just one exceeds its held count, so one question is
        // expected.
        EXPECT_EQ(messages.questions, QStringList{kzUiText(QStringLiteral("SetProduct_SerialForm_NumTooBig"))});
        const QStringList expected = answer == KzClientMessages::Yes
            ? QStringList{QStringLiteral("SN-B;0"), QStringLiteral("SN-A;5"), QStringLiteral("O'C;0")}
            : QStringList{QStringLiteral("SN-B;0"), QStringLiteral("O'C;0")};
        EXPECT_EQ(serialRows(form->Product_SerialDataSet), expected);
    }
}

// Loading and ticking need only the warehouse and the product, so no SerialList is set here.
// Triggering the actions runs their handlers without opening the menu.
TEST_P(SetProductSerialFormTest, TheContextMenuTicksAndUnticksEveryRow)
{
    TSetProduct_SerialBatchForm batch;
    batch.Storage_ID = QStringLiteral("W-1");
    batch.SetProductID(QStringLiteral("P-1"));
    // Counts the ticks afresh from the data set at each call, so it can be used after both
    // actions.
    const auto ticked = [&] {
        int n = 0;
        const KzDataSet &rows = batch.BatchSerialDataSet;
        for (int row = 0; row < rows.RecordCount(); ++row)
            n += rows.valueAt(row, rows.fieldIndex(QStringLiteral("Product_Serial_Used"))).toBool() ? 1 : 0;
        return n;
    };
    batch.Menu_SelectAll->trigger();
    EXPECT_EQ(ticked(), batch.BatchSerialDataSet.RecordCount());
    batch.Menu_UnSelectAll->trigger();
    EXPECT_EQ(ticked(), 0);
}

TEST_P(SetProductSerialFormTest, Screenshots)
{
    // Keeps the images of the two databases apart, as both runs would otherwise use the same
    // names.
    const QString suffix = GetParam() == TestRoad::LocalSqlite ? QString() : QStringLiteral("-pg");
    auto form = open(SPTSale);
    form->SetProduct_Serial(QStringLiteral("SN-A;2,SN-B;1"));
    // The text is typed but not added, so the picture shows a filled entry box beside the two
    // listed serials.
    form->Edit_Name->setText(QStringLiteral("序列号-0003"));
    kzGrabWidget(form.get(), QStringLiteral("SetProduct_SerialForm") + suffix);

    TSetProduct_SerialBatchForm batch;
    batch.SerialList = &form->Product_SerialDataSet;
    batch.Storage_ID = QStringLiteral("W-1");
    batch.SetProductID(QStringLiteral("P-1"));
    batch.show();
    kzGrabWidget(&batch, QStringLiteral("SetProduct_SerialBatchForm") + suffix);
}

// Runs every test above once per database, with testRoadName supplying the name suffix of each
// run.
INSTANTIATE_TEST_SUITE_P(Roads, SetProductSerialFormTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace

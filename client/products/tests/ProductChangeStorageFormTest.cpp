// The manual stock dialog offscreen on both databases: what it shows of the
// product and the chosen warehouse, the warehouses a user may choose, the
// checks of OK in their order, and the signed quantity, price, warehouse,
// memo and serials it hands to the product module.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "StockDialogsFixture.h"
#include "client/core/KzUiText.h"
#include "client/products/Product_ChangeStorage.h"
#include "client/products/SetProduct_Serial.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// What the dialog handed to the module's recording.
struct Recorded
{
    KzMoney price;
    // The quantity arrives already signed by the dialog: 5 typed for a shipment is recorded as -5,
    // 10 typed for a stock in as 10.
    KzMoney num;
    QString storageId;
    QString storageName;
    QString memo;
    // One text per serial row in the form "serial;units", such as "SN-1;2".
    QStringList serials;
};

// Each test makes a product current, opens a real dialog on it with open(), types through the
// helpers and clicks its buttons. The recording callback writes to the recorded list instead of
// the database, so tests judge a movement by that list, while stock rows are read back from the
// database.
class ProductChangeStorageFormTest : public StockDialogsTest
{
protected:
    void SetUp() override
    {
        StockDialogsTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before the rows below use the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        addStorage(db(), QStringLiteral("S-B"), QStringLiteral("北京仓"));
        addStorage(db(), QStringLiteral("S-X"), QStringLiteral("西安仓"));
        addProduct(db(), QStringLiteral("P-1"), QStringLiteral("笔记本"), money("5"));
        addProduct(db(), QStringLiteral("P-S"), QStringLiteral("服务器"), money("100"), true, true);
        // This is the only stock row added here. P-1 has none in the other warehouses until the
        // dialog is positioned on one of them.
        addStock(db(), QStringLiteral("N-1X"), QStringLiteral("P-1"), QStringLiteral("S-X"), money("7"));
    }

    // A dialog on the current product whose module calls are the fixture's.
    std::unique_ptr<TProduct_ChangeStorageForm> open(TChangeStorageType kind)
    {
        // The kind and both callbacks are set before show(), because the first warehouse has
        // already been positioned through PositionOnStorage by the time this returns. The
        // callbacks capture the fixture, so the form must not outlive the test.
        auto form = std::make_unique<TProduct_ChangeStorageForm>();
        form->AfterConstruction();
        form->ChangeStorageType = kind;
        form->PositionOnStorage = [this](const QString &id) { return positionOnStorage(id); };
        form->SaveChangeStorageInfo = [this](KzMoney price, KzMoney num, const QString &storageId,
                                             const QString &storageName, const QString &memo,
                                             const KzDataSet &serials) {
            // Throwing before the append means a failed recording leaves no entry in the list.
            if (failWith)
                throw KzError(*failWith);
            recorded.append({price, num, storageId, storageName, memo, serialRows(serials)});
        };
        form->show();
        return form;
    }
    void choose(TProduct_ChangeStorageForm &form, const QString &storageName)
    {
        // findText gives -1 for an unknown name, which clears the choice. Choosing the warehouse
        // that is already current emits no change signal, so the dialog is not positioned again.
        form.Edit_Storage->setCurrentIndex(form.Edit_Storage->findText(storageName));
    }
    void fill(TProduct_ChangeStorageForm &form, const QString &price, const QString &num)
    {
        // setText emits textChanged, so whatever the dialog computes while typing, such as the
        // total, is up to date when this returns.
        form.Edit_Price->setText(price);
        form.Edit_Num->setText(num);
    }
    KzMoney storedAmount(const QString &product, const QString &storage)
    {
        // The placeholders come from db().p() because this text runs on both databases.
        const KzDataPacket rows = queryDb(
            db(),
            QStringLiteral("select Product_Num_Amount from Product_Num where Product_ID=%1 and Product_Storage_ID=%2")
                .arg(db().p(1), db().p(2)),
            {product, storage});
        // ASSERT_EQ cannot be used in a function that returns a value, so a missing or doubled row
        // is reported here and an empty amount is returned instead of reading a row that may not
        // exist.
        EXPECT_EQ(rows.rows.rowCount(), 1);
        return rows.rows.rowCount() == 1 ? moneyAt(rows, 0, 0) : KzMoney();
    }

    // Gets one entry per successful recording. Tests that click OK in a loop clear it on each
    // pass.
    QList<Recorded> recorded;
    // While this holds a text, recording throws it as a KzError; reset it to let recordings
    // through again.
    std::optional<QString> failWith;
};

TEST_P(ProductChangeStorageFormTest, OpensOnTheProductAndTheFirstWarehouseWithItsStockRow)
{
    makeCurrent(QStringLiteral("P-1"));
    auto form = open(CSTStock);

    EXPECT_EQ(form->Label_Product_Name->text(), QStringLiteral("笔记本"));
    EXPECT_EQ(form->Label_Product_Type_Name->text(), QStringLiteral("电脑"));
    // Money reads as in the grids: the currency and its decimals.
    EXPECT_EQ(form->Label_Product_Cost->text(), QStringLiteral("￥5.00"));
    ASSERT_EQ(form->Edit_Storage->count(), 3);
    // The first warehouse is chosen at once; its stock row is made with 0.
    const QString first = form->Edit_Storage->itemText(0);
    EXPECT_EQ(form->Edit_Storage->currentIndex(), 0);
    // Exactly one id is expected: opening positions the dialog once, on the warehouse it ends up
    // showing.
    EXPECT_EQ(positioned, QStringList{form->StorageID});
    EXPECT_EQ(form->StorageID, DM_ClientForm->StockServices().GetStorageIDByName(first));
    EXPECT_FALSE(form->ProductNumID.isEmpty());
    // The test does not assume which warehouse is listed first. The amount is 7 if it is S-X,
    // which has the row N-1X, and 0 for another one, whose row has just been made.
    EXPECT_EQ(form->Label_Product_Num_Amount->text(), form->StorageID == QStringLiteral("S-X") ? "7" : "0");

    // Another warehouse: its own stock row and amount.
    choose(*form, QStringLiteral("西安仓"));
    EXPECT_EQ(form->StorageID, QStringLiteral("S-X"));
    EXPECT_EQ(form->ProductNumID, QStringLiteral("N-1X"));
    EXPECT_EQ(form->Label_Product_Num_Amount->text(), QStringLiteral("7"));
    // The box index is compared with the enum value itself, so the items of the box must stay in
    // the order of TChangeStorageType.
    EXPECT_EQ(form->Edit_ChangeStorageType->currentIndex(), int(CSTStock));
    EXPECT_TRUE(form->KzButton3->isHidden()) << "a product without serials has no serial button";

    // Cancel records nothing; the stock rows made on the way stay.
    form->KzButton2->click();
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_EQ(storedAmount(QStringLiteral("P-1"), DM_ClientForm->StockServices().GetStorageIDByName(first)),
              first == QStringLiteral("西安仓") ? money("7") : money("0"));
    // If the dialog opened on another warehouse than 西安仓, its new row and N-1X make 2; if it
    // opened on 西安仓, N-1X is the only row. A warehouse that was not chosen gets no row.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Product_Num where Product_ID='P-1'")),
              first == QStringLiteral("西安仓") ? 1 : 2);
}

TEST_P(ProductChangeStorageFormTest, AUserOutsideTheSystemGroupChoosesOnlyHisWarehousesAndSeesNoCostWithoutTheRight)
{
    // P-1 has stock in S-B too, but no right to S-B is granted. This shows that a stock row alone
    // does not bring a warehouse into the box, and its 2 can be told from the expected 7.
    addStock(db(), QStringLiteral("N-1B"), QStringLiteral("P-1"), QStringLiteral("S-B"), money("2"));
    grantStorage(QString(kzSystemUserId), QStringLiteral("S-X"));
    loginLimited({{QStringLiteral("rcGoodsCost"), 15}}); // every operation but the system one
    makeCurrent(QStringLiteral("P-1"));
    auto form = open(CSTShipment);

    ASSERT_EQ(form->Edit_Storage->count(), 1);
    EXPECT_EQ(form->Edit_Storage->itemText(0), QStringLiteral("西安仓"));
    EXPECT_EQ(form->Label_Product_Num_Amount->text(), QStringLiteral("7"));
    // The missing right hides the cost only; the sales price label stays visible.
    EXPECT_TRUE(form->Label_Product_Cost->isHidden());
    EXPECT_FALSE(form->Label_Product_Price->isHidden());
    EXPECT_EQ(form->Edit_ChangeStorageType->currentIndex(), int(CSTShipment));
    if (GetParam() == TestRoad::LocalSqlite)
        kzGrabWidget(form.get(), QStringLiteral("Product_ChangeStorageForm-limited"));
}

// OK refuses in this order and keeps the dialog open with the entries as typed.
TEST_P(ProductChangeStorageFormTest, OkChecksItsEntriesInOrder)
{
    struct Case
    {
        const char *product;
        const char *price;
        const char *num;
        // False means the warehouse choice is cleared after opening.
        bool storage;
        const char *serials; // serial text of the list, for the serial product
        const char *message; // empty: accepted
    };
    // The first three rows lack a warehouse as well, which proves that the price and quantity
    // checks they name come before the warehouse check. For P-S the serial units must add up to
    // the quantity: A;1,B;1 gives 2 and an empty list 0, both refused against 3, while A;1,B;2
    // gives 3 and passes. The last row shows that a fraction is fine for a product without
    // serials.
    const Case cases[] = {
        {"P-1", "", "", false, "", "Product_ChangeStorageForm_PriceEmpty"},
        {"P-1", "5", "", false, "", "Product_ChangeStorageForm_NumEmpty"},
        {"P-1", "5", "3x", false, "", "Product_ChangeStorageForm_NumError"},
        {"P-1", "5", "3", false, "", "Product_ChangeStorageForm_StorageIsEmpty"},
        {"P-1", "-", "3", true, "", "Product_ChangeStorageForm_PriceError"},
        {"P-S", "5", "3", true, "A;1,B;1", "Product_ChangeStorageForm_SerialError"},
        {"P-S", "5", "3", true, "", "Product_ChangeStorageForm_SerialError"},
        {"P-S", "5", "3", true, "A;1,B;2", ""},
        {"P-1", "5", "2.5", true, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.product) + " price " + c.price + " num " + c.num + " serials " + c.serials);
        makeCurrent(QString::fromLatin1(c.product));
        auto form = open(CSTStock);
        fill(*form, QString::fromLatin1(c.price), QString::fromLatin1(c.num));
        // Opening has already chosen the first warehouse, so an empty choice has to be made on
        // purpose.
        if (!c.storage)
            form->Edit_Storage->setCurrentIndex(-1);
        if (*c.serials) {
            // This form is never shown; it only turns the text into serial rows to copy. Unlike
            // the serial button, this way leaves Edit_Num as typed, so the quantity and the
            // serials can disagree.
            TSetProduct_SerialForm serials;
            serials.SetProduct_Serial(QString::fromLatin1(c.serials));
            form->AProduct_SerialDataSet.CopyFrom(serials.Product_SerialDataSet, false);
        }
        // Both lists belong to the fixture and outlive the dialog of one pass, so the previous
        // case must be cleared before the click.
        messages.errors.clear();
        recorded.clear();
        form->KzButton1->click();
        if (*c.message) {
            // Comparing the whole list also proves that OK stops at the first failed check instead
            // of reporting several.
            EXPECT_EQ(messages.errors, QStringList{kzUiText(QString::fromLatin1(c.message))});
            EXPECT_TRUE(recorded.isEmpty());
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->Edit_Num->text(), QString::fromLatin1(c.num));
        } else {
            EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
            EXPECT_EQ(recorded.size(), 1);
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(form->result(), QDialog::Accepted);
        }
    }
}

// The stock is valued in the currency: a price with more decimals than it
// has is refused with a message naming the price, not rounded away unseen.
TEST_P(ProductChangeStorageFormTest, APriceWithMoreDecimalsThanTheCurrencyIsRefused)
{
    makeCurrent(QStringLiteral("P-1"));
    auto form = open(CSTStock);
    fill(*form, QStringLiteral("1.2345"), QStringLiteral("3"));
    messages.errors.clear();
    form->KzButton1->click();
    ASSERT_EQ(messages.errors.size(), 1);
    // The message quotes the price as typed, followed by the 2 decimals the currency allows.
    EXPECT_EQ(messages.errors[0],
              kzUiText(QStringLiteral("KzCurrencyEdit_TooManyDecimals")).arg(QStringLiteral("1.2345")).arg(2));
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_TRUE(form->isVisible());

    messages.errors.clear();
    // The same dialog is used again: after the refusal a corrected price with two decimals goes
    // through.
    fill(*form, QStringLiteral("1.23"), QStringLiteral("3"));
    form->KzButton1->click();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    ASSERT_EQ(recorded.size(), 1);
}

// The kind decides the sign alone: a negative quantity typed turns a stock in
// into a stock out and the other way round.
TEST_P(ProductChangeStorageFormTest, TheModuleGetsTheQuantitySignedByTheKind)
{
    struct Case
    {
        TChangeStorageType opened;
        int chosen; // the kind box's index as the user leaves it; -1: untouched
        const char *num;
        const char *signedNum;
    };
    // A shipment negates what is typed, so 5 becomes -5 and -2 becomes 2, while a stock in keeps
    // the sign. In the last two rows the kind is changed after opening, and the box as it stands
    // at OK decides: opened as stock in, switched to shipment, 3 is recorded as -3.
    const Case cases[] = {
        {CSTStock, -1, "10", "10"},   {CSTStock, -1, "-4", "-4"},         {CSTShipment, -1, "5", "-5"},
        {CSTShipment, -1, "-2", "2"}, {CSTStock, CSTShipment, "3", "-3"}, {CSTShipment, CSTStock, "1.25", "1.25"},
    };
    makeCurrent(QStringLiteral("P-1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("num ") + c.num + " opened " + std::to_string(c.opened));
        recorded.clear();
        auto form = open(c.opened);
        // The warehouse is chosen by name because the first one in the box is not fixed, and the
        // id and name are checked below.
        choose(*form, QStringLiteral("西安仓"));
        if (c.chosen >= 0)
            form->Edit_ChangeStorageType->setCurrentIndex(c.chosen);
        fill(*form, QStringLiteral("8.5"), QString::fromLatin1(c.num));
        // The apostrophe must reach the module as typed, neither doubled nor dropped.
        form->Edit_Memo->setPlainText(QStringLiteral("盘点'调整"));
        form->KzButton1->click();
        ASSERT_EQ(recorded.size(), 1) << messages.errors.join(u'\n').toStdString();
        EXPECT_EQ(recorded[0].num, money(c.signedNum));
        EXPECT_EQ(recorded[0].price, money("8.5"));
        EXPECT_EQ(recorded[0].storageId, QStringLiteral("S-X"));
        EXPECT_EQ(recorded[0].storageName, QStringLiteral("西安仓"));
        EXPECT_EQ(recorded[0].memo, QStringLiteral("盘点'调整"));
        EXPECT_TRUE(recorded[0].serials.isEmpty());
    }
}

TEST_P(ProductChangeStorageFormTest, AFailedRecordingIsShownAndTheDialogStaysOpen)
{
    makeCurrent(QStringLiteral("P-1"));
    auto form = open(CSTShipment);
    fill(*form, QStringLiteral("9"), QStringLiteral("4"));
    failWith = QStringLiteral("数据已被其他用户修改，请刷新后重试！");
    form->KzButton1->click();
    // The dialog catches the error thrown by the recording and shows its text unchanged.
    EXPECT_EQ(messages.errors, QStringList{*failWith});
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(form->result(), QDialog::Accepted);

    // The user tries again and it goes through.
    failWith.reset();
    // Nothing is typed again, so this also proves that the failure left price, quantity and
    // warehouse in place.
    form->KzButton1->click();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].num, money("-4"));
    EXPECT_FALSE(form->isVisible());
}

// The total reads as money everywhere does: the currency and its decimals.
TEST_P(ProductChangeStorageFormTest, TheTotalIsPriceTimesQuantityWithTheCurrencySign)
{
    makeCurrent(QStringLiteral("P-1"));
    auto form = open(CSTStock);
    const QString sign = DM_ClientForm->SystemOptions()->CurrencyFormat;
    // The total is rounded only after multiplying: 0.3333 x 3 is 0.9999 and shows as 1.00. It uses
    // the quantity as typed, so 7 x -2 gives -14.00. If either entry is empty or the quantity is
    // no number, the label is empty rather than zero.
    const struct
    {
        const char *price, *num, *total;
    } cases[] = {{"2.5", "4", "10.00"}, {"0.3333", "3", "1.00"}, {"7", "-2", "-14.00"},
                 {"7", "", ""},         {"", "2", ""},           {"7", "2x", ""}};
    for (const auto &c : cases) {
        fill(*form, QString::fromLatin1(c.price), QString::fromLatin1(c.num));
        // No button is clicked in between; the label follows the entries alone.
        EXPECT_EQ(form->Label_Total->text(), *c.total ? sign + QString::fromLatin1(c.total) : QString())
            << c.price << " x " << c.num;
    }
}

TEST_P(ProductChangeStorageFormTest, TheSerialButtonTakesTheSerialsAndTheirUnitsIntoTheMovement)
{
    makeCurrent(QStringLiteral("P-S"));
    auto form = open(CSTStock);
    ASSERT_FALSE(form->KzButton3->isHidden());
    choose(*form, QStringLiteral("北京仓"));

    // Starts with the opposite of the expected mode, so the check below fails if the serial dialog
    // never opened.
    TSelect_ProductType mode = SPTSale;
    QString storage, stockRow, product;
    // The handler must be in place before the click, since a modal dialog holds up the click until
    // it is closed. It copies out what the serial dialog was given while that dialog is open.
    whenModalShowsOnce<TSetProduct_SerialForm>([&](TSetProduct_SerialForm *serials) {
        mode = serials->Select_ProductType;
        storage = serials->StorageID;
        stockRow = serials->Product_Num_ID;
        product = serials->Product_ID;
        serials->Edit_Name->setText(QStringLiteral("SN-1"));
        serials->Edit_Num->setText(QStringLiteral("2"));
        serials->Button_Add->click();
        serials->Edit_Name->setText(QStringLiteral("SN-2"));
        serials->Edit_Num->setText(QStringLiteral("1"));
        serials->Button_Add->click();
        serials->KzButton1->click();
    });
    form->KzButton3->click();
    EXPECT_EQ(mode, SPTStock);
    EXPECT_EQ(storage, QStringLiteral("S-B"));
    EXPECT_EQ(stockRow, form->ProductNumID);
    EXPECT_EQ(product, QStringLiteral("P-S"));
    // Accepting the serials writes the sum of their units into the quantity: 2 + 1 = 3.
    EXPECT_EQ(form->Edit_Num->text(), QStringLiteral("3"));

    // Cancelled serial entry leaves list and quantity as they were.
    whenModalShowsOnce<TSetProduct_SerialForm>([](TSetProduct_SerialForm *serials) {
        serials->Edit_Name->setText(QStringLiteral("SN-3"));
        serials->Button_Add->click();
        serials->KzButton2->click();
    });
    // The handler plays only once, so a second one was set for this click.
    form->KzButton3->click();
    EXPECT_EQ(form->Edit_Num->text(), QStringLiteral("3"));

    form->Edit_Price->setText(QStringLiteral("100"));
    form->KzButton1->click();
    ASSERT_EQ(recorded.size(), 1) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(recorded[0].num, money("3"));
    // SN-3 is missing because its entry was cancelled; the others keep the order in which they
    // were added.
    EXPECT_EQ(recorded[0].serials, (QStringList{QStringLiteral("SN-1;2"), QStringLiteral("SN-2;1")}));
}

TEST_P(ProductChangeStorageFormTest, ShipmentSerialsAreLookedUpInTheChosenWarehouse)
{
    addStock(db(), QStringLiteral("N-SB"), QStringLiteral("P-S"), QStringLiteral("S-B"), money("1"));
    // The serial belongs to the stock row N-SB, so it can be found only through P-S in warehouse
    // S-B.
    addSerial(db(), QStringLiteral("N-SB"), QStringLiteral("SN-B"), 1);
    makeCurrent(QStringLiteral("P-S"));
    auto form = open(CSTShipment);
    choose(*form, QStringLiteral("北京仓"));

    TSelect_ProductType mode = SPTStock;
    whenModalShowsOnce<TSetProduct_SerialForm>([&](TSetProduct_SerialForm *serials) {
        mode = serials->Select_ProductType;
        // No units are typed here, yet the quantity and the recorded row below both come out as 1.
        serials->Edit_Name->setText(QStringLiteral("SN-B"));
        serials->Button_Add->click();
        serials->KzButton1->click();
    });
    form->KzButton3->click();
    // The kind of movement picks the mode of the serial dialog: a shipment opens it with SPTSale,
    // a stock in with SPTStock.
    EXPECT_EQ(mode, SPTSale);
    EXPECT_EQ(form->Edit_Num->text(), QStringLiteral("1"));
    form->Edit_Price->setText(QStringLiteral("120"));
    form->KzButton1->click();
    ASSERT_EQ(recorded.size(), 1) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(recorded[0].num, money("-1"));
    EXPECT_EQ(recorded[0].serials, QStringList{QStringLiteral("SN-B;1")});
}

TEST_P(ProductChangeStorageFormTest, Screenshot)
{
    makeCurrent(QStringLiteral("P-S"));
    auto form = open(CSTStock);
    choose(*form, QStringLiteral("西安仓"));
    fill(*form, QStringLiteral("12.5"), QStringLiteral("4"));
    form->Edit_Memo->setPlainText(QStringLiteral("年底盘点补录"));
    // The suffix keeps the picture of one database from overwriting that of the other.
    const QString suffix = GetParam() == TestRoad::LocalSqlite ? QString() : QStringLiteral("-pg");
    kzGrabWidget(form.get(), QStringLiteral("Product_ChangeStorageForm") + suffix);
    // Every caption and value shows whole.
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (!label->isHidden() && !label->text().isEmpty()) {
            // The size hint is the width the text needs; a narrower label would cut its caption or
            // value. Hidden and empty labels are left out, as nothing of them can be cut.
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
    }
}

// Runs each test above once per database. Without an instantiation no TEST_P body would run at
// all.
INSTANTIATE_TEST_SUITE_P(Roads, ProductChangeStorageFormTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace

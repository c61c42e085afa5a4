// The product editor, offscreen, on a local SQLite file and on the throwaway
// PostgreSQL: its checks in order (each keeps the dialog open as typed and
// saves nothing), the tick-box rules, the numbering claimed at save, the
// hidden cost, view mode, the picture, and the copy into the caller's list.
#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "ProductEditorsFixture.h"
#include "TestRows.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/ProductImageBox.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/Product_TypeAttribute.h"
#include "client/products/Select_ProductType.h"
#include "client/products/SetProduct.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/LookupForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

// The type that newForm() and insertProduct() use. Its name is kept beside it because the form
// takes both, and the tests compare the name that is displayed.
const QString kType = QStringLiteral("T-1");
const QString kTypeName = QStringLiteral("笔记本电脑");

using FormPtr = std::unique_ptr<TSetProductForm, FreeForm>;

// Plays the window that opens the editor: `list` is the caller's product list, newForm() and
// editForm() hand it to the form as SourceDataSet, fill() and pressOK() act as the user. A test
// then looks at three places: the database, `list`, and what the form still shows.
class SetProductFormTest : public ProductEditorsTest
{
protected:
    void SetUp() override
    {
        ProductEditorsTest::SetUp();
        // The base SetUp() can skip or fail and still return here, so this keeps the inserts from
        // running without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        kzInsertRowType(kType, kTypeName);
        // The list has the columns of Product and two more that the table lacks. They stand for
        // what a caller's list shows beside the product itself: the type's name, which the form
        // must fill, and an amount, which it must leave alone.
        kzOpenLikeTable(list, QStringLiteral("Product"),
                        {{QStringLiteral("Product_Type_Name"), KzFieldType::String, 100},
                         {QStringLiteral("Product_Num_Amount"), KzFieldType::Float, 0}});
    }

    void kzInsertRowType(const QString &id, const QString &name)
    {
        // The parent is fixed to '1', the id the tests give to the tree's root. p() supplies the
        // placeholder text, so the same statement serves both databases with its values bound.
        exec(QStringLiteral("insert into Product_Type (Product_Type_ID, Product_Type_Name, Product_Type_ParentID) "
                            "values (%1, %2, '1')")
                 .arg(p(1), p(2)),
             {id, name});
    }
    void insertProduct(const QString &id, const QString &serialNO, bool isStorage = true)
    {
        // Goes past the editor, so it can also play another client that stores a product while a
        // dialog is open. The name is 商品 followed by the number, which tests rely on: "NO-1" gives
        // 商品NO-1. Cost 5 and price 8 pass the price check, so such a product can be opened and
        // saved unchanged.
        exec(QStringLiteral("insert into Product (Product_ID, Product_Type_ID, Product_SerialNO, Product_Name, "
                            "Product_Cost, Product_Price, Product_IsStorage, Product_UseSerial, Product_Upperlimit, "
                            "Product_Lowerlimit) values (%1, %2, %3, %4, 5, 8, %5, %6, 0, 0)")
                 .arg(p(1), p(2), p(3), p(4), p(5), p(6)),
             {id, kType, serialNO, QStringLiteral("商品") + serialNO, isStorage, false});
    }

    // The row is started before the form gets the caller's list and is shown. `list` belongs to
    // the fixture and so outlives the forms that tests hold in local variables.
    FormPtr newForm()
    {
        FormPtr form(CreateForm<TSetProductForm>());
        form->NewProduct(kType, kTypeName);
        form->SourceDataSet = &list;
        form->show();
        return form;
    }
    // With `view` set the same loaded product is shown locked, so view mode differs from editing
    // by that one call.
    FormPtr editForm(const QString &id, bool view = false)
    {
        FormPtr form(CreateForm<TSetProductForm>());
        form->LoadProduct(id);
        form->SourceDataSet = &list;
        form->setView(view);
        form->show();
        return form;
    }
    // Fills the base page as a user would; an empty text clears the box.
    void fill(TSetProductForm &form, const QString &name, const QString &cost, const QString &price)
    {
        // Stock box, limits and number are left as the form opened them; a test that needs them
        // changes them itself.
        typeText(form.Edit_Product_Name, name);
        typeText(form.Edit_Product_Cost, cost);
        typeText(form.Edit_Product_Price, price);
    }
    // OK as the user presses it: the message shown, empty when none.
    QString pressOK(TSetProductForm &form)
    {
        // Earlier messages are dropped first, so the text returned belongs to this press. Should
        // one press show several, the last is returned.
        messages.errors.clear();
        form.KzButton1->click();
        return messages.errors.isEmpty() ? QString() : messages.errors.last();
    }
    // Counts the whole table, whatever the type, so tests that expect 0 or 1 must start from an
    // empty one.
    qint64 products() { return count(QStringLiteral("select count(*) from Product")); }

    // Written by the form after a successful save, so an unchanged list is part of the proof that
    // a refusal or a cancel had no effect.
    KzDataSet list;
};

// ---------------------------------------------------------------- the checks

struct EntryCase
{
    // Text as typed: an empty string clears the box, which is a different case from "0".
    const char *cost, *price, *upper, *lower;
    const char *refusal; // UI-text key; null: saved
};

TEST_P(SetProductFormTest, PricesAndLimitsAreCheckedInOrderAndARefusalSavesNothing)
{
    // A price equal to the cost is the lowest that passes: 10 against 10 saves, 9.99 is refused.
    // Limits of 0 and 0 pass, but a lower limit of 5 above an upper limit of 0 does not, and a
    // cleared limit is refused with the same message as a wrong one.
    const QList<EntryCase> cases = {
        {"10", "10", "0", "0", nullptr},
        {"10", "9.99", "0", "0", "ProductManagerForm_PriceError"},
        {"", "10", "0", "0", "ProductManagerForm_PriceEmpty"},
        {"10", "", "0", "0", "ProductManagerForm_PriceEmpty"},
        {"10", "12", "0", "5", "ProductManagerForm_UpperlimitError"},
        {"10", "12", "", "0", "ProductManagerForm_UpperlimitError"},
        {"10", "12", "0", "", "ProductManagerForm_UpperlimitError"},
        {"10", "12", "20", "5", nullptr},
        // The price check comes before the limits.
        {"10", "9", "0", "5", "ProductManagerForm_PriceError"},
    };
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(std::string(c.cost) + "/" + c.price + " limits " + c.upper + "/" + c.lower);
        // An accepted case leaves a product in the table and in the list, so both are emptied
        // before the next one counts them.
        exec(QStringLiteral("delete from Product"));
        list.EmptyDataSet();
        FormPtr form = newForm();
        fill(*form, QStringLiteral("服务器"), QString::fromLatin1(c.cost), QString::fromLatin1(c.price));
        // The limit boxes are disabled until the product is stock-kept, so the box has to be
        // ticked before anything is typed into them.
        form->Edit_Product_IsStorage->click();
        typeText(form->Edit_Product_Upperlimit, QString::fromLatin1(c.upper));
        typeText(form->Edit_Product_Lowerlimit, QString::fromLatin1(c.lower));
        const QString shown = pressOK(*form);
        if (c.refusal) {
            EXPECT_EQ(shown, kzUiText(QString::fromLatin1(c.refusal)));
            // The form must not be accepted, which together with the name still in its box shows
            // that the user can correct the entry and press OK again.
            EXPECT_NE(form->result(), QDialog::Accepted);
            EXPECT_EQ(products(), 0);
            EXPECT_EQ(form->Edit_Product_Name->text(), QStringLiteral("服务器")) << "kept as typed";
            EXPECT_EQ(list.RecordCount(), 0);
        } else {
            EXPECT_EQ(shown, QString());
            EXPECT_EQ(form->result(), QDialog::Accepted);
            EXPECT_EQ(products(), 1);
        }
    }
}

TEST_P(SetProductFormTest, ANameOfBlanksIsRefusedAfterThePriceChecks)
{
    FormPtr form = newForm();
    // Cost 1 and price 2 are in order, so the name is the one thing left to refuse.
    fill(*form, QStringLiteral("   "), QStringLiteral("1"), QStringLiteral("2"));
    EXPECT_EQ(pressOK(*form), kzUiText(QStringLiteral("ProductManagerForm_ProductEmpty")));
    EXPECT_EQ(products(), 0);
    typeText(form->Edit_Product_Name, QString());
    // Now both are wrong: the name is empty and 0.5 is below the cost of 1. The price message has
    // to win, which fixes the order of the two checks.
    typeText(form->Edit_Product_Price, QStringLiteral("0.5"));
    EXPECT_EQ(pressOK(*form), kzUiText(QStringLiteral("ProductManagerForm_PriceError")));
}

// ---------------------------------------------------------------- tick boxes

TEST_P(SetProductFormTest, SerialNumbersImplyStockAndTheLimitsFollowTheStockBox)
{
    FormPtr form = newForm();
    EXPECT_FALSE(form->Edit_Product_Upperlimit->isEnabled());
    // One click must do three things: tick the serial box, tick the stock box with it, and through
    // that enable both limits. Unticking the stock box afterwards has to lock the limits again.
    form->Edit_Product_UseSerial->click();
    EXPECT_TRUE(form->Edit_Product_IsStorage->isChecked());
    EXPECT_TRUE(form->Edit_Product_Upperlimit->isEnabled());
    EXPECT_TRUE(form->Edit_Product_Lowerlimit->isEnabled());
    form->Edit_Product_IsStorage->click();
    EXPECT_FALSE(form->Edit_Product_Lowerlimit->isEnabled());
}

struct FlagCase
{
    // Object names of the boxes. They are looked up on the form, so the order of the clicks is
    // part of the case.
    QList<const char *> clicks; // boxes in the order clicked
    bool isStorage, useSerial;  // as saved
};

TEST_P(SetProductFormTest, TheSavedStockFlagsAreConsistent)
{
    // In the third case the first click ticks both boxes and the second unticks the stock box. The
    // saved row must then hold neither flag, as serial numbers are not kept for a product without
    // stock.
    const QList<FlagCase> cases = {
        {{"Edit_Product_UseSerial"}, true, true},
        {{"Edit_Product_IsStorage"}, true, false},
        // Serials without stock make no sense: the stock box wins.
        {{"Edit_Product_UseSerial", "Edit_Product_IsStorage"}, false, false},
        {{}, false, false},
    };
    for (const FlagCase &c : cases) {
        exec(QStringLiteral("delete from Product"));
        FormPtr form = newForm();
        fill(*form, QStringLiteral("扫描枪"), QStringLiteral("3"), QStringLiteral("4"));
        for (const char *box : c.clicks)
            form->findChild<QCheckBox *>(QString::fromLatin1(box))->click();
        ASSERT_EQ(pressOK(*form), QString());
        auto saved = kzTestRows(db(), QStringLiteral("select Product_IsStorage, Product_UseSerial from Product"));
        ASSERT_EQ(saved->RecordCount(), 1);
        EXPECT_EQ(saved->FieldByName(QStringLiteral("Product_IsStorage")).AsBoolean(), c.isStorage);
        EXPECT_EQ(saved->FieldByName(QStringLiteral("Product_UseSerial")).AsBoolean(), c.useSerial);
    }
}

// ---------------------------------------------------------------- saving

TEST_P(SetProductFormTest, TheSavedProductReachesTheDatabaseAndTheCallersList)
{
    // A row that is already there shows that a new product is appended and replaces nothing: the
    // list ends with two rows. It is added unlogged, so the ChangeCount() of 0 at the end speaks
    // for the form's copy.
    list.AppendUnlogged({{QStringLiteral("Product_ID"), QStringLiteral("OTHER")},
                         {QStringLiteral("Product_Name"), QStringLiteral("别的")}});
    FormPtr form = newForm();
    // The quote and the percent sign must reach the table and come back unchanged.
    fill(*form, QStringLiteral("激光打印机 O'Neil 100%"), QStringLiteral("1200.5"), QStringLiteral("1500"));
    typeText(form->Edit_Product_Spec, QStringLiteral("A4_彩色"));
    // The array counts from 0 and the columns from 1, so index 5 is Product_TextCustom6.
    typeText(form->Edit_Product_TextCustom[5], QStringLiteral("自定义六"));
    // The id is already in the row while the form is open, so it can be read before the save and
    // used to find the stored product.
    const QString id = form->ClientDataSet1.FieldByName(QStringLiteral("Product_ID")).AsString();
    ASSERT_EQ(pressOK(*form), QString());

    auto saved = kzTestRows(db(), QStringLiteral("select * from Product where Product_ID=%1").arg(p(1)), {id});
    ASSERT_EQ(saved->RecordCount(), 1);
    EXPECT_EQ(saved->FieldByName(QStringLiteral("Product_Name")).AsString(), QStringLiteral("激光打印机 O'Neil 100%"));
    EXPECT_EQ(saved->FieldByName(QStringLiteral("Product_Spec")).AsString(), QStringLiteral("A4_彩色"));
    EXPECT_EQ(saved->FieldByName(QStringLiteral("Product_TextCustom6")).AsString(), QStringLiteral("自定义六"));
    EXPECT_EQ(saved->FieldByName(QStringLiteral("Product_Cost")).AsCurrency(), money("1200.5"));
    EXPECT_EQ(saved->FieldByName(QStringLiteral("Product_Type_ID")).AsString(), kType);
    // No number was typed, so this one was filled in by the save.
    EXPECT_FALSE(saved->FieldByName(QStringLiteral("Product_SerialNO")).AsString().isEmpty());

    ASSERT_EQ(list.RecordCount(), 2);
    ASSERT_TRUE(list.Locate(QStringLiteral("Product_ID"), id));
    // The type's name is not stored with the product. The form has to put it into the caller's row
    // so that the list can show it without being read again.
    EXPECT_EQ(list.FieldByName(QStringLiteral("Product_Type_Name")).AsString(), kTypeName);
    EXPECT_EQ(list.FieldByName(QStringLiteral("Product_Price")).AsCurrency(), money("1500"));
    EXPECT_EQ(list.ChangeCount(), 0) << "the copy is not saved a second time";
}

TEST_P(SetProductFormTest, EditingReplacesTheListRowAndCancelDropsEveryChange)
{
    insertProduct(QStringLiteral("P-1"), QStringLiteral("NO-1"));
    // The old name and the amount differ from what the database holds, so it can be told
    // afterwards which columns were replaced and which were kept.
    list.AppendUnlogged({{QStringLiteral("Product_ID"), QStringLiteral("P-1")},
                         {QStringLiteral("Product_Name"), QStringLiteral("旧名")},
                         {QStringLiteral("Product_Num_Amount"), 7.0}});
    {
        FormPtr form = editForm(QStringLiteral("P-1"));
        typeText(form->Edit_Product_Name, QStringLiteral("取消的名字"));
        form->KzButton2->click();
        // Cancel must leave the row neither in edit mode nor with logged changes, and the box goes
        // back to the stored name.
        EXPECT_FALSE(kzEditing(form->ClientDataSet1));
        EXPECT_EQ(form->ClientDataSet1.ChangeCount(), 0);
        EXPECT_EQ(form->Edit_Product_Name->text(), QStringLiteral("商品NO-1"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product where Product_Name='商品NO-1'")), 1);
    EXPECT_EQ(list.FieldByName(QStringLiteral("Product_Name")).AsString(), QStringLiteral("旧名"));

    FormPtr form = editForm(QStringLiteral("P-1"));
    EXPECT_EQ(form->Edit_Product_SerialNO->text(), QStringLiteral("NO-1"));
    typeText(form->Edit_Product_Name, QStringLiteral("新名"));
    ASSERT_EQ(pressOK(*form), QString());
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Product where Product_Name='新名' and Product_SerialNO='NO-1'")), 1);
    // Still one row: the product was found by its id and overwritten where it stood, not appended.
    ASSERT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(list.FieldByName(QStringLiteral("Product_Name")).AsString(), QStringLiteral("新名"));
    EXPECT_EQ(list.FieldByName(QStringLiteral("Product_Num_Amount")).AsFloat(), 7.0) << "a list-only column stays";
}

TEST_P(SetProductFormTest, AServerErrorKeepsTheDialogOpenAndTheListUntouched)
{
    // Prefix P with four digits. With P0001 stored, the new form proposes P0002.
    option(QStringLiteral("ProductNO"), QStringLiteral("P"), 4);
    option(QStringLiteral("AutoCreateProduct_SerialNO"), QStringLiteral("yes"));
    insertProduct(QStringLiteral("P-1"), QStringLiteral("P0001"));
    // The database itself refuses a second product of a name.
    exec(QStringLiteral("create unique index ux_test_product_name on Product (Product_Name)"));
    FormPtr form = newForm();
    EXPECT_EQ(form->Edit_Product_SerialNO->text(), QStringLiteral("P0002"));
    // Another client takes the proposed number while the dialog is open, so the save must move on
    // to P0003. That makes the number shown after the failure telling: P0002 again and not the one
    // claimed.
    insertProduct(QStringLiteral("MEANWHILE"), QStringLiteral("P0002"));
    // The name is the one insertProduct() gave to P-1, so the unique index refuses the insert
    // after all the form's own checks have passed.
    fill(*form, QStringLiteral("商品P0001"), QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_NE(pressOK(*form), QString());
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(list.RecordCount(), 0);
    // The two rows stored by the test itself, P-1 and MEANWHILE; the failed save added none.
    EXPECT_EQ(products(), 2);
    // The save had claimed P0003; rolled back, the row shows what it showed before.
    EXPECT_EQ(form->Edit_Product_SerialNO->text(), QStringLiteral("P0002"));
    // The same form saves once the name is free. It gets P0003, so the failed attempt did not use
    // that number up.
    typeText(form->Edit_Product_Name, QStringLiteral("另一个"));
    ASSERT_EQ(pressOK(*form), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product where Product_SerialNO='P0003' and "
                                   "Product_Name='另一个'")),
              1);
    ASSERT_EQ(list.RecordCount(), 1);
}

// ---------------------------------------------------------------- numbering

struct NumberCase
{
    const char *what;
    bool automatic;
    QList<const char *> existing; // numbers stored before the dialog opens
    const char *typed;            // null: the box left as it opens
    const char *takenMeanwhile;   // stored by another client while the dialog is open
    const char *saved;            // null: refused
    const char *refusal;          // the message, "%s" filled with the typed number
};

TEST_P(SetProductFormTest, TheSaveClaimsItsNumberWithThePrefixAndLength)
{
    // Just numbers of the prefix and exactly four digits count as the series: with P0007 stored,
    // Q0100, P00009 and P12 are passed over and the next is P0008. After P9999 there is no further
    // four-digit number, so the save is refused. Typed numbers need not follow the series, as X-01
    // shows, but must be free whatever their case.
    const QList<NumberCase> cases = {
        {"automatic, next after the highest of the series",
         true,
         {"P0007", "Q0100", "P00009", "P12"},
         nullptr,
         nullptr,
         "P0008",
         nullptr},
        {"automatic, the shown number was taken meanwhile", true, {"P0007"}, nullptr, "P0008", "P0009", nullptr},
        {"automatic, first of the series", true, {}, nullptr, nullptr, "P0001", nullptr},
        {"automatic, all nines in use",
         true,
         {"P9998", "P9999"},
         nullptr,
         nullptr,
         nullptr,
         "DM_ClientForm_GetSerialNOError"},
        {"typed, kept as typed", false, {"P0007"}, "X-01", nullptr, "X-01", nullptr},
        {"left empty, filled at save", false, {"P0007"}, nullptr, nullptr, "P0008", nullptr},
        {"typed, already held", false, {"P0007"}, "P0007", nullptr, nullptr, "SetProductForm_NumberTaken"},
        {"typed, held in another case", false, {"P0007"}, "p0007", nullptr, nullptr, "SetProductForm_NumberTaken"},
    };
    option(QStringLiteral("ProductNO"), QStringLiteral("P"), 4);
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from Product"));
        // Set before newForm(), because the form opens with its number box locked or free
        // according to this option.
        option(QStringLiteral("AutoCreateProduct_SerialNO"),
               c.automatic ? QStringLiteral("yes") : QStringLiteral("no"));
        int n = 0;
        for (const char *number : c.existing)
            insertProduct(QStringLiteral("E-%1").arg(++n), QString::fromLatin1(number));
        FormPtr form = newForm();
        EXPECT_EQ(form->Edit_Product_SerialNO->isReadOnly(), c.automatic);
        if (c.typed)
            typeText(form->Edit_Product_SerialNO, QString::fromLatin1(c.typed));
        // Stored after the form has proposed its number. With P0007 present it showed P0008; as
        // that is now taken, the save has to claim P0009.
        if (c.takenMeanwhile)
            insertProduct(QStringLiteral("MEANWHILE"), QString::fromLatin1(c.takenMeanwhile));
        // Counted after the meanwhile row, so a refused case can expect exactly this number again.
        const qint64 before = products();
        fill(*form, QStringLiteral("新商品"), QStringLiteral("1"), QStringLiteral("2"));
        const QString shown = pressOK(*form);
        if (c.saved) {
            EXPECT_EQ(shown, QString());
            EXPECT_EQ(count(QStringLiteral("select count(*) from Product where Product_SerialNO=%1 and "
                                           "Product_Name='新商品'")
                                .arg(p(1)),
                            {QString::fromLatin1(c.saved)}),
                      1);
            ASSERT_EQ(list.RecordCount(), 1);
            EXPECT_EQ(list.FieldByName(QStringLiteral("Product_SerialNO")).AsString(), QString::fromLatin1(c.saved));
        } else {
            // The message names the typed number where it has a place for one. In the case of the
            // used-up series nothing was typed; the null pointer then gives an empty text.
            EXPECT_EQ(
                shown,
                kzUiText(QString::fromLatin1(c.refusal)).replace(QLatin1String("%s"), QString::fromLatin1(c.typed)));
            EXPECT_EQ(products(), before);
            EXPECT_NE(form->result(), QDialog::Accepted);
        }
        // Each saved case expects to find its product alone in the list, so the copy is removed
        // before the next round.
        list.EmptyDataSet();
    }
}

// ---------------------------------------------------------------- rights and view

TEST_P(SetProductFormTest, WithoutTheCostRightTheCostIsHiddenYetRequired)
{
    // The case with the right runs first, under the login the fixture starts with, where the 63
    // merely labels the case. The limited login replaces it in the second round and is not undone,
    // so the order of the two matters.
    for (const auto &[bits, seesCost] : QList<QPair<int, bool>>{{63, true}, {15, false}}) {
        SCOPED_TRACE(bits);
        if (!seesCost)
            loginLimited({{QStringLiteral("rcGoodsCost"), bits}});
        FormPtr form = newForm();
        EXPECT_EQ(form->Edit_Product_Cost->isVisible(), seesCost);
        EXPECT_EQ(form->labelOf(QStringLiteral("Product_Cost"))->isVisible(), seesCost);
        typeText(form->Edit_Product_Name, QStringLiteral("无成本"));
        typeText(form->Edit_Product_Price, QStringLiteral("5"));
        // The cost was never typed, and the refusal is the same for both users: the form does not
        // quietly store a missing cost for someone who cannot see the box.
        EXPECT_EQ(pressOK(*form), kzUiText(QStringLiteral("ProductManagerForm_PriceEmpty")));
        EXPECT_EQ(products(), 0);
    }
}

TEST_P(SetProductFormTest, ViewModeLocksEveryEditorAndHidesTheButtons)
{
    insertProduct(QStringLiteral("P-1"), QStringLiteral("NO-1"));
    FormPtr form = editForm(QStringLiteral("P-1"), true);
    // Other widgets may contain line edits of their own, so just those named as the form's editors
    // are checked. The memo and the tick boxes are not line edits and are asked for separately
    // below.
    for (QWidget *editor : form->findChildren<QLineEdit *>()) {
        if (editor->objectName().startsWith(QLatin1String("Edit_"))) {
            EXPECT_TRUE(TSetProductForm::editorReadOnly(editor)) << editor->objectName().toStdString();
        }
    }
    EXPECT_TRUE(TSetProductForm::editorReadOnly(form->Edit_Product_Memo));
    EXPECT_TRUE(TSetProductForm::editorReadOnly(form->Edit_Product_IsStorage));
    EXPECT_TRUE(TSetProductForm::editorReadOnly(form->Edit_Product_UseSerial));
    for (TKzDBButtonEdit *box : form->findChildren<TKzDBButtonEdit *>()) {
        // A box without such a button passes, because there is nothing to hide.
        if (auto *button = box->findChild<QAction *>(QStringLiteral("ButtonEditButton"))) {
            EXPECT_FALSE(button->isVisible()) << box->objectName().toStdString();
        }
    }
    EXPECT_TRUE(form->Edit_Product_Image->isReadOnly());
    EXPECT_FALSE(form->Edit_Product_Image->Button_LoadImage->isVisible());
    // OK in view mode closes the form as accepted and without a message; the stored name is then
    // shown to be unchanged.
    ASSERT_EQ(pressOK(*form), QString());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product where Product_Name='商品NO-1'")), 1);
}

TEST_P(SetProductFormTest, AUsedProductKeepsItsStockFlagWhileOtherEditsSave)
{
    // Order lines of the product were written under its stock flag.
    insertProduct(QStringLiteral("P-1"), QStringLiteral("NO-1"));
    insertProduct(QStringLiteral("P-2"), QStringLiteral("NO-2"));
    // This one row makes P-1 a used product, while P-2 has none and serves as the counterpart that
    // may still change.
    exec(QStringLiteral("insert into Stock_Detail (Stock_Detail_ID, Product_ID) values ('SD-1', 'P-1')"));
    for (const auto &[id, refused] :
         QList<QPair<QString, bool>>{{QStringLiteral("P-1"), true}, {QStringLiteral("P-2"), false}}) {
        SCOPED_TRACE(id.toStdString());
        FormPtr form = editForm(id);
        form->Edit_Product_IsStorage->click();
        EXPECT_EQ(pressOK(*form),
                  refused ? kzUiText(QStringLiteral("ProductManagerForm_CheckProductStateError")) : QString());
        // `refused` doubles as the expected flag. Both products start stock-kept, so P-1, whose
        // change is refused, must still hold true, and P-2, whose change is saved, false.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Product where Product_ID=%1 and Product_IsStorage=%2")
                            .arg(p(1), p(2)),
                        {id, refused}),
                  1);
        if (refused) {
            // Put back, the other edits save.
            form->Edit_Product_IsStorage->click();
            // The same form goes on after the refusal: with the flag back at its stored value, the
            // used product no longer stands in the way of the memo.
            typeText(form->Edit_Product_Memo, QStringLiteral("备注已改"));
            EXPECT_EQ(pressOK(*form), QString());
            EXPECT_EQ(count(QStringLiteral("select count(*) from Product where Product_ID='P-1' and "
                                           "Product_Memo='备注已改'")),
                      1);
        }
    }
}

// ---------------------------------------------------------------- picture

TEST_P(SetProductFormTest, APictureIsStoredAsJpegAndShownAgain)
{
    QTemporaryDir dir;
    // Width and height differ, so a swapped or scaled picture would show in the size check at the
    // end.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(image.save(png));
    // The name promises a JPEG and the content is plain text, so a loader that trusted the
    // extension would be caught.
    const QString notAPicture = dir.filePath(QStringLiteral("note.jpg"));
    {
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }

    FormPtr form = newForm();
    fill(*form, QStringLiteral("有图商品"), QStringLiteral("1"), QStringLiteral("1"));
    // After the error the same box accepts a real picture, so a failed load does not spoil the
    // form.
    EXPECT_THROW(form->Edit_Product_Image->loadFromFile(notAPicture), KzError);
    form->Edit_Product_Image->loadFromFile(png);
    EXPECT_TRUE(form->Edit_Product_Image->showsPicture());
    const QString id = form->ClientDataSet1.FieldByName(QStringLiteral("Product_ID")).AsString();
    ASSERT_EQ(pressOK(*form), QString());

    auto saved =
        kzTestRows(db(), QStringLiteral("select Product_Image from Product where Product_ID=%1").arg(p(1)), {id});
    const QByteArray bytes = saved->FieldByName(QStringLiteral("Product_Image")).AsBytes();
    // The three bytes that open a JPEG stream. The file loaded was a PNG, so the picture was
    // converted on its way to the database.
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF")) << "a JPEG stream";
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(bytes, "JPEG"));
    EXPECT_EQ(stored.size(), QSize(64, 48));

    FormPtr again = editForm(id);
    EXPECT_TRUE(again->Edit_Product_Image->showsPicture());
    // Clearing must be saved as null, not as an empty value, since the count below asks for null.
    again->Edit_Product_Image->clear();
    ASSERT_EQ(pressOK(*again), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product where Product_Image is null")), 1);
}

// ---------------------------------------------------------------- type picker

TEST_P(SetProductFormTest, TheTypePickerWritesAChosenTypeButNotTheRoot)
{
    kzInsertRowType(QStringLiteral("T-2"), QStringLiteral("台式机"));
    QTreeWidget tree;
    // The tree owns its nodes once they are added. The attributes are held by shared pointers,
    // which lets a copied tree refer to the same ones.
    auto *root = new TProductTypeNode(
        std::make_shared<TProduct_TypeAttribute>(QStringLiteral("全部"), QStringLiteral("1"), QString()));
    tree.addTopLevelItem(root);
    auto *laptops =
        new TProductTypeNode(std::make_shared<TProduct_TypeAttribute>(kTypeName, kType, QStringLiteral("1")));
    root->addChild(laptops);
    auto *desktops = new TProductTypeNode(
        std::make_shared<TProduct_TypeAttribute>(QStringLiteral("台式机"), QStringLiteral("T-2"), QStringLiteral("1")));
    // Hung below the laptops to give a path of three levels, although its attribute names the root
    // as parent. The picker is expected to follow the nodes as they stand in the tree.
    laptops->addChild(desktops);

    struct PickCase
    {
        QStringList path; // node texts from the root
        QString id, name;
    };
    // The last case picks the root: OK still closes the picker, but the form keeps the type it was
    // opened with, because the root stands for all types and is none itself.
    const QList<PickCase> cases = {
        {{QStringLiteral("全部"), kTypeName, QStringLiteral("台式机")},
         QStringLiteral("T-2"),
         QStringLiteral("台式机")},
        {{QStringLiteral("全部"), kTypeName}, kType, kTypeName},
        {{QStringLiteral("全部")}, kType, kTypeName},
    };
    for (const PickCase &c : cases) {
        SCOPED_TRACE(c.path.join(u'/').toStdString());
        FormPtr form = newForm();
        std::unique_ptr<TSelect_ProductTypeForm, FreeForm> picker(CreateForm<TSelect_ProductTypeForm>());
        picker->CopyTree(tree);
        // The picker writes into the form's own row, so the form's type box shows the new name
        // without being told.
        picker->Dataset = &form->ClientDataSet1;
        QTreeWidgetItem *node = picker->TreeView1->topLevelItem(0);
        // Starts at 1 because the first text of the path is the root, which is already the current
        // node.
        for (int i = 1; i < c.path.size(); ++i) {
            QTreeWidgetItem *next = nullptr;
            for (int k = 0; k < node->childCount(); ++k)
                if (node->child(k)->text(0) == c.path[i])
                    next = node->child(k);
            ASSERT_NE(next, nullptr);
            node = next;
        }
        picker->TreeView1->setCurrentItem(node);
        picker->KzButton1->click();
        EXPECT_EQ(picker->result(), QDialog::Accepted);
        EXPECT_EQ(form->ClientDataSet1.FieldByName(QStringLiteral("Product_Type_ID")).AsString(), c.id);
        EXPECT_EQ(form->Edit_Product_Type_Name->text(), c.name);
    }
    // The copy shares the attributes: a rename in the window's tree reaches it.
    std::unique_ptr<TSelect_ProductTypeForm, FreeForm> picker(CreateForm<TSelect_ProductTypeForm>());
    picker->CopyTree(tree);
    // Renamed after the copy was made. Had CopyTree() duplicated the attributes, the picker would
    // still show the old name.
    kzTypeAttribute(desktops)->setProduct_TypeName(QStringLiteral("一体机"));
    EXPECT_EQ(kzTypeAttribute(picker->TreeView1->topLevelItem(0)->child(0)->child(0))->Product_TypeName(),
              QStringLiteral("一体机"));
}

TEST_P(SetProductFormTest, TheTypeButtonOpensThePickerOnTheWindowsTree)
{
    kzInsertRowType(QStringLiteral("T-2"), QStringLiteral("台式机"));
    QTreeWidget tree;
    auto *root = new TProductTypeNode(
        std::make_shared<TProduct_TypeAttribute>(QStringLiteral("全部"), QStringLiteral("1"), QString()));
    tree.addTopLevelItem(root);
    root->addChild(new TProductTypeNode(std::make_shared<TProduct_TypeAttribute>(
        QStringLiteral("台式机"), QStringLiteral("T-2"), QStringLiteral("1"))));
    // The shared instance keeps a plain pointer to this local tree, so it is set back to null
    // below, before the tree goes out of scope and a later test could reach it.
    TProductManagerDMForm::Instance()->TypeTree = &tree;

    FormPtr form = newForm();
    // Armed before the signal is sent, because the picker is modal and the emit does not return
    // until it has closed.
    whenModalShows([](QWidget *modal) {
        auto *picker = qobject_cast<TSelect_ProductTypeForm *>(modal);
        if (!picker) {
            ADD_FAILURE() << "not the type picker: " << modal->objectName().toStdString();
            // A wrong dialog is closed after the failure is noted, so that the test ends and does
            // not wait in the dialog's loop.
            modal->close();
            return;
        }
        picker->TreeView1->setCurrentItem(picker->TreeView1->topLevelItem(0)->child(0));
        picker->KzButton1->click();
    });
    // Sends the signal of the box's button directly, which runs what the form has connected to it
    // without a mouse click.
    Q_EMIT form->Edit_Product_Type_Name->ButtonClick();
    TProductManagerDMForm::Instance()->TypeTree = nullptr;
    EXPECT_EQ(form->ClientDataSet1.FieldByName(QStringLiteral("Product_Type_ID")).AsString(), QStringLiteral("T-2"));
    EXPECT_EQ(form->Edit_Product_Type_Name->text(), QStringLiteral("台式机"));
}

TEST_P(SetProductFormTest, ALookupButtonOpensTheListOfItsOwnField)
{
    // The one lookup value stored for this field, so the list has a row to take when it opens.
    kzInsertLookup(db(), QStringLiteral("L-1"), QStringLiteral("Product_Unit"), QStringLiteral("台"));
    FormPtr form = newForm();
    QString listed;
    whenModalShows([&listed](QWidget *modal) {
        auto *lookup = qobject_cast<TLookupForm *>(modal);
        if (!lookup) {
            ADD_FAILURE() << "not the lookup list: " << modal->objectName().toStdString();
            modal->close();
            return;
        }
        // The field name is read while the list is open and compared afterwards. It shows that the
        // button asked for its own field's values, not for those of another box.
        listed = lookup->LookupFieldName();
        lookup->SelectClick();
    });
    Q_EMIT form->Edit_Product_Unit->ButtonClick();
    EXPECT_EQ(listed, QStringLiteral("Product_Unit"));
    EXPECT_EQ(form->Edit_Product_Unit->text(), QStringLiteral("台"));
}

// Runs the tests above on each of the roads that the shared fixture defines for the product
// editors.
INSTANTIATE_TEST_SUITE_P(Roads, SetProductFormTest, PRODUCT_EDITORS_ROADS);

} // namespace

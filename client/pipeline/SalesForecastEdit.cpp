/*
 * Builds and runs the modal dialog that edits one sales forecast row in a data set lent by the
 * caller. The constructor creates the boxes, lays them out, binds them to fields and hooks the
 * arithmetic to quantity, price and amount before InitUI() sets captions and the currency box.
 * While the dialog is open, the arithmetic reads and writes the data set's fields, not the boxes,
 * and CanChange keeps one calculation from starting another. OK first settles a box that was
 * changed but not left, then checks the product and posts; Cancel switches the arithmetic off
 * before the base class takes over.
 */
#include "client/pipeline/SalesForecastEdit.h"
#include "client/widgets/KzFormUtils.h"

#include <QScopeGuard>

#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/pipeline/ProjectDialogs.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDropDownComboBox.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"

namespace {

// Turns a column's part name into its caption key: "Num" gives
// "CustomerForm_Grid_SalesForecast_Num". The dialog thereby shares its captions with that grid.
QString columnKey(const QString &part)
{
    return QStringLiteral("CustomerForm_Grid_SalesForecast_") + part;
}

} // namespace

void TSalesForecastEditForm::layOutPages()
{
    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    const auto key = [](const char *part) { return columnKey(QString::fromLatin1(part)); };
    using namespace KzLayouting;
    // Four grid columns hold two pairs of label and box per row. The product fills row 0, four
    // rows of pairs follow, and the memo lands in row 5, which is why row 5 gets the stretch.
    // Adding or removing a pair above the memo means adjusting that number.
    layOutPage(TabBase,
               Grid{labelled(f("SalesForecast_Product"), Edit_SalesForecast_Product, key("Product"), 0, 3),
                    labelled(f("SalesForecast_Num"), Edit_SalesForecast_Num, key("Num")),
                    labelled(f("SalesForecast_Price"), Edit_SalesForecast_Price, key("Price")),
                    labelled(f("SalesForecast_Sum"), Edit_SalesForecast_Sum, key("Sum")),
                    labelled(f("SalesForecast_Feasibility"), Edit_SalesForecast_Feasibility, key("Feasibility")),
                    labelled(f("SalesForecast_CreatedDate"), Edit_SalesForecast_CreatedDate, key("CreatedDate")),
                    labelled(f("SalesForecast_CompletedDate"), Edit_SalesForecast_CompletedDate, key("CompletedDate")),
                    labelled(f("SalesForecast_User"), Edit_SalesForecast_User, key("User")),
                    labelled(f("CurrencyFormat"), Edit_CurrencyFormat, QStringLiteral("MainForm_CurrencyFormat")),
                    labelled(f("SalesForecast_Memo"), Edit_SalesForecast_Memo, key("Memo"), 0, 3,
                             Qt::AlignTop | Qt::AlignRight),
                    Stretch{}, tickBox(f("SalesForecast_Completed"), Edit_SalesForecast_Completed, key("Completed"))}
                   .wrap(4)
                   .rowStretch(5, 1)
                   .columnStretch(1, 1)
                   .columnStretch(3, 1));
    // Taken once the page is laid out. InitUI() uses this pointer without a check, so the
    // constructor must call layOutPages() first.
    Label_CurrencyFormat = labelOf(f("CurrencyFormat"));

    // Builds field name and caption key from the same numbered column: "TextCustom" and 1 give
    // SalesForecast_TextCustom1 and the key ending in TextCustom1. The lists count from 0 and the
    // names from 1, hence i + 1 in the loops.
    const auto custom = [this](const QString &column, int number, QWidget *box) {
        const QString name = column + QString::number(number);
        return labelled(QStringLiteral("SalesForecast_") + name, box, columnKey(name));
    };
    Grid customPage = Grid{};
    for (int i = 0; i < 4; ++i)
        customPage.addItem(custom(QStringLiteral("TextCustom"), i + 1, Edit_SalesForecast_TextCustom[i]))
            .addItem(custom(QStringLiteral("Select"), i + 1, Edit_SalesForecast_Select[i]));
    for (int i = 0; i < 2; ++i)
        customPage.addItem(custom(QStringLiteral("DateCustom"), i + 1, Edit_SalesForecast_DateCustom[i]))
            .addItem(custom(QStringLiteral("NumberCustom"), i + 1, Edit_SalesForecast_NumberCustom[i]));
    // The eight text and select boxes fill rows 0 to 3 and the four date and number boxes rows 4
    // and 5. The empty row 6 takes the spare height and keeps the boxes at the top.
    layOutPage(TabCustom, customPage.wrap(4).rowStretch(6, 1).columnStretch(1, 1).columnStretch(3, 1));
}

TSalesForecastEditForm::TSalesForecastEditForm(QWidget *AOwner) : KzProjectDialog(AOwner)
{
    setObjectName(QStringLiteral("SalesForecastEditForm"));
    setButtonKeys(QStringLiteral("SalesForecastEdit_Button1"), QStringLiteral("SalesForecastEdit_Button2"));
    TabBase = addPage(QStringLiteral("TabBase"));
    TabCustom = addPage(QStringLiteral("TabCustom"));

    Edit_SalesForecast_Product =
        newLookupBox(QStringLiteral("Edit_SalesForecast_Product"), QStringLiteral("BE_SalesForecast_Product"));
    Edit_SalesForecast_Num = kzNamed(new TKzDBEdit, QStringLiteral("Edit_SalesForecast_Num"));
    Edit_SalesForecast_Price = kzNamed(new TKzDBCurrencyEdit, QStringLiteral("Edit_SalesForecast_Price"));
    Edit_SalesForecast_Sum = kzNamed(new TKzDBCurrencyEdit, QStringLiteral("Edit_SalesForecast_Sum"));
    Edit_SalesForecast_CreatedDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_SalesForecast_CreatedDate"));
    Edit_SalesForecast_CompletedDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_SalesForecast_CompletedDate"));
    Edit_SalesForecast_Feasibility = kzNamed(new TKzComboBox, QStringLiteral("Edit_SalesForecast_Feasibility"));
    kzMakePercentBox(Edit_SalesForecast_Feasibility);
    Edit_CurrencyFormat = kzNamed(new TKzComboBox, QStringLiteral("Edit_CurrencyFormat"));
    Edit_SalesForecast_User = kzNamed(new TKzDropDownComboBox, QStringLiteral("Edit_SalesForecast_User"));
    Edit_SalesForecast_User->setEditable(true);
    Edit_SalesForecast_Memo = kzNamed(new TKzDBMemo, QStringLiteral("Edit_SalesForecast_Memo"));
    Edit_SalesForecast_Completed = kzNamed(new TKzDBCheckBox, QStringLiteral("Edit_SalesForecast_Completed"));
    // Boxes are appended in number order, so index 0 holds number 1; layOutPages() relies on this
    // when it pairs boxes with names.
    for (int i = 1; i <= 4; ++i)
        Edit_SalesForecast_TextCustom << kzNamed(new TKzDBEdit,
                                                 QStringLiteral("Edit_SalesForecast_TextCustom%1").arg(i));
    for (int i = 1; i <= 4; ++i)
        Edit_SalesForecast_Select << newLookupBox(QStringLiteral("Edit_SalesForecast_Select%1").arg(i),
                                                  QStringLiteral("BE_SalesForecast_Select%1").arg(i));
    for (int i = 1; i <= 2; ++i)
        Edit_SalesForecast_DateCustom << kzNamed(new TKzDBDateEdit,
                                                 QStringLiteral("Edit_SalesForecast_DateCustom%1").arg(i));
    for (int i = 1; i <= 2; ++i)
        Edit_SalesForecast_NumberCustom << kzNamed(new TKzDBEdit,
                                                   QStringLiteral("Edit_SalesForecast_NumberCustom%1").arg(i));
    KzButton1->setDefault(true);

    // Every box must exist by now, since the layout places them all.
    layOutPages();

    bindFields();
    for (QWidget *box :
         {static_cast<QWidget *>(Edit_SalesForecast_Num), static_cast<QWidget *>(Edit_SalesForecast_Price),
          static_cast<QWidget *>(Edit_SalesForecast_Sum), static_cast<QWidget *>(Edit_SalesForecast_Feasibility)})
        box->setMinimumWidth(160);
    Edit_SalesForecast_Memo->setMinimumHeight(80);

    // Filled each time the list is about to drop down, so it shows the user names as they are at
    // that moment.
    Edit_SalesForecast_User->BeforePopup = [this] { kzRefillItems(Edit_SalesForecast_User, kzUserNameList()); };
    // The order of these three calls is also the order in which finishChangedBoxes() goes through
    // the boxes.
    whenLeftChanged(Edit_SalesForecast_Num, &TSalesForecastEditForm::QuantityOrPriceChanged);
    whenLeftChanged(Edit_SalesForecast_Price, &TSalesForecastEditForm::QuantityOrPriceChanged);
    whenLeftChanged(Edit_SalesForecast_Sum, &TSalesForecastEditForm::SumChanged);
    // Inside a constructor a virtual call reaches this class's own version, so an override in a
    // derived class would not run here.
    InitUI();
}

void TSalesForecastEditForm::whenLeftChanged(QLineEdit *box, Arithmetic arithmetic)
{
    FArithmeticBoxes.append({box, arithmetic});
    // The binding has written the typed text by then (it writes each change).
    kzConnectCommand(box, &QLineEdit::editingFinished, this, [this, box, arithmetic] {
        // QLineEdit sets this flag when the user edits and clears it on setText(), so leaving an
        // untouched box does nothing. It is reset before the arithmetic runs, so an edit already
        // counted, by Enter for instance, is not counted again when focus leaves or OK is pressed.
        if (!box->isModified())
            return;
        box->setModified(false);
        (this->*arithmetic)();
    });
}

void TSalesForecastEditForm::InitUI()
{
    KzProjectDialog::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SalesForecastEdit_Caption")));
    PageControl1->setTabText(0, kzUiText(QStringLiteral("SalesForecastEdit_Tab_Base")));
    PageControl1->setTabText(1, kzUiText(QStringLiteral("SalesForecastEdit_Tab_Custom")));
    PageControl1->setCurrentIndex(0);
    // Without money types in use, box and label are both hidden; FormShow() takes that as the sign
    // to leave the currency alone.
    const bool moneyTypes = kzMoneyTypesInUse();
    if (moneyTypes)
        kzRefillItems(Edit_CurrencyFormat, kzMoneyTypeLines());
    Edit_CurrencyFormat->setVisible(moneyTypes);
    Label_CurrencyFormat->setVisible(moneyTypes);
}

void TSalesForecastEditForm::FormShow(QObject *Sender)
{
    KzProjectDialog::FormShow(Sender);
    KzDataSet *ds = DataSet();
    // Only a row being inserted gets the default; an existing row keeps its currency.
    // isVisibleTo() asks whether the box would show once the dialog does, so the test doesn't
    // depend on the dialog being on screen already.
    if (ds && ds->Active() && ds->State() == KzDataSetState::Insert && Edit_CurrencyFormat->isVisibleTo(this)
        && Edit_CurrencyFormat->count() > 0) {
        if (KzField *currency = ds->FindField(QStringLiteral("CurrencyFormat")))
            currency->setAsString(Edit_CurrencyFormat->itemText(0));
    }
    Edit_SalesForecast_Product->setFocus();
}

void TSalesForecastEditForm::QuantityOrPriceChanged()
{
    KzDataSet *ds = DataSet();
    if (!CanChange || !ds || !kzEditing(*ds))
        return;
    CanChange = false;
    // Restores the flag on every way out, including the early return and an exception. It is set
    // up after the CanChange test, so a flag already false, as after Cancel, stays false.
    const auto resume = qScopeGuard([this] { CanChange = true; });
    const KzField &num = ds->FieldByName(QStringLiteral("SalesForecast_Num"));
    const KzField &price = ds->FieldByName(QStringLiteral("SalesForecast_Price"));
    KzField &sum = ds->FieldByName(QStringLiteral("SalesForecast_Sum"));
    // An empty factor empties the amount, while a zero factor gives an amount of 0: quantity 3 at
    // 19.99 gives 59.97, quantity 0 gives 0, and no quantity gives an empty field.
    if (num.IsNull() || price.IsNull()) {
        sum.Clear();
        return;
    }
    const KzMoney quantity = KzMoney::fromDouble(num.AsFloat());
    const KzMoney unitPrice = price.AsCurrency();
    sum.setAsCurrency(quantity != KzMoney() && unitPrice != KzMoney() ? (unitPrice * quantity).rounded() : KzMoney());
}

void TSalesForecastEditForm::SumChanged()
{
    KzDataSet *ds = DataSet();
    if (!CanChange || !ds || !kzEditing(*ds))
        return;
    CanChange = false;
    const auto resume = qScopeGuard([this] { CanChange = true; });
    const KzField &num = ds->FieldByName(QStringLiteral("SalesForecast_Num"));
    KzField &price = ds->FieldByName(QStringLiteral("SalesForecast_Price"));
    KzField &sum = ds->FieldByName(QStringLiteral("SalesForecast_Sum"));
    // An amount can't stand without both quantity and price, so what was typed is dropped.
    if (num.IsNull() || price.IsNull()) {
        sum.Clear();
        return;
    }
    // The user emptied the amount: the price stays as it was.
    if (sum.IsNull())
        return;
    // Amount 100 over quantity 4 gives price 25. The zero test guards the division. The amount
    // itself is not recalculated from the new price, so it stays as typed even when the division
    // doesn't come out even.
    const KzMoney quantity = KzMoney::fromDouble(num.AsFloat());
    if (quantity == KzMoney())
        sum.Clear();
    else
        price.setAsCurrency(sum.AsCurrency() / quantity);
}

void TSalesForecastEditForm::finishChangedBoxes()
{
    // Covers a box whose editingFinished has not fired yet. The flag is cleared first, as in
    // whenLeftChanged(), so the signal that follows later finds nothing to do.
    for (const auto &[box, arithmetic] : std::as_const(FArithmeticBoxes)) {
        if (!box->isModified())
            continue;
        box->setModified(false);
        (this->*arithmetic)();
    }
}

void TSalesForecastEditForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // OK pressed with the focus still in a changed box: its amount counts.
    finishChangedBoxes();
    // Checked before postRow(), so on a refusal the row is still unposted and the user can go on
    // editing, with the focus already in the product box.
    if (kzFieldText(*ds, QStringLiteral("SalesForecast_Product")).isEmpty()) {
        Edit_SalesForecast_Product->setFocus();
        throw KzError(kzUiText(QStringLiteral("SalesForecastEdit_EmptyProduct")));
    }
    postRow();
}

void TSalesForecastEditForm::CancelAction()
{
    // Must come before the base class cancels, so that a box losing focus or a field being
    // restored can't start the arithmetic. It is not switched on again; kzShowSalesForecastEdit()
    // creates a new form for each call.
    CanChange = false;
    KzProjectDialog::CancelAction();
}

void kzShowSalesForecastEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup)
{
    std::unique_ptr<TSalesForecastEditForm> form(CreateForm<TSalesForecastEditForm>());
    // The data set and the lookup handler must be in place before exec(), because FormShow()
    // already reads the row's state.
    form->DataSource1->setDataSet(&DataSet);
    form->EditLookup = std::move(EditLookup);
    form->exec();
    // Detached before the form is destroyed, since the data set belongs to the caller and outlives
    // the dialog. The result of exec() is not passed on; the caller finds the outcome in the data
    // set.
    form->DataSource1->setDataSet(nullptr);
}

/*
 * Books a quantity of the product module's current product into or out of one warehouse. The
 * constructor builds the controls and sets the two callables through which the form reaches the
 * product module. The first FormShow takes over the product and the preset ChangeStorageType, so
 * that kind must be set before the form is shown, and then fills the warehouse list. From then on
 * a change of warehouse refreshes StorageID, ProductNumID and the stock shown, while the serial
 * window supplies both the serial list and the quantity. DoAction checks the input in turn and
 * hands a signed quantity to SaveChangeStorageInfo.
 */
#include "client/products/Product_ChangeStorage.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/KzCommand.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/SetProduct_Serial.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzLayouting.h"
#include "client/widgets/KzMoneyFormat.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// The value of a field in the row of `rows` whose `keyField` holds `key`,
// without moving the cursor (the window's grid shows it); null on a miss.
QVariant valueInRow(const KzDataSet &rows, const QString &keyField, const QString &key, const QString &field)
{
    // An inactive dataset counts as a miss, like an absent field or key: the caller gets an
    // invalid variant, which quantityText turns into an empty text.
    if (!rows.Active())
        return {};
    const int keyColumn = rows.fieldIndex(keyField);
    const int column = rows.fieldIndex(field);
    if (keyColumn < 0 || column < 0)
        return {};
    // Keys are compared as text, so the column may hold them in another type than QString. The
    // first matching row wins, even if its value is null.
    for (int row = 0; row < rows.RecordCount(); ++row)
        if (rows.valueAt(row, keyColumn).toString() == key)
            return rows.valueAt(row, column);
    return {};
}

// Money and stock amounts as plain numbers ("6.5"), whichever type the
// dataset holds them in.
// A stock amount reads as a plain number.
QString quantityText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<KzMoney>())
        return value.value<KzMoney>().toString();
    // A value held in another type goes through its text. What does not parse as a number is shown
    // as it stands instead of being dropped.
    KzMoney m;
    return KzMoney::fromString(value.toString(), &m) ? m.toString() : value.toString();
}

// Money in the information reads as in the grids: the money format's
// currency and decimals.
QString moneyText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    KzMoney m;
    // Both branches are in use: UpdateTotal passes a KzMoney, while showProduct passes the text
    // from productText, which has to be parsed first. Text that is no number comes back
    // unformatted.
    if (value.metaType() == QMetaType::fromType<KzMoney>())
        m = value.value<KzMoney>();
    else if (!KzMoney::fromString(value.toString(), &m))
        return value.toString();
    return KzMoneyFormat::formatValue(KzMoneyFormat::CurrentDisplayFormat(), QVariant::fromValue(m));
}

// The minimum width keeps the value column from collapsing while its text is still empty, and the
// text can be selected with the mouse for copying.
QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(140);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// DM_ClientForm is already used in the initialiser list, so it must exist before this form is
// created.
TProduct_ChangeStorageForm::TProduct_ChangeStorageForm(QWidget *AOwner)
    : TSetForm(AOwner), m_storagePicker(DM_ClientForm->StockServices())
{
    setObjectName(QStringLiteral("Product_ChangeStorageForm"));
    // Instance() is looked up on each call, so the form keeps no pointer to the product module
    // between calls.
    PositionOnStorage = [](const QString &id) { return TProductManagerDMForm::Instance()->PositionOnStorage(id); };
    SaveChangeStorageInfo = [](KzMoney APrice, KzMoney ANum, const QString &AStorageID, const QString &AStorageName,
                               const QString &AMemo, const KzDataSet &AProduct_Serial) {
        TProductManagerDMForm::Instance()->SaveChangeStorageInfo(APrice, ANum, AStorageID, AStorageName, AMemo,
                                                                 AProduct_Serial);
    };

    using namespace KzLayouting;
    // ---- what is moved: the module's current product
    GroupBox_ProductInfo = kzNewNamed<QGroupBox>(this, "GroupBox_ProductInfo");
    // Creates a caption and value pair, stores both through the references to the members, and
    // returns them as one layout field. Only the value gets an object name; the caption has no
    // text until InitUI.
    const auto info = [this](QLabel *&caption, QLabel *&value, const char *name) {
        caption = new QLabel(GroupBox_ProductInfo);
        value = valueLabel(GroupBox_ProductInfo, name);
        return Field(caption, value);
    };
    // clang-format off
    Grid productInfo{
        info(Label_Product_Name_Caption, Label_Product_Name, "Label_Product_Name"),
        info(Label_Product_Type_Name_Caption, Label_Product_Type_Name, "Label_Product_Type_Name"), br,
        info(Label_Product_Spec_Caption, Label_Product_Spec, "Label_Product_Spec"),
        info(Label_Product_Unit_Caption, Label_Product_Unit, "Label_Product_Unit"), br,
        info(Label_Product_Cost_Caption, Label_Product_Cost, "Label_Product_Cost"),
        info(Label_Product_Price_Caption, Label_Product_Price, "Label_Product_Price"), br,
        info(Label_Product_Num_Amount_Caption, Label_Product_Num_Amount, "Label_Product_Num_Amount"),
    };
    // clang-format on

    // ---- the movement
    GroupBox_Change = kzNewNamed<QGroupBox>(this, "GroupBox_Change");
    Label_Storage = new QLabel(GroupBox_Change);
    Edit_Storage = kzNewNamed<TKzComboBox>(GroupBox_Change, "Edit_Storage");
    Label_ChangeStorageType = new QLabel(GroupBox_Change);
    Edit_ChangeStorageType = kzNewNamed<TKzComboBox>(GroupBox_Change, "Edit_ChangeStorageType");
    Label_Price = new QLabel(GroupBox_Change);
    // Every part of the pattern below is optional, so "", "-" and "12." can all be typed. Passing
    // the validator therefore does not prove that there is a number, and DoAction still has to
    // check for empty and unparsable text.
    Edit_Price = kzNewNamed<TKzDBCurrencyEdit>(GroupBox_Change, "Edit_Price");
    // The stock is valued in the currency: more decimals are refused.
    Edit_Price->RefusesExtraDecimals = true;
    // A price is a number; anything else cannot be typed.
    Edit_Price->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,15}(\\.[0-9]{0,4})?")), Edit_Price));
    // The quantity gets no validator here: UpdateTotal shows no total for text it cannot parse,
    // and DoAction refuses it.
    Label_Num = new QLabel(GroupBox_Change);
    Edit_Num = kzNewNamed<TKzEdit>(GroupBox_Change, "Edit_Num");
    Label_TotalCaption = new QLabel(GroupBox_Change);
    Label_Total = valueLabel(GroupBox_Change, "Label_Total");
    Label_Memo = new QLabel(GroupBox_Change);
    Edit_Memo = kzNewNamed<TKzMemo>(GroupBox_Change, "Edit_Memo");
    Edit_Memo->setFixedHeight(60);
    // The buddies let a mnemonic in a caption move the focus to its control.
    Label_Storage->setBuddy(Edit_Storage);
    Label_ChangeStorageType->setBuddy(Edit_ChangeStorageType);
    Label_Price->setBuddy(Edit_Price);
    Label_Num->setBuddy(Edit_Num);
    Label_Memo->setBuddy(Edit_Memo);

    KzButton3 = kzNewNamed<QPushButton>(this, "KzButton3");
    // Push buttons in a QDialog are auto-default unless told otherwise. Switching this off here
    // and for Cancel keeps Enter from pressing either of them.
    KzButton3->setAutoDefault(false);
    // Has to run before the next line and the layout, which already use the two buttons.
    kzMakeOkCancel(this, KzButton1, KzButton2);
    KzButton2->setAutoDefault(false);
    // clang-format off
    Column{
        group(GroupBox_ProductInfo, productInfo),
        group(GroupBox_Change,
              Grid{Field(Label_Storage, Edit_Storage), Field(Label_ChangeStorageType, Edit_ChangeStorageType), br,
                   Field(Label_Price, Edit_Price), Field(Label_Num, Edit_Num), br,
                   Field(Label_TotalCaption, span(Label_Total, 3)), br,
                   Field(align(Label_Memo, Qt::AlignTop), span(Edit_Memo, 3))}),
        // Without the serial button OK and Cancel close up to the right.
        Row{KzButton3, Stretch{}, KzButton1, KzButton2},
    }.attachTo(this);
    // clang-format on
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Typed and programmatic changes both arrive here, so the quantity set by SerialClick updates
    // the total as well.
    connect(Edit_Price, &QLineEdit::textChanged, this, [this] { UpdateTotal(); });
    connect(Edit_Num, &QLineEdit::textChanged, this, [this] { UpdateTotal(); });
    kzConnectCommand(KzButton3, &QPushButton::clicked, this, [this] { SerialClick(); });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { DoAction(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    // Must stay last, because it writes to the controls created above. Called from a constructor,
    // it runs this class's version even if a derived class overrides it.
    InitUI();
}

void TProduct_ChangeStorageForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Product_ChangeStorageForm_Caption")));
    GroupBox_ProductInfo->setTitle(kzUiText(QStringLiteral("Product_ChangeStorageForm_ProductInfo")));
    Label_Product_Name_Caption->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Product_Name")));
    Label_Product_Type_Name_Caption->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Product_Type_Name")));
    Label_Product_Spec_Caption->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Product_Spec")));
    Label_Product_Unit_Caption->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Product_Unit")));
    Label_Product_Cost_Caption->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Product_Cost")));
    Label_Product_Price_Caption->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Product_Price")));
    Label_Product_Num_Amount_Caption->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Product_Num_Amount")));
    GroupBox_Change->setTitle(kzUiText(QStringLiteral("Product_ChangeStorageForm_Change")));
    Label_Storage->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Storage")));
    Label_ChangeStorageType->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_ChangeStorageType")));
    Label_Price->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Price")));
    Label_Num->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Num")));
    Label_TotalCaption->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Total")));
    Label_Memo->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Memo")));
    KzButton3->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Serial")));
    KzButton1->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_OK")));
    KzButton2->setText(kzUiText(QStringLiteral("Product_ChangeStorageForm_Cancel")));
    // In the order of TChangeStorageType: the item index is the kind.
    const int kind = Edit_ChangeStorageType->currentIndex();
    // Clearing and refilling would otherwise send index changes to the handler connected in
    // FormShow. With a shipment selected, ChangeStorageType would fall back to CSTStock for a
    // moment.
    const QSignalBlocker quiet(Edit_ChangeStorageType);
    Edit_ChangeStorageType->clear();
    Edit_ChangeStorageType->addItems({kzUiText(QStringLiteral("ProductManagerForm_Stock")),
                                      kzUiText(QStringLiteral("ProductManagerForm_Shipment"))});
    // On the first call the list was empty and the index -1, which becomes 0. On later calls the
    // user's choice survives the new captions.
    Edit_ChangeStorageType->setCurrentIndex(kind < 0 ? 0 : kind);
}

// Reads the module's current row at the time of the call. A closed or empty dataset and an unknown
// field all give an empty text, so callers need no check of their own.
QString TProduct_ChangeStorageForm::productText(const QString &field) const
{
    const KzDataSet &product = TProductManagerDMForm::Instance()->Product_DataSet;
    const KzField *f = product.Active() && !product.IsEmpty() ? product.FindField(field) : nullptr;
    return f ? f->AsString() : QString();
}

// False also when there is no current product or no such field. The answer decides both whether
// the serial button is shown and whether DoAction compares the serial list with the quantity.
bool TProduct_ChangeStorageForm::productUsesSerial() const
{
    const KzDataSet &product = TProductManagerDMForm::Instance()->Product_DataSet;
    const KzField *f =
        product.Active() && !product.IsEmpty() ? product.FindField(QStringLiteral("Product_UseSerial")) : nullptr;
    return f && f->AsBoolean();
}

// Copies the values into the labels once; they do not follow later changes in the dataset.
void TProduct_ChangeStorageForm::showProduct()
{
    Label_Product_Name->setText(productText(QStringLiteral("Product_Name")));
    Label_Product_Type_Name->setText(productText(QStringLiteral("Product_Type_Name")));
    Label_Product_Spec->setText(productText(QStringLiteral("Product_Spec")));
    Label_Product_Unit->setText(productText(QStringLiteral("Product_Unit")));
    Label_Product_Cost->setText(moneyText(productText(QStringLiteral("Product_Cost"))));
    Label_Product_Price->setText(moneyText(productText(QStringLiteral("Product_Price"))));
    // The cost is shown only to whom the product window shows it.
    const bool seesCost = DM_ClientForm->HasRight(QStringLiteral("rcGoodsCost"), rtSystem, roReadOnly);
    Label_Product_Cost_Caption->setVisible(seesCost);
    Label_Product_Cost->setVisible(seesCost);
}

void TProduct_ChangeStorageForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    // The setup below runs once per form, so showing it again neither refills the warehouses nor
    // connects the handlers twice. The flag is set before the work, so a failed setup is not
    // repeated either.
    if (m_opened)
        return;
    m_opened = true;
    kzRunCommand([this] {
        // A serial list that is already open is kept, so one filled in beforehand is not lost.
        if (!AProduct_SerialDataSet.Active())
            kzOpenEmptySerialList(AProduct_SerialDataSet);
        showProduct();
        KzButton3->setVisible(productUsesSerial());

        const QSignalBlocker quiet(Edit_ChangeStorageType);
        Edit_ChangeStorageType->setCurrentIndex(int(ChangeStorageType));
    });
    // Connected only after the index has been set from ChangeStorageType, so the preset kind is
    // not overwritten. From here on the combo box drives the member; any index other than
    // shipment, including -1, means CSTStock.
    connect(Edit_ChangeStorageType, &QComboBox::currentIndexChanged, this,
            [this](int index) { ChangeStorageType = index == int(CSTShipment) ? CSTShipment : CSTStock; });

    // The warehouses the user may use; the first is chosen at once.
    kzRunCommand([this] { m_storagePicker.FillMuti_Storage(Edit_Storage); });
    // Connected after the list is filled, so filling it does not look up the stock. The first
    // warehouse is therefore handled by the explicit call below.
    connect(Edit_Storage, &QComboBox::currentTextChanged, this, [this] { kzRunCommand([this] { StorageChanged(); }); });
    // With no warehouse to choose from, no stock is looked up, and DoAction refuses because the
    // combo box has no text.
    if (Edit_Storage->count() > 0) {
        m_storagePicker.GetStorageIDByName(Edit_Storage);
        kzRunCommand([this] { StorageChanged(); });
    }
    Edit_Price->setFocus();
}

void TProduct_ChangeStorageForm::StorageChanged()
{
    StorageID = kzStorageKey(Edit_Storage);
    // The old position and amount go first, so that neither an empty key nor a failing lookup
    // leaves the previous warehouse's values behind.
    ProductNumID.clear();
    Label_Product_Num_Amount->clear();
    if (StorageID.isEmpty())
        return;
    // The key returned here selects the row whose amount is shown. If no row has it, the amount
    // stays blank.
    ProductNumID = PositionOnStorage(StorageID);
    Label_Product_Num_Amount->setText(
        quantityText(valueInRow(TProductManagerDMForm::Instance()->Product_NumDataSet, QStringLiteral("Product_Num_ID"),
                                ProductNumID, QStringLiteral("Product_Num_Amount"))));
}

void TProduct_ChangeStorageForm::UpdateTotal()
{
    KzMoney price, num;
    // Both texts must parse, otherwise the label is emptied rather than left with an outdated
    // total. A price of 2.5 and a quantity of 4 give 10, shown in the money format. The total is
    // for display only and is not passed on when saving.
    const bool numbers =
        KzMoney::fromString(Edit_Price->valueText(), &price) && KzMoney::fromString(Edit_Num->text(), &num);
    Label_Total->setText(numbers ? moneyText(QVariant::fromValue((price * num).rounded())) : QString());
}

void TProduct_ChangeStorageForm::SerialClick()
{
    // As the deleter of the unique_ptr it frees the window on every way out, including the early
    // return and an exception.
    const auto free = [](TSetProduct_SerialForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetProduct_SerialForm, decltype(free)> form(CreateForm<TSetProduct_SerialForm>(this), free);
    form->Product_ID = productText(QStringLiteral("Product_ID"));
    form->Select_ProductType = ChangeStorageType == CSTStock ? SPTStock : SPTSale;
    // The window works on a copy of the list, so cancelling it leaves this form's list and
    // quantity as they were.
    form->Product_SerialDataSet.CopyFrom(AProduct_SerialDataSet, false);
    form->Product_Num_ID = ProductNumID;
    form->StorageID = StorageID;
    form->exec();
    if (!form->Successed)
        return;
    // Settles a row still being edited before the list is copied back.
    form->Product_SerialDataSet.CheckBrowseMode();
    AProduct_SerialDataSet.CopyFrom(form->Product_SerialDataSet, false);
    // Replaces whatever quantity was typed, so that it agrees with the serial list when DoAction
    // compares the two.
    Edit_Num->setText(QString::number(form->GetProductNumber()));
}

// Each failed check throws a KzError, which skips both the save and accept(), so the form stays
// open with its input.
void TProduct_ChangeStorageForm::DoAction()
{
    TSetForm::DoAction();
    const QString priceText = Edit_Price->valueText().trimmed();
    if (priceText.isEmpty())
        throw KzError(kzUiText(QStringLiteral("Product_ChangeStorageForm_PriceEmpty")));
    // Comes before parsing, so a price with too many decimals is refused with its own message.
    const QString tooPrecise = Edit_Price->decimalsRefusal(priceText);
    if (!tooPrecise.isEmpty())
        throw KzError(tooPrecise);
    KzMoney price;
    if (!KzMoney::fromString(priceText, &price))
        throw KzError(kzUiText(QStringLiteral("Product_ChangeStorageForm_PriceError")));
    const QString numText = Edit_Num->text().trimmed();
    if (numText.isEmpty())
        throw KzError(kzUiText(QStringLiteral("Product_ChangeStorageForm_NumEmpty")));
    KzMoney num;
    if (!KzMoney::fromString(numText, &num))
        throw KzError(kzUiText(QStringLiteral("Product_ChangeStorageForm_NumError")));
    if (Edit_Storage->currentText().isEmpty() || StorageID.isEmpty())
        throw KzError(kzUiText(QStringLiteral("Product_ChangeStorageForm_StorageIsEmpty")));
    // Compares units with the quantity as entered, before it gets its sign. Three listed units
    // match a quantity of 3, while 4 or 2.5 is refused.
    if (productUsesSerial() && KzMoney::fromInteger(kzSerialListUnits(AProduct_SerialDataSet)) != num)
        throw KzError(kzUiText(QStringLiteral("Product_ChangeStorageForm_SerialError")));
    // The sign carries the direction: a quantity of 5 is saved as 5 for stock and as -5 for a
    // shipment.
    const KzMoney signedNum = ChangeStorageType == CSTStock ? num : -num;
    SaveChangeStorageInfo(price, signedNum, StorageID, Edit_Storage->currentText(), Edit_Memo->toPlainText(),
                          AProduct_SerialDataSet);
    // Reached only when saving did not throw, so an accepted dialog means that the save call
    // returned normally.
    accept();
}

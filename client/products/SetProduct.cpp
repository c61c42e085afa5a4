/*
 * Edits one product in its own dataset and saves it together with its serial number in one unit of
 * work. AddProduct or EditProduct prepares the row before the dialog shows, and the bound controls
 * then work on ClientDataSet1. OK runs the checks first, then claims a number and stores the row,
 * and last copies the row into the caller's list. The m_ fields remember what was loaded, so that
 * the save can tell a new product from a stored one and a changed number or stock flag from an
 * unchanged one.
 */
#include "client/products/SetProduct.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/ProductImageBox.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/Select_ProductType.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/LookupForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/util/KzUtils.h"

namespace {

const QString kSetProductProductID = QStringLiteral("Product_ID");
const QString kSerialNO = QStringLiteral("Product_SerialNO");
const QString kSetProductIsStorage = QStringLiteral("Product_IsStorage");
const QString kSetProductUseSerial = QStringLiteral("Product_UseSerial");
const QString kProductNO = QStringLiteral("ProductNO");

// The tag each editor gets when its page is built; setView uses it to lock or unlock a page's
// fields together.
enum Group { BaseGroup, CustomGroup, ImageGroup };

// Builds the text key of a field's caption: Product_Name gives SetProductForm_Product_Name.
QString captionKey(const QString &field)
{
    return QStringLiteral("SetProductForm_") + field;
}

// Takes a pointer to the option's member, so one helper reads any boolean option. While no options
// are available it answers false, which here means that numbers are typed by the user.
bool systemOption(bool TSystemOptions::*option)
{
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    return options && options->*option;
}

// Reads by key, so the result holds the one matching product or no row at all. LoadProduct uses
// the first case and NewProduct the second.
KzDataPacket productRows(const QString &Product_ID)
{
    KzWhereParams where;
    where.add(QStringLiteral("Product.Product_ID"), Product_ID);
    return DM_DataAccessForm->GetData(QStringLiteral("Product_GetAllInImage"), where.Params, where.ParamValues);
}

} // namespace

TSetProductForm::TSetProductForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("SetProductForm"));
    setButtonKeys(QStringLiteral("SetProductForm_KzButton1"), QStringLiteral("SetProductForm_KzButton2"));
    KzButton1->setDefault(true);
    DataSource1->setDataSet(&ClientDataSet1);
    // The pages must exist before the fields are bound and before InitUI sets their texts. Their
    // order here also fixes the tab indexes 0, 1 and 2 that InitUI relies on.
    buildBasePage();
    buildCustomPage();
    buildImagePage();
    bindFields();
    // The picture is bound by hand because it is not added through labelled or tickBox like the
    // other editors.
    Edit_Product_Image->setDataBinding(DataSource1, QStringLiteral("Product_Image"));

    // toggled also fires when code changes the box, so the limits follow a value set by the
    // program as well as a click.
    connect(Edit_Product_IsStorage, &QCheckBox::toggled, this, [this] { applyLimitsEnabled(); });
    // clicked fires only for the user's own action. Showing a loaded row that uses serial numbers
    // therefore does not write to the dataset.
    kzConnectCommand(Edit_Product_UseSerial, &QCheckBox::clicked, this,
                     [this] { useSerialClicked(Edit_Product_UseSerial->isChecked()); });
    kzConnectCommand(Edit_Product_Type_Name, &TKzButtonEdit::ButtonClick, this, [this] { TypeButtonClick(); });
    for (TKzDBButtonEdit *box : Edit_Product_Select + QList<TKzDBButtonEdit *>{Edit_Product_Spec, Edit_Product_Unit})
        kzConnectCommand(box, &TKzButtonEdit::ButtonClick, this, [this, box] { LookupButtonClick(box); });
    kzArrangePageKeys(PageControl1, KzButton1);
    PageControl1->setCurrentIndex(0);
    InitUI();
}

void TSetProductForm::buildBasePage()
{
    TabSheet_Base = addPage(QStringLiteral("TabSheet_Base"));
    const auto field = [this](const QString &name, QWidget *editor, int span = 1) {
        return labelled(name, editor, captionKey(name), BaseGroup, span);
    };
    const auto tick = [this](const QString &name, QWidget *box) {
        return tickBox(name, box, captionKey(name), BaseGroup);
    };
    Edit_Product_SerialNO = kzNamed(new TKzDBEdit, QStringLiteral("Edit_Product_SerialNO"));
    Edit_Product_Name = kzNamed(new TKzDBEdit, QStringLiteral("Edit_Product_Name"));
    Edit_Product_Type_Name = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Product_Type_Name"));
    Edit_Product_Spec = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Product_Spec"));
    Edit_Product_Unit = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Product_Unit"));
    Edit_Product_Cost = kzNamed(new TKzDBCurrencyEdit, QStringLiteral("Edit_Product_Cost"));
    Edit_Product_Price = kzNamed(new TKzDBCurrencyEdit, QStringLiteral("Edit_Product_Price"));
    Edit_Product_IsStorage = kzNamed(new TKzDBCheckBox, QStringLiteral("Edit_Product_IsStorage"));
    Edit_Product_UseSerial = kzNamed(new TKzDBCheckBox, QStringLiteral("Edit_Product_UseSerial"));
    Edit_Product_Upperlimit = kzNamed(new TKzDBEdit, QStringLiteral("Edit_Product_Upperlimit"));
    Edit_Product_Lowerlimit = kzNamed(new TKzDBEdit, QStringLiteral("Edit_Product_Lowerlimit"));
    Edit_Product_Memo = kzNamed(new TKzDBMemo, QStringLiteral("Edit_Product_Memo"));
    Edit_Product_Memo->setFixedHeight(70);
    // The limits are amounts of stock, not money: no currency sign.
    for (QLineEdit *limit :
         {static_cast<QLineEdit *>(Edit_Product_Upperlimit), static_cast<QLineEdit *>(Edit_Product_Lowerlimit)})
        limit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The type is chosen in the picker, never typed.
    Edit_Product_Type_Name->setReadOnly(true);

    Label_UpperlimitHint = kzNamed(new QLabel, QStringLiteral("Label_UpperlimitHint"));
    Label_UpperlimitHint->setWordWrap(true);
    using namespace KzLayouting;
    // The grid has four columns, two pairs of label and editor, and the editors' columns 1 and 3
    // take the spare width. Seven fields fill rows 0 to 3, and br ends the half-filled last one.
    // The ticks have no label, so a Stretch stands in each label column. Limits, memo and hint
    // take rows 5 to 7, which leaves row 8 to absorb spare height. Adding a row means moving that
    // stretch.
    layOutPage(TabSheet_Base,
               Grid{field(kSerialNO, Edit_Product_SerialNO), field(QStringLiteral("Product_Name"), Edit_Product_Name),
                    field(QStringLiteral("Product_Type_Name"), Edit_Product_Type_Name),
                    field(QStringLiteral("Product_Spec"), Edit_Product_Spec),
                    field(QStringLiteral("Product_Unit"), Edit_Product_Unit),
                    field(QStringLiteral("Product_Cost"), Edit_Product_Cost),
                    field(QStringLiteral("Product_Price"), Edit_Product_Price), br, Stretch{},
                    tick(kSetProductIsStorage, Edit_Product_IsStorage), Stretch{},
                    tick(kSetProductUseSerial, Edit_Product_UseSerial),
                    field(QStringLiteral("Product_Upperlimit"), Edit_Product_Upperlimit),
                    field(QStringLiteral("Product_Lowerlimit"), Edit_Product_Lowerlimit),
                    field(QStringLiteral("Product_Memo"), Edit_Product_Memo, 3), span(Label_UpperlimitHint, 4)}
                   .wrap(4)
                   .rowStretch(8, 1)
                   .columnStretch(1, 1)
                   .columnStretch(3, 1));
    // Runs after the layout because the editors are created without a parent, and findChildren
    // sees them only once they belong to the page.
    for (QLineEdit *box : TabSheet_Base->findChildren<QLineEdit *>())
        box->setMinimumWidth(170);
}

void TSetProductForm::buildCustomPage()
{
    TabSheet_Custom = addPage(QStringLiteral("TabSheet_Custom"));
    using namespace KzLayouting;
    Grid grid = Grid{};
    // The boxes stand for fields numbered from 1, so index 0 of the list is Product_TextCustom1
    // and index 5 is Product_TextCustom6.
    for (int i = 0; i < 6; ++i) {
        const QString field = QStringLiteral("Product_TextCustom%1").arg(i + 1);
        auto *box = kzNamed(new TKzDBEdit, QStringLiteral("Edit_") + field);
        Edit_Product_TextCustom.append(box);
        grid.addItem(labelled(field, box, captionKey(field), CustomGroup));
        box->setMinimumWidth(170);
    }
    // These three have a button as well; LookupButtonClick opens the list named after the box's
    // field, for example Product_Select2.
    for (int i = 0; i < 3; ++i) {
        const QString field = QStringLiteral("Product_Select%1").arg(i + 1);
        auto *box = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_") + field);
        Edit_Product_Select.append(box);
        grid.addItem(labelled(field, box, captionKey(field), CustomGroup));
    }
    // Nine fields at two per row fill rows 0 to 4, so row 5 takes the spare height.
    layOutPage(TabSheet_Custom, grid.wrap(4).rowStretch(5, 1).columnStretch(1, 1).columnStretch(3, 1));
}

void TSetProductForm::buildImagePage()
{
    TabSheet_Image = addPage(QStringLiteral("TabSheet_Image"));
    Edit_Product_Image = kzNamed(new KzProductImageBox(TabSheet_Image), QStringLiteral("Edit_Product_Image"));
    layOutPage(TabSheet_Image, KzLayouting::Grid{Edit_Product_Image});
}

void TSetProductForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SetProductForm_Caption")));
    // The indexes follow the order in which the constructor builds the pages.
    PageControl1->setTabText(0, kzUiText(QStringLiteral("SetProductForm_TabSheet_Base")));
    PageControl1->setTabText(1, kzUiText(QStringLiteral("SetProductForm_TabSheet_Custom")));
    PageControl1->setTabText(2, kzUiText(QStringLiteral("SetProductForm_TabSheet_Image")));
    Label_UpperlimitHint->setText(kzUiText(QStringLiteral("ProductManagerForm_UpperlimitHint")));
    Edit_Product_Image->InitUI();
}

// ---------------------------------------------------------------- opening

void TSetProductForm::AddProduct(const QString &Product_Type_ID, const QString &Product_TypeName, const QString &,
                                 KzDataSet &Source, QWidget *owner)
{
    // The form keeps a pointer to Source, not a copy, so the caller's list must live until the
    // dialog has closed.
    kzRunPreparedDialog<TSetProductForm>(owner, [&](TSetProductForm &form) {
        form.NewProduct(Product_Type_ID, Product_TypeName);
        form.SourceDataSet = &Source;
    });
}

void TSetProductForm::EditProduct(const QString &Product_ID, KzDataSet &Source, bool View, QWidget *owner)
{
    kzRunPreparedDialog<TSetProductForm>(owner, [&](TSetProductForm &form) {
        form.LoadProduct(Product_ID);
        form.SourceDataSet = &Source;
        // Comes after LoadProduct, because setView sets the limits by the state of the stock box.
        form.setView(View);
    });
}

void TSetProductForm::NewProduct(const QString &Product_Type_ID, const QString &Product_TypeName)
{
    // A key no product has gives the columns without a row.
    ClientDataSet1.setData(productRows(NewGUIDText()));
    // The key set next is a fresh one, unrelated to the key used for the empty read. The flags and
    // limits get values here because checkEntries refuses a null limit. Cost and price are not
    // filled in, and a null in either stops the save.
    ClientDataSet1.Append();
    ClientDataSet1.FieldByName(kSetProductProductID).setAsString(NewGUIDText());
    ClientDataSet1.FieldByName(QStringLiteral("Product_Type_ID")).setAsString(Product_Type_ID);
    ClientDataSet1.FieldByName(QStringLiteral("Product_Type_Name")).setAsString(Product_TypeName);
    ClientDataSet1.FieldByName(kSetProductIsStorage).setAsBoolean(false);
    ClientDataSet1.FieldByName(kSetProductUseSerial).setAsBoolean(false);
    ClientDataSet1.FieldByName(QStringLiteral("Product_Upperlimit")).setAsCurrency(KzMoney());
    ClientDataSet1.FieldByName(QStringLiteral("Product_Lowerlimit")).setAsCurrency(KzMoney());
    // Numbered automatically, the box is read-only and shows the next number
    // (the save claims the then next free one); otherwise the user types one
    // or leaves it empty for the save to fill.
    if (systemOption(&TSystemOptions::AutoCreateProduct_SerialNO))
        ClientDataSet1.FieldByName(kSerialNO).setAsString(DM_ClientForm->GetProductSerialNO());
    // Marks the row as not yet stored: checkStockFlagChange then has nothing to compare, and the
    // save claims a number even if the user typed one.
    m_newProduct = true;
    m_loadedIsStorage = false;
    m_loadedSerialNO.clear();
}

void TSetProductForm::LoadProduct(const QString &Product_ID)
{
    ClientDataSet1.setData(productRows(Product_ID));
    m_newProduct = false;
    // The product may no longer exist. The form then holds no row, and DoAction returns before it
    // checks or saves anything.
    m_loadedIsStorage = ClientDataSet1.IsEmpty() ? false : ClientDataSet1.FieldByName(kSetProductIsStorage).AsBoolean();
    m_loadedSerialNO = kzFieldText(ClientDataSet1, kSerialNO);
}

void TSetProductForm::setView(bool View)
{
    FView = View;
    setGroupReadOnly(BaseGroup, View);
    setGroupReadOnly(CustomGroup, View);
    // Unlocking the base group also unlocks the type box, so it is locked again here; its text
    // must come from the picker.
    Edit_Product_Type_Name->setReadOnly(true);
    for (TKzDBButtonEdit *box :
         Edit_Product_Select + QList<TKzDBButtonEdit *>{Edit_Product_Type_Name, Edit_Product_Spec, Edit_Product_Unit}) {
        // A read-only box would still show its button, so the button is hidden separately in view
        // mode.
        if (auto *button = box->findChild<QAction *>(QStringLiteral("ButtonEditButton")))
            button->setVisible(!View);
    }
    Edit_Product_Image->setReadOnly(View);
    // The group call above has just made the number box writable, so the automatic numbering rule
    // has to be applied again. In view mode the box simply stays locked.
    if (!View)
        applyNumberReadOnly();
    applyLimitsEnabled();
}

void TSetProductForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    PageControl1->setCurrentIndex(0);
    // AddProduct does not call setView, so these states are applied here too; for an edited
    // product they are set a second time with the same result.
    applyCostRight();
    applyLimitsEnabled();
    if (!FView)
        applyNumberReadOnly();
    kzFocusFirstEditable(PageControl1);
}

void TSetProductForm::applyCostRight()
{
    // Hides the cost and its label from a user without the right. The field keeps its value in the
    // dataset, and checkEntries still tests it.
    const bool seesCost = DM_ClientForm->HasRight(QStringLiteral("rcGoodsCost"), rtSystem, roReadOnly);
    Edit_Product_Cost->setVisible(seesCost);
    labelOf(QStringLiteral("Product_Cost"))->setVisible(seesCost);
}

void TSetProductForm::applyLimitsEnabled()
{
    // Limits mean something only for a product that keeps stock. Disabling the boxes leaves their
    // values in the row, and those are still checked and saved.
    const bool keepsStock = Edit_Product_IsStorage->isChecked();
    Edit_Product_Upperlimit->setEnabled(keepsStock);
    Edit_Product_Lowerlimit->setEnabled(keepsStock);
}

void TSetProductForm::applyNumberReadOnly()
{
    Edit_Product_SerialNO->setReadOnly(systemOption(&TSystemOptions::AutoCreateProduct_SerialNO));
}

void TSetProductForm::useSerialClicked(bool checked)
{
    // Serial numbers count units in stock: a product with them keeps stock.
    if (!checked || !ClientDataSet1.Active() || ClientDataSet1.IsEmpty())
        return;
    // Writing the field needs a row in edit mode, and the click may come before anything else has
    // been changed.
    if (!kzEditing(ClientDataSet1))
        ClientDataSet1.Edit();
    ClientDataSet1.FieldByName(kSetProductIsStorage).setAsBoolean(true);
}

// ---------------------------------------------------------------- buttons

void TSetProductForm::TypeButtonClick()
{
    if (FView || !ClientDataSet1.Active() || ClientDataSet1.IsEmpty())
        return;
    TProductManagerDMForm *dm = TProductManagerDMForm::Instance();
    kzRunPreparedDialog<TSelect_ProductTypeForm>(this, [&](TSelect_ProductTypeForm &picker) {
        // Without the product manager or its tree the picker opens empty, and OK then changes
        // nothing.
        if (dm && dm->TypeTree)
            picker.CopyTree(*dm->TypeTree);
        // The picker writes straight into this form's row, so there is no result to copy back.
        picker.Dataset = &ClientDataSet1;
    });
}

void TSetProductForm::LookupButtonClick(TKzDBButtonEdit *box)
{
    // The read-only test also covers a single locked box while the rest of the form can be edited.
    if (FView || box->isReadOnly() || !ClientDataSet1.Active() || ClientDataSet1.IsEmpty())
        return;
    // The lookup list of the box's field has the field's own name.
    KzField &field = ClientDataSet1.FieldByName(box->DataField());
    kzRunPreparedDialog<TLookupForm>(this, [&](TLookupForm &lookup) {
        lookup.setLookupFieldName(field.FieldName());
        lookup.setLookupField(&field);
    });
}

// ---------------------------------------------------------------- saving

void TSetProductForm::DoAction()
{
    // All checks come before claimNumberAndSave, so a refused entry never takes a number. The
    // stock flags are settled before checkStockFlagChange, which has to compare the values that
    // will be stored. The list is updated last, so it receives only a row that was saved, with its
    // final number.
    KzFieldForm::DoAction();
    if (FView || !ClientDataSet1.Active() || ClientDataSet1.IsEmpty())
        return;
    checkEntries();
    settleStockFlags();
    checkStockFlagChange();
    if (kzFieldText(ClientDataSet1, QStringLiteral("Product_Name")).trimmed().isEmpty())
        throw KzError(kzUiText(QStringLiteral("ProductManagerForm_ProductEmpty")));
    checkTextLengths();
    claimNumberAndSave();
    copyIntoSource();
}

void TSetProductForm::checkEntries() const
{
    const KzField &cost = ClientDataSet1.FieldByName(QStringLiteral("Product_Cost"));
    const KzField &price = ClientDataSet1.FieldByName(QStringLiteral("Product_Price"));
    // The cost is required also where the user may not see it.
    if (cost.IsNull() || price.IsNull())
        throw KzError(kzUiText(QStringLiteral("ProductManagerForm_PriceEmpty")));
    // Equal amounts pass: cost 10 with price 10 is accepted, price 9 is refused.
    if (price.AsCurrency() < cost.AsCurrency())
        throw KzError(kzUiText(QStringLiteral("ProductManagerForm_PriceError")));
    const KzField &upper = ClientDataSet1.FieldByName(QStringLiteral("Product_Upperlimit"));
    const KzField &lower = ClientDataSet1.FieldByName(QStringLiteral("Product_Lowerlimit"));
    // Equal limits are allowed, so the 5 and 5 of a fixed stock level pass, while a lower limit of
    // 5 with an upper limit of 3 is refused.
    if (upper.IsNull() || lower.IsNull() || lower.AsCurrency() > upper.AsCurrency())
        throw KzError(kzUiText(QStringLiteral("ProductManagerForm_UpperlimitError")));
}

void TSetProductForm::settleStockFlags()
{
    if (!kzEditing(ClientDataSet1))
        ClientDataSet1.Edit();
    KzField &isStorage = ClientDataSet1.FieldByName(kSetProductIsStorage);
    KzField &useSerial = ClientDataSet1.FieldByName(kSetProductUseSerial);
    // The stock flag decides here. If the user ticked serial numbers, which also ticked stock, and
    // then unticked stock, the product is saved with both off.
    if (!isStorage.AsBoolean())
        useSerial.setAsBoolean(false);
    if (useSerial.AsBoolean())
        isStorage.setAsBoolean(true);
}

void TSetProductForm::checkStockFlagChange() const
{
    // Only a stored product whose flag really changed needs the query; saving other changes skips
    // it.
    if (m_newProduct || ClientDataSet1.FieldByName(kSetProductIsStorage).AsBoolean() == m_loadedIsStorage)
        return;
    // Order lines of the product were written under its stock flag.
    KzDataSet used;
    used.setData(DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_CheckPorductState"), {}, {},
                                            QStringLiteral("&Product_ID"),
                                            {kzQuotedLiteral(kzFieldText(ClientDataSet1, kSetProductProductID))}));
    // One row found is enough to refuse, in whichever direction the flag was changed.
    if (!used.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("ProductManagerForm_CheckProductStateError")));
}

void TSetProductForm::claimNumberAndSave()
{
    KzField &serialNO = ClientDataSet1.FieldByName(kSerialNO);
    // Read before the try block so that the handler can still reach it.
    const QVariant numberBefore = serialNO.Value();
    try {
        KzUnitOfWork work(*DM_DataAccessForm);
        // Claimed under the series' lock held until the unit ends, so two
        // clients saving at once never store one number twice.
        const QString typed = serialNO.AsString().trimmed();
        // A stored product keeps its number even when automatic numbering is on; only a new one is
        // numbered this way. The number shown in the box was a preview and is replaced by the
        // claimed one.
        const bool automatic = m_newProduct && systemOption(&TSystemOptions::AutoCreateProduct_SerialNO);
        // An emptied box gets the next number, for a stored product too. A typed number is claimed
        // if the product is new or the text differs from the loaded one. Changing A12 to A13
        // claims A13, while changing A12 to a12 counts as the same number and is saved without a
        // claim.
        if (automatic || typed.isEmpty())
            serialNO.setAsString(DM_ClientForm->ClaimSerialNO(kProductNO));
        else if (m_newProduct || typed.compare(m_loadedSerialNO, Qt::CaseInsensitive) != 0)
            serialNO.setAsString(DM_ClientForm->ClaimSerialNO(kProductNO, typed,
                                                              kzUiText(QStringLiteral("SetProductForm_NumberTaken"))));
        DM_DataAccessForm->UpdateData(QStringLiteral("Product"), kSetProductProductID, {&ClientDataSet1}, QString());
        work.commit();
    } catch (...) {
        // The unit rolled back: the claimed number is free again, and the
        // row shows what the user had before OK.
        if (ClientDataSet1.Active() && !ClientDataSet1.IsEmpty()) {
            if (!kzEditing(ClientDataSet1))
                ClientDataSet1.Edit();
            serialNO.setValue(numberBefore);
        }
        // Rethrown so that DoAction stops here: copyIntoSource does not run, and the m_ fields
        // still describe the state before the save.
        throw;
    }
    // From here on the row counts as a stored product. If a later step fails and the user presses
    // OK again, the number just saved is recognised as its own and not claimed twice.
    m_newProduct = false;
    m_loadedIsStorage = ClientDataSet1.FieldByName(kSetProductIsStorage).AsBoolean();
    m_loadedSerialNO = serialNO.AsString();
}

void TSetProductForm::copyIntoSource()
{
    KzDataSet *source = SourceDataSet;
    if (!source || !source->Active())
        return;
    // Finishes an edit still open in the list before the search moves to another row.
    if (kzEditing(*source))
        source->Post();
    // A product already listed is overwritten in place; one not found, such as a new product, is
    // added.
    if (source->Locate(kSetProductProductID, ClientDataSet1.FieldByName(kSetProductProductID).Value()))
        source->Edit();
    else
        source->Append();
    // Goes by the list's own columns. Columns the list lacks are dropped, and list columns unknown
    // to this row keep what they had.
    for (int i = 0; i < source->FieldCount(); ++i) {
        KzField &target = source->Fields(i);
        if (const KzField *own = ClientDataSet1.FindField(target.FieldName()))
            target.setValue(own->Value());
    }
    source->Post();
    // The row is already stored, so it must not stay in the list's change log as a change still to
    // be saved.
    source->MergeChangeLog();
}

void TSetProductForm::CancelAction()
{
    KzFieldForm::CancelAction();
    // An edit still in progress is tested apart from ChangeCount, so either one is enough to drop
    // the changes.
    if (ClientDataSet1.Active() && (kzEditing(ClientDataSet1) || ClientDataSet1.ChangeCount() > 0))
        ClientDataSet1.CancelUpdates();
}

/*
 * Adapts the kit's document editor to transfers between two warehouses. The kTransferKind table
 * tells the KzDocumentEditor base which tables, fields, boxes and column functions to work with,
 * and the form adds the destination and user boxes and overrides the hooks that differ for a
 * transfer. kzShowProduct_RedressalEditor() is the way in: it attaches the caller's dataset, runs
 * the dialog modally, then detaches the dataset and returns the list to its row. The caller's
 * dataset must be active and stays the caller's property.
 */
#include "client/products/SetProduct_Redressal.h"

#include <QMenu>
#include <QPushButton>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzLinePrices.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzDocumentSave.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/ProductCommandNames.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QString kSetProductRedressalID = QStringLiteral("Product_Redressal_ID");

// Puts the form's prefix before a text name: ProductEmpty becomes
// SetProduct_Redressal_ProductEmpty.
QString key(const QString &item)
{
    return QStringLiteral("SetProduct_Redressal_") + item;
}

// A transfer's lines show what moves: the product's facts and the quantity
// read-only, the memo editable.
void setProductRedressalTransferColumns(TKzGrid &grid)
{
    // productTextFields() brings Product_Memo along with the other texts. The loop leaves it out
    // because it gets its own editable column further down, and would otherwise appear twice.
    const QStringList readOnlyColumns = QStringList{QStringLiteral("Product_SerialNO"),  QStringLiteral("Product_Name"),
                                                    QStringLiteral("Product_Type_Name"), QStringLiteral("Product_Spec"),
                                                    QStringLiteral("Product_Unit"),      QStringLiteral("Product_Num")}
        + KzDocumentLines::productTextFields();
    // The memo (the last of the product's texts) is the one a user edits.
    for (const QString &field : readOnlyColumns)
        if (field != QLatin1String("Product_Memo"))
            grid.addColumn(field).readOnly = true;
    grid.addColumn(QStringLiteral("Product_Serial")).readOnly = true;
    grid.addColumn(QStringLiteral("Product_Memo"));
    // The readOnly flags were written straight into the column objects, so the grid is told about
    // each column by name once all of them are set.
    for (int i = 0; i < grid.columnCount(); ++i)
        grid.columnChanged(grid.columnAt(i).name);
}

// The transfer's quantity and serials take the editor's captions, the
// product's columns the product window's.
void transferCaptions(TKzGrid &grid, const QString &keyPrefix)
{
    for (int i = 0; i < grid.columnCount(); ++i) {
        KzGridColumn &column = grid.columnAt(i);
        // With the prefix SetProduct_Redressal_, the quantity column looks up
        // SetProduct_Redressal_Product_Num, while the name column looks up
        // ProductManagerForm_Product_Name.
        const bool own =
            column.fieldName == QLatin1String("Product_Num") || column.fieldName == QLatin1String("Product_Serial");
        const QString prefix = own ? keyPrefix : QStringLiteral("ProductManagerForm_");
        column.caption = kzUiText(prefix + column.fieldName);
        grid.columnChanged(column.name);
    }
}

// Number, date and maker; from, to and the user; the memo; the line
// commands above the lines.
const KzDocumentLayout kTransferLayout{
    .serial = {0, 0, 1, "SetProduct_Redressal_Edit_NO"},
    .date = {0, 2, 1, "SetProduct_Redressal_Edit_Date"},
    .storage = {1, 0, 1, "SetProduct_Redressal_Edit_From"},
    .maker = {0, 4, 1, "SetProduct_Redressal_Edit_Maker"},
    .memo = {2, 0, 5, "SetProduct_Redressal_Edit_Memo"},
    .lineBar = {3, 0, 6},
    .lines = {4, 0, 6},
};
// These two boxes are not part of kTransferLayout, so the constructor places them through
// addHeadBox(). Their first number, 1, matches that of the storage box, and 2 and 4 follow its 0,
// which puts from, to and user side by side.
const KzDocumentPlace kToPlace{1, 2, 1, "SetProduct_Redressal_Edit_To"};
const KzDocumentPlace kUserPlace{1, 4, 1, "SetProduct_Redressal_Edit_User"};

// Designated initializers must follow the order in which KzDocumentKind declares its members, so a
// new entry has to go in at its declared position. The autoNumbered function reads the option when
// it is called, not when the table is built, so a changed setting takes effect without touching
// the table.
const KzDocumentKind kTransferKind{
    .form = "SetProduct_RedressalForm",
    .keyPrefix = "SetProduct_Redressal_",
    .table = "Product_Redressal",
    .idField = "Product_Redressal_ID",
    .lineTable = "Product_Redressal_Detail",
    .lineIdField = "Product_Redressal_Detail_ID",
    .detailQuery = "Product_RedressalManagerDM_GetDetail",
    .logName = "Product_Redressal",
    .serialField = "Product_Redressal_NO",
    .serialKind = "RedressalNO",
    .autoNumbered = [](const TSystemOptions &options) { return options.AutoCreateRedressal_SerialNO; },
    .dateField = "Product_Redressal_Date",
    .makerField = "Product_Redressal_Maker",
    .memoField = "Product_Redressal_Memo",
    .reviewField = "Product_Redressal_Review",
    .dateBox = "Edit_Date",
    .serialBox = "Edit_NO",
    .makerBox = "Edit_Maker",
    .okButton = "Button_OK",
    .cancelButton = "Button_Cancel",
    .printButton = "Button_Print",
    .calendarButton = nullptr,
    .storageBox = "Edit_From",
    .storageField = "Product_Redressal_From",
    .lineKind = SPTSale,
    .addLineCommand = KzProductCommand::NewProduct,
    .lineColumns = setProductRedressalTransferColumns,
    .lineCaptions = transferCaptions,
    .printDocument = KzPrintDocument::Redressal,
    .currency = false,
    .layout = &kTransferLayout,
};

} // namespace

TSetProduct_RedressalForm::TSetProduct_RedressalForm(QWidget *AOwner) : KzDocumentEditor(kTransferKind, AOwner)
{
    // The base constructor has already built these objects. The assignments only give them a
    // second name, so both names point to one widget or menu and the new one owns nothing.
    MainDataSource = DataSource1;
    MainDataSource->setObjectName(QStringLiteral("MainDataSource"));
    Edit_NO = Edit_SerialNO;
    Edit_From = Edit_StorageName;
    NewProduct = AddProduct;
    dxBarPopupMenu1 = LineCommands.PopupMenu1;
    dxBarPopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    Button_OK = KzButton1;
    Button_Cancel = KzButton2;
    Button_Print = PrintButton;
    dxBarPopupMenu2 = PrintMenu;
    dxBarPopupMenu2->setObjectName(QStringLiteral("dxBarPopupMenu2"));
    KzGrid1->setCellSelect(true);
    KzGrid1->setMinimumHeight(220);

    Edit_To = new TKzComboBox;
    Edit_To->setObjectName(QStringLiteral("Edit_To"));
    Edit_User = new TKzComboBox;
    Edit_User->setObjectName(QStringLiteral("Edit_User"));
    addHeadBox(kToPlace, QStringLiteral("Product_Redressal_To"), Edit_To);
    addHeadBox(kUserPlace, QStringLiteral("Product_Redressal_User"), Edit_User);
    for (QWidget *box : {static_cast<QWidget *>(Edit_To), static_cast<QWidget *>(Edit_User)})
        box->setMinimumWidth(150);
    // The lists are filled before the row is attached, so that the bound
    // boxes show its names.
    if (DM_ClientForm) {
        // Without a client module this part is skipped and both lists start without entries.
        QStringList storages;
        DM_ClientForm->StockServices().FillMuti_Storage(storages);
        Edit_To->addItems(storages);
        Edit_User->addItems(DM_ClientForm->UserNames());
    }
}

// The transfer module's new row already holds its date, maker and user; its
// number is taken at save.
void TSetProduct_RedressalForm::fillNewHead()
{
}

// Handles only the two boxes this form added to the head; the other head boxes are not touched
// here.
void TSetProduct_RedressalForm::lockHead()
{
    Edit_To->setEnabled(false);
    Edit_User->setEnabled(false);
}

// Refuses lines until two different warehouses are chosen, and tells the user which condition
// failed. The empty test comes first because two empty boxes would also compare equal and bring up
// the message about identical warehouses. The comparison uses the names shown in the boxes, not
// IDs.
bool TSetProduct_RedressalForm::linesMayBeAdded()
{
    if (Edit_From->currentText().isEmpty() || Edit_To->currentText().isEmpty()) {
        KzClientMessages::showInformation(kzUiText(key(QStringLiteral("StorageNameIsEmpty"))));
        return false;
    }
    if (Edit_From->currentText() == Edit_To->currentText()) {
        KzClientMessages::showInformation(kzUiText(key(QStringLiteral("StorageNameIsSame"))));
        return false;
    }
    return true;
}

void TSetProduct_RedressalForm::shapePick(KzProductPickRequest &request)
{
    // Only what the source warehouse holds can move out of it.
    request.UsedStorage = true;
}

// A count of 0 frees the destination again, but the readOnly() test keeps this from undoing
// lockHead() on a read-only transfer.
void TSetProduct_RedressalForm::linesCounted(int count)
{
    // The warehouses stay while the transfer has lines.
    Edit_To->setEnabled(count == 0 && !readOnly());
}

void TSetProduct_RedressalForm::lineEdited(const KzProductLineResult &result)
{
    // The line always takes the product's descriptive texts and memo from
    // the dialog's product row, and the product's cost.
    const QStringList taken = QStringList{QStringLiteral("Product_UseSerial"), QStringLiteral("Product_IsStorage")}
        + KzDocumentLines::productTextFields();
    // A field missing from the line or from the dialog's result is passed over, and the line keeps
    // the value it had there.
    for (const QString &field : taken) {
        if (KzField *to = Detail_DataSet.FindField(field); to && result.Product.contains(field))
            to->setValue(result.Product.value(field));
    }
    // The total is computed from the quantity in the line, so that must be filled in before this
    // hook runs. Rounding is applied to the product of the two: 3 units at a cost of 2.50 store a
    // total of 7.50.
    const KzMoney quantity = Detail_DataSet.FieldByName(QStringLiteral("Product_Num")).AsCurrency();
    const KzMoney cost = kzMoneyOfValue(result.Product.value(QStringLiteral("Product_Cost")));
    Detail_DataSet.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(cost);
    Detail_DataSet.FieldByName(QStringLiteral("Product_CostTotal")).setAsCurrency((quantity * cost).rounded());
}

// Claim is only ever widened: a value that is already true stays true, and the insert state adds
// the new-row case. The state has to be read while the row is still open, since a posted row is no
// longer in insert state.
void TSetProduct_RedressalForm::shapeSave(KzDocumentSave &save)
{
    // A new transfer always takes the next number, whatever the box holds;
    // an edited one keeps its number unless it is empty.
    save.Claim = save.Claim || document()->State() == KzDataSetState::Insert;
}

// Does nothing without an active document or on a read-only one. Otherwise it settles and checks
// the lines before handing over to the base save.
void TSetProduct_RedressalForm::DoAction()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    // A line still being typed is posted first, so that it counts in the row check below and
    // belongs to what is saved.
    if (kzEditing(Detail_DataSet))
        Detail_DataSet.Post();
    // Throwing here skips the base class's save, so a transfer without lines is not stored by this
    // call.
    if (!kzHasRows(Detail_DataSet))
        throw KzError(kzUiText(key(QStringLiteral("ProductEmpty"))));
    KzDocumentEditor::DoAction();
}

void kzShowProduct_RedressalEditor(KzDataSet &MainDataSet)
{
    if (!MainDataSet.Active())
        return;
    // The custom deleter passes the form to kzFreeForm() on every way out of the function,
    // including an exception from exec().
    const auto free = [](TSetProduct_RedressalForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetProduct_RedressalForm, decltype(free)> form(CreateForm<TSetProduct_RedressalForm>(),
                                                                          free);
    // The ID and the state are both read before the dialog runs, because editing can move the
    // list's cursor and end the insert state.
    const QString id = kzFieldText(MainDataSet, kSetProductRedressalID);
    form->Mode = MainDataSet.State() == KzDataSetState::Insert ? KzDocumentMode::New : KzDocumentMode::Edit;
    form->MainDataSource->setDataSet(&MainDataSet);
    form->exec();
    // Detached before the form goes away, so that its data source no longer refers to the caller's
    // dataset.
    form->MainDataSource->setDataSet(nullptr);
    // The cursor is moved only when no edit is pending; a row still in insert or edit state is
    // left where it is.
    if (MainDataSet.State() == KzDataSetState::Browse)
        MainDataSet.Locate(kSetProductRedressalID, id);
}

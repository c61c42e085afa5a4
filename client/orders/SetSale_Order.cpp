/*
 * Builds the sale-order editor on top of the general sales document form. Two constant tables tell
 * the base form where the shared boxes go and which columns and texts they use; the constructor
 * adds the boxes that only an order has. The overridden hooks then fill the order's own lists,
 * compute line costs and extend the save. After a save the order and its lines are copied into the
 * sales data module, if there is one, so that its lists agree. kzShowSale_OrderEditor sets up the
 * form from a request and runs it modally.
 */
#include "client/orders/SetSale_Order.h"
#include "client/widgets/KzFormUtils.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzIntegralLevels.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/ISyncActive.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzDocumentSave.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/orders/SalesManagerDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/LookupForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzMoney.h"

namespace {

// The key column of the order and also the column by which detail rows refer to their order, so
// mirrorIntoSalesModule can match both of the module's datasets with it.
const QString kOrderId = QStringLiteral("Sale_Order_ID");

// The order's head: the sales documents' boxes, and between them the
// order's own number and type, who signed and when, who takes delivery and
// when, and the points rate.
const KzDocumentLayout kSaleLayout{
    .party = {0, 0, 3},
    .serial = {0, 4, 1, "Sale_Order_SerialNO"},
    .date = {1, 0, 1, "Sale_Order_Date"},
    .contact = {2, 0},
    .phone = {2, 2},
    .fax = {2, 4},
    .address = {3, 0, 5},
    .storage = {4, 4},
    .currency = {7, 0},
    .maker = {5, 4},
    .money = {6, 0, 1, "Sale_Order_Money"},
    .payMoney = {6, 2, 1, "Sale_Order_PayMoney"},
    .owner = {6, 4, 1, "Sale_Order_User_Name"},
    .quote = {7, 4},
    .memo = {8, 0, 5, "Sale_Order_Memo"},
    .review = {9, 1, 1, "Sale_Order_Review"},
    .lineBar = {9, 2, 4},
    .lines = {10, 0, 6},
};

// The order's description for the base form. Columns, box names and text keys are plain strings,
// so the compiler does not notice a misspelt one. The designated initializers must keep the order
// in which KzDocumentKind declares its members. The layout is held by address, which is why
// kSaleLayout is a constant at namespace scope and not a local.
const KzDocumentKind kSaleKind{
    .form = "SetSale_OrderForm",
    .table = "Sale_Order",
    .idField = "Sale_Order_ID",
    .lineTable = "Sale_Order_Detail",
    .lineIdField = "Sale_Order_Detail_ID",
    .detailQuery = "SetSale_OrderForm_GetDetail",
    .logName = "Sale_Order",
    .serialField = "Sale_Order_SerialNO",
    .serialKind = "Sale_OrderNO",
    .autoNumbered = [](const TSystemOptions &options) { return options.AutoCreateSales_SerialNO; },
    .partyIdField = "Cust_ID",
    .partyNameField = "Cust_Name",
    .lineParty = KzDocumentLineParty::Customer,
    .partyCaption = "SetSale_OrderForm_Cust_Name",
    .partyKey = KzDocumentPartyKey::FromName,
    .addressOnlyWhenNew = true,
    .calendarTakesContact = false,
    .dateField = "Sale_Order_Date",
    .contactField = "Sale_Order_User",
    .phoneField = "Sale_Order_Phone",
    .faxField = "Sale_Order_Fax",
    .addressField = "Sale_Order_Address",
    .makerField = "Sale_Order_Maker",
    .moneyField = "Sale_Order_Money",
    .payMoneyField = "Sale_Order_PayMoney",
    .ownerField = "User_Name",
    .memoField = "Sale_Order_Memo",
    .reviewField = "Sale_Order_Review",
    .partyBox = "Edit_Cust_Name",
    .contactBox = "Edit_Sale_Order_User",
    .phoneBox = "Edit_Phone",
    .faxBox = "Edit_Fax",
    .addressBox = "Edit_Sale_Order_Address",
    .dateBox = "Edit_Date",
    .serialBox = "Edit_SerialNO",
    .makerBox = "Edit_Maker",
    .ownerBox = "Edit_User_Name",
    .reviewBox = "Edit_Sale_Order_Review",
    .lineKind = SPTSale,
    .quoteLines = true,
    .printDocument = KzPrintDocument::Sale,
    .currencyBound = false,
    .layout = &kSaleLayout,
    .dateIsEmpty = "SetSale_OrderForm_SaleDateIsEmpty",
    .moneyIsEmpty = "SetSale_OrderForm_Sale_Order_MoneyIsEmpty",
    .payMoneyIsEmpty = "SetSale_OrderForm_Sale_Order_PayMoneyIsEmpty",
    .moneyQuestion = "SetSale_OrderForm_MoneyError",
    .viewCaption = "SetSale_OrderForm_ViewSale",
};

} // namespace

TSetSale_OrderForm::TSetSale_OrderForm(QWidget *AOwner) : KzSalesDocumentForm(kSaleKind, AOwner)
{
    Sale_OrderDataSource->setObjectName(QStringLiteral("Sale_OrderDataSource"));
    Edit_NO = kzNamed(new TKzDBEdit, "Edit_NO");
    Edit_Sale_Order_Type = kzNamed(new TKzDBButtonEdit, "Edit_Sale_Order_Type");
    Edit_SignUser = kzNamed(new TKzComboBox, "Edit_SignUser");
    Edit_SignUser->setEditable(true);
    Edit_SignDate = kzNamed(new TKzDBDateEdit, "Edit_SignDate");
    Edit_ConsignmentUser = kzNamed(new TKzComboBox, "Edit_ConsignmentUser");
    Edit_ConsignmentUser->setEditable(true);
    Edit_ConsignmentDate = kzNamed(new TKzDBDateEdit, "Edit_ConsignmentDate");
    Edit_Integral = kzNamed(new TKzComboBox, "Edit_Integral");
    Label_Integral_1 = kzNamed(new TKzLabel(this), "Label_Integral_1");
    Label_Integral_2 = kzNamed(new QLabel(this), "Label_Integral_2");

    // A place starts with row, column and column span, on a grid six columns wide where the label
    // takes the first column and the box follows. {4, 2} therefore means a label in row 4, column
    // 2 and its box in column 3. A new box must avoid the places already used in kSaleLayout.
    const auto own = [this](KzDocumentPlace at, const char *field, QWidget *box) {
        addHeadBox(at, QString::fromLatin1(field), box);
    };
    own({1, 2, 1, "Sale_Order_NO"}, "Sale_Order_NO", Edit_NO);
    own({1, 4}, "Sale_Order_Type", Edit_Sale_Order_Type);
    own({4, 0}, "Sale_Order_SignUser", Edit_SignUser);
    own({4, 2}, "Sale_Order_SignDate", Edit_SignDate);
    own({5, 0}, "Sale_Order_ConsignmentUser", Edit_ConsignmentUser);
    own({5, 2}, "Sale_Order_ConsignmentDate", Edit_ConsignmentDate);
    auto *points = new QHBoxLayout;
    points->setContentsMargins(0, 0, 0, 0);
    points->addWidget(Edit_Integral, 1);
    points->addWidget(Label_Integral_2);
    // Added by hand because the rate has a text behind its box as well. In row 7 the currency
    // starts at column 0 and the quote at column 4, which leaves columns 2 and 3 for the label and
    // the box.
    headGrid()->addWidget(Label_Integral_1, 7, 2);
    headGrid()->addLayout(points, 7, 3);
    for (QWidget *box : {static_cast<QWidget *>(Edit_SignUser), static_cast<QWidget *>(Edit_ConsignmentUser)})
        box->setMinimumWidth(150);

    kzConnectCommand(Edit_Sale_Order_Type, &TKzButtonEdit::ButtonClick, this,
                     [this] { Edit_Sale_Order_TypePropertiesButtonClick(); });
    // This box has no data binding, so its choice is written to the row here. Changes made before
    // the form is initialized or while it is read-only are ignored, and a text that is no number
    // leaves the stored rate as it was.
    kzConnectCommand(Edit_Integral, &QComboBox::currentTextChanged, this, [this] {
        KzMoney rate;
        if (Inited && !readOnly() && KzMoney::fromString(Edit_Integral->currentText(), &rate))
            setDocumentField(QStringLiteral("Sale_Order_Integral"), QVariant::fromValue(rate));
    });
    // Must stay behind the creation of the two points labels, since InitUI sets their texts.
    // Called from the constructor, it reaches this class's InitUI and not an override in a derived
    // class.
    kzRunCommand([this] { InitUI(); });
}

TSetSale_OrderForm::~TSetSale_OrderForm() = default;

QString TSetSale_OrderForm::NewSerialNO()
{
    return DM_ClientForm->GetNextSerialNO(QString::fromLatin1(kSaleKind.serialKind));
}

void TSetSale_OrderForm::InitUI()
{
    KzSalesDocumentForm::InitUI();
    Label_Integral_1->setText(kzUiText(QStringLiteral("SetSale_OrderForm_Label_Integral_1")));
    Label_Integral_2->setText(kzUiText(QStringLiteral("SetSale_OrderForm_Label_Integral_2")));
}

// ------------------------------------------------------------------ the order's own head

void TSetSale_OrderForm::headLoaded()
{
    {
        // Filling the list is no choice of the user's: the row keeps its value.
        const QSignalBlocker quiet(Edit_ConsignmentUser);
        Edit_ConsignmentUser->clear();
        Edit_ConsignmentUser->addItems(DM_ClientForm->UserNames());
        // The list was just cleared, so the name is put back from the row. The box is editable, so
        // a stored name that is no longer among the users is still shown.
        Edit_ConsignmentUser->setCurrentText(documentText(QStringLiteral("Sale_Order_ConsignmentUser")));
    }
    initPoints();
}

// Fills the points box from the configured levels and selects a rate: the default level for a new
// order, the stored one otherwise. With points switched off it hides the controls and leaves the
// row's rate untouched.
void TSetSale_OrderForm::initPoints()
{
    const bool points = DM_ClientForm->UseIntegral();
    Label_Integral_1->setVisible(points);
    Edit_Integral->setVisible(points);
    Label_Integral_2->setVisible(points);
    if (!points)
        return;
    KzDataSet levels;
    KzIntegralLevels::decode(DM_ClientForm->SystemOptions()->IntegralConfig, levels);
    // Filling a combo box changes its current text, and the handler connected in the constructor
    // would write that text into the order as if the user had chosen it.
    const QSignalBlocker quiet(Edit_Integral);
    Edit_Integral->clear();
    QString preselected;
    for (levels.First(); !levels.Eof(); levels.Next()) {
        // The level goes through KzMoney so that its text is formed like that of the stored rate,
        // which findText below compares with it.
        const QString text =
            KzMoney::fromDouble(levels.FieldByName(QStringLiteral("IntegralValue")).Value().toDouble()).toString();
        Edit_Integral->addItem(text);
        // With several levels marked as default, the first one wins.
        if (levels.FieldByName(QStringLiteral("IsDefault")).AsBoolean() && preselected.isEmpty())
            preselected = text;
    }
    KzDataSet *ds = document();
    KzMoney rate;
    if (Mode == KzDocumentMode::New && KzMoney::fromString(preselected, &rate)) {
        Edit_Integral->setCurrentText(preselected);
        // The signals are blocked, so showing the default does not store it; the rate has to be
        // written to the row explicitly.
        setDocumentField(QStringLiteral("Sale_Order_Integral"), QVariant::fromValue(rate));
        return;
    }
    const KzField *stored = ds && ds->Active() ? ds->FindField(QStringLiteral("Sale_Order_Integral")) : nullptr;
    // A stored rate that is no longer among the levels gives -1 from findText. The box is then
    // blank, but the row keeps its rate, because the handler does not run.
    Edit_Integral->setCurrentIndex(
        stored && !stored->IsNull() ? Edit_Integral->findText(stored->AsCurrency().toString()) : -1);
}

void TSetSale_OrderForm::contactsListed(const QStringList &contacts)
{
    // Who signs is one of the party's contacts too.
    const QString typed = Edit_SignUser->currentText();
    // The typed name was read before this, since clear() empties the edit text too. It is put back
    // even when it is not among the new contacts.
    const QSignalBlocker quiet(Edit_SignUser);
    Edit_SignUser->clear();
    Edit_SignUser->addItems(contacts);
    Edit_SignUser->setCurrentText(typed);
}

// Closes the type and points boxes to input. Their handlers test readOnly() as well, so neither
// relies on the state of the box alone.
void TSetSale_OrderForm::lockHead()
{
    Edit_Sale_Order_Type->setReadOnly(true);
    Edit_Integral->setEnabled(false);
}

void TSetSale_OrderForm::Edit_Sale_Order_TypePropertiesButtonClick()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    // The dialog receives the field object of the open document, hence the checks above that the
    // dataset is there, open and writable.
    kzRunPreparedDialog<TLookupForm>(this, [ds](TLookupForm &form) {
        form.setLookupFieldName(QStringLiteral("Sale_Order_Type"));
        form.setLookupField(ds->FindField(QStringLiteral("Sale_Order_Type")));
    });
}

// ------------------------------------------------------------------ lines and saving

void TSetSale_OrderForm::lineEdited(const KzProductLineResult &result)
{
    // The order's profit is counted from the cost the line dialog shows.
    const KzMoney quantity = Detail_DataSet.FieldByName(QStringLiteral("Product_Num")).AsCurrency();
    const KzMoney cost = kzMoneyOfValue(result.Product.value(QStringLiteral("Product_Cost")));
    Detail_DataSet.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(cost);
    // The product is rounded, not the unit cost: 3 pieces at 2.50 give a cost total of 7.50. Both
    // values go to the current record of Detail_DataSet, so the edited line must still be the
    // current one.
    Detail_DataSet.FieldByName(QStringLiteral("Product_CostTotal")).setAsCurrency((quantity * cost).rounded());
}

void TSetSale_OrderForm::shapeSave(KzDocumentSave &save)
{
    // The list the order was opened from saves its row in the same unit.
    if (SaleListDataSet) {
        // Table name, key column and dataset are each appended at the end of their list. The three
        // lists have to stay in step, so an addition to one needs its counterpart in the others.
        save.Tables += QLatin1Char(',') + SaleListTableName;
        save.Keys += QLatin1Char(',') + SaleListIndexName;
        save.DataSets << SaleListDataSet;
    }
    save.LogName = Logname;
    KzDataSet *ds = document();
    // Runs during the save and not here, so it reads the party as it stands at that moment. The
    // document must stay open until then. Cust_ID holds the party for both kinds of order;
    // channel() decides whether it is a partner or a customer whose last time is updated.
    save.AlsoInUnit = [this, ds] {
        const QString partyId = kzFieldText(*ds, QStringLiteral("Cust_ID"));
        if (channel())
            KzPartnersFace::get().UpdateChannel_LastTime(partyId);
        else
            KzCustomersFace::get().UpdateCust_LastTime(partyId);
    };
}

void TSetSale_OrderForm::saved(const QString &id, bool wasNew)
{
    // The mirroring is done for a read-only order too; only the SyncSale call is left out for it.
    mirrorIntoSalesModule(id);
    if (!readOnly())
        KzCustomersFace::get().SyncSale(kOrderId, id, *document(), wasNew ? usInserted : usModified);
}

// Brings the sales module's order list and line list up to date with the saved order, using the
// unlogged calls. Without that module, nothing is done.
void TSetSale_OrderForm::mirrorIntoSalesModule(const QString &id)
{
    auto *sales = DM_ClientForm ? qobject_cast<TSalesManagerDMForm *>(
                      DM_ClientForm->GetDataModule(QString::fromLatin1(ISalesManagerDM::RegistryName)))
                                : nullptr;
    if (!sales)
        return;
    KzDataSet &list = sales->Sale_OrderDataSet;
    KzDataSet &lines = sales->Sale_Order_DetailDataSet;
    // The module shows the lines of its current order only; another
    // order's lines come with its next move.
    const bool current = list.Active() && !list.IsEmpty() && kzFieldText(list, kOrderId) == id;
    sales->BeginSyncActive();
    // Ends the sync on every way out, including the early returns below and an exception.
    const auto end = qScopeGuard([sales] { sales->EndSyncActive(); });
    // When the editor works directly on the module's list, the row is already there. A list that
    // is not in browse state has an edit of its own pending and is left alone.
    if (document() != &list && list.Active() && list.State() == KzDataSetState::Browse) {
        // Rewritten in its place, so that the module's cursor stays.
        const QVariantMap row = document()->ValuesByKey(kOrderId, id);
        // The order is appended only when the list has no row with its key, so a repeated save
        // does not add it twice.
        if (!list.ModifyUnloggedByKey(kOrderId, id, row))
            list.AppendUnloggedKeepingCurrent(row);
    }
    if (!lines.Active() || lines.State() != KzDataSetState::Browse)
        return;
    // One call removes one line and returns false when none is left: for an order with three lines
    // the call succeeds three times and then ends the loop. Removing the old lines first keeps the
    // copies below from doubling them.
    while (lines.DeleteUnloggedByKey(kOrderId, id)) {
    }
    if (!current)
        return;
    const int keep = Detail_DataSet.RecNo();
    for (int row = 1; row <= Detail_DataSet.RecordCount(); ++row) {
        Detail_DataSet.setRecNo(row);
        lines.AppendUnloggedKeepingCurrent(Detail_DataSet.CurrentValues());
    }
    if (keep > 0)
        Detail_DataSet.setRecNo(keep);
}

// ------------------------------------------------------------------ the face

void kzShowSale_OrderEditor(const KzSale_OrderEditorRequest &request)
{
    if (!request.DataSet || !request.DataSet->Active())
        return;
    const auto free = [](TSetSale_OrderForm *form) { kzFreeForm(form); };
    // The deleter hands the form to kzFreeForm when the function is left, also when exec() throws.
    const std::unique_ptr<TSetSale_OrderForm, decltype(free)> form(CreateForm<TSetSale_OrderForm>(), free);
    // Edit type, order type and quote id are other names for the base form's Mode, PartyType and
    // Quote_ID, so these assignments configure the base as well. They must be made before exec().
    form->Sale_OrderEditType = request.EditType;
    // Zero stands for a customer order, and any other number for a channel order.
    form->Sale_OrderType = request.Sale_OrderType == 0 ? SOTCustomer : SOTChannel;
    form->FQuote_ID = request.FQuote_ID;
    form->ReNewID = request.ReNewID;
    form->SaleListDataSet = request.SaleListDataSet;
    form->SaleListTableName = request.SaleListTableName;
    form->SaleListIndexName = request.SaleListIndexName;
    form->Logname = request.Logname;
    form->Sale_OrderDataSource->setDataSet(request.DataSet);
    if (request.SetStorage)
        form->SetStorageNameByID(request.Product_Storage_ID);
    form->exec();
    // The dataset belongs to the caller, so it is detached before the form is freed at the end of
    // the function.
    form->Sale_OrderDataSource->setDataSet(nullptr);
}

/*
 * Supplies the quotation's side of the shared document editor: the table of field and box names,
 * the extra head boxes, the party kinds, and how lines are read, picked and saved.
 * kzShowQuoteEditor copies the request into the form's public fields before it binds the dataset
 * and runs the dialog, since the overrides read those fields. FormShow then lets the row's
 * Quote_Type settle QuoteEditType, on which party caption, picker, look-up, calendar and product
 * kind all branch. OK gathers the row, Detail_DataSet and the box texts into a KzQuoteSave and
 * hands it to kzSaveQuote.
 */
#include "client/pipeline/SetQuote.h"
#include "client/widgets/KzFormUtils.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzDocumentLines.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/pipeline/SetQuoteSaving.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/LookupForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kSetQuoteQuote_ID = QStringLiteral("Quote_ID");
const QString kLineId = QStringLiteral("Quote_Detail_ID");
const QString kGetDetail = QStringLiteral("QuoteManager_GetDetailByQuoteID");
const QString kPartyId = QStringLiteral("Quote_CustID");

// Every column of a dataset, in field order.
QStringList fieldNamesOf(const KzDataSet &ds)
{
    QStringList names;
    for (int i = 0; i < ds.FieldCount(); ++i)
        names << ds.Fields(i).FieldName();
    return names;
}

// The quotation's own figures take the quotation captions, the serials the
// sale order's, the product's columns the product window's.
void quoteCaptions(TKzGrid &grid, const QString &)
{
    // The columns with a caption under the quotation's prefix. Apart from Product_Serial the rest
    // fall back to the product window's key, so Product_Spec asks for
    // ProductManagerForm_Product_Spec.
    static const QStringList own = {QStringLiteral("Product_Price"), QStringLiteral("Product_Agio"),
                                    QStringLiteral("Product_Num"), QStringLiteral("Product_Total")};
    for (int i = 0; i < grid.columnCount(); ++i) {
        KzGridColumn &column = grid.columnAt(i);
        QString captionKey = QStringLiteral("ProductManagerForm_") + column.fieldName;
        if (own.contains(column.fieldName))
            captionKey = QStringLiteral("QuoteManagerForm_") + column.fieldName;
        else if (column.fieldName == QLatin1String("Product_Serial"))
            captionKey = QStringLiteral("SetSale_OrderForm_Product_Serial");
        column.caption = kzUiText(captionKey);
        // The caption was set straight on the column object, so the grid is told by name which
        // column to take up again.
        grid.columnChanged(column.name);
    }
}

// Title and number; party and date; contact, phone and fax; state, phase
// and competitor; odds, sending and valid dates; amounts and salesperson;
// warehouse, currency and maker; the creation date; the memo; the line
// commands above the lines.
const KzDocumentLayout kQuoteLayout{
    .party = {1, 0, 3},
    .serial = {0, 4, 1, "QuoteManagerForm_Quote_SerialNO"},
    .date = {1, 4, 1, "QuoteManagerForm_Quote_Date"},
    .contact = {2, 0, 1, "QuoteManagerForm_Quote_Contact"},
    .phone = {2, 2, 1, "QuoteManagerForm_Quote_Phone"},
    .fax = {2, 4, 1, "QuoteManagerForm_Quote_Fax"},
    .storage = {6, 0, 1, "SetQuoteForm_StorageName"},
    .currency = {6, 2, 1, "MainForm_CurrencyFormat"},
    .maker = {6, 4, 1, "QuoteManagerForm_Quote_Maker"},
    .money = {5, 0, 1, "QuoteManagerForm_Quote_Money"},
    .payMoney = {5, 2, 1, "QuoteManagerForm_Quote_Expense"},
    .owner = {5, 4, 1, "QuoteManagerForm_Quote_UserName"},
    .memo = {8, 0, 5, "QuoteManagerForm_Quote_Memo"},
    .lineBar = {9, 0, 6},
    .lines = {10, 0, 6},
};

// A head box the shared kind has no slot for: its place with the caption key, and the row field it
// is bound to. The constructor passes both to addHeadBox.
struct OwnBox
{
    KzDocumentPlace place;
    const char *field;
};
// These places must stay clear of kQuoteLayout: rows 3, 4 and 7 are unused there, and row 0 is
// shared with the serial number, which starts at column 4.
const OwnBox kTitle{{0, 0, 3, "QuoteManagerForm_Quote_Title"}, "Quote_Title"};
const OwnBox kState{{3, 0, 1, "QuoteManagerForm_Quote_State"}, "Quote_State"};
const OwnBox kPhase{{3, 2, 1, "QuoteManagerForm_Quote_Phase"}, "Quote_Phase"};
const OwnBox kCompetitor{{3, 4, 1, "QuoteManagerForm_Quote_Competitor"}, "Quote_Competitor"};
const OwnBox kOdds{{4, 0, 1, "QuoteManagerForm_Quote_Odds"}, "Quote_Odds"};
const OwnBox kSendDate{{4, 2, 1, "QuoteManagerForm_Quote_SendDate"}, "Quote_SendDate"};
const OwnBox kValidDate{{4, 4, 1, "QuoteManagerForm_Quote_ValidDate"}, "Quote_ValidDate"};
const OwnBox kCreateDate{{7, 4, 1, "QuoteManagerForm_Quote_CreateDate"}, "Quote_CreateDate"};

// The quotation's checks and save are its own (SetQuoteSaving): the row
// leaves out the review box, the address, the money question and the
// calendar's number.
const KzDocumentKind kQuoteKind{
    .form = "SetQuoteForm",
    .keyPrefix = "SetQuoteForm_",
    .table = "Quote",
    .idField = "Quote_ID",
    .lineTable = "Quote_Detail",
    .lineIdField = "Quote_Detail_ID",
    .detailQuery = "QuoteManager_GetDetailByQuoteID",
    .serialField = "Quote_SerialNO",
    .serialKind = "QuoteNO",
    .autoNumbered = [](const TSystemOptions &options) { return options.AutoCreateQuote_SerialNO; },
    .partyIdField = "Quote_CustID",
    .partyNameField = "Quote_Customer",
    .partyCaption = "QuoteManagerForm_Quote_Customer",
    .dateField = "Quote_Date",
    .contactField = "Quote_Contact",
    .phoneField = "Quote_Phone",
    .faxField = "Quote_Fax",
    .makerField = "Quote_Maker",
    .moneyField = "Quote_Money",
    .payMoneyField = "Quote_Expense",
    .ownerField = "Quote_UserName",
    .memoField = "Quote_Memo",
    .reviewField = "Quote_Review",
    .partyBox = "Edit_Quote_Customer",
    .contactBox = "Edit_Quote_Contact",
    .phoneBox = "Edit_Quote_Phone",
    .faxBox = "Edit_Quote_Fax",
    .dateBox = "Edit_Quote_Date",
    .serialBox = "KzDBEdit3",
    .makerBox = "KzDBEdit2",
    .ownerBox = "Edit_Quote_UserName",
    .memoBox = "Edit_Quote_Memo",
    .okButton = "Button_OK",
    .cancelButton = "Button_Cancel",
    .printButton = "Button_Print",
    .calendarButton = "Button_Scheduler",
    .lineKind = SPTCustomerQuote,
    .lineCaptions = quoteCaptions,
    .printDocument = KzPrintDocument::Quote,
    .layout = &kQuoteLayout,
    .tabCaption = "SetQuoteForm_Title",
    .okCaption = "SetQuoteForm_OK",
    .cancelCaption = "SetQuoteForm_Cancel",
    .printCaption = "SetQuoteForm_Print",
    .calendarCaption = "SetQuoteForm_Scheduler",
    .setGridCaption = "SetSale_OrderForm_SetGrid",
};

} // namespace

// The base makes the shared boxes from kQuoteKind; the body renames what the quotation calls
// differently and adds the eight boxes of its own.
TSetQuoteForm::TSetQuoteForm(QWidget *AOwner) : KzDocumentEditor(kQuoteKind, AOwner)
{
    QuoteDataSource->setObjectName(QStringLiteral("QuoteDataSource"));
    // These two and PopupMenu1 are plain pointers, not references to base members like
    // Button_Print, so they can be filled only once the base has made its controls.
    Button_OK = KzButton1;
    Button_Cancel = KzButton2;
    PopupMenu1 = LineCommands.PopupMenu1;
    dxBarPopupMenu2->setObjectName(QStringLiteral("dxBarPopupMenu2"));
    // Qt hides the tab bar while there are fewer than two tabs, so a single page shows no tab.
    PageControl1->setTabBarAutoHide(true);
    KzGrid1->setCellSelect(true);
    KzGrid1->setMinimumSize(940, 220);

    // The object names carry meaning: LookupButtonClick cuts "Edit_" off to find the field, so the
    // box for Quote_State must stay named Edit_Quote_State.
    Edit_Quote_Title = kzNamed(new TKzDBEdit, "Edit_Quote_Title");
    Edit_Quote_ValidDate = kzNamed(new TKzDBDateEdit, "Edit_Quote_ValidDate");
    Edit_Quote_State = kzNamed(new TKzDBButtonEdit, "Edit_Quote_State");
    Edit_Quote_Phase = kzNamed(new TKzDBButtonEdit, "Edit_Quote_Phase");
    Edit_Quote_Competitor = kzNamed(new TKzDBButtonEdit, "Edit_Quote_Competitor");
    Edit_Quote_Odds = kzNamed(new TKzDBButtonEdit, "Edit_Quote_Odds");
    Edit_Quote_SendDate = kzNamed(new TKzDBDateEdit, "Edit_Quote_SendDate");
    Edit_Quote_CreateDate = kzNamed(new TKzDBEdit, "Edit_Quote_CreateDate");
    Edit_Quote_CreateDate->setReadOnly(true);
    const auto add = [this](const OwnBox &own, QWidget *box) {
        addHeadBox(own.place, QString::fromLatin1(own.field), box);
    };
    add(kTitle, Edit_Quote_Title);
    add(kState, Edit_Quote_State);
    add(kPhase, Edit_Quote_Phase);
    add(kCompetitor, Edit_Quote_Competitor);
    add(kOdds, Edit_Quote_Odds);
    add(kSendDate, Edit_Quote_SendDate);
    add(kValidDate, Edit_Quote_ValidDate);
    add(kCreateDate, Edit_Quote_CreateDate);
    for (QWidget *box : {static_cast<QWidget *>(Edit_Quote_SendDate), static_cast<QWidget *>(Edit_Quote_ValidDate)})
        box->setMinimumWidth(150);
    // The lambda captures box by value, so each of the four buttons opens the list of its own
    // field and not that of the last box in the loop.
    for (TKzDBButtonEdit *box : {Edit_Quote_State, Edit_Quote_Phase, Edit_Quote_Competitor, Edit_Quote_Odds})
        kzConnectCommand(box, &TKzButtonEdit::ButtonClick, this, [this, box] { LookupButtonClick(box); });
}

// ------------------------------------------------------------------ helpers

TSelect_ProductType TSetQuoteForm::productKind() const
{
    // A channel's quotation counts as a customer's here; only qetProvide gets the supplier kind.
    // shapePick and shapeLineRequest use this instead of the fixed lineKind in kQuoteKind.
    return QuoteEditType == qetProvide ? SPTProvideQuote : SPTCustomerQuote;
}

// The number is only a proposal for display. With automatic numbering, kzSaveQuote claims a number
// for a new quotation again at save, so the stored one can differ from the one shown here.
QString TSetQuoteForm::NewSerialNO()
{
    return DM_ClientForm->GetNextSerialNO(QString::fromLatin1(kQuoteKind.serialKind));
}

// ------------------------------------------------------------------ showing

void TSetQuoteForm::FormShow(QObject *Sender)
{
    // The party kind is the quotation's own, whatever the caller said: the
    // party's caption, picker and look-up follow it.
    if (KzDataSet *ds = document(); ds && ds->Active())
        if (KzField *type = ds->FindField(QStringLiteral("Quote_Type")); type && !type->IsNull())
            QuoteEditType = TQuoteEditType(type->AsInteger());
    // Must come after Quote_Type is read, or the overrides that branch on QuoteEditType could
    // still answer for the caller's kind. A missing or null Quote_Type leaves that kind in place.
    KzDocumentEditor::FormShow(Sender);
    Edit_Quote_Title->setFocus();
}

// Gives a new row its proposed number, its maker and, for a renewal or a caller with a warehouse,
// the warehouse shown in the box.
void TSetQuoteForm::fillNewHead()
{
    if (kQuoteKind.autoNumbered(*DM_ClientForm->SystemOptions())) {
        // A KzError leaves the number field as it was and the editor still opens; exceptions of
        // other types pass on.
        try {
            setDocumentField(QString::fromLatin1(kQuoteKind.serialField), NewSerialNO());
        } catch (const KzError &) {
            // The series is full: the save says so.
        }
    }
    // The date and the money type stay as the row carries them: a new
    // quotation's money type is empty until the user picks one, a
    // renewal's the old one's.
    setDocumentField(QString::fromLatin1(kQuoteKind.makerField), DM_ClientForm->User_Name());
    // The row's own Product_Storage_ID wins, and FStorageID only fills in when the row has none.
    // With neither a renewal nor a caller's warehouse, the box is left alone here.
    if (!ReNewID.isEmpty() || !FStorageID.isEmpty()) {
        QString storage = documentText(QStringLiteral("Product_Storage_ID"));
        if (storage.isEmpty())
            storage = FStorageID;
        SetStorageNameByID(storage);
    }
}

void TSetQuoteForm::lockHead()
{
    // Every box of the quotation is only shown.
    for (const FieldControl &control : fieldControls()) {
        // Text boxes become read-only and not disabled, so their text can still be selected and
        // copied. Editors of other types, such as combo boxes, are disabled.
        if (auto *line = qobject_cast<QLineEdit *>(control.editor))
            line->setReadOnly(true);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(control.editor))
            text->setReadOnly(true);
        else
            control.editor->setEnabled(false);
    }
    // The button boxes need more than read-only: kzLocked makes LookupButtonClick return early for
    // the four look-up boxes, and hiding the embedded action takes the button away. A box without
    // an action of that name skips the last step.
    for (TKzDBButtonEdit *box :
         {Edit_Quote_Customer, Edit_Quote_State, Edit_Quote_Phase, Edit_Quote_Competitor, Edit_Quote_Odds}) {
        box->setReadOnly(true);
        box->setProperty("kzLocked", true);
        if (auto *button = box->findChild<QAction *>(QStringLiteral("ButtonEditButton")))
            button->setVisible(false);
    }
    KzGrid1->setCellSelect(false);
}

// ------------------------------------------------------------------ party and contacts

KzDocumentEditor::FoundParty TSetQuoteForm::lookUpParty(const QString &)
{
    // The contacts are the chosen party's (its key in the row); a name typed
    // over it is resolved at save.
    FoundParty party;
    // The typed name is ignored. Without a key in the row the answer is an empty contact list, and
    // no query is sent.
    const QString partyId = documentText(kPartyId);
    if (partyId.isEmpty())
        return party;
    // TempDataSet is scratch space shared with partyContact and readLines, each of which replaces
    // its rows, so what is needed is copied out at once.
    TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Select_ContactDM_GetContactList"),
                                                   {QStringLiteral("Cust_ID")}, {partyId}));
    FillStringsFromField(TempDataSet, party.Contacts, QStringLiteral("Contact_Name"));
    // Contacts stored without a name would show as blank entries in the list. An empty string
    // compares equal to QString(), so both forms go.
    party.Contacts.removeAll(QString());
    return party;
}

KzDocumentEditor::PartyContact TSetQuoteForm::partyContact(const QString &, const QString &contactName)
{
    // A default PartyContact is the answer for "not found"; Known turns true only once a row has
    // been read, so callers must test it before using phone or fax.
    PartyContact contact;
    const QString partyId = documentText(kPartyId);
    if (partyId.isEmpty() || contactName.isEmpty())
        return contact;
    TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Select_ContactDM_GetContactList"),
                                                   {QStringLiteral("Cust_ID"), QStringLiteral("Contact_Name")},
                                                   {partyId, contactName}));
    if (TempDataSet.IsEmpty())
        return contact;
    // If the party has several contacts of that name, the first row supplies phone and fax.
    TempDataSet.First();
    contact.Known = true;
    contact.Phone = DM_ClientForm->GetContactPhone(TempDataSet);
    contact.Fax = kzFieldValue(TempDataSet, QStringLiteral("Contact_Fax"));
    return contact;
}

bool TSetQuoteForm::pickParty(KzDataSet &ds)
{
    if (!editable())
        return false;
    KzField *id = ds.FindField(kPartyId);
    KzField *name = ds.FindField(QStringLiteral("Quote_Customer"));
    // The picker receives the row's fields themselves. Quote_CustID and Quote_Customer serve all
    // three kinds, so for a supplier's quotation they hold the supplier's id and name.
    switch (QuoteEditType) {
    case qetProvide: (void)KzPartnersFace::get().SelectProvide(id, name); break;
    case qetChannel: (void)KzPartnersFace::get().SelectChannel(id, name); break;
    case qetCustomer: KzCustomersFace::get().SelectCustomer(id, name); break;
    }
    // True says that the row could be edited and the picker was called, not that a party was
    // chosen: the pickers' own results are dropped.
    return true;
}

TFastLookupType TSetQuoteForm::partyLookup() const
{
    // The switch has no default, so a compiler can warn when a kind is added. FormShow casts the
    // row's integer, and a value outside the three kinds ends at the customer's answer below;
    // calendarParty and partyCaptionKey work the same way.
    switch (QuoteEditType) {
    case qetProvide: return fltProvide;
    case qetChannel: return fltChannel;
    case qetCustomer: break;
    }
    return fltCustomer;
}

KzSchedulerServices::PartyKind TSetQuoteForm::calendarParty() const
{
    switch (QuoteEditType) {
    case qetProvide: return KzSchedulerServices::PartyKind::Provide;
    case qetChannel: return KzSchedulerServices::PartyKind::Channel;
    case qetCustomer: break;
    }
    return KzSchedulerServices::PartyKind::Customer;
}

QString TSetQuoteForm::partyCaptionKey() const
{
    // kQuoteKind can carry only one fixed caption, the customer's; this key varies it with the
    // kind, so qetChannel gives QuoteManagerForm_Quote_Channel.
    switch (QuoteEditType) {
    case qetProvide: return QStringLiteral("QuoteManagerForm_Quote_Provide");
    case qetChannel: return QStringLiteral("QuoteManagerForm_Quote_Channel");
    case qetCustomer: break;
    }
    return QStringLiteral("QuoteManagerForm_Quote_Customer");
}

void TSetQuoteForm::LookupButtonClick(TKzDBButtonEdit *box)
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly() || box->property("kzLocked").toBool())
        return;
    // The lookup list of the box's own field.
    KzField *target = ds->FindField(box->objectName().mid(int(qstrlen("Edit_"))));
    // Edit_Quote_Phase, for example, leads to the field Quote_Phase. A row without the field opens
    // no list.
    if (!target)
        return;
    editable();
    kzRunPreparedDialog<TLookupForm>(this, [target](TLookupForm &form) {
        form.setLookupFieldName(target->FieldName());
        form.setLookupField(target);
    });
}

// ------------------------------------------------------------------ lines

void TSetQuoteForm::readLines()
{
    const QString id = documentText(kSetQuoteQuote_ID);
    // The lines come from one of three sources, in this order: the renewed quotation, the caller's
    // prepared lines, the stored lines. With both ReNewID and PreparedLines set, the renewal wins.
    if (!ReNewID.isEmpty()) {
        // No line is stored under a GUID made this moment, so the query returns an empty dataset
        // that still has every column. appendLine needs those columns to copy into.
        Detail_DataSet.setData(DM_DataAccessForm->GetData(kGetDetail, {kSetQuoteQuote_ID}, {NewGUIDText()}));
        TempDataSet.setData(DM_DataAccessForm->GetData(kGetDetail, {kSetQuoteQuote_ID}, {ReNewID}));
        for (TempDataSet.First(); !TempDataSet.Eof(); TempDataSet.Next())
            appendLine(TempDataSet, fieldNamesOf(Detail_DataSet), false);
    } else if (PreparedLines) {
        Detail_DataSet.setData(DM_DataAccessForm->GetData(kGetDetail, {kSetQuoteQuote_ID}, {NewGUIDText()}));
        KzDataSet &lines = *PreparedLines;
        // The walk moves the caller's cursor, so its record number is kept and put back
        // afterwards. Zero stands for an inactive dataset or no current record, and nothing is
        // restored.
        const int keep = lines.Active() ? lines.RecNo() : 0;
        if (lines.Active())
            for (lines.First(); !lines.Eof(); lines.Next())
                appendLine(lines, fieldNamesOf(Detail_DataSet), true);
        if (keep > 0)
            lines.setRecNo(keep);
    } else if (!Detail_DataSet.Active() || Detail_DataSet.IsEmpty()) {
        // Reached only when no lines are loaded yet, so a repeated call does not read over lines
        // the user has already edited.
        Detail_DataSet.setData(DM_DataAccessForm->GetData(kGetDetail, {kSetQuoteQuote_ID}, {id}));
    }
}

// A renewal's and a caller's prepared lines are copied whole, under this
// quotation's key; a prepared line keeps its own key where it has one.
void TSetQuoteForm::appendLine(const KzDataSet &source, const QStringList &fields, bool keepKey)
{
    Detail_DataSet.Append();
    for (const QString &field : fields) {
        const KzField *from = source.FindField(field);
        KzField *to = Detail_DataSet.FindField(field);
        // The field list is the target's: a source column unknown to Detail_DataSet is never asked
        // for, and a target column the source lacks keeps what Append gave it.
        if (from && to)
            to->setValue(from->Value());
    }
    KzField &lineId = Detail_DataSet.FieldByName(kLineId);
    // A renewed line must not share its key with the line it was copied from, so it always gets a
    // new one. With keepKey only an empty key is replaced.
    if (!keepKey || lineId.AsString().isEmpty())
        lineId.setAsString(NewGUIDText());
    // Has to follow the copy loop, which may have brought in the source's Quote_ID; with that the
    // line would still belong to the other quotation.
    Detail_DataSet.FieldByName(kSetQuoteQuote_ID).setAsString(documentText(kSetQuoteQuote_ID));
    Detail_DataSet.Post();
}

void TSetQuoteForm::shapePick(KzProductPickRequest &request)
{
    // Priced for the party; a supplier's quotation for the supplier too.
    request.Kind = productKind();
    // For this kind the party is the supplier, so the same id goes into both fields and Cust_ID
    // stays filled for the pricing.
    if (QuoteEditType == qetProvide)
        request.Provide_ID = request.Cust_ID;
}

void TSetQuoteForm::shapeLineRequest(KzProductLineRequest &request)
{
    // Kind and supplier must follow the same rule as in shapePick, or picking a product and
    // requesting a line would work for different parties.
    request.Kind = productKind();
    if (QuoteEditType == qetProvide)
        request.Provide_ID = request.Cust_ID;
}

QStringList TSetQuoteForm::pickedLineFields() const
{
    // The line's own keys, Quote_Detail_ID and Quote_ID, are left out on purpose: they belong to
    // the line and not to the picked product.
    return QStringList{QStringLiteral("Product_ID"),     QStringLiteral("Product_SerialNO"),
                       QStringLiteral("Product_Name"),   QStringLiteral("Product_Type_Name"),
                       QStringLiteral("Product_Spec"),   QStringLiteral("Product_Unit"),
                       QStringLiteral("Product_Price"),  QStringLiteral("Product_Agio"),
                       QStringLiteral("Product_Num"),    QStringLiteral("Product_Total"),
                       QStringLiteral("Product_Serial"), QStringLiteral("Product_UseSerial")}
    + KzDocumentLines::productTextFields();
}

// ------------------------------------------------------------------ saving and the calendar

void TSetQuoteForm::DoAction()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active())
        return;
    // A reviewed quotation is only looked at: nothing of it can change.
    if (readOnly())
        return;
    // Stands before the save, because kzSaveQuote claims a number and writes to the row.
    checkTextLengths();
    KzQuoteSave save;
    save.Quote = ds;
    save.Lines = &Detail_DataSet;
    save.Kind = QuoteEditType;
    // Decides the numbering: a new quotation always has a number claimed, an existing one only
    // when its number is empty or was changed.
    save.IsNew = Mode == KzDocumentMode::New;
    save.PartyText = Edit_Quote_Customer->text();
    save.StorageID = kzStorageKey(Edit_StorageName);
    save.StorageName = Edit_StorageName->currentText();
    save.Logname = Logname;
    // There is no result to test: a refused check or a failed save leaves as an exception, and the
    // row keeps its edits.
    kzSaveQuote(save);
}

// Read-only is not tested, since the entry changes nothing in the row and a reviewed quotation may
// still get a reminder. A false from AddEvent becomes a KzError.
void TSetQuoteForm::SchedulerClick()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active())
        return;
    // The entry takes what the boxes show, saved or not; it has no place.
    if (!KzSchedulerServices::AddEvent(calendarParty(), documentText(kSetQuoteQuote_ID), Edit_Quote_Title->text(),
                                       Edit_Quote_Memo->toPlainText(), Edit_Quote_Customer->text(),
                                       Edit_Quote_Contact->currentText(), QString()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}

// ------------------------------------------------------------------ the face

void kzShowQuoteEditor(const KzQuoteEditorRequest &request)
{
    if (!request.DataSet || !request.DataSet->Active())
        return;
    const auto free = [](TSetQuoteForm *form) { kzFreeForm(form); };
    // The custom deleter frees the form through kzFreeForm on every way out, also when exec
    // throws.
    const std::unique_ptr<TSetQuoteForm, decltype(free)> form(CreateForm<TSetQuoteForm>(), free);
    // QuoteType is built on the base's Mode, so this assignment decides what DoAction later sees
    // as New.
    form->QuoteType = request.QuoteType;
    form->QuoteEditType = request.QuoteEditType;
    form->ReNewID = request.ReNewID;
    form->FStorageID = request.FStorageID;
    form->Logname = request.Logname;
    // Only the pointer is kept: the caller owns the lines and must keep them alive until exec
    // returns.
    form->PreparedLines = request.Lines;
    form->QuoteDataSource->setDataSet(request.DataSet);
    form->exec();
    // The dataset is the caller's and outlives the form, so the two are parted before the form is
    // freed.
    form->QuoteDataSource->setDataSet(nullptr);
}

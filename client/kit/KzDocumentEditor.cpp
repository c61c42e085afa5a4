/*
 * Runs the editing dialog of one stock document, a head row and its lines, with the differences
 * between kinds of document read from a KzDocumentKind table. The constructor builds, places and
 * binds the boxes; showing the dialog then sets the captions, loads the lines, applies the mode
 * and only at the end sets Inited, which lets the party and contact handlers work. Head values go
 * through the dataset's row, while the lines live in Detail_DataSet, and changes to them lead to
 * updateTotal, which keeps the warehouse box and the head's amount in step. OK checks everything,
 * asks its question and then saves head and lines together; Cancel discards the changes of both
 * datasets.
 */
#include "client/kit/KzDocumentEditor.h"
#include "client/widgets/KzFormUtils.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzDocumentSave.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzPrintMenu.h"
#include "client/widgets/Select_User.h"
#include "client/widgets/SetGridForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Party and number, date and contact, fax and address, warehouse, currency
// and maker, amounts and user, the quotation's number where the kind takes
// quotations, the memo, then the review flag beside the line commands above
// the lines.
KzDocumentLayout standardLayout(bool quoteLines)
{
    // The quotation's number takes row 5 when the kind has one, which moves all below it down by
    // one: memo, line bar and lines stand on rows 6, 7 and 8 with it, on 5, 6 and 7 without.
    const int memo = quoteLines ? 6 : 5;
    // Each place is row, column and, where given, the columns the box spans. A caption stands in
    // the place's column and its box in the next, so the party at {0, 0, 3} has its caption in
    // column 0 and its box in 1 to 3, and the serial number can start at column 4. The line bar
    // and the lines have no caption and start in the very column given.
    return KzDocumentLayout{
        .party = {0, 0, 3},
        .serial = {0, 4},
        .date = {1, 0},
        .contact = {1, 2},
        .phone = {1, 4},
        .fax = {2, 0},
        .address = {2, 2, 3},
        .storage = {3, 0},
        .currency = {3, 2},
        .maker = {3, 4},
        .money = {4, 0},
        .payMoney = {4, 2},
        .owner = {4, 4},
        .quote = {5, 0},
        .memo = {memo, 0, 5},
        .review = {memo + 1, 1},
        .lineBar = {memo + 1, 2, 4},
        .lines = {memo + 2, 0, 6},
    };
}

// Puts a new list into the contact box without changing its text. Clearing an editable box empties
// its text and the first item added to an empty box becomes the current one, so the text is kept
// aside and put back last.
void refillContacts(QComboBox *box, const QStringList &contacts)
{
    // Filling the list is no choice of the user's: what the box shows stays.
    const QString typed = box->currentText();
    // Must come before clear(): each text change would otherwise reach ContactChanged, which
    // writes phone, fax and address into the document.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(contacts);
    box->setCurrentText(typed);
}

} // namespace

// Builds the dialog in a fixed order: boxes, their places, the lines, the buttons, the bindings,
// and last the signals. DM_ClientForm must exist already, since the warehouse picker is made from
// its stock services. The line helper works on Detail_DataSet itself, so grid, helper and save
// share one set of rows.
KzDocumentEditor::KzDocumentEditor(const KzDocumentKind &kind, QWidget *AOwner)
    : KzFieldForm(AOwner), m_kind(kind), m_lines(Detail_DataSet, latin(kind.lineIdField), latin(kind.idField)),
      m_storagePicker(DM_ClientForm->StockServices())
{
    setObjectName(latin(kind.form));
    // A caption key named by the kind wins; otherwise buttonKey derives one.
    setButtonKeys(kind.okCaption ? latin(kind.okCaption) : buttonKey(kind.okButton, "KzButton1"),
                  kind.cancelCaption ? latin(kind.cancelCaption) : buttonKey(kind.cancelButton, "KzButton2"));
    OrderDataSource = DataSource1;
    Detail_DataSource = new KzDataSource(&Detail_DataSet, this);
    Detail_DataSource->setObjectName(QStringLiteral("Detail_DataSource"));
    KzButton1->setObjectName(latin(kind.okButton));
    KzButton2->setObjectName(latin(kind.cancelButton));

    createHeadBoxes();

    QWidget *page = addPage(QStringLiteral("TabBase"));
    // The kinds' placement tables give each box its cell.
    auto *grid = new QGridLayout(page);
    // Kept for addHeadBox, which puts a kind's own boxes into the same grid later.
    m_headGrid = grid;
    const KzDocumentLayout places = kind.layout ? *kind.layout : standardLayout(kind.quoteLines);
    placeHead(grid, places);

    createLines(page, grid, places);

    // Print and calendar are inserted at positions 0 and 1, so they stand ahead of the buttons
    // already in the row.
    PrintButton = kzNamed(new QPushButton(this), kind.printButton);
    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    PrintButton->setMenu(PrintMenu);
    buttonRow()->insertWidget(0, PrintButton);
    if (kind.calendarButton) {
        SchedulerButton = kzNamed(new QPushButton(this), kind.calendarButton);
        buttonRow()->insertWidget(1, SchedulerButton);
    }
    KzButton1->setDefault(true);

    bindFields();
    // Contact and currency boxes exist only for some kinds, hence the null test.
    for (QWidget *box : {static_cast<QWidget *>(Edit_Contact), static_cast<QWidget *>(Edit_CurrencyFormat),
                         static_cast<QWidget *>(Edit_StorageName), static_cast<QWidget *>(Edit_Date)})
        if (box)
            box->setMinimumWidth(150);

    // These handlers may fire while the dialog is still being filled; the party and contact ones
    // return until FormShow has set Inited.
    kzConnectCommand(AddProduct, &QAction::triggered, this, [this] { AddProductClick(); });
    kzConnectCommand(EditProduct, &QAction::triggered, this, [this] { EditProductClick(); });
    kzConnectCommand(DeleteProduct, &QAction::triggered, this, [this] { DeleteProductClick(); });
    kzConnectCommand(SetGrid, &QAction::triggered, this, [this] { SetGridClick(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { EditProductClick(); });
    if (hasParty()) {
        kzConnectCommand(Edit_Party, &TKzButtonEdit::ButtonClick, this, [this] { PartyButtonClick(); });
        kzConnectCommand(Edit_Party, &QLineEdit::textEdited, this, [this] { PartyTyped(); });
        kzConnectCommand(Edit_Party, &QLineEdit::textChanged, this, [this] { PartyChanged(); });
        kzConnectCommand(Edit_Contact, &QComboBox::currentTextChanged, this, [this] { ContactChanged(); });
    }
    if (SpeedButton2)
        kzConnectCommand(SpeedButton2, &QToolButton::clicked, this, [this] { UserButtonClick(); });
    if (SchedulerButton)
        kzConnectCommand(SchedulerButton, &QPushButton::clicked, this, [this] { SchedulerClick(); });
    // Called from the constructor, this runs the InitUI of this class even when a derived editor
    // has its own; FormShow calls it again on the finished object.
    kzRunCommand([this] { InitUI(); });
}

// Creates just the boxes the kind asks for. Later code tests the pointers of the optional ones, so
// a new optional box needs the same test wherever it is used.
void KzDocumentEditor::createHeadBoxes()
{
    if (hasParty()) {
        Edit_Party = kzNamed(new TKzDBButtonEdit, m_kind.partyBox);
        Edit_Contact = kzNamed(new TKzComboBox, m_kind.contactBox);
        Edit_Contact->setEditable(true);
        Edit_Phone = kzNamed(new TKzDBEdit, m_kind.phoneBox);
        Edit_Fax = kzNamed(new TKzDBEdit, m_kind.faxBox);
        if (m_kind.addressField)
            Edit_Address = kzNamed(new TKzDBEdit, m_kind.addressBox);
    }
    Edit_Date = kzNamed(new TKzDBDateEdit, m_kind.dateBox);
    Edit_SerialNO = kzNamed(new TKzDBEdit, m_kind.serialBox);
    if (m_kind.currency)
        Edit_CurrencyFormat = kzNamed(new TKzComboBox, "Edit_CurrencyFormat");
    Edit_Maker = kzNamed(new TKzDBEdit, m_kind.makerBox);
    // The maker is not typed: fillNewHead writes the logged-in user's name into a new document.
    Edit_Maker->setReadOnly(true);
    Edit_Memo = kzNamed(new TKzDBMemo, m_kind.memoBox);
    if (hasMoney()) {
        Edit_Money = kzNamed(new TKzDBCurrencyEdit, "Edit_Money");
        // The amount is the sum of the lines, written by updateTotal; only the paid amount is for
        // typing.
        Edit_Money->setReadOnly(true);
        Edit_PayMoney = kzNamed(new TKzDBCurrencyEdit, "Edit_PayMoney");
    }
    if (m_kind.ownerField) {
        Edit_Owner = kzNamed(new TKzDBEdit, m_kind.ownerBox);
        // The owner is chosen in the user dialog behind the button beside the box, never typed.
        Edit_Owner->setReadOnly(true);
        SpeedButton2 = kzNamed(new QToolButton, "SpeedButton2");
        SpeedButton2->setText(QStringLiteral("..."));
    }
    if (m_kind.reviewBox) {
        Edit_Review = kzNamed(new TKzDBCheckBox, m_kind.reviewBox);
        Edit_Review->setEnabled(false);
    }
    Edit_StorageName = kzNamed(new TKzComboBox, m_kind.storageBox);
}

// Puts the created boxes into the grid by the kind's places. The field name handed over with a box
// also forms its caption key, unless the place names its own.
void KzDocumentEditor::placeHead(QGridLayout *grid, const KzDocumentLayout &places)
{
    // Each box is captioned by its place's key, or by <form>_<its field>.
    const auto place = [this, grid](const KzDocumentPlace &at, const char *name, QWidget *box) {
        const QString f = latin(name);
        return placeField(grid, at.row, at.column, f, box, at.caption ? latin(at.caption) : textKey(f), at.span);
    };
    if (hasParty()) {
        // The party's caption comes from the kind rather than from its place, and its label is
        // kept in m_partyLabel.
        m_partyLabel = placeField(grid, places.party.row, places.party.column, latin(m_kind.partyNameField), Edit_Party,
                                  latin(m_kind.partyCaption), places.party.span);
    }
    place(places.serial, m_kind.serialField, Edit_SerialNO);
    place(places.date, m_kind.dateField, Edit_Date);
    if (hasParty()) {
        place(places.contact, m_kind.contactField, Edit_Contact);
        place(places.phone, m_kind.phoneField, Edit_Phone);
        place(places.fax, m_kind.faxField, Edit_Fax);
        if (Edit_Address)
            place(places.address, m_kind.addressField, Edit_Address);
    }
    if (m_kind.storageField) {
        // The warehouse's name is the head row's own field.
        m_storageLabel = place(places.storage, m_kind.storageField, Edit_StorageName);
    } else {
        // Without a head field the box is placed under an empty field name, and applyMode fills it
        // from the row's Product_Storage_ID instead. The label gets its object name by hand, as
        // there is no field to name it after.
        m_storageLabel =
            placeField(grid, places.storage.row, places.storage.column, QString(), Edit_StorageName,
                       places.storage.caption ? latin(places.storage.caption) : textKey(QStringLiteral("StorageName")));
        m_storageLabel->setObjectName(QStringLiteral("Label_StorageName"));
    }
    if (!Edit_CurrencyFormat) {
    } else if (m_kind.currencyBound) {
        m_currencyLabel = place(places.currency, "CurrencyFormat", Edit_CurrencyFormat);
        m_currencyLabel->setObjectName(QStringLiteral("Label_CurrencyFormat"));
    } else {
        // An unbound currency box has no field name to form its key from, so the key is spelled
        // out; the stored currency is written by fillNewHead.
        m_currencyLabel = placeField(grid, places.currency.row, places.currency.column, QString(), Edit_CurrencyFormat,
                                     textKey(QStringLiteral("CurrencyFormat")));
        m_currencyLabel->setObjectName(QStringLiteral("Label_CurrencyFormat"));
    }
    place(places.maker, m_kind.makerField, Edit_Maker);
    if (hasMoney()) {
        place(places.money, m_kind.moneyField, Edit_Money);
        place(places.payMoney, m_kind.payMoneyField, Edit_PayMoney);
    }
    // The owner's box and its button share one grid cell through a layout of their own. placeField
    // puts a single widget into a cell, so caption and layout are placed here by hand, in the same
    // two columns it would use.
    if (Edit_Owner) {
        auto *owner = new QHBoxLayout;
        owner->setContentsMargins(0, 0, 0, 0);
        owner->addWidget(Edit_Owner, 1);
        owner->addWidget(SpeedButton2);
        const QString ownerField = latin(m_kind.ownerField);
        grid->addWidget(addFieldOutsideGrid(ownerField, Edit_Owner,
                                            places.owner.caption ? latin(places.owner.caption) : textKey(ownerField)),
                        places.owner.row, places.owner.column);
        grid->addLayout(owner, places.owner.row, places.owner.column + 1);
    }
    if (m_kind.quoteLines) {
        Edit_Quote_Order_ID = kzNamed(new TKzDBEdit, "Edit_Quote_Order_ID");
        Edit_Quote_Order_ID->setReadOnly(true);
        place(places.quote, "Quote_Order_ID", Edit_Quote_Order_ID);
    }
    QLabel *memo = place(places.memo, m_kind.memoField, Edit_Memo);
    // The memo is 54 pixels high, so its caption is held at the top, level with the first line of
    // text.
    grid->setAlignment(memo, Qt::AlignTop | Qt::AlignRight);
    Edit_Memo->setFixedHeight(54);
    if (Edit_Review) {
        const QString reviewField = latin(m_kind.reviewField);
        // The field gets its caption label like the others, but the label is hidden and the check
        // box stands alone in its cell, on the row of the line bar in the standard layout.
        addFieldOutsideGrid(reviewField, Edit_Review,
                            places.review.caption ? latin(places.review.caption) : textKey(reviewField))
            ->hide();
        grid->addWidget(Edit_Review, places.review.row, places.review.column);
    }
    // The boxes' columns share the spare width, while the caption columns 0, 2 and 4 stay as wide
    // as their texts.
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);
}

// Makes the lines' grid and the bar of commands above it. The commands are kept as a whole, which
// applyMode disables in one call, and also one by one for the handlers and captions.
void KzDocumentEditor::createLines(QWidget *page, QGridLayout *grid, const KzDocumentLayout &places)
{
    KzGrid1 = kzNamed(new TKzGrid(page), "KzGrid1");
    KzGrid1->setDataSource(Detail_DataSource);
    KzGrid1->setMultiSelect(true);
    KzGrid1->setCellSelect(false);
    KzGrid1->setNavigatorVisible(false);
    // A kind that brings its own columns normally brings its own captions too: InitUI makes the
    // same choice with lineCaptions.
    if (m_kind.lineColumns)
        m_kind.lineColumns(*KzGrid1);
    else
        KzDocumentLines::addColumns(*KzGrid1);
    KzGrid1->setMinimumHeight(180);
    grid->addWidget(KzGrid1, places.lines.row, places.lines.column, 1, places.lines.span);
    // Only the row of the lines stretches, so a taller window gives its height to the grid.
    grid->setRowStretch(places.lines.row, 1);
    auto *lineBar = new QHBoxLayout;
    LineCommands = KzDocumentLines::addCommands(this, KzGrid1, lineBar, latin(m_kind.addLineCommand));
    AddProduct = LineCommands.AddProduct;
    EditProduct = LineCommands.EditProduct;
    DeleteProduct = LineCommands.DeleteProduct;
    SetGrid = LineCommands.SetGrid;
    grid->addLayout(lineBar, places.lineBar.row, places.lineBar.column, 1, places.lineBar.span);
}

KzDocumentEditor::~KzDocumentEditor()
{
    // The lookup list belongs to the party box, so it is closed before the box goes.
    TFastLookupForm::CloseSelf();
}

// ------------------------------------------------------------------ helpers

QString KzDocumentEditor::documentText(const QString &field) const
{
    // A missing or closed document gives an empty text, the same as an empty field; callers treat
    // both as no value.
    KzDataSet *ds = document();
    return ds && ds->Active() ? kzFieldText(*ds, field) : QString();
}

// More than a question: a row that may be changed is put into edit state here, so the caller can
// write to it at once. Call it only when a write follows, or the document counts as being edited
// for nothing.
bool KzDocumentEditor::editable()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return false;
    if (!kzEditing(*ds))
        ds->Edit();
    return true;
}

// Writes one head field if the document may be changed. A read-only document and a field the
// dataset lacks are passed over without an error, because the lists behind the kinds do not all
// carry the same fields.
void KzDocumentEditor::setDocumentField(const QString &field, const QVariant &value)
{
    if (!editable())
        return;
    if (KzField *target = document()->FindField(field))
        target->setValue(value);
}

// Never returns: the focus goes to the box at fault, then the message is thrown. Callers need no
// return after it, and a save ends at the first refusal.
void KzDocumentEditor::refuseEntry(const QString &key, QWidget *box)
{
    if (box)
        box->setFocus();
    throw KzError(kzUiText(key));
}

// Adds a box of a kind's own to the head. It needs m_headGrid, so it can be called once this
// class's constructor has run.
QLabel *KzDocumentEditor::addHeadBox(const KzDocumentPlace &place, const QString &field, QWidget *box)
{
    QLabel *caption = placeField(m_headGrid, place.row, place.column, field, box,
                                 place.caption ? latin(place.caption) : textKey(field), place.span);
    // The standard boxes were bound with the editor; a kind's own box is
    // bound as it is added.
    if (auto *aware = dynamic_cast<KzDataAware *>(box))
        aware->setDataBinding(DataSource1, field);
    else
        new KzFieldBinding(box, DataSource1, field);
    showBindingErrors(box);
    return caption;
}

// Caption in the given column, box in the one after it; the span counts the box's columns only. A
// place at column 2 with span 3 fills columns 2 to 5.
QLabel *KzDocumentEditor::placeField(QGridLayout *grid, int row, int column, const QString &field, QWidget *box,
                                     const QString &captionKey, int columnSpan)
{
    QLabel *caption = addFieldOutsideGrid(field, box, captionKey);
    grid->addWidget(caption, row, column);
    grid->addWidget(box, row, column + 1, 1, columnSpan);
    return caption;
}

// With a key prefix the item is appended as it is, so the prefix must bring its own separator;
// otherwise the key is the form's name, an underscore and the item, as in
// SetSale_OrderForm_StorageNameIsEmpty. An empty item gives the bare prefix, which the line
// columns' captions start from.
QString KzDocumentEditor::textKey(const QString &item) const
{
    if (m_kind.keyPrefix)
        return latin(m_kind.keyPrefix) + item;
    return latin(m_kind.form) + QLatin1Char('_') + item;
}

// Kinds with a key prefix caption a button by its own object name, the others by the standard
// name: the OK button of a form F without a prefix reads F_KzButton1.
QString KzDocumentEditor::buttonKey(const char *name, const char *standard) const
{
    return textKey(latin(m_kind.keyPrefix ? name : standard));
}

void KzDocumentEditor::SetStorageNameByID(const QString &Product_Storage_ID)
{
    m_storagePicker.SetStorageNameByID(Edit_StorageName, Product_Storage_ID);
}

QString KzDocumentEditor::NewSerialNO() const
{
    return DM_ClientForm->GetNextSerialNO(latin(m_kind.serialKind));
}

// ------------------------------------------------------------------ preparing

void KzDocumentEditor::InitUI()
{
    if (Edit_Party)
        setCaptionKey(Edit_Party, partyCaptionKey());
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(textKey(QStringLiteral("Caption"))));
    PageControl1->setTabText(
        0, kzUiText(m_kind.tabCaption ? latin(m_kind.tabCaption) : textKey(QStringLiteral("TabBase"))));
    // The object names of the commands are part of their text keys, so renaming a command also
    // changes the text it looks up.
    for (QAction *action : {AddProduct, EditProduct, DeleteProduct})
        action->setText(kzUiText(textKey(action->objectName())));
    SetGrid->setText(kzUiText(m_kind.setGridCaption ? latin(m_kind.setGridCaption) : textKey(SetGrid->objectName())));
    PrintButton->setText(
        kzUiText(m_kind.printCaption ? latin(m_kind.printCaption) : buttonKey(m_kind.printButton, "KzButton3")));
    if (SchedulerButton)
        SchedulerButton->setText(kzUiText(m_kind.calendarCaption ? latin(m_kind.calendarCaption)
                                                                 : buttonKey(m_kind.calendarButton, "KzButton4")));
    if (m_kind.lineCaptions)
        m_kind.lineCaptions(*KzGrid1, textKey(QString()));
    else
        KzDocumentLines::captionColumns(*KzGrid1, textKey(QString()));
    // InitUI runs in the constructor and again at each show. The captions are renewed every time,
    // but once the warehouse box has entries the lists are not filled again.
    if (!DM_ClientForm || Edit_StorageName->count() > 0)
        return;
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    if (Edit_CurrencyFormat) {
        const bool currencies = options && options->UseMoneyType;
        // One currency per line, blank lines skipped. With money types switched off the list stays
        // empty and box and label are hidden.
        if (currencies)
            Edit_CurrencyFormat->addItems(options->MoneyTypeList.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        Edit_CurrencyFormat->setVisible(currencies);
        m_currencyLabel->setVisible(currencies);
    }
    // The lists are filled before the row is attached, so that a bound box
    // shows its name.
    m_storagePicker.FillMuti_Storage(Edit_StorageName);
    // The picker now takes the key of the name shown, which the line commands and the save read
    // through kzStorageKey.
    m_storagePicker.GetStorageIDByName(Edit_StorageName);
    buildPrintMenu();
}

void KzDocumentEditor::buildPrintMenu()
{
    // The source is passed as a function, so document() is asked when the function is called and
    // not when the menu is built.
    kzFillPrintMenu(*PrintMenu, m_kind.printDocument, [this] {
        return KzPrintSource{document(), &Detail_DataSet, KzGrid1};
    });
}

// ------------------------------------------------------------------ loading

void KzDocumentEditor::InitData()
{
    KzFieldForm::InitData();
    // A bound warehouse box now shows the row's name: its key follows.
    if (m_kind.storageField)
        m_storagePicker.GetStorageIDByName(Edit_StorageName);
    headLoaded();
    loadLines();
}

// Reads the lines, then settles what depends on them. A reviewed document becomes read-only here
// whatever mode the caller asked for; FormShow runs applyMode afterwards, which locks the boxes
// accordingly.
void KzDocumentEditor::loadLines()
{
    readLines();
    Detail_DataSet.First();
    KzDataSet *ds = document();
    if (ds && ds->Active() && ds->FieldByName(latin(m_kind.reviewField)).AsBoolean())
        Mode = KzDocumentMode::ReadOnly;
    updateTotal();
}

void KzDocumentEditor::readLines()
{
    const QString detailQuery = latin(m_kind.detailQuery);
    const QString id = documentText(idField());
    // A document without a key is read under a fresh GUID, which no stored line has: the dataset
    // opens with its columns and no rows, rather than with lines stored under an empty key.
    const QString readId = id.isEmpty() ? NewGUIDText() : id;
    if (!Quote_ID.isEmpty() || !ReNewID.isEmpty()) {
        // The lines of another document become this one's, each a new line.
        Detail_DataSet.setData(DM_DataAccessForm->GetData(detailQuery, {idField()}, {NewGUIDText()}));
        if (!Quote_ID.isEmpty())
            TempDataSet.setData(DM_DataAccessForm->GetData(
                QStringLiteral("QuoteManager_Detail"), {QStringLiteral("Quote_ID")}, {Quote_ID},
                TDM_ClientForm::DataScopeParams(), DM_ClientForm->DataScopeValues()));
        else
            TempDataSet.setData(DM_DataAccessForm->GetData(detailQuery, {idField()}, {ReNewID}));
        m_lines.appendAll(TempDataSet, KzDocumentLines::copiedFields(), id);
    } else {
        Detail_DataSet.setData(DM_DataAccessForm->GetData(detailQuery, {idField()}, {readId}));
    }
}

// Must run after every change to the lines. The warehouse box and the linesCounted step are served
// for any kind and mode; the amount is written only where the kind has money and the document may
// be changed.
void KzDocumentEditor::updateTotal()
{
    // The lines belong to one warehouse: it stays while there are lines.
    const int lines = m_lines.count();
    Edit_StorageName->setEnabled(lines == 0 && !readOnly());
    linesCounted(lines);
    KzDataSet *ds = document();
    if (!hasMoney() || !ds || !ds->Active() || readOnly())
        return;
    const KzMoney total = m_lines.total();
    KzField &money = ds->FieldByName(latin(m_kind.moneyField));
    // An equal amount is not written again, so just opening a document does not put its row into
    // edit state. A null amount is written even when the total is zero.
    if (!money.IsNull() && money.AsCurrency() == total)
        return;
    if (editable())
        money.setAsCurrency(total);
}

// ------------------------------------------------------------------ showing

void KzDocumentEditor::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    InitUI();
    InitData();
    applyMode();
    const bool automatic = m_kind.autoNumbered(*DM_ClientForm->SystemOptions());
    // A box that applyMode has locked is left alone, or manual numbering would open the number of
    // a read-only document again.
    if (!Edit_SerialNO->isReadOnly())
        Edit_SerialNO->setReadOnly(automatic);
    // A list without the party's name (a party window's document tab) shows
    // the stored party's.
    if (KzDataSet *ds = document(); hasParty() && ds && ds->Active() && !ds->FindField(latin(m_kind.partyNameField)))
        Edit_Party->setText(storedPartyName(documentText(latin(m_kind.partyIdField))));
    // Set after the boxes are filled, so that loading a name does not count as a change of party.
    // The contacts are then listed once, with false for a change not made by the user.
    Inited = true;
    lookUpContacts(false);
}

// Brings the row and the boxes into the state of Mode. It runs after loadLines, which may have
// turned the mode to read-only.
void KzDocumentEditor::applyMode()
{
    KzDataSet *ds = document();
    switch (Mode) {
    case KzDocumentMode::Edit:
        if (ds && ds->Active() && !kzEditing(*ds))
            ds->Edit();
        break;
    case KzDocumentMode::ReadOnly: {
        if (Edit_Party) {
            Edit_Party->setReadOnly(true);
            // A read-only text box still answers to its embedded button, so the button is hidden
            // as well.
            if (auto *button = Edit_Party->findChild<QAction *>(QStringLiteral("ButtonEditButton")))
                button->setVisible(false);
        }
        // Text boxes go read-only rather than disabled, so their text can still be selected and
        // copied; the date and the lists below are disabled.
        for (QLineEdit *box : {static_cast<QLineEdit *>(Edit_Phone), static_cast<QLineEdit *>(Edit_Fax),
                               static_cast<QLineEdit *>(Edit_Address), static_cast<QLineEdit *>(Edit_Maker),
                               static_cast<QLineEdit *>(Edit_SerialNO), static_cast<QLineEdit *>(Edit_Money),
                               static_cast<QLineEdit *>(Edit_PayMoney), static_cast<QLineEdit *>(Edit_Owner)})
            if (box)
                box->setReadOnly(true);
        Edit_Memo->setReadOnly(true);
        for (QWidget *box : {static_cast<QWidget *>(Edit_Date), static_cast<QWidget *>(Edit_Contact),
                             static_cast<QWidget *>(Edit_CurrencyFormat), static_cast<QWidget *>(Edit_StorageName)})
            if (box)
                box->setEnabled(false);
        if (SpeedButton2)
            SpeedButton2->setEnabled(false);
        KzDocumentLines::setCommandsEnabled(LineCommands, KzGrid1, false);
        KzGrid1->setAllReadOnly(true);
        lockHead();
        if (m_kind.viewCaption)
            setWindowTitle(kzUiText(latin(m_kind.viewCaption)));
        break;
    }
    case KzDocumentMode::New:
        if (ds && ds->Active())
            fillNewHead();
        break;
    }
    // An unbound warehouse box is set from the row's key for stored documents and for copies. A
    // new document that is no copy keeps what InitUI left in the box.
    if (!m_kind.storageField && (Mode != KzDocumentMode::New || !ReNewID.isEmpty()))
        m_storagePicker.SetStorageNameByID(Edit_StorageName, documentText(QStringLiteral("Product_Storage_ID")));
    // Called again because the mode decides whether the warehouse box is enabled and whether the
    // total may be written.
    updateTotal();
}

// Gives a new row its first values. The number is a preview when numbering is automatic, since the
// save claims one again. The date is the day from DM_ClientForm at midnight.
void KzDocumentEditor::fillNewHead()
{
    if (m_kind.autoNumbered(*DM_ClientForm->SystemOptions()))
        setDocumentField(latin(m_kind.serialField), NewSerialNO());
    setDocumentField(latin(m_kind.dateField), QDateTime(DM_ClientForm->GetDate(), QTime(0, 0)));
    if (Edit_CurrencyFormat) {
        // A copy in another currency takes the first one offered too.
        const QString currency = Edit_CurrencyFormat->count() > 0 ? Edit_CurrencyFormat->itemText(0) : QString();
        // Without currencies the index is -1 and the currency is stored empty.
        Edit_CurrencyFormat->setCurrentIndex(Edit_CurrencyFormat->count() > 0 ? 0 : -1);
        setDocumentField(QStringLiteral("CurrencyFormat"), currency);
    }
    setDocumentField(latin(m_kind.makerField), DM_ClientForm->User_Name());
}

void KzDocumentEditor::StoreUI()
{
    KzFieldForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void KzDocumentEditor::RestoreUI()
{
    KzFieldForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

// ------------------------------------------------------------------ party and contacts

void KzDocumentEditor::PartyButtonClick()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    TFastLookupForm::CloseSelf();
    // While the flag is set, PartyTyped and lookUpContacts return, so filling the row from the
    // dialog starts no lookup halfway through. The guard resets it also when the dialog is
    // declined or throws.
    m_pickerOpen = true;
    const auto resume = qScopeGuard([this] { m_pickerOpen = false; });
    if (!pickParty(*ds))
        return;
    // Cleared before the guard does it, because PartyChanged would otherwise return without
    // listing the contacts.
    m_pickerOpen = false;
    PartyChanged();
}

// Connected to textEdited, which Qt sends for typing only, so names set by the program open no
// lookup list.
void KzDocumentEditor::PartyTyped()
{
    if (!Inited || m_pickerOpen)
        return;
    TFastLookupForm::SetType(Edit_Party, partyLookup());
}

void KzDocumentEditor::PartyChanged()
{
    lookUpContacts(true);
}

// Follows the party's name: sets the document's party key, lists the contacts and may take over
// the address. userChange is false only when FormShow displays the document.
void KzDocumentEditor::lookUpContacts(bool userChange)
{
    KzDataSet *ds = document();
    if (!hasParty() || !Inited || m_pickerOpen || !ds || !ds->Active())
        return;
    const QString name = Edit_Party->text();
    // The same name is looked up once. The name is noted before the row is written below, so a
    // nested call caused by a refreshed box ends here.
    if (m_lookedUpParty && *m_lookedUpParty == name)
        return;
    m_lookedUpParty = name;
    const FoundParty party = lookUpParty(name);
    // AtSave leaves the key alone at this point. FromName always follows the name; other kinds
    // follow it when the row carries the name field or the user entered a name. So where the list
    // lacks the name field, showing a document or emptying the box keeps such a key.
    if (m_kind.partyKey != KzDocumentPartyKey::AtSave) {
        // The document is the named party's: a name typed over a chosen
        // party must not leave the document on the old one.
        const QString idField = latin(m_kind.partyIdField);
        const bool nameBound = ds->FindField(latin(m_kind.partyNameField)) != nullptr;
        const bool typed = userChange && !name.isEmpty();
        const bool follows = m_kind.partyKey == KzDocumentPartyKey::FromName || nameBound || typed;
        // Written only when it differs, so that showing a document does not start an edit. A
        // lookup without a key stores null, not an empty text.
        if (!readOnly() && follows && kzFieldText(*ds, idField) != party.Id)
            setDocumentField(idField, party.Id.isEmpty() ? QVariant() : QVariant(party.Id));
    }
    refillContacts(Edit_Contact, party.Contacts);
    contactsListed(party.Contacts);
    // Showing a stored document is no change of party: its address stays.
    const bool takeAddress =
        m_kind.addressOnlyWhenNew ? ds->State() == KzDataSetState::Insert : userChange && kzEditing(*ds);
    if (takeAddress && party.Known && m_kind.addressField)
        setDocumentField(latin(m_kind.addressField), party.Address);
}

// Copies the data of a known contact into the head. Phone and fax are replaced even by blanks, the
// address only when the contact has one; a name that is not known as a contact changes nothing.
void KzDocumentEditor::ContactChanged()
{
    KzDataSet *ds = document();
    if (!Inited || !ds || !ds->Active() || !kzEditing(*ds))
        return;
    const PartyContact contact = partyContact(Edit_Party->text(), Edit_Contact->currentText());
    if (!contact.Known)
        return;
    setDocumentField(latin(m_kind.phoneField), contact.Phone);
    setDocumentField(latin(m_kind.faxField), contact.Fax);
    if (!contact.Address.isEmpty() && m_kind.addressField)
        setDocumentField(latin(m_kind.addressField), contact.Address);
}

void KzDocumentEditor::UserButtonClick()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    const QString ownerField = latin(m_kind.ownerField);
    kzRunPreparedDialog<TSelect_UserForm>(this, [ds, ownerField](TSelect_UserForm &form) {
        form.setUser_Name(ds->FindField(ownerField));
        form.LocateByUserName(kzFieldText(*ds, ownerField));
    });
}

// Number, memo and party are read from the boxes, so text not yet in the row counts too. A kind
// with calendarTakesContact must have a party, since the contact box exists only then.
void KzDocumentEditor::SchedulerClick()
{
    if (!document() || !document()->Active())
        return;
    KzSchedulerServices::AddEvent(calendarParty(), documentText(idField()), Edit_SerialNO->text(),
                                  Edit_Memo->toPlainText(), Edit_Party ? Edit_Party->text() : QString(),
                                  m_kind.calendarTakesContact ? Edit_Contact->currentText() : QString(), QString());
}

// ------------------------------------------------------------------ lines

bool KzDocumentEditor::linesMayBeAdded()
{
    if (!kzStorageKey(Edit_StorageName).isEmpty())
        return true;
    // An empty box is no choice left undone: no warehouse grants the user,
    // and only the warehouse rights can change that.
    KzClientMessages::showInformation(kzUiText(Edit_StorageName->count() == 0
                                                   ? QStringLiteral("SetSale_OrderForm_NoStorageRight")
                                                   : QStringLiteral("SetSale_OrderForm_StorageNameIsEmpty")));
    return false;
}

// Asks for products and appends those picked as new lines under the document's key. shapePick
// comes last before the dialog, so a kind can override what is set here. A picked dataset that is
// not open adds no lines.
void KzDocumentEditor::AddProductClick()
{
    if (!AddProduct->isEnabled() || !Detail_DataSet.Active())
        return;
    if (!linesMayBeAdded())
        return;
    KzProductPickRequest request;
    request.Kind = m_kind.lineKind;
    request.DefaultStorageID = kzStorageKey(Edit_StorageName);
    if (hasParty()) {
        const QString party = documentText(latin(m_kind.partyIdField));
        if (m_kind.lineParty == KzDocumentLineParty::Provide)
            request.Provide_ID = party;
        else
            request.Cust_ID = party;
    }
    shapePick(request);
    KzDataSet picked;
    KzProductsFace::get().SelectProducts(request, picked);
    if (picked.Active())
        m_lines.appendAll(picked, pickedLineFields(), documentText(idField()));
    updateTotal();
}

void KzDocumentEditor::EditProductClick()
{
    // A double click on the grid comes here without passing the command, so its enabled state is
    // tested; this is what keeps the lines of a read-only document closed.
    if (!EditProduct->isEnabled() || !kzHasRows(Detail_DataSet))
        return;
    KzProductLineRequest request = m_lines.editRequest(m_kind.lineKind);
    if (hasParty()) {
        const QString party = documentText(latin(m_kind.partyIdField));
        if (m_kind.lineParty == KzDocumentLineParty::Provide)
            request.Provide_ID = party;
        else
            request.Cust_ID = party;
    }
    // The warehouse is the head's, because all lines of a document share one.
    request.Product_Storage_ID = kzStorageKey(Edit_StorageName);
    shapeLineRequest(request);
    const KzProductLineResult result = KzProductsFace::get().EditProductLine(request);
    if (!result.Succeed)
        return;
    m_lines.takeEdited(request, result);
    // Runs between taking the result and Post, so what a kind changes in the line is posted with
    // it.
    lineEdited(result);
    Detail_DataSet.Post();
    updateTotal();
}

void KzDocumentEditor::DeleteProductClick()
{
    if (!DeleteProduct->isEnabled() || !kzHasRows(Detail_DataSet))
        return;
    ProductBatchDelete(DM_ClientForm->StockServices(), *KzGrid1);
    updateTotal();
}

void KzDocumentEditor::SetGridClick()
{
    SetGridUI(KzGrid1);
}

// ------------------------------------------------------------------ saving

void KzDocumentEditor::checkEntries()
{
    KzDataSet &ds = *document();
    const auto refuse = [](const char *item, QWidget *box) { refuseEntry(latin(item), box); };
    checkHead();
    if (m_kind.dateIsEmpty && ds.FieldByName(latin(m_kind.dateField)).IsNull())
        refuse(m_kind.dateIsEmpty, Edit_Date);
    if (hasMoney()) {
        // The rows are tested as well as the amount, since updateTotal stores an amount for a
        // document without lines too.
        if (ds.FieldByName(latin(m_kind.moneyField)).IsNull() || !kzHasRows(Detail_DataSet))
            refuse(m_kind.moneyIsEmpty, KzGrid1);
        if (ds.FieldByName(latin(m_kind.payMoneyField)).IsNull())
            refuse(m_kind.payMoneyIsEmpty, Edit_PayMoney);
    }
    // Another user may have reviewed the document since it was listed.
    DM_ClientForm->StockServices().CheckOrderReviewState(latin(m_kind.reviewField), latin(m_kind.table), idField(),
                                                         documentText(idField()));
    // The key in the row is tested, not the name in the box: it must lead to a stored party.
    if (hasParty() && storedPartyName(kzFieldText(ds, latin(m_kind.partyIdField))).isEmpty())
        refuse("DM_ClientForm_CustomerNotExisted", Edit_Party);
}

// Saves in the order checks, question, write. Any exception leaves before CanClose is set to true
// and before OKClick can close the dialog.
void KzDocumentEditor::DoAction()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active())
        return;
    checkTextLengths();
    checkEntries();
    // Asked before anything is written: no question waits inside a unit.
    if (hasMoney()
        && ds->FieldByName(latin(m_kind.moneyField)).AsCurrency()
            < ds->FieldByName(latin(m_kind.payMoneyField)).AsCurrency()) {
        if (QueryMessage(kzUiText(latin(m_kind.moneyQuestion))) != KzClientMessages::Yes) {
            CanClose = false;
            return;
        }
    }
    CanClose = true;
    // Mode and key are read before the save, so saved() is told what the document was when OK was
    // pressed.
    const bool wasNew = Mode == KzDocumentMode::New;
    const QString id = documentText(idField());
    saveInUnit();
    saved(id, wasNew);
}

void KzDocumentEditor::saveInUnit()
{
    KzDataSet &ds = *document();
    KzDocumentSave save;
    save.Document = &ds;
    // DataSets, Tables and Keys are matched by position: the document comes first and its lines
    // second in all three.
    save.DataSets = {&ds, &Detail_DataSet};
    save.Tables = latin(m_kind.table) + QLatin1Char(',') + latin(m_kind.lineTable);
    save.Keys = idField() + QLatin1Char(',') + latin(m_kind.lineIdField);
    save.LogName = latin(m_kind.logName);
    save.Table = latin(m_kind.table);
    save.IdField = idField();
    save.ReviewField = latin(m_kind.reviewField);
    // The number is taken at save time: a new document numbered
    // automatically gets the next free number, and so does one saved
    // without a number.
    save.SerialField = latin(m_kind.serialField);
    save.SerialKind = latin(m_kind.serialKind);
    save.Claim = (Mode == KzDocumentMode::New && m_kind.autoNumbered(*DM_ClientForm->SystemOptions()))
        || documentText(save.SerialField).trimmed().isEmpty();
    // A warehouse bound to the head row went with it.
    save.WriteStorage = m_kind.storageField == nullptr;
    save.StorageID = kzStorageKey(Edit_StorageName);
    save.StorageName = Edit_StorageName->currentText();
    // Last, so that a kind can change any of the settings above before the save runs.
    shapeSave(save);
    kzSaveDocumentInUnit(save);
}

void KzDocumentEditor::OKClick()
{
    KzDataSet *ds = document();
    // The key is taken before the save, as the list may stand on another row afterwards; Locate
    // then returns to the saved document, and only when the list is not being edited.
    const QString id = documentText(idField());
    DoAction();
    if (!CanClose)
        return;
    accept();
    if (ds && ds->Active() && ds->State() == KzDataSetState::Browse)
        ds->Locate(idField(), id);
}

void KzDocumentEditor::CancelClick()
{
    // Declining the money question keeps the dialog open for OK, never
    // against Cancel.
    CanClose = true;
    reject();
}

// Drops all that was entered. Changes already posted to the dataset but not saved show in
// ChangeCount, so they are discarded even when no row is in edit.
void KzDocumentEditor::CancelAction()
{
    TFastLookupForm::CloseSelf();
    KzDataSet *ds = document();
    if (!ds || !ds->Active())
        return;
    if (kzEditing(*ds) || ds->ChangeCount() > 0) {
        // The boxes are detached first, so that undoing the row does not run through them and set
        // off their change handlers; ds still holds the dataset.
        DataSource1->setDataSet(nullptr);
        kzDiscardChanges(*ds);
    }
    if (Detail_DataSet.Active())
        kzDiscardChanges(Detail_DataSet);
}

#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "client/faces/KzProductsServices.h"
#include "client/faces/KzReportServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzDocumentLines.h"
#include "client/kit/KzKitCommandNames.h"
#include "client/widgets/FastLookup.h"
#include "client/widgets/KzFieldForm.h"
#include "client/widgets/KzStoragePicker.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
struct KzDocumentSave;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TKzComboBox;
class TKzDBButtonEdit;
class TKzDBCheckBox;
class TKzDBCurrencyEdit;
class TKzDBDateEdit;
class TKzDBEdit;
class TKzDBMemo;
class TKzGrid;
class TSystemOptions;

// Whose key a document's lines are priced for in the product dialogs.
enum class KzDocumentLineParty { Customer, Provide };

// When the party's key follows the name in its box: only at save (the head
// check resolves it), when the name was typed or the list shows names, or
// on every look-up.
enum class KzDocumentPartyKey { AtSave, FromTypedName, FromName };

// Where a head box stands in the editor's grid (row, column of its caption,
// columns its box spans) and its caption's text key (null: <form>_<field>).
struct KzDocumentPlace
{
    int row = 0;
    int column = 0;
    int span = 1;
    const char *caption = nullptr;
};

// The places of the standard head boxes, the line commands and the lines; a
// kind's own boxes stand between them.
struct KzDocumentLayout
{
    // A kind without a party, an amount or a user leaves their places out.
    KzDocumentPlace party{}, serial{}, date{}, contact{}, phone{}, fax{}, address{}, storage{}, currency{}, maker{},
        money{}, payMoney{}, owner{}, quote{}, memo{}, review{}, lineBar{}, lines{};
};

// What tells one kind of document's editor from another's: its tables and
// fields, its numbering, its party, its controls' names, its print kind and
// its texts. Written with designated initialisers, one row per kind.
struct KzDocumentKind
{
    // The editor's object name and the prefix of its text keys
    // (<form>_Caption, <form>_<field> for each box's caption …).
    const char *form = nullptr;
    // Another prefix of the text keys (null: "<form>_"); the dialog's
    // buttons are then captioned by their own names (otherwise by
    // KzButton1 … KzButton4).
    const char *keyPrefix = nullptr;

    // The head row and its lines.
    const char *table = nullptr;       // "Saleback_Order"
    const char *idField = nullptr;     // "Saleback_Order_ID"
    const char *lineTable = nullptr;   // "Saleback_Order_Detail"
    const char *lineIdField = nullptr; // "Saleback_Order_Detail_ID"
    const char *detailQuery = nullptr; // the lines of one document
    const char *logName = nullptr;

    // The numbering.
    const char *serialField = nullptr;
    const char *serialKind = nullptr; // the series' option key
    bool (*autoNumbered)(const TSystemOptions &options) = nullptr;

    // The party: its key and name in the head row, whose key the product
    // dialogs take, and the caption of its box. A kind without a party
    // (a transfer between warehouses) leaves the key null: it then has no
    // party, contact, phone, fax or address boxes.
    const char *partyIdField = nullptr;
    const char *partyNameField = nullptr;
    KzDocumentLineParty lineParty = KzDocumentLineParty::Customer;
    const char *partyCaption = nullptr;
    KzDocumentPartyKey partyKey = KzDocumentPartyKey::AtSave;
    // A chosen party's address goes into the document only while it is new
    // (otherwise whenever the user chooses a party).
    bool addressOnlyWhenNew = false;
    // The calendar entry takes the contact shown.
    bool calendarTakesContact = false;

    // The head fields the boxes are bound to. A kind without an amount
    // leaves the money field null (no amount boxes, checks or question);
    // one without a user leaves the owner field null, one without an
    // address the address field.
    const char *dateField = nullptr;
    const char *contactField = nullptr;
    const char *phoneField = nullptr;
    const char *faxField = nullptr;
    const char *addressField = nullptr;
    const char *makerField = nullptr;
    const char *moneyField = nullptr;
    const char *payMoneyField = nullptr;
    const char *ownerField = nullptr; // the user (salesperson, purchaser)
    const char *memoField = nullptr;
    const char *reviewField = nullptr;

    // The boxes' object names.
    const char *partyBox = nullptr;
    const char *contactBox = nullptr;
    const char *phoneBox = nullptr;
    const char *faxBox = nullptr;
    const char *addressBox = nullptr;
    const char *dateBox = nullptr;
    const char *serialBox = nullptr;
    const char *makerBox = nullptr;
    const char *ownerBox = nullptr;
    const char *memoBox = "Edit_Memo";
    const char *reviewBox = nullptr; // null: the flag is not shown
    const char *okButton = "KzButton1";
    const char *cancelButton = "KzButton2";
    const char *printButton = "KzButton3";
    const char *calendarButton = "KzButton4"; // null: no calendar entry

    // The warehouse: its box's name, and the head field it is bound to (the
    // warehouse's name, as a transfer keeps it). Null: the box is unbound and
    // the save writes the chosen warehouse's key (and name where listed).
    const char *storageBox = "Edit_StorageName";
    const char *storageField = nullptr;

    // The lines: the product dialogs' kind; whether a new document may take
    // a quotation's lines (and shows the quotation's number).
    TSelect_ProductType lineKind = SPTSale;
    bool quoteLines = false;
    // The add-line command's name (its caption: <prefix><name>).
    const char *addLineCommand = KzKitCommand::AddProduct;
    // The line grid's columns and their captions (null: the shared document
    // lines' columns, see KzDocumentLines).
    void (*lineColumns)(TKzGrid &grid) = nullptr;
    void (*lineCaptions)(TKzGrid &grid, const QString &keyPrefix) = nullptr;
    KzPrintDocument printDocument = KzPrintDocument::Sale;
    // The currency box writes the head row's CurrencyFormat as it changes
    // (otherwise only a new document takes the first currency).
    bool currencyBound = true;
    // Whether the document has a currency box at all.
    bool currency = true;
    // Null: the standard head (party and number, date and contact, …).
    const KzDocumentLayout *layout = nullptr;

    // Caption keys that do not follow the rules above (null: the rule): the
    // page's tab, the dialog's buttons and the column chooser command.
    const char *tabCaption = nullptr;
    const char *okCaption = nullptr;
    const char *cancelCaption = nullptr;
    const char *printCaption = nullptr;
    const char *calendarCaption = nullptr;
    const char *setGridCaption = nullptr;

    // Text keys of the checks, the money question and the read-only caption
    // (null: no such check, the caption stays).
    const char *dateIsEmpty = nullptr;
    const char *moneyIsEmpty = nullptr;
    const char *payMoneyIsEmpty = nullptr;
    const char *moneyQuestion = nullptr;
    const char *viewCaption = nullptr;
};

// New, edited, or only shown (reviewed, or opened to view): the values of
// each face's own editing enum.
enum class KzDocumentMode { New = 0, Edit = 1, ReadOnly = 2 };

// The editor's mode seen as a face's own enum (TStock_OrderType,
// TSale_OrderEditType): read and set as that enum.
template <class E>
class KzDocumentModeAs
{
public:
    explicit KzDocumentModeAs(KzDocumentMode &mode) : m_mode(mode) {}
    KzDocumentModeAs(const KzDocumentModeAs &) = delete;
    operator E() const { return E(int(m_mode)); }
    KzDocumentModeAs &operator=(E value)
    {
        m_mode = KzDocumentMode(int(value));
        return *this;
    }

private:
    KzDocumentMode &m_mode;
};

// The editor of a document with a party, a warehouse and product lines, on
// the caller's row (appended or existing), driven by its kind's row: the
// party and a contact, the lines with the amount as their sum, numbering,
// checks and the money question, then the document with its lines saved in
// one unit of work that claims the number and re-reads the stored review
// flag. A reviewed document opens read-only. What a kind does differently
// (its party's picker and look-ups, its head check, what else its unit
// writes) comes through the hooks below.
class KzDocumentEditor : public KzFieldForm
{
    Q_OBJECT
public:
    KzDocumentEditor(const KzDocumentKind &kind, QWidget *AOwner);
    ~KzDocumentEditor() override;

    KzDocumentMode Mode = KzDocumentMode::New;
    QString Quote_ID;
    QString ReNewID;
    bool CanClose = true;
    bool Inited = false;

    // The caller's dataset (the field dialog's DataSource1).
    KzDataSource *OrderDataSource = nullptr;
    KzDataSet Detail_DataSet;
    KzDataSource *Detail_DataSource = nullptr;
    KzDataSet TempDataSet;

    void InitUI() override;
    void InitData() override;
    void FormShow(QObject *Sender) override;
    void StoreUI() override;
    void RestoreUI() override;
    // The save: the head check, the other checks, the money question, one
    // unit of work.
    void DoAction() override;
    // Closing undoes what is still unsaved in the caller's dataset.
    void CancelAction() override;
    void OKClick() override;
    void CancelClick() override;

    void AddProductClick();
    void EditProductClick();
    void DeleteProductClick();
    void SetGridClick();
    void PartyButtonClick();
    void PartyTyped();
    void PartyChanged();
    void ContactChanged();
    void UserButtonClick();
    // The calendar entry: the document's number and memo for its party.
    virtual void SchedulerClick();

    // Shows the warehouse of the key (a quotation's, preset by its caller).
    void SetStorageNameByID(const QString &Product_Storage_ID);
    // The next number of the series, prefix included.
    QString NewSerialNO() const;

    TKzDBButtonEdit *Edit_Party = nullptr;
    TKzComboBox *Edit_Contact = nullptr;
    TKzDBEdit *Edit_Phone = nullptr;
    TKzDBEdit *Edit_Fax = nullptr;
    TKzDBEdit *Edit_Address = nullptr;
    TKzDBDateEdit *Edit_Date = nullptr;
    TKzDBEdit *Edit_SerialNO = nullptr;
    TKzComboBox *Edit_CurrencyFormat = nullptr;
    TKzDBEdit *Edit_Maker = nullptr;
    TKzDBEdit *Edit_Quote_Order_ID = nullptr; // kinds that take quotations only
    TKzDBMemo *Edit_Memo = nullptr;
    TKzDBCurrencyEdit *Edit_Money = nullptr;
    TKzDBCurrencyEdit *Edit_PayMoney = nullptr;
    TKzDBEdit *Edit_Owner = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    TKzDBCheckBox *Edit_Review = nullptr;
    // Unbound: the warehouse; its key rides with it.
    TKzComboBox *Edit_StorageName = nullptr;

    TKzGrid *KzGrid1 = nullptr;
    KzDocumentLines::Commands LineCommands;
    QAction *AddProduct = nullptr;
    QAction *EditProduct = nullptr;
    QAction *DeleteProduct = nullptr;
    QAction *SetGrid = nullptr;

    QPushButton *PrintButton = nullptr;
    QPushButton *SchedulerButton = nullptr;
    QMenu *PrintMenu = nullptr;

protected:
    const KzDocumentKind &kind() const { return m_kind; }
    // The head row the editor was opened on (the caller's dataset).
    KzDataSet *document() const { return DataSet(); }
    // Whether the document is only shown (reviewed, or opened to view).
    bool readOnly() const { return Mode == KzDocumentMode::ReadOnly; }
    // A field of the head row as text; empty while the row is not open.
    QString documentText(const QString &field) const;
    // Puts the head row into edit state when the document may change;
    // false for a read-only document or a closed row.
    bool editable();
    // Sets a field of the head row when the document may change; a field
    // the row lacks is passed over.
    void setDocumentField(const QString &field, const QVariant &value);
    // Refuses what was entered: the box (when given) takes the focus and the
    // message of the UI-text key is raised.
    [[noreturn]] static void refuseEntry(const QString &key, QWidget *box);
    static QString latin(const char *text) { return QString::fromLatin1(text); }

    // ---- hooks: the party
    // What a name finds: the party's key (empty when it finds none), the
    // address a chosen party brings and its contacts' names.
    struct FoundParty
    {
        bool Known = false;
        QString Id;
        QVariant Address;
        QStringList Contacts;
    };
    virtual FoundParty lookUpParty(const QString &name)
    {
        Q_UNUSED(name);
        return {};
    }
    // One contact of the party named: phone, fax, address.
    struct PartyContact
    {
        bool Known = false;
        QString Phone;
        QVariant Fax;
        QString Address;
    };
    virtual PartyContact partyContact(const QString &partyName, const QString &contactName)
    {
        Q_UNUSED(partyName);
        Q_UNUSED(contactName);
        return {};
    }
    // Opens the party's picker on the head row; false when nothing was to
    // pick (the contacts are then not looked up again).
    virtual bool pickParty(KzDataSet &document)
    {
        Q_UNUSED(document);
        return false;
    }
    // The stored party's name by key; empty when it is gone.
    virtual QString storedPartyName(const QString &id) const
    {
        Q_UNUSED(id);
        return {};
    }
    virtual TFastLookupType partyLookup() const { return fltCustomer; }
    virtual KzSchedulerServices::PartyKind calendarParty() const { return KzSchedulerServices::PartyKind::Customer; }
    // The caption of the party's box (its key).
    virtual QString partyCaptionKey() const { return latin(m_kind.partyCaption); }

    // The party's contacts were listed (a kind with more contact boxes
    // lists them there too).
    virtual void contactsListed(const QStringList &contacts) { Q_UNUSED(contacts); }

    // ---- hooks: the head and the lines
    // The head row is attached, its lines not yet read.
    virtual void headLoaded() {}
    // A new document's head: the number shown (when numbered
    // automatically), today, the first currency, the user as its maker.
    virtual void fillNewHead();
    // A read-only document: the kind's own boxes are locked.
    virtual void lockHead() {}
    // The current line was rewritten from the line dialog, before it posts.
    virtual void lineEdited(const KzProductLineResult &result) { Q_UNUSED(result); }
    // Whether lines may be added now (refused with a message otherwise): by
    // default once a warehouse is chosen.
    virtual bool linesMayBeAdded();
    // The product picker's request, before it opens.
    virtual void shapePick(KzProductPickRequest &request) { Q_UNUSED(request); }
    // The line dialog's request for the current line, before it opens.
    virtual void shapeLineRequest(KzProductLineRequest &request) { Q_UNUSED(request); }
    // Reads the document's lines into Detail_DataSet: by default the stored
    // ones, or a quotation's or a renewed document's as new lines.
    virtual void readLines();
    // What a line chosen in the picker takes.
    virtual QStringList pickedLineFields() const { return KzDocumentLines::pickedFields(); }
    // The lines were counted again (added, deleted, loaded): the warehouse
    // stays while there are lines; a kind locks its own boxes too.
    virtual void linesCounted(int count) { Q_UNUSED(count); }

    // ---- hooks: the save
    // The first check of OK: the party (refused with its message).
    virtual void checkHead() {}
    // What else the unit saves or writes (more datasets, the log's name, a
    // party's last contact).
    virtual void shapeSave(KzDocumentSave &save) { Q_UNUSED(save); }
    // After the unit committed: what the kind mirrors elsewhere.
    virtual void saved(const QString &id, bool wasNew)
    {
        Q_UNUSED(id);
        Q_UNUSED(wasNew);
    }

    // Adds a kind's own box bound to the head row's field, captioned by the
    // text key, at its place.
    QLabel *addHeadBox(const KzDocumentPlace &place, const QString &field, QWidget *box);
    QGridLayout *headGrid() const { return m_headGrid; }

    QString field(const char *name) const { return latin(name); }
    QString textKey(const QString &item) const;
    // A button's caption key: by its name under another key prefix, by the
    // standard name otherwise.
    QString buttonKey(const char *name, const char *standard) const;
    QString idField() const { return latin(m_kind.idField); }
    bool hasParty() const { return m_kind.partyIdField != nullptr; }
    bool hasMoney() const { return m_kind.moneyField != nullptr; }

private:
    // The head's boxes by the kind's names, before any is placed.
    void createHeadBoxes();
    // Each box at its place, captioned by the place's key or by
    // <form>_<its field>.
    void placeHead(QGridLayout *grid, const KzDocumentLayout &places);
    // A captioned box at its place: the caption at row and column, the box
    // right of it over columnSpan columns.
    QLabel *placeField(QGridLayout *grid, int row, int column, const QString &field, QWidget *box,
                       const QString &captionKey, int columnSpan = 1);
    // The lines' grid and the bar of its commands below the head.
    void createLines(QWidget *page, QGridLayout *grid, const KzDocumentLayout &places);
    void buildPrintMenu();
    void loadLines();
    void updateTotal();
    void applyMode();
    void lookUpContacts(bool userChange);
    void checkEntries();
    void saveInUnit();

    const KzDocumentKind &m_kind;
    KzDocumentLines m_lines;
    QLabel *m_partyLabel = nullptr;
    QLabel *m_currencyLabel = nullptr;
    QLabel *m_storageLabel = nullptr;
    QGridLayout *m_headGrid = nullptr;
    // The party name the contact list was filled for.
    std::optional<QString> m_lookedUpParty;
    bool m_pickerOpen = false;
    KzStoragePicker m_storagePicker;
};

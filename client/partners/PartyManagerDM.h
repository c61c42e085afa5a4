#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <utility>

#include "client/core/DM_Root.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzPartyPresets.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPipelineServices.h"
#include "common/dataset/KzDataSet.h"

// How the quotes and contracts of a party kind are stored and edited: the
// kind the pipeline module's editors and windows know them by, and the logs.
struct KzPartyDealNames
{
    int QuoteType = 0; // "Quote_Type" of a new quote
    TQuoteEditType QuoteEditType = qetCustomer;
    int QuoteSearchSource = 0; // the quote window's source kind of a jump
    QString QuoteEditLog;      // the editor's log
    QString QuoteDeleteLog;
    TContractType ContractType = crtCustomer;
    int ContractSType = 0; // "Contract_SType" of a new contract
    QString ContractLog;
};

// A new row's values by field; a field the list lacks is passed over.
using KzPartyRowValues = QList<std::pair<QString, QVariant>>;

// What a party data module (suppliers, channels) names: its table, key,
// list queries, group-info rows, deletion and texts. Each module gives one.
struct KzPartyNames
{
    QString Table;          // "Provide"
    QString KeyField;       // "Provide_ID"
    QString FieldPrefix;    // "Provide_": the columns' stem
    QString CaptionPrefix;  // "ProvideManagerForm_": tree captions and presets
    QString GroupInfoField; // Lookup FieldName of the tree's three rows
    QString MyGroupValue, MyQueryValue, SystemQueryValue;
    QString OwnListQuery;    // list kinds 0 and 1: owned and shared
    QString ScopeListQuery;  // list kind 2: the data scope too
    QString SearchListQuery; // list kind 3: the keyword over the data scope
    QString LastTimeQuery;   // the party's key and last contact time
    QStringList LockQueries; // the documents a deletion locks first, one kind each
    QString ReviewedQuery;   // the count of reviewed documents that keep the party
    QString DeleteQuery;     // the cascade
    QString DeleteQuestionKey;
    QString ReviewedKey;
    QString LogName;
    // The detail lists every party has: contacts, activities, documents.
    QString NameField; // "Provide_Name"
    KzPartyKind Kind = KzPartyKind::Provide;
    QString ContactQuery;      // where: Cust_ID
    QString ActiveQuery;       // where: Cust_ID, Cust_Active_Done
    QString ActiveListQuery;   // the activity links (where: Cust_ID)
    QString DeleteActiveQuery; // an activity with its links and recording
    QString ContactLog, ActiveLog, DocumentLog;
    QString DeleteContactQuestionKey, EmptyContactNameKey, ContactExistedKey;
    QString DeleteDocumentQuestionKey;
    // The party's own attachments: table, key and the party's column.
    QString DocumentTable, DocumentKey, DocumentPartyField;
    // The party kind's caption in the dial dialog ("IncomingForm_Provide").
    QString PhoneKindKey;
    KzPartyDealNames Deals;
};

// Loads the module's tab that shows `rows` (one of its tab rows' datasets).
template <typename DM>
void kzLoadPartyTabOf(DM &dm, KzDataSet &rows, const QString &id)
{
    for (const auto &row : DM::tabRows())
        if (&(dm.*row.dataSet) == &rows) {
            dm.LoadTab(row.type, id);
            return;
        }
}

// The list kinds of a party list: a group value, the own presets, the system
// presets (and a party opened by name), and the keyword search.
enum class KzPartyListKind { GroupValue = 0, MyQuery = 1, SystemQuery = 2, Keyword = 3 };

// The base of the suppliers' and the channels' data modules: the party list
// by its four kinds, the tree's group-info rows, the detail timer, the
// deletion of a party with all it holds, and the last-contact stamp.
class TPartyManagerDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    TPartyManagerDMForm(const KzPartyNames &names, QObject *owner);

    const KzPartyNames &Names() const { return m_names; }

    // The default list (the parties to contact today) and the group-info
    // rows, written once when missing.
    void InitData() override;
    // Refills the list: kinds 0 to 2 with the where-parameters, kind 3 with
    // the first value as the keyword (trimmed).
    void GetPartyList(KzPartyListKind kind, const QVariantList &names, const QVariantList &values);
    // The preset of the tree by its key; false for a key of no preset.
    bool GetPartyListByPreset(const QString &key, const QDate &today);
    // The party's last contact becomes the server's date; an unknown key
    // creates nothing.
    void UpdatePartyLastTime(const QString &id);
    // Deletes the current party after the question: its documents locked, a
    // reviewed one refusing, then everything it holds in one unit; the row
    // leaves the list only after the commit.
    void DeleteCurrentParty();
    // Deletes the party of that key as DeleteCurrentParty does, without the
    // question (the caller asked it); its row leaves the list if it is there.
    void DeletePartyByID(const QString &id);

    QString CurrentPartyID() const;
    // The default lines of the tree's three branches.
    const QStringList &MyGroupList() const { return m_myGroupList; }
    const QStringList &MyQueryList() const { return m_myQueryList; }
    const QStringList &SystemQueryList() const { return m_systemQueryList; }
    // The branch's lines ("key=value") as stored, or the default lines.
    QStringList GroupInfoLines(const QString &fieldValue) const;

    // Turns the detail timer on; on already, the period is not restarted,
    // so a burst of moves loads the details once.
    void StartDetailTimer();

    // ---- share and hand-over of the current party (the customer module's
    // dialogs by party kind)
    void ShareParty();
    void AssignParty();

    // ---- contacts of the current party (the customer module's contact
    // editor over ContactDataSet; the dataset's events check and save)
    void NewContact();
    void EditContact();
    void DeleteContact();

    // ---- activities of the current party (the customer module's activity
    // editor; a new activity, its link and the party's last contact are
    // stored in one unit)
    void NewActive();
    void EditActive() { editActivity(ActiveDataSet); }
    void EditActived() { editActivity(ActivedDataSet); }
    void ActiveDone();
    void DeleteActive() { deleteActivity(ActiveDataSet); }
    void DeleteActived() { deleteActivity(ActivedDataSet); }

    // ---- reaching the party or its contacts through the communication
    // module (mail, mail search, short messages, the dial dialog, QQ, MSN),
    // the calendar (an entry for the party or contact, a birthday reminder)
    // and the call recordings of the activity lists
    // The mail addresses of the party's contacts joined by CR; empty (and
    // the user told so) when none has one.
    QString GetContactMails();
    void SendMail();
    void SearchMail();
    void SendMail_1();
    void SearchMail_1();
    void SendNote();
    void SendNote_1();
    void Contact_QQ();
    void Contact_MSN();
    void ToPhone();
    // A recorded call of the dial dialog as a new pending activity (the
    // party's key is not needed: it is the current party).
    void AddPhoneActive(const QString &ACust_ID, const QString &ActiveTitle, const QString &Shorthand_Record_ID,
                        const QString &MSG);
    void AddSchedulerEvent();
    void AddSchedulerEvent_1();
    void AddSchedulerEvent_2();
    // The recording of the current activity of the shown activity tab.
    QString GetActiveRecordID() const;
    void RecordPlay();
    void RecordStop();
    void RecordSave();

    // ---- lookup buttons of the party's fields (list grid, edit dialog):
    // the field a "BE_" key writes (empty: none, nothing happens), the
    // Lookup list of a field, and the button's handler, which opens the
    // list's dialog on the field of the grid's or the bound editor's row
    // (nothing for a read-only editor or column).
    QString LookupKeyField(const QString &key) const;
    QString LookupListOf(const QString &field) const;
    void EditLookup(QObject *Sender, const QString &LookupKey);
    // The lookup list of the list column `fieldName`, its choice into `target`.
    void LookupValue(KzField &target, const QString &fieldName);
    // The list's dialog (tests put in their own): the field and its list.
    std::function<void(KzField &field, const QString &list)> LookupDialog;

    // ---- documents: a file of the document store attached to the party,
    // viewed, or detached (from the party or from one of its contracts)
    void NewDocument();
    void ViewDocument();
    void DeleteDocument();

    // ---- quotes and contracts with the party, entered in the pipeline
    // module's editors with the party's kind (Names().Deals); a reviewed
    // contract refuses the deletion, an unreviewed one is deleted as a
    // reviewable document; the jumps open the owning window for a user who
    // has its command
    void NewQuote();
    void EditQuote();
    void DeleteQuote();
    void ToQuote();
    void NewContract();
    void EditContract();
    void DeleteContract();
    void ToContract();

    // The pending (or past) activities with their links.
    void loadActivities(bool done, const QStringList &queries, const QVariant &key);
    // The own attachments, then those of the party's contracts (the own link
    // key a blank, the contract's key in Cust_ID).
    void loadDocuments(const QStringList &queries, const QVariant &key);

    KzDataSet PartyDataSet;
    KzDataSet GroupDataSet;
    KzDataSet ContactDataSet, ActiveDataSet, ActivedDataSet, Active_ListDataSet, DocumentDataSet;
    KzDataSet QuoteDataSet, ContractDataSet, ShareDataSet, MoveDataSet;
    KzDataSource *PartyDataSource = new KzDataSource(&PartyDataSet, this);
    KzDataSource *ContactDataSource = new KzDataSource(&ContactDataSet, this);
    KzDataSource *ActiveDataSource = new KzDataSource(&ActiveDataSet, this);
    KzDataSource *ActivedDataSource = new KzDataSource(&ActivedDataSet, this);
    KzDataSource *DocumentDataSource = new KzDataSource(&DocumentDataSet, this);
    KzDataSource *QuoteDataSource = new KzDataSource(&QuoteDataSet, this);
    KzDataSource *ContractDataSource = new KzDataSource(&ContractDataSet, this);
    KzDataSource *ShareDataSource = new KzDataSource(&ShareDataSet, this);
    KzDataSource *MoveDataSource = new KzDataSource(&MoveDataSet, this);
    QTimer Timer1;

protected:
    // Loads the current tab's rows for the party (a fresh key when the list
    // is empty, so every detail list still has its columns).
    virtual void LoadDetails(const QString &id) = 0;
    // The columns the party module's tree groups by, after "Department".
    virtual QStringList GroupColumns() const = 0;
    // Which activity tab the window shows: 0 neither, 1 the pending, 2 the
    // past activities.
    virtual int ShownActivityTab() const = 0;
    // Loads the tab that shows these rows for a key.
    virtual void LoadTabOf(KzDataSet &rows, const QString &id) = 0;

    // The current party's name.
    QString PartyName() const;
    // A new party row shows its owner as a reload would: the user's key,
    // name and department.
    void StampNewOwner();
    // A new row of a tab's list for the current party, then its editor:
    // nothing without a party; the list, opened for a fresh key when closed
    // so the row has all its columns, gets a row with the values; a row the
    // editor left unposted is dropped.
    void newTabRow(KzDataSet &rows, const std::function<KzPartyRowValues()> &values,
                   const std::function<void()> &editor);
    // The current row of a tab's list in its editor (put in edit first when
    // `startEdit`); nothing without a row; unposted changes are dropped.
    static void editTabRow(KzDataSet &rows, bool startEdit, const std::function<void()> &editor);
    // Deletes the current row of a tab's list after the question and stores
    // the deletion; a refused one brings the row back, nothing pending.
    void deleteTabRow(KzDataSet &rows, const QString &questionKey, const QString &table, const QString &key,
                      const QString &log);
    // Opens the window of the main window's command when the user has it.
    static bool openCommandWindow(int command);

    // Deletes a document of the party's tabs after the question: the stored
    // review flag, read under the document's lock, decides (reviewed
    // meanwhile: refused); the row leaves the list after the commit. A row
    // the list shows reviewed is kept without a word.
    void deleteReviewableDocument(KzDataSet &list, const QString &table, const QString &reviewField,
                                  const QString &questionKey, const QString &script, const QString &log = QString());

private:
    void Timer1Timer();
    void initGroupInfo();
    void deletePartyRecords(const QString &id);
    void ContactDataSetBeforePost(KzDataSet &DataSet);
    void ContactDataSetAfterPost(KzDataSet &DataSet);
    void ActiveAfterInsert(KzDataSet &DataSet);
    void ActiveBeforePost(KzDataSet &DataSet);
    void ActiveAfterPost(KzDataSet &DataSet);
    void ActiveAfterCancel(KzDataSet &DataSet);
    void editActivity(KzDataSet &list);
    void showQuoteEditor(TQuoteType type);
    void deleteActivity(KzDataSet &list);
    void ensureLoaded(KzDataSet &rows, const QString &query, const QVariantList &names, const QVariantList &values);
    // The party whose new activity is being entered; empty otherwise.
    QString m_newActivityOf;

    KzPartyNames m_names;
    QStringList m_myGroupList, m_myQueryList, m_systemQueryList;
};

/*
 * Loads the user's campaigns, and the activities and contacts of the chosen campaign, into three
 * data sets and writes changes back. Activities are saved through data set events: insert, edit
 * and delete leave a state in FMarket_ActiveState, and the save that follows picks the tables by
 * that state. Campaigns and contacts are sent by explicit calls. The current campaign row decides
 * what the other two lists belong to, so the filters move to it first. The window is told of a
 * campaign change only after it has been stored.
 */
#include "client/pipeline/MarketManagerDM.h"

#include <QDateTime>
#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSetSnapshot.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzTextLengths.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/pipeline/PipelineCommandNames.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kMarketID = QStringLiteral("Market_Active_ID");
const QString kMarketName = QStringLiteral("Market_Active_Name");
const QString kListID = QStringLiteral("Market_Active_List_ID");
const QString kActiveID = QStringLiteral("Cust_Active_ID");
const QString kContactLinkID = QStringLiteral("Market_Active_Contact_ID");
const QString kUserID = QStringLiteral("User_ID");

// The activity, its campaign link and its customer link go out in one call.
const QString kActiveTables = QStringLiteral("Market_Active_List,Cust_Active,Cust_Active_List");

} // namespace

TMarketManagerDMForm::TMarketManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    const std::pair<KzDataSet *, KzDataSource **> pairs[] = {
        {&MarketList, &MarketListDataSource},
        {&MarketActiveList, &MarketActiveListDataSource},
        {&MarketContactList, &MarketContactListDataSource},
    };
    // Each pair holds the address of the member pointer, so the loop can create the source and
    // store it in the member in one go. The module owns the sources as their parent.
    for (const auto &[dataSet, source] : pairs) {
        *source = new KzDataSource(dataSet, this);
        dataSet->setOwnerName(QString::fromLatin1(RegistryName));
    }
    MarketList.setName(QStringLiteral("MarketList"));
    MarketActiveList.setName(QStringLiteral("MarketActiveList"));
    MarketContactList.setName(QStringLiteral("MarketContactList"));
    MarketListDataSource->setObjectName(QStringLiteral("MarketListDataSource"));
    MarketActiveListDataSource->setObjectName(QStringLiteral("MarketActiveListDataSource"));
    MarketContactListDataSource->setObjectName(QStringLiteral("MarketContactListDataSource"));
    createCommands();
    connectActiveEvents();
    // Loading needs both the user and the data access. When either is missing the list stays
    // closed, and Market_Add loads it on first use.
    if (DM_ClientForm && DM_DataAccessForm)
        InitData();
}

TMarketManagerDMForm::~TMarketManagerDMForm() = default;

void TMarketManagerDMForm::createCommands()
{
    using DM = TMarketManagerDMForm;
    m_commands.create<DM>(this,
                          {
                              {"Market", KzPipelineCommand::Market_Add, &DM::Market_Add},
                              {"Market", KzPipelineCommand::Market_Edit, &DM::Market_Edit},
                              {"Market", KzPipelineCommand::Market_Delete, &DM::Market_Delete},
                              {"Active", KzPipelineCommand::Active_Add, &DM::Active_Add},
                              {"Active", KzPipelineCommand::Active_Edit, &DM::Active_Edit},
                              {"Active", KzPipelineCommand::Active_Delete, &DM::Active_Delete},
                              {"Active", KzPipelineCommand::Active_Done, &DM::Active_Done},
                              {"Contact", KzPipelineCommand::Contact_Add, &DM::Contact_Add},
                              {"Contact", KzPipelineCommand::Contact_Delete, &DM::Contact_Delete},
                          });
}

// Only the activity list can be reached by name, in any letter case. Other names give null,
// including those of the two other lists.
KzDataSet *TMarketManagerDMForm::FindDataSet(const QString &Name)
{
    if (Name.compare(QStringLiteral("MarketActiveList"), Qt::CaseInsensitive) == 0)
        return &MarketActiveList;
    return nullptr;
}

bool TMarketManagerDMForm::askYes(const char *key) const
{
    const QString question = kzUiText(QString::fromLatin1(key));
    // A handler set in Ask answers in place of the message box. Without one, every reply other
    // than No counts as consent.
    if (Ask)
        return Ask(question);
    return QueryMessage(question) != KzClientMessages::No;
}

// An empty text means that there is no campaign row; Contact_Add relies on this to stop early.
QString TMarketManagerDMForm::currentMarketID() const
{
    return kzHasRows(MarketList) ? kzFieldText(MarketList, kMarketID) : QString();
}

// ---------------------------------------------------------------- loading

void TMarketManagerDMForm::InitData()
{
    MarketList.setData(DM_DataAccessForm->GetData(QStringLiteral("MarketManagerDM_GetMarketList"), {kUserID},
                                                  {DM_ClientForm->User_ID()}));
}

void TMarketManagerDMForm::ActiveFilter(const QString &MarketName, bool Completed)
{
    // Locate does more than test the name: it makes the campaign current, and currentMarketID
    // below reads that row. The campaign commands and new activities use the same row later. An
    // unknown name leaves the loaded activities as they are.
    if (!MarketList.Active() || !MarketList.Locate(kMarketName, MarketName))
        return;
    MarketActiveList.setData(DM_DataAccessForm->GetData(QStringLiteral("MarketManagerDM_GetMarketActiveList"),
                                                        {kMarketID, QStringLiteral("Cust_Active_Done")},
                                                        {currentMarketID(), Completed}));
    // The freshly loaded rows have no change pending, so a state left from the former list must
    // not decide how the next save is made.
    FMarket_ActiveState = msMarket_ActiveNull;
}

void TMarketManagerDMForm::ContactFilter(const QString &MarketName)
{
    if (!MarketList.Active() || !MarketList.Locate(kMarketName, MarketName))
        return;
    MarketContactList.setData(DM_DataAccessForm->GetData(QStringLiteral("MarketManagerDM_GetMarketContactList"),
                                                         {kMarketID}, {currentMarketID()}));
}

// ---------------------------------------------------------------- campaigns

bool TMarketManagerDMForm::storeMarket(bool &inserting)
{
    // The insert state alone is not enough, because Post ends it. If sending fails after the post,
    // the row stays in the list as an ordinary row with a pending change; on the next attempt its
    // ID still equals m_newMarketID, and it is again treated as new, so the tree gains a node
    // instead of renaming one.
    inserting = MarketList.State() == KzDataSetState::Insert
        || (!m_newMarketID.isEmpty() && currentMarketID() == m_newMarketID);
    if (kzEditing(MarketList)) {
        kzCheckTextLengths(MarketList);
        MarketList.Post();
    }
    // With nothing changed nothing is sent, and the false result keeps callers from touching the
    // tree.
    if (MarketList.ChangeCount() == 0)
        return false;
    DM_DataAccessForm->UpdateData(QStringLiteral("Market_Active"), kMarketID, {&MarketList}, QString());
    return true;
}

void TMarketManagerDMForm::followStoredMarket(bool inserting, const QString &MarketName)
{
    if (inserting) {
        // The ID is forgotten only now that the campaign is stored. Kept any longer, it would make
        // a later edit of the same row look like an insert and add a second node.
        m_newMarketID.clear();
        AddMarketActive(MarketName);
    } else if (FMarketManagerForm) {
        FMarketManagerForm->RenameMarketNode(MarketName);
    }
}

// Stores the row without checking the name and without a unit of work of its own;
// CheckAndSaveMarket is the way that does both.
void TMarketManagerDMForm::SaveMarket(const QString &MarketName)
{
    bool inserting = false;
    if (storeMarket(inserting))
        followStoredMarket(inserting, MarketName);
}

void TMarketManagerDMForm::CheckAndSaveMarket(const QString &MarketName)
{
    if (MarketName.trimmed().isEmpty())
        throw KzError(kzUiText(QStringLiteral("MarketActiveEdit_IsEmpty")));
    // The owner is read from the campaign row, so uniqueness is judged among the campaigns of the
    // user the row belongs to.
    const QString owner = kzFieldText(MarketList, kUserID);
    bool inserting = false;
    bool stored = false;
    {
        // The lock, the check and the save share this unit of work. An error thrown on the way
        // leaves the block before commit is reached.
        KzUnitOfWork work(*DM_DataAccessForm);
        // Names are unique per owner; no unique index can be laid over the
        // stored campaigns, so the owner's lock row makes two saves of one
        // name run one after the other, and the second finds the first.
        DM_DataAccessForm->ExecSQL(QStringLiteral("DM_Client_LockSerialSeries"), {}, {}, QStringLiteral("&Series"),
                                   {TDM_ClientForm::QuotedLiteral(QStringLiteral("Market_Active:") + owner)},
                                   QString());
        KzDataSet existing;
        // The last condition leaves out the campaign being saved, so saving it under its unchanged
        // name does not count as a duplicate.
        existing.setData(DM_DataAccessForm->GetData(QStringLiteral("MarketManagerDM_IsExisted"),
                                                    {kUserID, kMarketName, QStringLiteral("Market_Active_ID<>")},
                                                    {owner, MarketName, currentMarketID()}));
        // The answer is read as a count in the first field. A count of 0 and an empty result both
        // mean that the name is free.
        if (kzHasRows(existing) && existing.FieldCount() > 0 && existing.Fields(0).AsInteger() > 0)
            throw KzError(kzUiText(QStringLiteral("MarketActiveEdit_IsExisted")));
        stored = storeMarket(inserting);
        work.commit();
    }
    // The tree follows after the commit, outside the block, so it never shows a name whose saving
    // has failed.
    if (stored)
        followStoredMarket(inserting, MarketName);
}

void TMarketManagerDMForm::CancelMarketActive()
{
    // Drops the appended row or the edit, together with the ID that marks a new campaign, so the
    // next save starts without either.
    kzDiscardChanges(MarketList);
    m_newMarketID.clear();
}

void TMarketManagerDMForm::AddMarketActive(const QString &ActiveName)
{
    if (FMarketManagerForm)
        FMarketManagerForm->AddMarketActive(ActiveName);
}

void TMarketManagerDMForm::showMarketDialog()
{
    kzModuleDialogs().run(QString::fromLatin1(EditDialog), this);
}

void TMarketManagerDMForm::Market_Add()
{
    if (!MarketList.Active())
        InitData();
    // Remains of an earlier attempt are dropped first, since storeMarket sends all the changes the
    // list holds and would take them along.
    kzDiscardChanges(MarketList);
    MarketList.Append();
    // The ID is kept beside the row so that storeMarket can still tell a new campaign after the
    // row has been posted. The dialog then works on this appended row.
    m_newMarketID = NewGUIDText();
    MarketList.FieldByName(kMarketID).setValue(m_newMarketID);
    MarketList.FieldByName(kUserID).setValue(DM_ClientForm->User_ID());
    showMarketDialog();
}

void TMarketManagerDMForm::Market_Edit()
{
    if (!kzHasRows(MarketList))
        return;
    showMarketDialog();
}

void TMarketManagerDMForm::Market_Delete()
{
    if (!kzHasRows(MarketList) || !askYes("MarketManager_DeleteMarketQuestion"))
        return;
    // Read before the delete, because the row is looked up again by this ID afterwards.
    const QString id = currentMarketID();
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_DataAccessForm->ExecSQL(QStringLiteral("MarketManagerDM_DeleteMarket"), {}, {},
                                   QStringLiteral("&Market_Active_ID"), {TDM_ClientForm::QuotedLiteral(id)}, QString());
        work.commit();
    }
    // Stored: the row leaves the list without a delete of its own.
    if (MarketList.Locate(kMarketID, id))
        MarketList.DeleteUnlogged();
    // Comes last because the window selects another node, which loads that campaign's activities
    // and so moves the current row of the list.
    if (FMarketManagerForm)
        FMarketManagerForm->RemoveMarketNode();
}

// ---------------------------------------------------------------- activities

void TMarketManagerDMForm::connectActiveEvents()
{
    // Runs on each Append and fills in the keys and defaults before an editor shows the row. The
    // activity, list and campaign IDs go through FieldByName since the row cannot be saved without
    // them; the other values are set where the data set has such a field.
    MarketActiveList.AfterInsert = [this](KzDataSet &ds) {
        const QDateTime now = DM_ClientForm->GetDateTime();
        ds.FieldByName(kActiveID).setValue(NewGUIDText());
        kzSetIfPresent(ds, QStringLiteral("Cust_Active_Edit"), true);
        kzSetIfPresent(ds, kUserID, DM_ClientForm->User_ID());
        kzSetIfPresent(ds, QStringLiteral("Cust_Active_Start"), now);
        // A new activity lasts half an hour by default: 1800 seconds turn a start of 10:00 into an
        // end of 10:30.
        kzSetIfPresent(ds, QStringLiteral("Cust_Active_End"), now.addSecs(1800));
        ds.FieldByName(kListID).setValue(NewGUIDText());
        ds.FieldByName(kMarketID).setValue(currentMarketID());
        kzSetIfPresent(ds, QStringLiteral("Cust_Active_Done"), false);
        kzSetIfPresent(ds, QStringLiteral("IsScheduler"), false);
        kzSetIfPresent(ds, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
        FMarket_ActiveState = msInsertMarket_Active;
    };
    MarketActiveList.AfterEdit = [this](KzDataSet &) { FMarket_ActiveState = msEditMarket_Active; };
    // Deleting only notes the state here. No post follows a delete, so Active_Delete calls the
    // save itself.
    MarketActiveList.AfterDelete = [this](KzDataSet &) { FMarket_ActiveState = msDeleteMarket_Active; };
    MarketActiveList.BeforePost = [](KzDataSet &ds) { kzCheckTextLengths(ds); };
    // Posting a row is what saves it: the handler sends the row to the database according to the
    // state noted above.
    MarketActiveList.AfterPost = [this](KzDataSet &ds) { MarketActiveListAfterPost(ds); };
}

void TMarketManagerDMForm::MarketActiveListAfterPost(KzDataSet &DataSet)
{
    // While this flag is set, a post stays local and the noted state is left alone.
    if (FSyncActive)
        return;
    saveActive(DataSet);
    // Reached only when the save has not thrown, so after a failed save the state still says which
    // kind of change is waiting.
    FMarket_ActiveState = msMarket_ActiveNull;
}

void TMarketManagerDMForm::saveActive(KzDataSet &DataSet)
{
    switch (FMarket_ActiveState) {
    case msDeleteMarket_Active:
        // Tables, keys and data sets correspond by position. The activity row serves all three
        // tables, and the customer link is matched by Cust_Active_ID, as the row does not supply
        // the key of that link here.
        DM_DataAccessForm->UpdateData(kActiveTables,
                                      QStringLiteral("Market_Active_List_ID,Cust_Active_ID,Cust_Active_ID"),
                                      {&DataSet, &DataSet, &DataSet}, QString());
        break;
    case msInsertMarket_Active: {
        const QString custID = DM_ClientForm->GetCust_IDByName(kzFieldText(DataSet, QStringLiteral("Cust_Name")));
        KzDataSet link;
        // The query is asked for a customer ID generated on the spot, which no stored link has. It
        // therefore brings back no rows, only the fields needed to append the new link.
        link.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetCust_Active_List"),
                                                {QStringLiteral("Cust_ID")}, {NewGUIDText()}));
        link.Append();
        link.FieldByName(QStringLiteral("Cust_Active_List_ID")).setValue(NewGUIDText());
        link.FieldByName(kActiveID).setValue(DataSet.FieldByName(kActiveID).Value());
        link.FieldByName(QStringLiteral("Cust_ID")).setValue(custID);
        link.FieldByName(QStringLiteral("Active_Type")).setValue(0);
        link.Post();
        // The third position now takes the separate link row with its own key,
        // Cust_Active_List_ID, unlike the delete above.
        DM_DataAccessForm->UpdateData(kActiveTables,
                                      QStringLiteral("Market_Active_List_ID,Cust_Active_ID,Cust_Active_List_ID"),
                                      {&DataSet, &DataSet, &link}, QString());
        // Comes after the update, so the customer is stamped only when the activity has been
        // stored.
        KzCustomersFace::get().UpdateCust_LastTime(custID);
        break;
    }
    case msEditMarket_Active: {
        // The customer link stays as it was: an edited name stamps the named
        // customer but leaves the activity with its former customer.
        const QString custID = DM_ClientForm->GetCust_IDByName(kzFieldText(DataSet, QStringLiteral("Cust_Name")));
        DM_DataAccessForm->UpdateData(QStringLiteral("Market_Active_List,Cust_Active"),
                                      QStringLiteral("Market_Active_List_ID,Cust_Active_ID"), {&DataSet, &DataSet},
                                      QString());
        KzCustomersFace::get().UpdateCust_LastTime(custID);
        break;
    }
    case msMarket_ActiveNull: break;
    }
}

void TMarketManagerDMForm::Active_Add()
{
    if (!MarketActiveList.Active() || !kzHasRows(MarketList))
        return;
    kzDiscardChanges(MarketActiveList);
    // Append triggers AfterInsert, which sets the IDs, the times and the insert state, so the
    // editor opens on a prepared row. Earlier unsaved changes were dropped above so that they are
    // not saved along with it.
    MarketActiveList.Append();
    KzCustomersFace::get().ShowActivityEditor(MarketActiveList, QString(), 1);
}

void TMarketManagerDMForm::Active_Edit()
{
    if (!kzHasRows(MarketActiveList))
        return;
    KzCustomersFace::get().ShowActivityEditor(MarketActiveList, QString(), 1);
}

void TMarketManagerDMForm::Active_Delete()
{
    if (!kzHasRows(MarketActiveList) || !askYes("MarketManager_DeleteActiveQuestion"))
        return;
    const QString id = kzFieldText(MarketActiveList, kActiveID);
    // The snapshot is taken and the guard set up before the delete, so a failure in either of the
    // two steps below brings the row back.
    KzDataSetSnapshot before(MarketActiveList);
    const KzRestoreOnFailure onFailure([&] {
        // The row stays listed with nothing pending that a later save
        // would send on its own.
        before.restore(kActiveID, id);
        FMarket_ActiveState = msMarket_ActiveNull;
    });
    MarketActiveList.Delete();
    MarketActiveListAfterPost(MarketActiveList);
}

void TMarketManagerDMForm::Active_Done()
{
    if (!kzHasRows(MarketActiveList))
        return;
    // Edit notes the edit state and Post saves through AfterPost, so the done mark takes the same
    // way to the database as a change made in the editor.
    MarketActiveList.Edit();
    MarketActiveList.FieldByName(QStringLiteral("Cust_Active_Done")).setValue(true);
    MarketActiveList.Post();
    // Saved as an edit; it leaves the open list without a delete reaching
    // the database.
    if (MarketActiveList.ChangeCount() == 0)
        MarketActiveList.DeleteUnlogged();
}

// ---------------------------------------------------------------- contacts

void TMarketManagerDMForm::Contact_Add()
{
    const QString market = currentMarketID();
    if (!MarketContactList.Active() || market.isEmpty())
        return;
    // The update further down sends the whole list's changes, so anything left over has to go
    // before the new link is appended.
    kzDiscardChanges(MarketContactList);
    MarketContactList.Append();
    MarketContactList.FieldByName(kContactLinkID).setValue(NewGUIDText());
    MarketContactList.FieldByName(kMarketID).setValue(market);
    KzField *contactID = MarketContactList.FindField(QStringLiteral("Contact_ID"));
    // The selection writes the customer, the contact and the contact's name straight into the
    // fields of the appended row.
    const bool chosen =
        KzCustomersFace::get().SelectContact(MarketContactList.FindField(QStringLiteral("Cust_ID")), nullptr, contactID,
                                             MarketContactList.FindField(QStringLiteral("Contact_Name")));
    // A cancelled selection and one without a contact ID end alike: the appended row is dropped
    // and nothing is sent.
    if (!chosen || !contactID || contactID->IsNull() || contactID->AsString().isEmpty()) {
        kzDiscardChanges(MarketContactList);
        return;
    }
    KzDataSet assigned;
    // Asks whether this campaign already has this contact. If so, the appended row is removed
    // before the error is raised, so that it does not linger in the grid.
    assigned.setData(DM_DataAccessForm->GetData(QStringLiteral("MarketManagerDM_GetMarketContact"),
                                                {kMarketID, QStringLiteral("Market_Active_Contact.Contact_ID")},
                                                {market, contactID->AsString()}));
    if (kzHasRows(assigned)) {
        kzDiscardChanges(MarketContactList);
        throw KzError(kzUiText(QStringLiteral("Cust_ActiveEdit_ContactIsExisted")));
    }
    // Kept as a text of its own, since it is needed to find the local row and to read the stored
    // one after the list has changed.
    const QString linkID = kzFieldText(MarketContactList, kContactLinkID);
    {
        // If sending fails, the appended row is discarded, and a later save does not find it still
        // pending.
        const KzRestoreOnFailure onFailure([&] { kzDiscardChanges(MarketContactList); });
        DM_DataAccessForm->UpdateData(QStringLiteral("Market_Active_Contact"), kContactLinkID, {&MarketContactList},
                                      QString());
    }
    // The local row gives way to the whole contact as stored.
    if (MarketContactList.Locate(kContactLinkID, linkID))
        MarketContactList.DeleteUnlogged();
    KzDataSet stored;
    // Reading by the link ID brings back exactly the new assignment, with the contact's columns
    // that the local row did not have.
    stored.setData(
        DM_DataAccessForm->GetData(QStringLiteral("MarketManagerDM_GetMarketContact"), {kContactLinkID}, {linkID}));
    if (!kzHasRows(stored))
        return;
    QVariantMap values;
    for (int i = 0; i < stored.FieldCount(); ++i)
        values.insert(stored.Fields(i).FieldName(), stored.Fields(i).Value());
    // Values are matched by field name, not by position. The row is added unlogged because it is
    // already stored and must not count as a change to send.
    MarketContactList.AppendUnlogged(values);
}

void TMarketManagerDMForm::Contact_Delete()
{
    if (!kzHasRows(MarketContactList) || !askYes("MarketManager_DeleteContactQuestion"))
        return;
    const QString id = kzFieldText(MarketContactList, kContactLinkID);
    KzDataSetSnapshot before(MarketContactList);
    // Set up before the delete, so a failed update puts the contact back into the list under its
    // link ID.
    const KzRestoreOnFailure onFailure([&] { before.restore(kContactLinkID, id); });
    MarketContactList.Delete();
    DM_DataAccessForm->UpdateData(QStringLiteral("Market_Active_Contact"), kContactLinkID, {&MarketContactList},
                                  QString());
}

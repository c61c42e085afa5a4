/*
 * Loads the user's bulletins and their recipient rows into two data sets and carries out the
 * commands on them. The recipient set holds rows of many bulletins at once; a filter on
 * Bulletin_ID, renewed by BulletinDataSetAfterScroll, narrows it to the current one. Adding and
 * editing change these sets locally and open the dialog, and nothing is stored until
 * Bulletin_SaveExecute sends both together. Deleting is stored at once. A timer marks the user's
 * own row read, and m_saving keeps it out while a save or delete is running.
 */
#include "client/office/BulletinDM.h"
#include "client/core/KzWhereParams.h"

#include <QAction>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzScopedFlag.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

// Tables in the order in which UpdateData gets their key names and data sets: the first key and
// set belong to Bulletin, the second to Bulletin_List. All three lists must keep the same order.
const QString kTables = QStringLiteral("Bulletin,Bulletin_List");

} // namespace

TBulletinDMForm::TBulletinDMForm(QObject *owner) : TDM_RootForm(owner)
{
    BulletinDataSet.setName(QStringLiteral("BulletinDataSet"));
    Bulletin_ListDataSet.setName(QStringLiteral("Bulletin_ListDataSet"));
    BulletinDataSource = new KzDataSource(&BulletinDataSet, this);
    Bulletin_ListDataSource = new KzDataSource(&Bulletin_ListDataSet, this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(30000);
    // Qt does not support exceptions leaving a slot, so whatever the mark throws has to end here.
    connect(Timer1, &QTimer::timeout, this, [this] {
        try {
            Timer1Timer();
        } catch (...) {
            // A failed mark comes again at the next tick.
        }
    });
    createCommands();
    BulletinDataSet.AfterScroll = [this](KzDataSet &) { BulletinDataSetAfterScroll(); };
    // Holds the filtering back through the first load; the explicit call at the end then does it
    // once, with both sets filled.
    m_canFilter = false;
    InitData();
    m_canFilter = true;
    BulletinDataSetAfterScroll();
}

TBulletinDMForm::~TBulletinDMForm()
{
    // Members are destroyed in reverse order of declaration, so the recipient set and the new key
    // go before BulletinDataSet. A scroll raised during its teardown would otherwise reach objects
    // already gone.
    BulletinDataSet.AfterScroll = nullptr;
}

KzDataSet *TBulletinDMForm::FindDataSet(const QString &Name)
{
    if (Name.compare(BulletinDataSet.Name(), Qt::CaseInsensitive) == 0)
        return &BulletinDataSet;
    if (Name.compare(Bulletin_ListDataSet.Name(), Qt::CaseInsensitive) == 0)
        return &Bulletin_ListDataSet;
    return nullptr;
}

// Loads the recipients before the bulletins, with filtering held back, so that a scroll raised by
// the load does not filter on a half-loaded state. The flag's former value is put back rather than
// true: in the constructor it is false, and the filtering is left to the constructor.
void TBulletinDMForm::InitData()
{
    const QString me = kzQuotedLiteral(DM_ClientForm->User_ID());
    const bool canFilter = m_canFilter;
    m_canFilter = false;
    Bulletin_ListDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("BulletinDM_GetSelectedUserList"), {}, {},
                                                            QStringLiteral("&User_ID"), {me}));
    BulletinDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("BulletinDM_GetBulletinList"), {}, {},
                                                       QStringLiteral("&User_ID"), {me}));
    m_canFilter = canFilter;
    if (m_canFilter)
        BulletinDataSetAfterScroll();
}

// Falls back on the key made for a new bulletin when there is no row or the row has no key yet.
// The edit dialog gives this key to the recipients it adds, so they match the filter.
QString TBulletinDMForm::CurrentBulletin_ID() const
{
    if (kzHasRows(BulletinDataSet)) {
        const QString key = BulletinDataSet.FieldByName(QStringLiteral("Bulletin_ID")).AsString();
        if (!key.isEmpty())
            return key;
    }
    return FNewBulletin_ID;
}

void TBulletinDMForm::BulletinDataSetAfterScroll()
{
    if (!m_canFilter || !Bulletin_ListDataSet.Active())
        return;
    QString key;
    if (kzHasRows(BulletinDataSet))
        key = BulletinDataSet.FieldByName(QStringLiteral("Bulletin_ID")).AsString();
    // No row, or a new one without a key: a fresh key is made on every such call, so the filter
    // matches no loaded recipient and the list shows empty.
    if (key.isEmpty()) {
        FNewBulletin_ID = NewGUIDText();
        key = FNewBulletin_ID;
    }
    // Bound controls are held off while the filter is swapped, so they need not show the
    // recipients of other bulletins in between.
    Bulletin_ListDataSet.DisableControls();
    Bulletin_ListDataSet.setFiltered(false);
    Bulletin_ListDataSet.setFilter(QStringLiteral("Bulletin_ID=") + kzQuotedLiteral(key));
    Bulletin_ListDataSet.setFiltered(true);
    Bulletin_ListDataSet.EnableControls();
    // A running timer is left alone, so moving to another bulletin does not begin the 30 seconds
    // again.
    if (!Timer1->isActive())
        Timer1->start();
}

// Looks for the user's unread row among the recipients shown, stores the mark through a separate
// data set, then copies it into the list. Once the row is read the search finds nothing, so later
// ticks return without a call for data.
void TBulletinDMForm::Timer1Timer()
{
    // Never into a save, a unit of work or an edit of the recipients.
    if (m_saving || !DM_DataAccessForm || DM_DataAccessForm->InWork() || !DM_ClientForm)
        return;
    // A row being added or edited must not be disturbed; the next tick tries again.
    if (Bulletin_ListDataSet.State() != KzDataSetState::Browse)
        return;
    const QString me = DM_ClientForm->User_ID();
    const QString bulletin = CurrentBulletin_ID();
    QString rowKey;
    for (int row = 0; row < Bulletin_ListDataSet.RecordCount() && rowKey.isEmpty(); ++row) {
        const int userField = Bulletin_ListDataSet.fieldIndex(QStringLiteral("User_ID"));
        const int readField = Bulletin_ListDataSet.fieldIndex(QStringLiteral("Bulletin_List_Readed"));
        const int keyField = Bulletin_ListDataSet.fieldIndex(QStringLiteral("Bulletin_List_ID"));
        if (userField < 0 || readField < 0 || keyField < 0)
            return;
        // rows as shown: the current bulletin's recipients
        if (Bulletin_ListDataSet.valueAt(row, userField).toString() == me
            && !Bulletin_ListDataSet.valueAt(row, readField).toBool())
            rowKey = Bulletin_ListDataSet.valueAt(row, keyField).toString();
    }
    if (rowKey.isEmpty() || bulletin.isEmpty())
        return;
    // The user's stored row alone: what else the list holds unsaved stays
    // the dialog's to save or cancel.
    KzDataSet own;
    own.setData(DM_DataAccessForm->GetData(QStringLiteral("Bulletin_ReadForm_GetList"),
                                           {QStringLiteral("Bulletin_List_ID"), QStringLiteral("User_ID")},
                                           {rowKey, me}));
    if (own.IsEmpty())
        return; // not saved yet
    own.First();
    own.Edit();
    own.FieldByName(QStringLiteral("Bulletin_List_Readed")).setValue(true);
    own.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Bulletin_List"), QStringLiteral("Bulletin_List_ID"), {&own},
                                  QString());
    // Runs only after the store succeeded, so a failed one leaves the row unread for the next
    // tick. Being unlogged, the change does not become a pending one that a later save would send
    // again.
    Bulletin_ListDataSet.ModifyUnloggedByKey(QStringLiteral("Bulletin_List_ID"), rowKey,
                                             {{QStringLiteral("Bulletin_List_Readed"), true}});
}

void TBulletinDMForm::runEditor()
{
    // However it closed: what it did not save is undone.
    kzModuleDialogs().run(QString::fromLatin1(EditDialog), this, nullptr, {}, KzModuleDialogs::undoUnsaved);
}

void TBulletinDMForm::Bulletin_AddExecute()
{
    // Starts from clean sets: changes left pending would otherwise be saved along with the new
    // bulletin.
    Bulletin_CancelExecute();
    BulletinDataSet.Append(); // the after-scroll makes the new key and shows its recipients
    BulletinDataSetAfterScroll();
    // Read only after the call above. The appended row has no key yet, so each after-scroll makes
    // another one, and only the last agrees with the filter now in force.
    const QString key = FNewBulletin_ID;
    BulletinDataSet.FieldByName(QStringLiteral("Bulletin_ID")).setAsString(key);
    BulletinDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(DM_ClientForm->User_Name());
    BulletinDataSet.FieldByName(QStringLiteral("Bulletin_Time")).setValue(DM_ClientForm->GetDateTime());
    // The author reads it from the start.
    Bulletin_ListDataSet.Append();
    Bulletin_ListDataSet.FieldByName(QStringLiteral("Bulletin_List_ID")).setAsString(NewGUIDText());
    Bulletin_ListDataSet.FieldByName(QStringLiteral("Bulletin_ID")).setAsString(key);
    Bulletin_ListDataSet.FieldByName(QStringLiteral("User_ID")).setAsString(DM_ClientForm->User_ID());
    Bulletin_ListDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(DM_ClientForm->User_Name());
    Bulletin_ListDataSet.FieldByName(QStringLiteral("DepartmentName")).setAsString(DM_ClientForm->Department());
    Bulletin_ListDataSet.FieldByName(QStringLiteral("Bulletin_List_Readed")).setValue(true);
    Bulletin_ListDataSet.Post();
    runEditor();
}

void TBulletinDMForm::Bulletin_EditExecute()
{
    if (BulletinDataSet.IsEmpty())
        return;
    BulletinDataSet.Edit();
    runEditor();
}

void TBulletinDMForm::Bulletin_DeleteExecute()
{
    if (BulletinDataSet.IsEmpty())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("Bulletin_DeleteQuestion"))) != KzClientMessages::Yes)
        return;
    // Taken before the row is deleted, since it is needed afterwards to find the recipients.
    const QString key = BulletinDataSet.FieldByName(QStringLiteral("Bulletin_ID")).AsString();
    BulletinDataSet.Delete();
    {
        // If the update throws, the deleted bulletin comes back into the list. The block ends both
        // guards before the local recipient rows are removed.
        const KzRestoreOnFailure onFailure([&] { BulletinDataSet.CancelUpdates(); });
        const KzScopedFlag saving(m_saving);
        // The bulletin's row and, by its key, every recipient row: one transaction.
        DM_DataAccessForm->UpdateData(kTables, QStringLiteral("Bulletin_ID,Bulletin_ID"),
                                      {&BulletinDataSet, &BulletinDataSet}, QString());
    }
    // Removes the local recipient rows call by call until none with the key is left. They are
    // already deleted in storage, so the removal is unlogged and leaves nothing pending.
    while (Bulletin_ListDataSet.DeleteUnloggedByKey(QStringLiteral("Bulletin_ID"), key)) {
    }
    BulletinDataSetAfterScroll();
}

// Ends open edits in both sets before sending them. Recipients go by their own key here,
// Bulletin_List_ID, as single rows may be added or removed. A failure passes on to the caller.
void TBulletinDMForm::Bulletin_SaveExecute()
{
    BulletinDataSet.CheckBrowseMode();
    Bulletin_ListDataSet.CheckBrowseMode();
    const KzScopedFlag saving(m_saving);
    DM_DataAccessForm->UpdateData(kTables, QStringLiteral("Bulletin_ID,Bulletin_List_ID"),
                                  {&BulletinDataSet, &Bulletin_ListDataSet}, QString());
}

void TBulletinDMForm::Bulletin_CancelExecute()
{
    if (BulletinDataSet.Active())
        BulletinDataSet.CancelUpdates();
    if (Bulletin_ListDataSet.Active())
        Bulletin_ListDataSet.CancelUpdates();
    // The undo can change which bulletin is current, as when an added row disappears, so the
    // recipients are filtered again.
    BulletinDataSetAfterScroll();
}

void TBulletinDMForm::Bulletin_AddSchedulerExecute()
{
    if (BulletinDataSet.IsEmpty())
        return;
    KzSchedulerServices::AddEvent(BulletinDataSet.FieldByName(QStringLiteral("Bulletin_Title")).AsString(),
                                  BulletinDataSet.FieldByName(QStringLiteral("Bulletin_Text")).AsString());
}

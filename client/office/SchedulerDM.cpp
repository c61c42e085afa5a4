/*
 * Holds the calendar's data: the signed-in user's entries in SchedulerDataSet, another user's in
 * ClientDataSet1, and the user list. Handlers attached to both entry sets stamp new rows and write
 * posts and deletes to the database, after which the customers module is told of the change.
 * FSyncActive turns these handlers off while another module writes here, and FCustomEvent keeps a
 * save from being passed on. The AddEvent family appends a prefilled entry and opens the editor on
 * it, and a timer looks for due reminders.
 */
#include "client/office/SchedulerDM.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzScopedFlag.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMessagingServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/office/scheduling/SchedulerRecurrence.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

using KzScheduling::PartyKind;

namespace {

Q_LOGGING_CATEGORY(lcScheduler, "kz.office.scheduler")

// How often the reminders are checked; a reminder is at most this late.
constexpr int kReminderCheckMs = 30000;
// The lead time a new entry's reminder takes.
constexpr int kDefaultLeadMinutes = 15;

KzField *field(const KzDataSet &ds, const char *name)
{
    return ds.FindField(QString::fromLatin1(name));
}

// A column that the data set lacks is passed over, unlike the FieldByName calls elsewhere, which
// use the field without a test.
void setText(KzDataSet &ds, const char *name, const QString &value)
{
    if (KzField *f = field(ds, name))
        f->setAsString(value);
}

// The first party column that is not null; its text trimmed.
QString trimmedOf(const KzDataSet &ds, const char *name)
{
    const KzField *f = field(ds, name);
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

} // namespace

// The order matters: the names serve FindDataSet, the handlers and FCustomEvent are set before the
// first load, and the timer starts last, so the first check comes 30 seconds after the entries
// were read.
TSchedulerDMForm::TSchedulerDMForm(QObject *owner)
    : TDM_RootForm(owner), SchedulerDataSource(new KzDataSource(&SchedulerDataSet, this)),
      DataSource1(new KzDataSource(&ClientDataSet1, this))
{
    SchedulerDataSet.setName(QStringLiteral("SchedulerDataSet"));
    ClientDataSet1.setName(QStringLiteral("ClientDataSet1"));
    UserDataSet.setName(QStringLiteral("UserDataSet"));
    Cust_Active_List.setName(QStringLiteral("Cust_Active_List"));
    attachEvents(SchedulerDataSet, true);
    attachEvents(ClientDataSet1, false);
    FCustomEvent = false;
    InitData();
    m_reminderTimer = new QTimer(this);
    m_reminderTimer->setInterval(kReminderCheckMs);
    connect(m_reminderTimer, &QTimer::timeout, this, &TSchedulerDMForm::CheckReminders);
    m_reminderTimer->start();
}

TSchedulerDMForm::~TSchedulerDMForm() = default;

bool TSchedulerDMForm::EditEntry(KzDataSet &dataSet, const TSchedulerEditInfo &info)
{
    KzSchedulerEntryEditing editing{*this, dataSet, info};
    kzModuleDialogs().ask(editing);
    return editing.saved;
}

void TSchedulerDMForm::InitData()
{
    GetData(DM_ClientForm->User_ID());
    UserDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("SchedulerDM_GetUserList"), {}, {},
                                                   QStringLiteral("&Right_Module_ID"),
                                                   {TDM_ClientForm::QuotedLiteral(DM_ClientForm->Right_Module_ID())}));
}

// The own entries go into SchedulerDataSet and another user's into ClientDataSet1, so the own ones
// stay loaded for the reminders while another calendar is shown. FUser_ID keeps whose calendar was
// read last; new rows in ClientDataSet1 get that owner.
void TSchedulerDMForm::GetData(const QString &User_ID)
{
    FSyncActive = false;
    const bool own = User_ID == DM_ClientForm->User_ID();
    KzDataSet &target = own ? SchedulerDataSet : ClientDataSet1;
    KzDataSource *source = own ? SchedulerDataSource : DataSource1;
    FUser_ID = User_ID;
    // Whatever listens to the source is detached while the rows are replaced, and the guard
    // reattaches it even when the read throws.
    source->setDataSet(nullptr);
    const auto reattach = qScopeGuard([&] { source->setDataSet(&target); });
    QVariantList params;
    QVariantList values;
    // Unless the option lets activities into the calendar, only rows marked IsScheduler are read;
    // AfterInsert sets that mark on rows made here, so they pass. Missing system options count as
    // switched off.
    if (!DM_ClientForm->SystemOptions() || !DM_ClientForm->SystemOptions()->ActiveInScheduler) {
        params << QStringLiteral("IsScheduler");
        values << true;
    }
    target.setData(DM_DataAccessForm->GetData(QStringLiteral("SchedulerDM_GetSchedulerList"), params, values,
                                              QStringLiteral("&User_ID"), {TDM_ClientForm::QuotedLiteral(User_ID)}));
}

KzDataSet *TSchedulerDMForm::FindDataSet(const QString &Name)
{
    for (KzDataSet *ds : {&SchedulerDataSet, &ClientDataSet1, &UserDataSet, &Cust_Active_List}) {
        if (ds->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return ds;
    }
    return nullptr;
}

// Until EndSyncActive the handlers do nothing: the caller fills in ids and flags itself, and its
// changes are neither saved nor passed on from here. The calls have to be paired, or later edits
// would go unsaved until GetData clears the flag.
void TSchedulerDMForm::BeginSyncActive()
{
    FSyncActive = true;
    SchedulerDataSource->setDataSet(nullptr);
}

void TSchedulerDMForm::EndSyncActive()
{
    FSyncActive = false;
    SchedulerDataSource->setDataSet(&SchedulerDataSet);
}

// ---------------------------------------------------------------- saving

void TSchedulerDMForm::attachEvents(KzDataSet &ds, bool own)
{
    // Runs at Append(), before the caller fills anything in, so values set later override these.
    // The id must exist before the post, because afterPost writes it into the link row.
    ds.AfterInsert = [this, own](KzDataSet &d) {
        if (FSyncActive)
            return;
        d.FieldByName(QStringLiteral("Cust_Active_ID")).setAsString(NewGUIDText());
        // An entry drawn in another user's calendar is that user's.
        d.FieldByName(QStringLiteral("User_ID")).setAsString(own ? DM_ClientForm->User_ID() : FUser_ID);
        d.FieldByName(QStringLiteral("Cust_Active_Edit")).setAsBoolean(false);
        d.FieldByName(QStringLiteral("Cust_Active_Done")).setAsBoolean(false);
        d.FieldByName(QStringLiteral("IsScheduler")).setAsBoolean(true);
        FSchedulerState = ssInsertScheduler;
    };
    // Taken before the edit, as the row may change until the post; afterPost passes a changed
    // entry on under this id.
    ds.BeforeEdit = [this](KzDataSet &d) {
        if (!FSyncActive)
            FEditSchedulerID = d.FieldByName(QStringLiteral("Cust_Active_ID")).AsString();
    };
    ds.AfterEdit = [this](KzDataSet &) {
        if (!FSyncActive)
            FSchedulerState = ssEditScheduler;
    };
    ds.AfterCancel = [this](KzDataSet &) {
        if (!FSyncActive)
            FSchedulerState = ssSchedulerNull;
    };
    // The id has to be read now: when afterDelete runs, the row is gone.
    ds.BeforeDelete = [this](KzDataSet &d) {
        if (FSyncActive)
            return;
        FSchedulerState = ssDeleteScheduler;
        FDeleteSchedulerID = d.FieldByName(QStringLiteral("Cust_Active_ID")).AsString();
    };
    ds.AfterPost = [this](KzDataSet &d) {
        if (!FSyncActive)
            afterPost(d);
    };
    ds.AfterDelete = [this](KzDataSet &d) {
        if (!FSyncActive)
            afterDelete(d);
    };
}

// The order is customer, channel, supplier. A name that is not found gives an empty key and the
// next column is not tried: with an unknown Cust_Name and a known Channel_Name the entry gets no
// link row.
QString TSchedulerDMForm::lookupPartyKey(const KzDataSet &ds) const
{
    // Only the first non-empty name is looked up.
    if (const QString name = trimmedOf(ds, "Cust_Name"); !name.isEmpty())
        return DM_ClientForm->GetCust_IDByName(name);
    if (const QString name = trimmedOf(ds, "Channel_Name"); !name.isEmpty())
        return DM_ClientForm->GetChannel_IDByName(name);
    if (const QString name = trimmedOf(ds, "Provide_Name"); !name.isEmpty())
        return DM_ClientForm->GetProvide_IDByName(name);
    return {};
}

// Saves the posted row, with a link row for a new own entry whose party is known, and then tells
// the customers module. The save comes first: when it throws, nothing is passed on.
void TSchedulerDMForm::afterPost(KzDataSet &ds)
{
    // Whether the posted row is new comes from the row itself, not from a
    // flag left over from an insert that was cancelled or saved without a
    // link: an edited entry never gets a second link row.
    const bool inserted = ds.UpdateStatus() == KzUpdateStatus::Inserted;
    const TSchedulerState state = inserted ? ssInsertScheduler : ssEditScheduler;
    const QString id = ds.FieldByName(QStringLiteral("Cust_Active_ID")).AsString();
    // A changed occurrence stands in for a date of its series: it is no
    // activity of a party of its own.
    const bool changedOccurrence =
        KzScheduling::eventTypeOfText(ds.FieldByName(QStringLiteral("Cust_Active_Type")).AsString())
            == KzScheduling::EventType::Custom
        && !ds.FieldByName(QStringLiteral("Cust_Active_ParentID")).AsString().isEmpty();
    // Entries drawn in another user's calendar get no link row.
    const QString key = inserted && !changedOccurrence && &ds == &SchedulerDataSet ? lookupPartyKey(ds) : QString();
    if (key.isEmpty()) {
        Cust_Active_List.Close();
    } else {
        // Asks for a link row with a newly made id. No stored row has it, so the result is an
        // empty data set with the right columns, ready for Append().
        Cust_Active_List.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetCust_Active_List"),
                                                            {QStringLiteral("Cust_Active_List_ID")}, {NewGUIDText()}));
        Cust_Active_List.Append();
        Cust_Active_List.FieldByName(QStringLiteral("Cust_Active_List_ID")).setAsString(NewGUIDText());
        Cust_Active_List.FieldByName(QStringLiteral("Cust_Active_ID")).setAsString(id);
        Cust_Active_List.FieldByName(QStringLiteral("Cust_ID")).setAsString(key);
        Cust_Active_List.FieldByName(QStringLiteral("Active_Type")).setAsInteger(0);
        Cust_Active_List.Post();
    }
    saveRow(ds, !key.isEmpty());
    // FCustomEvent is set for reminder changes, deleted occurrences and entries from openNewEvent;
    // those saves are not passed on.
    if (!FCustomEvent && !changedOccurrence) {
        if (state == ssInsertScheduler)
            KzCustomersFace::get().SyncActive(id, SchedulerDataSet, usInserted);
        else
            KzCustomersFace::get().SyncActive(FEditSchedulerID.isEmpty() ? id : FEditSchedulerID, ds, usModified);
    }
    FSchedulerState = ssSchedulerNull;
}

void TSchedulerDMForm::saveRow(KzDataSet &ds, bool withLink)
{
    // Declared before the unit of work and therefore destroyed after it: on an exception the unit
    // ends first, and the reload then reads what the database really holds.
    const KzRestoreOnFailure onFailure([&] {
        FSchedulerState = ssSchedulerNull;
        reloadAfterFailure();
    });
    KzUnitOfWork work(*DM_DataAccessForm);
    if (withLink)
        DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active,Cust_Active_List"),
                                      QStringLiteral("Cust_Active_ID,Cust_Active_List_ID"), {&ds, &Cust_Active_List},
                                      QString());
    else
        DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID"), {&ds},
                                      QString());
    work.commit();
}

// The guard and the unit live in an inner block, so an error raised later by SyncActive does not
// set off the reload: by then the delete is committed.
void TSchedulerDMForm::afterDelete(KzDataSet &ds)
{
    {
        const KzRestoreOnFailure onFailure([&] {
            FSchedulerState = ssSchedulerNull;
            reloadAfterFailure();
        });
        KzUnitOfWork work(*DM_DataAccessForm);
        // One delete removes the activity and every link row of it.
        DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active,Cust_Active_List"),
                                      QStringLiteral("Cust_Active_ID,Cust_Active_ID"), {&ds, &ds}, QString());
        work.commit();
    }
    if (FSchedulerState == ssDeleteScheduler)
        KzCustomersFace::get().SyncActive(FDeleteSchedulerID, ds, usDeleted);
    FSchedulerState = ssSchedulerNull;
}

void TSchedulerDMForm::reloadAfterFailure()
{
    // What the database holds, before the message: nothing unsaved is shown
    // as saved. A read that fails too leaves the message of the save.
    const QString shown = FUser_ID;
    // Called from a failure guard while an exception is already on its way; a second one leaving
    // the guard would end the program, so it is only logged.
    try {
        // Each GetData overwrites FUser_ID. With B's calendar shown, B's entries are read first
        // and the own ones second, which leaves the signed-in user in FUser_ID; the last line puts
        // B back, so the next entry drawn there is still stamped as B's.
        if (shown != DM_ClientForm->User_ID())
            GetData(shown);
        GetData(DM_ClientForm->User_ID());
        FUser_ID = shown;
    } catch (...) {
        qCWarning(lcScheduler) << "reloading the calendar after a failed save failed too";
    }
}

// Moves the current row on success, which the callers rely on for Edit, Delete and entryAt. A
// closed data set counts as not found.
bool TSchedulerDMForm::locate(KzDataSet &ds, const QString &id)
{
    return ds.Active() && ds.Locate(QStringLiteral("Cust_Active_ID"), id);
}

// Deletes the stored replacements of a pattern's occurrences first and the entry itself last, in
// one unit of work that is committed only at the end.
void TSchedulerDMForm::DeleteEntry(KzDataSet &ds, const QString &id)
{
    KzUnitOfWork work(*DM_DataAccessForm);
    // A pattern's changed and deleted occurrences go with it.
    QStringList replacements;
    // The ids are collected before the first delete, because deleting changes the rows and the
    // current row; each is then located anew.
    for (const KzScheduling::Entry &e : KzScheduling::entriesOf(ds)) {
        if (e.parentId == id && e.type != KzScheduling::EventType::Simple && e.type != KzScheduling::EventType::Pattern)
            replacements << e.id;
    }
    for (const QString &r : replacements) {
        if (locate(ds, r))
            ds.Delete();
    }
    if (locate(ds, id))
        ds.Delete();
    work.commit();
}

// Stores the gap in a series as a row of type Exception with the pattern's id and the occurrence's
// index; the pattern row is not changed.
void TSchedulerDMForm::DeleteOccurrence(KzDataSet &ds, const QString &patternId, int index)
{
    if (!locate(ds, patternId))
        return;
    // Read now, since the delete and the append below move the current row away from the pattern.
    const KzScheduling::Entry pattern = KzScheduling::entryAt(ds, ds.currentRow());
    const QDateTime start = KzRecurrence::occurrenceStart(pattern.recurrenceInfo, pattern.start, index);
    KzUnitOfWork work(*DM_DataAccessForm);
    // A changed occurrence is replaced by the deleted one.
    for (const KzScheduling::Entry &e : KzScheduling::entriesOf(ds)) {
        if (e.parentId == patternId && e.recurrenceIndex == index && e.type != KzScheduling::EventType::Pattern) {
            if (locate(ds, e.id))
                ds.Delete();
            break;
        }
    }
    const KzScopedFlag custom(FCustomEvent); // a deleted occurrence is no new activity of a party
    ds.Append();
    ds.FieldByName(QStringLiteral("Cust_Active_Type"))
        .setAsString(KzScheduling::textOfEventType(KzScheduling::EventType::Exception));
    ds.FieldByName(QStringLiteral("Cust_Active_ParentID")).setAsString(patternId);
    ds.FieldByName(QStringLiteral("RecurrenceIndex")).setAsInteger(index);
    ds.FieldByName(QStringLiteral("Cust_Active_Name")).setAsString(pattern.subject);
    // For a pattern from 9:00 to 10:00 and an occurrence on 5 May, the row runs from 9:00 to 10:00
    // on 5 May, 3600 seconds long. An index that gives no date falls back to the pattern's start.
    ds.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(start.isValid() ? start : pattern.start);
    ds.FieldByName(QStringLiteral("Cust_Active_End"))
        .setAsDateTime((start.isValid() ? start : pattern.start).addSecs(pattern.lengthSecs()));
    ds.FieldByName(QStringLiteral("Cust_Active_Option")).setAsInteger(KzScheduling::EnabledBit);
    ds.Post();
    work.commit();
}

// Appends a Custom row that stands in for one occurrence and leaves it in insert state: the caller
// must post or cancel it. A pending edit is cancelled first. When the result is false, nothing was
// appended.
bool TSchedulerDMForm::ChangeOccurrence(KzDataSet &ds, const QString &patternId, int index)
{
    if (ds.State() != KzDataSetState::Browse)
        ds.Cancel();
    if (!locate(ds, patternId))
        return false;
    const KzScheduling::Entry pattern = KzScheduling::entryAt(ds, ds.currentRow());
    const QDateTime start = KzRecurrence::occurrenceStart(pattern.recurrenceInfo, pattern.start, index);
    if (!start.isValid())
        return false;
    QList<QPair<int, QVariant>> values;
    // Columns not taken from the pattern: among them the id, which AfterInsert makes new, the
    // series rule, which stays with the pattern, and the values set further down.
    static const QStringList ownColumns = {
        QStringLiteral("Cust_Active_ID"),  QStringLiteral("Cust_Active_Type"), QStringLiteral("Cust_Active_ParentID"),
        QStringLiteral("RecurrenceIndex"), QStringLiteral("RecurrenceInfo"),   QStringLiteral("Cust_Active_Start"),
        QStringLiteral("Cust_Active_End"), QStringLiteral("TaskLinksField"),
    };
    // Read before Append(), after which Fields() speaks for the new row.
    for (int field = 0; field < ds.FieldCount(); ++field) {
        if (!ownColumns.contains(ds.Fields(field).FieldName(), Qt::CaseInsensitive))
            values.append({field, ds.Fields(field).Value()});
    }
    ds.Append();
    // Comes after AfterInsert has run, so the pattern's owner and flags replace the defaults it
    // set.
    for (const auto &[field, value] : std::as_const(values))
        ds.Fields(field).setValue(value);
    ds.FieldByName(QStringLiteral("Cust_Active_Type"))
        .setAsString(KzScheduling::textOfEventType(KzScheduling::EventType::Custom));
    ds.FieldByName(QStringLiteral("Cust_Active_ParentID")).setAsString(patternId);
    ds.FieldByName(QStringLiteral("RecurrenceIndex")).setAsInteger(index);
    ds.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(start);
    // With a pattern from 9:00 to 10:00 and its reminder at 8:45, an occurrence on 12 May ends at
    // 10:00 that day; secsTo() below gives -900, so Duration becomes 12 May 8:45.
    ds.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(start.addSecs(pattern.lengthSecs()));
    // The reminder keeps its lead time before the occurrence's own start.
    if (pattern.reminderAt.isValid() && pattern.start.isValid())
        ds.FieldByName(QStringLiteral("Duration"))
            .setAsDateTime(start.addSecs(pattern.start.secsTo(pattern.reminderAt)));
    return true;
}

// ---------------------------------------------------------------- AddEvent

void TSchedulerDMForm::SetParty(KzDataSet &ds, PartyKind kind, const QString &name, const QString &contact)
{
    // Only the column of the given kind is written; the other party names stay as they were. None
    // has no column and writes no contact either.
    const char *column = kind == PartyKind::Customer ? "Cust_Name"
        : kind == PartyKind::Channel                 ? "Channel_Name"
        : kind == PartyKind::Provide                 ? "Provide_Name"
                                                     : nullptr;
    if (column)
        setText(ds, column, name.trimmed());
    if (kind != PartyKind::None)
        setText(ds, "Contact_Name", contact.trimmed());
}

// Turns the entry into a yearly pattern on the birthday's month and day, replacing the type and
// the times that openNewEvent wrote. Start and end are both midnight, so the length is zero.
void TSchedulerDMForm::SetBirthday(KzDataSet &ds, const QDate &Birthday)
{
    const QDateTime at(Birthday, QTime(0, 0));
    KzRecurrence::Pattern p = KzRecurrence::defaultPattern(KzRecurrence::Kind::Yearly, at);
    p.by = KzRecurrence::MonthlyBy::DayNumber;
    p.month = Birthday.month();
    p.dayNumber = Birthday.day();
    p.end = KzRecurrence::EndKind::Count;
    p.count = 10;
    ds.FieldByName(QStringLiteral("Cust_Active_Type"))
        .setAsString(KzScheduling::textOfEventType(KzScheduling::EventType::Pattern));
    ds.FieldByName(QStringLiteral("RecurrenceInfo")).setAsString(p.toRule());
    ds.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(at);
    ds.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(at);
    ds.FieldByName(QStringLiteral("Cust_Active_Option"))
        .setAsInteger(KzScheduling::EnabledBit | KzScheduling::ReminderBit);
    ds.FieldByName(QStringLiteral("ReminderMinutesBeforeStart")).setAsInteger(kDefaultLeadMinutes);
    // 15 minutes are 900 seconds: a start at midnight on 3 June puts the reminder at 23:45 on 2
    // June.
    ds.FieldByName(QStringLiteral("Duration")).setAsDateTime(at.addSecs(-60 * kDefaultLeadMinutes));
}

// The path shared by the Add methods: append to the own calendar, set defaults, let `fill`
// override them, then open the editor. Nothing is stored unless the row is posted.
void TSchedulerDMForm::openNewEvent(const std::function<void(KzDataSet &)> &fill)
{
    if (!SchedulerDataSet.Active())
        GetData(DM_ClientForm->User_ID());
    // Set through the fill and the whole editing, so the post is not passed on to the customers
    // module; afterPost still writes the link row. The guard resets it on exceptions too.
    FCustomEvent = true;
    const auto done = qScopeGuard([this] { FCustomEvent = false; });
    KzDataSet &ds = SchedulerDataSet;
    ds.Append();
    {
        // A fill that throws must not leave the data set in insert state, where CheckReminders
        // would turn back at each tick.
        const KzRestoreOnFailure onFailure([&] { ds.Cancel(); });
        // A new entry's own times: the next half hour of the server's clock,
        // half an hour long; a fill may set others.
        QDateTime start = DM_ClientForm->GetDateTime();
        // 10:12 becomes 10:30. 10:40 becomes 10:00 and then, as its minute is 0, 11:00. 23:45 goes
        // through 23:00 to midnight of the next day.
        start = QDateTime(start.date(), QTime(start.time().hour(), start.time().minute() < 30 ? 30 : 0));
        if (start.time().minute() == 0)
            start = start.addSecs(3600);
        ds.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(start);
        ds.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(start.addSecs(1800));
        ds.FieldByName(QStringLiteral("Cust_Active_Type"))
            .setAsString(KzScheduling::textOfEventType(KzScheduling::EventType::Simple));
        ds.FieldByName(QStringLiteral("Cust_Active_Option")).setAsInteger(KzScheduling::EnabledBit);
        ds.FieldByName(QStringLiteral("Cust_Active_State")).setAsInteger(2);
        fill(ds);
    }
    TSchedulerEditInfo info;
    info.AllowDelete = false;
    info.AllowOverlap = true;
    // The entry appended above never outlives an editor that failed.
    const KzRestoreOnFailure cancel([&ds] {
        if (ds.State() != KzDataSetState::Browse)
            ds.Cancel();
    });
    if (!EditEntry(ds, info) && ds.State() != KzDataSetState::Browse)
        ds.Cancel();
}

// Starts at the present moment instead of the next half hour. At 10:12 the entry runs to 10:42 and
// Duration is 9:57, so the reminder time has already passed when the entry is saved.
void TSchedulerDMForm::AddEvent(const QString &ATitle, const QString &AMSG)
{
    openNewEvent([&](KzDataSet &ds) {
        const QDateTime now = DM_ClientForm->GetDateTime();
        setText(ds, "Cust_Active_Name", ATitle);
        setText(ds, "Cust_Active_Msg", AMSG);
        ds.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(now);
        ds.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(now.addSecs(1800));
        ds.FieldByName(QStringLiteral("Cust_Active_Option"))
            .setAsInteger(KzScheduling::EnabledBit | KzScheduling::ReminderBit);
        ds.FieldByName(QStringLiteral("ReminderMinutesBeforeStart")).setAsInteger(kDefaultLeadMinutes);
        ds.FieldByName(QStringLiteral("Duration")).setAsDateTime(now.addSecs(-60 * kDefaultLeadMinutes));
    });
}

void TSchedulerDMForm::AddEvent(const QString &ID, const QString &ATitle, const QString &AMSG,
                                const QString &ACust_Name, const QString &AContact_Name, const QString &ALocation)
{
    // The caller's id has no effect: AfterInsert gives the entry its own.
    Q_UNUSED(ID)
    // A customer's name, else a channel's; anything else, the empty name
    // included, makes a supplier entry.
    const QString name = ACust_Name.trimmed();
    // Decided before the entry is opened. A name known both as a customer and as a channel counts
    // as the customer.
    PartyKind kind = PartyKind::Provide;
    if (!name.isEmpty() && !DM_ClientForm->GetCust_IDByName(name).isEmpty())
        kind = PartyKind::Customer;
    else if (!name.isEmpty() && !DM_ClientForm->GetChannel_IDByName(name).isEmpty())
        kind = PartyKind::Channel;
    openNewEvent([&](KzDataSet &ds) {
        setText(ds, "Cust_Active_Name", ATitle);
        setText(ds, "Cust_Active_Msg", AMSG);
        setText(ds, "Cust_Active_Location", ALocation);
        SetParty(ds, kind, name, AContact_Name);
    });
}

// Here the name is taken as a customer's without a lookup; if it is unknown, afterPost finds no
// key and writes no link row.
void TSchedulerDMForm::AddEvent(const QString &ID, const QString &ATitle, const QString &AMSG,
                                const QString &ACust_Name, const QString &AContact_Name, const QDate &Birthday)
{
    Q_UNUSED(ID)
    openNewEvent([&](KzDataSet &ds) {
        setText(ds, "Cust_Active_Name", ATitle);
        setText(ds, "Cust_Active_Msg", AMSG);
        SetParty(ds, PartyKind::Customer, ACust_Name, AContact_Name);
        SetBirthday(ds, Birthday);
    });
}

void TSchedulerDMForm::AddChannelEvent(const QString &AChannel_Name, const QString &AContact_Name)
{
    openNewEvent([&](KzDataSet &ds) { SetParty(ds, PartyKind::Channel, AChannel_Name, AContact_Name); });
}

void TSchedulerDMForm::AddChannelEvent(const QString &AChannel_Name, const QString &AContact_Name,
                                       const QDate &Birthday)
{
    openNewEvent([&](KzDataSet &ds) {
        SetParty(ds, PartyKind::Channel, AChannel_Name, AContact_Name);
        SetBirthday(ds, Birthday);
    });
}

void TSchedulerDMForm::AddChannelEvent(const QString &ID, const QString &ATitle, const QString &AMSG,
                                       const QString &AChannel_Name, const QString &AContact_Name,
                                       const QString &ALocation)
{
    Q_UNUSED(ID)
    openNewEvent([&](KzDataSet &ds) {
        setText(ds, "Cust_Active_Name", ATitle);
        setText(ds, "Cust_Active_Msg", AMSG);
        setText(ds, "Cust_Active_Location", ALocation);
        SetParty(ds, PartyKind::Channel, AChannel_Name, AContact_Name);
    });
}

// Works as AddChannelEvent does, with Provide_Name as the party column; subject and message are
// left to the editor.
void TSchedulerDMForm::AddProvideEvent(const QString &AProvide_Name, const QString &AContact_Name)
{
    openNewEvent([&](KzDataSet &ds) { SetParty(ds, PartyKind::Provide, AProvide_Name, AContact_Name); });
}

void TSchedulerDMForm::AddProvideEvent(const QString &AProvide_Name, const QString &AContact_Name,
                                       const QDate &Birthday)
{
    openNewEvent([&](KzDataSet &ds) {
        SetParty(ds, PartyKind::Provide, AProvide_Name, AContact_Name);
        SetBirthday(ds, Birthday);
    });
}

void TSchedulerDMForm::AddProvideEvent(const QString &ID, const QString &ATitle, const QString &AMSG,
                                       const QString &AProvide_Name, const QString &AContact_Name)
{
    Q_UNUSED(ID)
    openNewEvent([&](KzDataSet &ds) {
        setText(ds, "Cust_Active_Name", ATitle);
        setText(ds, "Cust_Active_Msg", AMSG);
        SetParty(ds, PartyKind::Provide, AProvide_Name, AContact_Name);
    });
}

void TSchedulerDMForm::AddProvideEvent(const QString &ID, const QString &ATitle, const QString &AMSG,
                                       const QString &AProvide_Name, const QString &AContact_Name,
                                       const QString &ALocation)
{
    Q_UNUSED(ID)
    openNewEvent([&](KzDataSet &ds) {
        setText(ds, "Cust_Active_Name", ATitle);
        setText(ds, "Cust_Active_Msg", AMSG);
        setText(ds, "Cust_Active_Location", ALocation);
        SetParty(ds, PartyKind::Provide, AProvide_Name, AContact_Name);
    });
}

// The caller chooses the kind, so no name lookup decides it. With PartyKind::None, neither party
// nor contact is written.
void TSchedulerDMForm::AddPartyEvent(PartyKind kind, const QString &ATitle, const QString &AMSG,
                                     const QString &APartyName, const QString &AContact_Name, const QString &ALocation)
{
    openNewEvent([&](KzDataSet &ds) {
        setText(ds, "Cust_Active_Name", ATitle);
        setText(ds, "Cust_Active_Msg", AMSG);
        setText(ds, "Cust_Active_Location", ALocation);
        SetParty(ds, kind, APartyName, AContact_Name);
    });
}

void TSchedulerDMForm::AddPartyBirthdayEvent(PartyKind kind, const QString &ATitle, const QString &AMSG,
                                             const QString &APartyName, const QString &AContact_Name,
                                             const QDate &Birthday)
{
    openNewEvent([&](KzDataSet &ds) {
        setText(ds, "Cust_Active_Name", ATitle);
        setText(ds, "Cust_Active_Msg", AMSG);
        SetParty(ds, kind, APartyName, AContact_Name);
        SetBirthday(ds, Birthday);
    });
}

// ---------------------------------------------------------------- reminders

QList<KzReminders::Reminder> TSchedulerDMForm::DueReminders(const QDateTime &now) const
{
    return KzReminders::dueReminders(Entries(), now);
}

// Writes the change as a normal edit, so the post saves it through afterPost; for an id that is no
// longer there nothing happens.
void TSchedulerDMForm::writeReminderChange(const QString &id, const KzReminders::Change &change)
{
    if (!locate(SchedulerDataSet, id))
        return;
    // The reminder's own state is no change of the activity to mirror.
    const KzScopedFlag custom(FCustomEvent);
    KzDataSet &ds = SchedulerDataSet;
    ds.Edit();
    ds.FieldByName(QStringLiteral("Cust_Active_Option")).setAsInteger(change.options);
    // A change without a valid time leaves Duration as it was, while empty resource data clears
    // its column instead of storing an empty text.
    if (change.reminderAt.isValid())
        ds.FieldByName(QStringLiteral("Duration")).setAsDateTime(change.reminderAt);
    if (change.reminderResourcesData.isEmpty())
        ds.FieldByName(QStringLiteral("ReminderResourcesData")).Clear();
    else
        ds.FieldByName(QStringLiteral("ReminderResourcesData")).setAsString(change.reminderResourcesData);
    ds.Post();
}

// The change is worked out from the whole list and the entry's place in it, then written by id. An
// unknown id changes nothing.
void TSchedulerDMForm::DismissReminder(const QString &id, const QDateTime &now)
{
    const QList<KzScheduling::Entry> entries = Entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id) {
            writeReminderChange(id, KzReminders::dismiss(entries, i, now));
            return;
        }
    }
}

// Takes the same path as DismissReminder, with the delay in minutes.
void TSchedulerDMForm::SnoozeReminder(const QString &id, int minutes, const QDateTime &now)
{
    const QList<KzScheduling::Entry> entries = Entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id) {
            writeReminderChange(id, KzReminders::snooze(entries, i, minutes, now));
            return;
        }
    }
}

void TSchedulerDMForm::AlertReminder(const QString &id)
{
    if (!locate(SchedulerDataSet, id))
        return;
    const KzScheduling::Entry e = KzScheduling::entryAt(SchedulerDataSet, SchedulerDataSet.currentRow());
    // useNote must be true, with a missing value counting as false, and content and number must
    // both be present; otherwise no note is sent.
    if (!e.useNote.value_or(false) || !e.noteContent || !e.noteNumber)
        return;
    // Later names win: the channel over the supplier, the supplier over the customer. With
    // Cust_Name empty but present and Channel_Name "North", the party is "North".
    QString party;
    if (e.custName)
        party = *e.custName;
    if (e.provideName)
        party = *e.provideName;
    if (e.channelName)
        party = *e.channelName;
    KzMessagingFace::get().SendNote(*e.noteNumber, *e.noteContent, party, e.contactName.value_or(QString()));
}

// The three tests are independent, so an entry with two names makes two calls. An entry without a
// party can carry an empty Cust_Name, so presence alone is not enough.
void TSchedulerDMForm::OpenEvent(KzDataSet &ds, const QString &id)
{
    if (!locate(ds, id))
        return;
    const KzScheduling::Entry e = KzScheduling::entryAt(ds, ds.currentRow());
    if (e.custName && !e.custName->isEmpty())
        KzCustomersFace::get().ShowCustomerByCustName(*e.custName);
    if (e.provideName && !e.provideName->isEmpty())
        KzPartnersFace::get().ShowProvideByProvide_Name(*e.provideName);
    if (e.channelName && !e.channelName->isEmpty())
        KzPartnersFace::get().ShowChannelByChannel_Name(*e.channelName);
}

void TSchedulerDMForm::CheckReminders()
{
    // Never into a save in progress, nor while another module mirrors into
    // this one: the next tick comes soon.
    if (FSyncActive || !DM_DataAccessForm || DM_DataAccessForm->InWork() || !DM_DataAccessForm->roadOpen())
        return;
    // An open edit or insert must not be disturbed: dismissing or snoozing a reminder moves the
    // current row of this same data set and calls Edit() on it.
    if (SchedulerDataSet.State() != KzDataSetState::Browse)
        return;
    const QList<KzReminders::Reminder> due = DueReminders(DM_ClientForm->GetDateTime());
    if (due.isEmpty())
        return;
    KzDueRemindersShowing showing{*this, due};
    kzModuleDialogs().ask(showing);
}

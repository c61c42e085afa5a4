#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

#include "client/core/DM_Root.h"
#include "client/faces/ISyncActive.h"
#include "client/office/scheduling/SchedulerEngine.h"
#include "client/office/scheduling/SchedulerReminders.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QTimer;

// What the last change of a calendar dataset was; ssSchedulerNull after each
// save and at the start.
enum TSchedulerState { ssDeleteScheduler, ssInsertScheduler, ssEditScheduler, ssSchedulerNull };

// How the entry editor is opened on a row of a calendar dataset.
struct TSchedulerEditInfo
{
    bool ReadOnly = false;
    bool AllowDelete = true;
    bool ShowResources = false;
    bool AllowOverlap = false; // the AddEvent family allows overlaps
    bool EditSeries = false;   // the whole series of a pattern is edited
    int Occurrence = -1;       // the occurrence of a pattern the user opened
    // The pattern's key when the row edited is a changed occurrence of it
    // (its delete then goes to the series or the occurrence of the pattern).
    QString Pattern;
};

class TSchedulerDMForm;

// The entry editor asked for (kzModuleDialogs().ask) on the current row of a
// calendar dataset (appended or in edit): it posts the row on OK and cancels
// it otherwise; `saved` is true on OK.
struct KzSchedulerEntryEditing
{
    TSchedulerDMForm &dm;
    KzDataSet &dataSet;
    const TSchedulerEditInfo &info;
    bool saved = false;
};

// The reminder window asked for (kzModuleDialogs().ask) with the reminders
// that fell due.
struct KzDueRemindersShowing
{
    TSchedulerDMForm &dm;
    const QList<KzReminders::Reminder> &due;
};

// The calendar's data module: a calendar entry is a row of the activity
// table Cust_Active. Loads the signed-in user's entries (SchedulerDataSet)
// and another user's (ClientDataSet1), saves each change with the entry's
// link row, mirrors changes into the customer module's lists, puts
// pre-filled entries in front of the user (the AddEvent family) and runs the
// signed-in user's reminders. One instance, "SchedulerDMForm".
class TSchedulerDMForm : public TDM_RootForm, public ISyncActive
{
    Q_OBJECT

public:
    explicit TSchedulerDMForm(QObject *owner = nullptr);
    ~TSchedulerDMForm() override;

    KzDataSet SchedulerDataSet;
    KzDataSource *SchedulerDataSource = nullptr;
    KzDataSet ClientDataSet1;
    KzDataSource *DataSource1 = nullptr;
    KzDataSet UserDataSet;
    KzDataSet Cust_Active_List;

    void InitData() override;
    // Loads one user's calendar: the signed-in user's into SchedulerDataSet,
    // anyone else's into ClientDataSet1.
    void GetData(const QString &User_ID);
    const QString &ShownUser_ID() const { return FUser_ID; }
    KzDataSet *FindDataSet(const QString &Name) override;

    void BeginSyncActive() override;
    void EndSyncActive() override;
    bool SyncActiveOpen() const { return FSyncActive; }

    // ---- the AddEvent family: each opens the entry editor on a new entry
    // of the signed-in user and returns when it closes. ID never becomes the
    // entry's key (callers pass their own records' keys).
    void AddEvent(const QString &ATitle, const QString &AMSG);
    void AddEvent(const QString &ID, const QString &ATitle, const QString &AMSG, const QString &ACust_Name,
                  const QString &AContact_Name, const QString &ALocation);
    void AddEvent(const QString &ID, const QString &ATitle, const QString &AMSG, const QString &ACust_Name,
                  const QString &AContact_Name, const QDate &Birthday);
    void AddChannelEvent(const QString &AChannel_Name, const QString &AContact_Name);
    void AddChannelEvent(const QString &AChannel_Name, const QString &AContact_Name, const QDate &Birthday);
    void AddChannelEvent(const QString &ID, const QString &ATitle, const QString &AMSG, const QString &AChannel_Name,
                         const QString &AContact_Name, const QString &ALocation);
    void AddProvideEvent(const QString &AProvide_Name, const QString &AContact_Name);
    void AddProvideEvent(const QString &AProvide_Name, const QString &AContact_Name, const QDate &Birthday);
    void AddProvideEvent(const QString &ID, const QString &ATitle, const QString &AMSG, const QString &AProvide_Name,
                         const QString &AContact_Name);
    void AddProvideEvent(const QString &ID, const QString &ATitle, const QString &AMSG, const QString &AProvide_Name,
                         const QString &AContact_Name, const QString &ALocation);

    // What the calendar face's party calls open: an entry of the kind with
    // subject, message and place, or the birthday rule; the name is taken as
    // the kind's, without a lookup.
    void AddPartyEvent(KzScheduling::PartyKind kind, const QString &ATitle, const QString &AMSG,
                       const QString &APartyName, const QString &AContact_Name, const QString &ALocation);
    void AddPartyBirthdayEvent(KzScheduling::PartyKind kind, const QString &ATitle, const QString &AMSG,
                               const QString &APartyName, const QString &AContact_Name, const QDate &Birthday);

    // Opens the entry editor (KzSchedulerEntryEditing) on the current row of
    // the dataset; true when it saved the row.
    bool EditEntry(KzDataSet &dataSet, const TSchedulerEditInfo &info);

    // Deletes the entry of the key from a calendar dataset, with its link
    // rows and, for a pattern, its changed and deleted occurrences, in one
    // unit of work.
    void DeleteEntry(KzDataSet &dataSet, const QString &Cust_Active_ID);
    // Deletes one occurrence of a pattern: a stored deleted occurrence
    // (replacing a changed one).
    void DeleteOccurrence(KzDataSet &dataSet, const QString &patternId, int index);
    // Appends, unposted, occurrence `index` of the pattern as a changed
    // occurrence of its own: the pattern's values at the occurrence's times,
    // for the entry editor. Posting stores it in place of the occurrence (no
    // link row, nothing mirrored: it is no new activity of a party); a
    // cancel leaves the series as it was. False when the pattern is gone.
    bool ChangeOccurrence(KzDataSet &dataSet, const QString &patternId, int index);

    // ---- reminders of the signed-in user
    QList<KzScheduling::Entry> Entries() const { return KzScheduling::entriesOf(SchedulerDataSet); }
    QList<KzReminders::Reminder> DueReminders(const QDateTime &now) const;
    // A dismissal persists; a snooze brings the reminder back later.
    void DismissReminder(const QString &Cust_Active_ID, const QDateTime &now);
    void SnoozeReminder(const QString &Cust_Active_ID, int minutes, const QDateTime &now);
    // The alert of a due reminder: sends the entry's short message when it
    // asks for one.
    void AlertReminder(const QString &Cust_Active_ID);
    // The reminder window's open command: the windows of the entry's parties.
    void OpenEvent(KzDataSet &dataSet, const QString &Cust_Active_ID);
    // Checks the reminders now: what is due goes to the reminder window
    // (KzDueRemindersShowing).
    void CheckReminders();

    // Writes the party columns of a new entry by kind; the other two stay
    // null. Names are trimmed.
    static void SetParty(KzDataSet &dataSet, KzScheduling::PartyKind kind, const QString &name, const QString &contact);
    // The birthday rule: yearly on the birth month and day, of no length,
    // reminder on, ten occurrences from the birth date.
    static void SetBirthday(KzDataSet &dataSet, const QDate &Birthday);

private:
    void attachEvents(KzDataSet &dataSet, bool own);
    void afterPost(KzDataSet &dataSet);
    void afterDelete(KzDataSet &dataSet);
    void saveRow(KzDataSet &dataSet, bool withLink);
    void reloadAfterFailure();
    void openNewEvent(const std::function<void(KzDataSet &)> &fill);
    bool locate(KzDataSet &dataSet, const QString &Cust_Active_ID);
    void writeReminderChange(const QString &Cust_Active_ID, const KzReminders::Change &change);
    QString lookupPartyKey(const KzDataSet &dataSet) const;

    QString FUser_ID;
    bool FSyncActive = false;
    // Starts at "nothing": the state of the last change, set by the insert,
    // edit and delete events.
    TSchedulerState FSchedulerState = ssSchedulerNull;
    QString FDeleteSchedulerID;
    QString FEditSchedulerID;
    bool FCustomEvent = false;
    QTimer *m_reminderTimer = nullptr;
};

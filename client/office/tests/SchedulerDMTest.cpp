// The calendar's data module over real databases: the AddEvent family, the
// link rows of new entries, null apart from empty party names, the
// ActiveInScheduler option, mirroring per change kind, reminders kept in the
// row and the failed save.
#include <gtest/gtest.h>

#include "SchedulerFixture.h"
#include "client/core/DM_Client.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMessagingServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/office/SchedulerDM.h"
#include "client/office/scheduling/SchedulerRecurrence.h"
#include "common/dataset/KzField.h"

namespace {

class SchedulerDM : public SchedulerFixture
{
};

INSTANTIATE_TEST_SUITE_P(Roads, SchedulerDM, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// Each operation of the family stores one entry of the signed-in user with
// its party column (null apart from empty), times, reminder and recurrence;
// the caller's ID never becomes its key; a known party gets one link row.
TEST_P(SchedulerDM, EachAddEventOperationStoresItsEntry)
{
    const QString doc = QStringLiteral("DOC-1");
    const QDate birthday(1980, 5, 17);
    struct Case
    {
        const char *name;
        std::function<void(TSchedulerDMForm &)> call;
        const char *partyColumn; // nullptr: no party
        QString partyValue;
        QString linkedTo; // empty: no link row
        bool birthday = false;
    };
    const Case cases[] = {
        {"Message", [](TSchedulerDMForm &d) { d.AddEvent(QStringLiteral("公告"), QStringLiteral("内容")); }, nullptr,
         QString(), QString()},
        {"CustomerByName",
         [&](TSchedulerDMForm &d) {
             d.AddEvent(doc, QStringLiteral("拜访"), QString(), QStringLiteral(" 客户C1 "), QStringLiteral("张三"),
                        QStringLiteral("会议室"));
         },
         "Cust_Name", QStringLiteral("客户C1"), kCust},
        {"ChannelByName",
         [&](TSchedulerDMForm &d) {
             d.AddEvent(doc, QStringLiteral("拜访"), QString(), QStringLiteral("渠道甲"), QString(), QString());
         },
         "Channel_Name", QStringLiteral("渠道甲"), kChannel},
        {"EmptyNameIsASupplierEntry",
         [&](TSchedulerDMForm &d) {
             d.AddEvent(doc, QStringLiteral("拜访"), QString(), QString(), QString(), QString());
         },
         "Provide_Name", QString(""), QString()},
        {"CustomerBirthday",
         [&](TSchedulerDMForm &d) {
             d.AddEvent(doc, QStringLiteral("生日"), QString(), QStringLiteral("客户C1"), QStringLiteral("张三"),
                        birthday);
         },
         "Cust_Name", QStringLiteral("客户C1"), kCust, true},
        {"Channel", [](TSchedulerDMForm &d) { d.AddChannelEvent(QStringLiteral("渠道甲"), QStringLiteral("李")); },
         "Channel_Name", QStringLiteral("渠道甲"), kChannel},
        {"ChannelBirthday",
         [&](TSchedulerDMForm &d) { d.AddChannelEvent(QStringLiteral("渠道甲"), QStringLiteral("李"), birthday); },
         "Channel_Name", QStringLiteral("渠道甲"), kChannel, true},
        {"ChannelWithPlace",
         [&](TSchedulerDMForm &d) {
             d.AddChannelEvent(doc, QStringLiteral("t"), QString(), QStringLiteral("渠道乙"), QString(),
                               QStringLiteral("北京"));
         },
         "Channel_Name", QStringLiteral("渠道乙"), QString()},
        {"Supplier", [](TSchedulerDMForm &d) { d.AddProvideEvent(QStringLiteral("供应商甲"), QString()); },
         "Provide_Name", QStringLiteral("供应商甲"), kProvide},
        {"SupplierBirthday",
         [&](TSchedulerDMForm &d) { d.AddProvideEvent(QStringLiteral("供应商甲"), QString(), birthday); },
         "Provide_Name", QStringLiteral("供应商甲"), kProvide, true},
        {"SupplierWithSubject",
         [&](TSchedulerDMForm &d) {
             d.AddProvideEvent(doc, QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("供应商甲"), QString());
         },
         "Provide_Name", QStringLiteral("供应商甲"), kProvide},
        {"SupplierUnknown",
         [&](TSchedulerDMForm &d) {
             d.AddProvideEvent(doc, QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("无名"), QString(),
                               QStringLiteral("上海"));
         },
         "Provide_Name", QStringLiteral("无名"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from Cust_Active"));
        db().exec(QStringLiteral("delete from Cust_Active_List"));
        sched->GetData(me);
        c.call(*sched);
        EXPECT_NE(stored(QStringLiteral("Cust_Active_ID")).toString(), doc);
        EXPECT_EQ(stored(QStringLiteral("User_ID")).toString(), me);
        for (const char *column : {"Cust_Name", "Provide_Name", "Channel_Name"}) {
            const QVariant v = stored(QString::fromLatin1(column));
            if (c.partyColumn && qstrcmp(column, c.partyColumn) == 0) {
                EXPECT_FALSE(v.isNull()) << column;
                EXPECT_EQ(v.toString(), c.partyValue) << column;
            } else {
                EXPECT_TRUE(v.isNull()) << column;
            }
        }
        EXPECT_EQ(rows(QStringLiteral("Cust_Active_List")), c.linkedTo.isEmpty() ? 0 : 1);
        if (!c.linkedTo.isEmpty()) {
            EXPECT_EQ(rows(QStringLiteral("Cust_Active_List"),
                           QStringLiteral("Cust_ID = %1 and Active_Type = 0").arg(db().p(1)), {c.linkedTo}),
                      1);
        }
        const QDateTime start = stored(QStringLiteral("Cust_Active_Start")).toDateTime();
        const QDateTime end = stored(QStringLiteral("Cust_Active_End")).toDateTime();
        if (c.birthday) {
            EXPECT_EQ(start, QDateTime(birthday, QTime(0, 0)));
            EXPECT_EQ(end, start);
            const auto p = KzRecurrence::Pattern::fromRule(stored(QStringLiteral("RecurrenceInfo")).toString());
            ASSERT_TRUE(p.has_value());
            EXPECT_EQ(p->kind, KzRecurrence::Kind::Yearly);
            EXPECT_EQ(p->month, 5);
            EXPECT_EQ(p->dayNumber, 17);
            EXPECT_EQ(p->count, 10);
            EXPECT_EQ(stored(QStringLiteral("Cust_Active_Option")).toInt() & 4, 4);
        } else {
            EXPECT_EQ(start.secsTo(end), 1800);
        }
        if (!c.partyColumn) {
            EXPECT_EQ(stored(QStringLiteral("Cust_Active_Option")).toInt(), 6);
        }
        EXPECT_EQ(stored(QStringLiteral("IsScheduler")).toBool(), true);
    }
    // An AddEvent call mirrors nothing; the editor allowed overlaps.
    EXPECT_TRUE(KzCustomersFace::standIn().calls.isEmpty());
    ASSERT_FALSE(editInfos.isEmpty());
    EXPECT_TRUE(editInfos.first().AllowOverlap);
}

// An entry the user cancels in the editor is not stored.
TEST_P(SchedulerDM, ACancelledEditorStoresNothing)
{
    confirm = false;
    sched->AddEvent(QStringLiteral("t"), QStringLiteral("m"));
    EXPECT_EQ(rows(QStringLiteral("Cust_Active")), 0);
    EXPECT_EQ(sched->SchedulerDataSet.RecordCount(), 0);
}

// Link rows: one for a new entry of a known party, none for an unknown one,
// none when an edit changes the party, none for the next edited entry after
// a cancelled insert, and a delete takes every link row with the entry.
TEST_P(SchedulerDM, LinkRowsFollowNewEntriesOnly)
{
    KzDataSet &ds = sched->SchedulerDataSet;
    const QString known = draw(ds, QStringLiteral("a"), QStringLiteral("客户C1"));
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_Active_ID = %1").arg(db().p(1)), {known}),
              1);
    const QString unknown = draw(ds, QStringLiteral("b"), QStringLiteral("无此客户"));
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_Active_ID = %1").arg(db().p(1)), {unknown}),
              0);

    edit(ds, unknown, "Cust_Name", QStringLiteral("客户C1"));
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_Active_ID = %1").arg(db().p(1)), {unknown}),
              0);

    ds.Append();
    ds.Cancel();
    edit(ds, unknown, "Cust_Active_Name", QStringLiteral("b2"));
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List")), 1);

    // A second link row of the same entry, as another module may write.
    kzInsertRow(db(), QStringLiteral("Cust_Active_List"),
                {{QStringLiteral("Cust_Active_List_ID"), QStringLiteral("L2")},
                 {QStringLiteral("Cust_Active_ID"), known},
                 {QStringLiteral("Cust_ID"), QStringLiteral("X")},
                 {QStringLiteral("Active_Type"), 1}});
    sched->DeleteEntry(ds, known);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID = %1").arg(db().p(1)), {known}), 0);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_Active_ID = %1").arg(db().p(1)), {known}),
              0);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active")), 1);
}

// Entries drawn in another user's calendar are that user's and get no link
// row; the own calendar's new entries stay the signed-in user's.
TEST_P(SchedulerDM, AnotherUsersCalendarKeepsItsOwner)
{
    sched->GetData(userB);
    const QString theirs = draw(sched->ClientDataSet1, QStringLiteral("b"), QStringLiteral("客户C1"));
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"),
                   QStringLiteral("Cust_Active_ID = %1 and User_ID = %2").arg(db().p(1), db().p(2)), {theirs, userB}),
              1);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List")), 0);
    const QString mine = draw(sched->SchedulerDataSet, QStringLiteral("a"));
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"),
                   QStringLiteral("Cust_Active_ID = %1 and User_ID = %2").arg(db().p(1), db().p(2)), {mine, me}),
              1);
}

// Without the option only entries made in the calendar show; with it every
// activity of the user.
TEST_P(SchedulerDM, ActiveInSchedulerShowsTheUsersOtherActivities)
{
    kzInsertRow(db(), QStringLiteral("Cust_Active"),
                {{QStringLiteral("Cust_Active_ID"), QStringLiteral("A1")},
                 {QStringLiteral("User_ID"), me},
                 {QStringLiteral("IsScheduler"), 0},
                 {QStringLiteral("Cust_Active_Type"), QStringLiteral("电话")}});
    kzInsertRow(db(), QStringLiteral("Cust_Active"),
                {{QStringLiteral("Cust_Active_ID"), QStringLiteral("A2")},
                 {QStringLiteral("User_ID"), me},
                 {QStringLiteral("IsScheduler"), 1}});
    for (const bool on : {false, true}) {
        DM_ClientForm->SystemOptions()->ActiveInScheduler = on;
        sched->GetData(me);
        EXPECT_EQ(sched->SchedulerDataSet.RecordCount(), on ? 2 : 1) << on;
    }
}

// Changes made in the calendar are mirrored by their kind; while another
// module mirrors into the calendar nothing is saved.
TEST_P(SchedulerDM, ChangesAreMirroredByKind)
{
    KzDataSet &ds = sched->SchedulerDataSet;
    const QString id = draw(ds, QStringLiteral("a"));
    edit(ds, id, "Cust_Active_Name", QStringLiteral("a2"));
    sched->DeleteEntry(ds, id);
    EXPECT_EQ(KzCustomersFace::standIn().calls,
              (QStringList{QStringLiteral("SyncActive %1 2").arg(id), QStringLiteral("SyncActive %1 1").arg(id),
                           QStringLiteral("SyncActive %1 3").arg(id)}));

    sched->BeginSyncActive();
    ds.Append();
    ds.FieldByName(QStringLiteral("Cust_Active_ID")).setAsString(QStringLiteral("M1"));
    ds.Post();
    sched->EndSyncActive();
    EXPECT_EQ(rows(QStringLiteral("Cust_Active")), 0);
}

// The entry's recurrence and reminder data come back exactly as written.
TEST_P(SchedulerDM, RecurrenceAndReminderDataRoundTrip)
{
    KzDataSet &ds = sched->SchedulerDataSet;
    const QString id = draw(ds, QStringLiteral("w"));
    KzRecurrence::Pattern p =
        KzRecurrence::defaultPattern(KzRecurrence::Kind::Monthly, QDateTime(QDate(2024, 1, 31), QTime(8, 0)));
    const QString rule = p.toRule();
    const QString reminders = QStringLiteral("resource:R1=1\noccurrence=3");
    edit(ds, id, "RecurrenceInfo", rule);
    edit(ds, id, "ReminderResourcesData", reminders);
    edit(ds, id, "Cust_Active_Type", KzScheduling::textOfEventType(KzScheduling::EventType::Pattern));
    sched->GetData(me);
    EXPECT_EQ(stored(QStringLiteral("RecurrenceInfo")).toString(), rule);
    EXPECT_EQ(stored(QStringLiteral("ReminderResourcesData")).toString(), reminders);
    const QList<KzScheduling::Entry> entries = sched->Entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].type, KzScheduling::EventType::Pattern);
}

// A deleted occurrence is stored as its own row and survives a reload.
TEST_P(SchedulerDM, DeletingAnOccurrenceKeepsTheRestOfTheSeries)
{
    KzDataSet &ds = sched->SchedulerDataSet;
    const QString id = draw(ds, QStringLiteral("weekly"));
    KzRecurrence::Pattern p =
        KzRecurrence::defaultPattern(KzRecurrence::Kind::Weekly, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    p.count = 5;
    edit(ds, id, "RecurrenceInfo", p.toRule());
    edit(ds, id, "Cust_Active_Type", QStringLiteral("1"));
    auto count = [&] {
        return KzScheduling::occurrencesIn(sched->Entries(), QDateTime(QDate(2024, 5, 1), QTime()),
                                           QDateTime(QDate(2024, 7, 1), QTime()))
            .size();
    };
    EXPECT_EQ(count(), 5);
    sched->DeleteOccurrence(ds, id, 2);
    sched->GetData(me);
    EXPECT_EQ(count(), 4);
    sched->DeleteEntry(ds, id);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active")), 0);
}

// Dismissal persists; the alert sends the short message when the entry asks
// for one and has both texts.
TEST_P(SchedulerDM, RemindersAlertAndDismiss)
{
    KzDataSet &ds = sched->SchedulerDataSet;
    const QString id = draw(ds, QStringLiteral("r"), QStringLiteral("客户C1"));
    edit(ds, id, "Cust_Active_Option", 6);
    edit(ds, id, "ReminderMinutesBeforeStart", 15);
    edit(ds, id, "Duration", QDateTime(QDate(2024, 5, 6), QTime(8, 45)));
    const QDateTime now(QDate(2024, 5, 6), QTime(8, 50));
    ASSERT_EQ(sched->DueReminders(now).size(), 1);

    sched->AlertReminder(id); // UseNote unset: nothing goes out
    edit(ds, id, "UseNote", true);
    edit(ds, id, "NoteContent", QStringLiteral("记得开会"));
    sched->AlertReminder(id); // no numbers: nothing either
    edit(ds, id, "NoteNumber", QStringLiteral("13800000000"));
    sched->AlertReminder(id);
    sched->AlertReminder(id); // every alert sends again
    const auto &calls = KzMessagingFace::standIn().calls;
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(
        calls[0].recipients,
        (QStringList{QStringLiteral("13800000000"), QStringLiteral("记得开会"), QStringLiteral("客户C1"), QString()}));

    sched->DismissReminder(id, now);
    sched->GetData(me);
    EXPECT_TRUE(sched->DueReminders(now.addDays(1)).isEmpty());
    EXPECT_EQ(stored(QStringLiteral("Cust_Active_Option")).toInt(), 2);
}

// A check finds what fell due and hands it to the reminder window; with
// nothing due the window is not asked for.
TEST_P(SchedulerDM, DueRemindersGoToTheReminderWindow)
{
    KzDataSet &ds = sched->SchedulerDataSet;
    const QString id = draw(ds, QStringLiteral("r"), QStringLiteral("客户C1"));
    edit(ds, id, "Cust_Active_Option", 6);
    edit(ds, id, "ReminderMinutesBeforeStart", 15);
    edit(ds, id, "Duration", QDateTime(QDate(2024, 5, 6), QTime(8, 45)));
    QList<QStringList> shown;
    KzRequestPlay<KzDueRemindersShowing> reminderWindow([&](KzDueRemindersShowing &showing) {
        EXPECT_EQ(&showing.dm, sched.get());
        const QList<KzScheduling::Entry> entries = showing.dm.Entries();
        QStringList ids;
        for (const KzReminders::Reminder &due : showing.due)
            ids << entries.value(due.entry).id;
        shown << ids;
    });
    QDateTime now(QDate(2024, 5, 6), QTime(8, 40));
    DM_ClientForm->setDateTimeSource([&now] { return now; });
    const KzRestoreOnExit clock([] { DM_ClientForm->setDateTimeSource({}); });
    sched->CheckReminders(); // not yet due
    now = QDateTime(QDate(2024, 5, 6), QTime(8, 50));
    sched->CheckReminders();
    sched->DismissReminder(id, now);
    sched->CheckReminders();
    EXPECT_EQ(shown, QList<QStringList>{QStringList{id}});
}

// The reminder's open command shows the window of every named party.
TEST_P(SchedulerDM, OpeningAnEntryShowsItsParties)
{
    KzDataSet &ds = sched->SchedulerDataSet;
    const QString id = draw(ds, QStringLiteral("o"), QStringLiteral("客户C1"));
    edit(ds, id, "Provide_Name", QStringLiteral("供应商甲"));
    edit(ds, id, "Channel_Name", QString(""));
    KzCustomersFace::standIn().calls.clear();
    sched->OpenEvent(ds, id);
    EXPECT_EQ(KzCustomersFace::standIn().calls, QStringList{QStringLiteral("ShowCustomerByCustName 客户C1")});
    EXPECT_EQ(KzPartnersFace::standIn().calls, QStringList{QStringLiteral("ShowProvideByProvide_Name 供应商甲")});
}

// A save the database refuses shows the mapped message, and the calendar
// shows what the database holds.
TEST_P(SchedulerDM, AFailedSaveReloadsBeforeItsMessage)
{
    failOn(QStringLiteral("Cust_Active"), QStringLiteral("insert"));
    const QString message = errorOf([&] { draw(sched->SchedulerDataSet, QStringLiteral("x")); });
    EXPECT_EQ(message, kzUiText(QStringLiteral("DM_DataAccessForm_SaveFailed")));
    EXPECT_EQ(sched->SchedulerDataSet.RecordCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active")), 0);
}

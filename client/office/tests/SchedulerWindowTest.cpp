// The calendar window over real databases: the stored view, the navigator's
// rows, the user picker, the before-editing rules, drawing a new entry, and
// pictures of each view and of the dialogs.
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "SchedulerFixture.h"
#include "client/core/KzUiText.h"
#include "client/office/KzDateNavigator.h"
#include "client/office/Scheduler.h"
#include "client/office/SchedulerEventEditor.h"
#include "client/office/SchedulerReminder.h"
#include "client/office/SchedulerView.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

class SchedulerWindow : public SchedulerFixture
{
protected:
    void TearDown() override
    {
        delete window;
        SchedulerFixture::TearDown();
    }
    TSchedulerForm *open()
    {
        window = CreateForm<TSchedulerForm>();
        window->resize(1280, 800);
        return window;
    }
    TSchedulerForm *window = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Roads, SchedulerWindow, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

// The part of a calendar's day table that a user sees: false when a column
// or a week row is cut off.
bool wholeMonthShown(QCalendarWidget *month)
{
    auto *days = month->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    if (!days || days->model()->columnCount() != 7)
        return false;
    const QRect seen = days->viewport()->rect();
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < days->model()->rowCount(); ++r)
            if (!seen.contains(days->visualRect(days->model()->index(r, c))))
                return false;
    return true;
}

} // namespace

TEST(SchedulerWindowRules, StoredViewModesAndNavigatorRows)
{
    const std::pair<int, TViewMode> modes[] = {{0, vmDate},  {1, vmDate}, {2, vmTime}, {3, vmWeek},
                                               {4, vmWeeks}, {5, vmYear}, {6, vmDate}, {-1, vmDate}};
    for (const auto &[stored, mode] : modes)
        EXPECT_EQ(TSchedulerForm::viewModeOf(stored), mode) << stored;
    EXPECT_EQ(TSchedulerForm::navigatorRowsFor(1199), 3);
    EXPECT_EQ(TSchedulerForm::navigatorRowsFor(1200), 4);
}

// The view is stored on closing and shown again on opening.
TEST_P(SchedulerWindow, TheViewModeIsRememberedAcrossOpenings)
{
    TSchedulerForm *w = open();
    EXPECT_TRUE(w->ViewDate->isChecked());
    w->ViewWeeksClick();
    TCloseAction action = caFree;
    w->FormClose(w, action);
    delete window;
    window = nullptr;
    w = open();
    EXPECT_EQ(w->ViewMode, vmWeeks);
    EXPECT_TRUE(w->ViewWeeks->isChecked());
    EXPECT_EQ(w->cxScheduler1->view(), TSchedulerView::ViewKind::Month);
}

// The empty item and the own name show the own calendar; another user's
// name shows theirs.
TEST_P(SchedulerWindow, TheUserPickerChoosesTheCalendar)
{
    kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q1")},
                 {QStringLiteral("User_ID"), userB},
                 {QStringLiteral("Right_Module_ID"), DM_ClientForm->Right_Module_ID()}});
    kzInsertRow(db(), QStringLiteral("Right_UserRight"),
                {{QStringLiteral("Right_UserRight_ID"), QStringLiteral("R1")},
                 {QStringLiteral("User_ID"), userB},
                 {QStringLiteral("Right_Module_ID"), DM_ClientForm->Right_Module_ID()},
                 {QStringLiteral("Right_UserRight_IsForbid"), 0}});
    kzInsertRow(db(), QStringLiteral("Cust_Active"),
                {{QStringLiteral("Cust_Active_ID"), QStringLiteral("B1")},
                 {QStringLiteral("User_ID"), userB},
                 {QStringLiteral("IsScheduler"), 1},
                 {QStringLiteral("Cust_Active_Start"), QDateTime(QDate(2024, 5, 6), QTime(9, 0))},
                 {QStringLiteral("Cust_Active_End"), QDateTime(QDate(2024, 5, 6), QTime(10, 0))}});
    TSchedulerForm *w = open();
    w->DM->InitData();
    w->InitUI();
    EXPECT_EQ(w->cxComboBox1->itemText(0), QString());
    EXPECT_GE(w->cxComboBox1->findText(QStringLiteral("李四")), 0);
    w->cxComboBox1->setCurrentText(QStringLiteral("李四"));
    EXPECT_EQ(w->cxScheduler1->dataSet(), &w->DM->ClientDataSet1);
    EXPECT_EQ(w->DM->ClientDataSet1.RecordCount(), 1);
    w->cxComboBox1->setCurrentIndex(0);
    EXPECT_EQ(w->cxScheduler1->dataSet(), &w->DM->SchedulerDataSet);
}

// Before editing: an entry without a party becomes a customer entry and is
// asked nothing; an own entry with a party asks; No with a customer link
// opens the activity dialog; No without one opens the editor.
TEST_P(SchedulerWindow, BeforeEditingRules)
{
    TSchedulerForm *w = open();
    KzDataSet &ds = w->DM->SchedulerDataSet;
    auto add = [&](const QString &subject, const QVariant &cust, const QVariant &provide) {
        ds.Append();
        ds.FieldByName(QStringLiteral("Cust_Active_Name")).setAsString(subject);
        ds.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        ds.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
        ds.FieldByName(QStringLiteral("Cust_Name")).setValue(cust);
        ds.FieldByName(QStringLiteral("Provide_Name")).setValue(provide);
        ds.Post();
    };
    add(QStringLiteral("无方"), QVariant(), QVariant());
    add(QStringLiteral("客户的"), QStringLiteral("客户C1"), QVariant());
    add(QStringLiteral("供应商的"), QVariant(), QStringLiteral("供应商甲"));
    w->showDate(QDate(2024, 5, 6));
    w->ViewDateClick();
    auto shownOf = [&](const QString &subject) {
        const auto &shown = w->cxScheduler1->shown();
        for (int i = 0; i < shown.size(); ++i)
            if (w->cxScheduler1->entries()[shown[i].entry].subject == subject)
                return i;
        return -1;
    };
    messages.answer = KzClientMessages::No;
    messages.questions.clear();
    KzCustomersFace::standIn().calls.clear();

    EXPECT_TRUE(w->cxScheduler1BeforeEditing(shownOf(QStringLiteral("无方"))));
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Cust_Name")).IsNull(), false);
    ds.Cancel();

    EXPECT_FALSE(w->cxScheduler1BeforeEditing(shownOf(QStringLiteral("客户的"))));
    EXPECT_EQ(messages.questions, QStringList{kzUiText(QStringLiteral("SchedulerForm_Question"))});
    ASSERT_FALSE(KzCustomersFace::standIn().calls.isEmpty());
    EXPECT_EQ(KzCustomersFace::standIn().calls.last(), QStringLiteral("ShowActivityEditor %1 0").arg(kCust));

    EXPECT_TRUE(w->cxScheduler1BeforeEditing(shownOf(QStringLiteral("供应商的"))));
    EXPECT_EQ(messages.questions.size(), 2);
}

// Another user's entries never ask.
TEST_P(SchedulerWindow, AnotherUsersEntryNeverAsks)
{
    kzInsertRow(db(), QStringLiteral("Cust_Active"),
                {{QStringLiteral("Cust_Active_ID"), QStringLiteral("B1")},
                 {QStringLiteral("User_ID"), userB},
                 {QStringLiteral("IsScheduler"), 1},
                 {QStringLiteral("Cust_Name"), QStringLiteral("客户C1")},
                 {QStringLiteral("Cust_Active_Start"), QDateTime(QDate(2024, 5, 6), QTime(9, 0))},
                 {QStringLiteral("Cust_Active_End"), QDateTime(QDate(2024, 5, 6), QTime(10, 0))}});
    TSchedulerForm *w = open();
    w->DM->GetData(userB);
    w->cxScheduler1->setDataSet(&w->DM->ClientDataSet1);
    w->showDate(QDate(2024, 5, 6));
    messages.questions.clear();
    ASSERT_EQ(w->cxScheduler1->shown().size(), 1);
    EXPECT_TRUE(w->cxScheduler1BeforeEditing(0));
    EXPECT_TRUE(messages.questions.isEmpty());
}

// Drawing a new entry stores a customer entry with empty names and no link.
TEST_P(SchedulerWindow, ADrawnEntryWithoutAPartyIsStored)
{
    TSchedulerForm *w = open();
    ASSERT_TRUE(w->NewEntry(QDateTime(QDate(2024, 5, 6), QTime(14, 0)), QDateTime(QDate(2024, 5, 6), QTime(15, 0))));
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Name = ''")), 1);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List")), 0);
    w->showDate(QDate(2024, 5, 6));
    EXPECT_EQ(w->cxScheduler1->shown().size(), 1);
}

// Opening an occurrence of a series asks which part: the occurrence opens as
// a changed occurrence stored only on OK (no link row, the rest of the series
// as it was); the series opens the pattern; cancelling the question opens
// nothing. A changed occurrence deleted is stored as deleted.
TEST_P(SchedulerWindow, AnOccurrenceOpensAloneOrAsItsSeries)
{
    TSchedulerForm *w = open();
    KzDataSet &ds = w->DM->SchedulerDataSet;
    ds.Append();
    const QString pattern = ds.FieldByName(QStringLiteral("Cust_Active_ID")).AsString();
    ds.FieldByName(QStringLiteral("Cust_Active_Name")).setAsString(QStringLiteral("周会"));
    ds.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    ds.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    ds.FieldByName(QStringLiteral("Cust_Active_Type")).setAsString(QStringLiteral("1"));
    ds.FieldByName(QStringLiteral("RecurrenceInfo"))
        .setAsString(QStringLiteral("FREQ=WEEKLY;BYDAY=MO;WKST=MO;COUNT=5"));
    ds.FieldByName(QStringLiteral("Cust_Name")).setAsString(QStringLiteral("客户C1"));
    ds.FieldByName(QStringLiteral("Cust_Active_Location")).setAsString(QStringLiteral("会议室"));
    ds.Post();
    ASSERT_EQ(rows(QStringLiteral("Cust_Active_List")), 1);
    messages.answer = KzClientMessages::Yes; // open as a calendar entry
    const auto thirdMonday = [&] {
        w->showDate(QDate(2024, 5, 20));
        w->ViewDateClick();
        EXPECT_EQ(w->cxScheduler1->shown().size(), 1);
        return 0;
    };
    const auto count = [&] {
        return w->CountOccurrences(QDateTime(QDate(2024, 5, 1), QTime()), QDateTime(QDate(2024, 7, 1), QTime()));
    };
    std::optional<bool> choice;
    TSchedulerForm::setOpenChoice([&] { return choice; });
    const auto restore = qScopeGuard([] { TSchedulerForm::setOpenChoice({}); });

    // Nothing chosen: nothing opens.
    editInfos.clear();
    w->EditShown(thirdMonday());
    EXPECT_TRUE(editInfos.isEmpty());

    // The series: the pattern row, its whole series in the editor.
    choice = false;
    w->EditShown(thirdMonday());
    ASSERT_EQ(editInfos.size(), 1);
    EXPECT_TRUE(editInfos[0].EditSeries);
    EXPECT_EQ(editInfos[0].Occurrence, 2);

    // The occurrence, cancelled: nothing stored.
    choice = true;
    confirm = false;
    w->EditShown(thirdMonday());
    EXPECT_EQ(rows(QStringLiteral("Cust_Active")), 1);
    EXPECT_EQ(count(), 5);

    // The occurrence, confirmed: a changed occurrence of the pattern's
    // values at its own times, in place of the occurrence.
    confirm = true;
    editInfos.clear();
    w->EditShown(thirdMonday());
    ASSERT_EQ(editInfos.size(), 1);
    EXPECT_FALSE(editInfos[0].EditSeries);
    EXPECT_EQ(editInfos[0].Pattern, pattern);
    const QString changed =
        QStringLiteral("Cust_Active_Type = '4' and Cust_Active_ParentID = '%1' and RecurrenceIndex = 2 "
                       "and Cust_Active_Location = '会议室' and Cust_Name = '客户C1'")
            .arg(pattern);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), changed), 1);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List")), 1);
    w->DM->GetData(DM_ClientForm->User_ID());
    EXPECT_EQ(count(), 5);
    w->showDate(QDate(2024, 5, 20));
    ASSERT_EQ(w->cxScheduler1->shown().size(), 1);
    EXPECT_EQ(w->cxScheduler1->shown()[0].type, KzScheduling::EventType::Custom);

    // Deleting the changed occurrence stores it as deleted.
    w->DM->DeleteOccurrence(ds, pattern, 2);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_Type = '4'")), 0);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_Type = '3'")), 1);
    EXPECT_EQ(count(), 4);
}

// Pictures of each view with a weekly series and of the dialogs, to look at.
// The navigator of four months (a screen 1200 pixels wide or more): every
// month shows its seven week days and six weeks whole under its own title,
// and all four fit the calendar window that the main window leaves on a
// 1280 x 800 screen; the arrows turn all of them.
TEST(SchedulerNavigator, FourWholeTitledMonthsFitTheWindowOfA1280x800Screen)
{
    // On 1280 x 800 the main window's menu, tool bar, tab strip and status
    // bar and the calendar window's own title and margins leave this much.
    const int heightLeft = 630;
    KzDateNavigator navigator(TSchedulerForm::navigatorRowsFor(1280));
    navigator.resize(navigator.sizeHint().width(), heightLeft);
    navigator.show();
    navigator.showDate(QDate(2024, 11, 6));
    ASSERT_EQ(navigator.Months.size(), 4);
    const auto expectMonths = [&](const QStringList &titles) {
        for (int i = 0; i < navigator.Months.size(); ++i) {
            SCOPED_TRACE(i);
            QCalendarWidget *month = navigator.Months[i];
            EXPECT_TRUE(wholeMonthShown(month));
            EXPECT_GE(month->width(), month->minimumSizeHint().width());
            EXPECT_LE(month->geometry().bottom(), heightLeft);
            EXPECT_TRUE(navigator.Titles[i]->isVisible());
            EXPECT_EQ(navigator.Titles[i]->text(), titles[i]);
            const QDate shown = QDate::fromString(titles[i], QStringLiteral("yyyy年M月"));
            EXPECT_EQ(month->yearShown(), shown.year());
            EXPECT_EQ(month->monthShown(), shown.month());
        }
    };
    expectMonths({QStringLiteral("2024年11月"), QStringLiteral("2024年12月"), QStringLiteral("2025年1月"),
                  QStringLiteral("2025年2月")});
    kzGrabWidget(&navigator, QStringLiteral("kz-calendar-navigator"));
    navigator.Next->click();
    expectMonths({QStringLiteral("2024年12月"), QStringLiteral("2025年1月"), QStringLiteral("2025年2月"),
                  QStringLiteral("2025年3月")});
    navigator.Previous->click();
    navigator.Previous->click();
    EXPECT_EQ(navigator.Titles.first()->text(), QStringLiteral("2024年10月"));
    EXPECT_EQ(navigator.Titles.last()->text(), QStringLiteral("2025年1月"));
}

// Under a window manager the window is lower than the screen allows for:
// the navigator shows only the months its height holds whole, never a month
// whose last week is cut off, and at least one.
TEST(SchedulerNavigator, TheMonthsShownFollowTheHeight)
{
    KzDateNavigator navigator(4);
    navigator.showDate(QDate(2026, 12, 17));
    navigator.resize(navigator.sizeHint().width(), 630);
    navigator.show();
    const int each = navigator.minimumSizeHint().height();
    ASSERT_GT(each, 100);
    struct Case
    {
        int height;
        int months;
    } cases[] = {{4 * each, 4}, {4 * each - 1, 3}, {3 * each + each / 2, 3}, {2 * each, 2}, {each / 2, 1}, {2000, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        navigator.resize(navigator.width(), c.height);
        QCoreApplication::processEvents();
        EXPECT_EQ(navigator.shownMonths(), c.months);
        if (c.months == 3)
            kzGrabWidget(&navigator, QStringLiteral("kz-calendar-navigator-three"));
        for (int i = 0; i < navigator.Months.size(); ++i) {
            QCalendarWidget *month = navigator.Months[i];
            EXPECT_EQ(month->isVisible(), i < c.months) << i;
            EXPECT_EQ(navigator.Titles[i]->isVisible(), i < c.months) << i;
            if (i < c.months && c.height >= each) {
                EXPECT_TRUE(wholeMonthShown(month)) << i;
                EXPECT_LE(month->geometry().bottom(), c.height - 1) << i;
            }
        }
    }
    // The window may be made lower than four months: the navigator asks for one.
    EXPECT_LT(navigator.minimumSizeHint().height(), 2 * each);
}

// In the window the navigator has the months the screen allows and follows
// the shown date; a click on a day shows that day.
TEST_P(SchedulerWindow, TheNavigatorFollowsTheShownDate)
{
    if (GetParam() != TestRoad::LocalSqlite)
        GTEST_SKIP() << "the layout once";
    TSchedulerForm *w = open();
    w->show();
    const QScreen *screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(w->DateNavigator->Months.size(), TSchedulerForm::navigatorRowsFor(screen->geometry().width()));
    w->showDate(QDate(2024, 11, 6));
    EXPECT_EQ(w->DateNavigator->Titles.first()->text(), QStringLiteral("2024年11月"));
    for (QCalendarWidget *month : w->DateNavigator->Months)
        EXPECT_TRUE(wholeMonthShown(month));
    Q_EMIT w->DateNavigator->clicked(QDate(2024, 12, 24));
    EXPECT_EQ(w->cxScheduler1->selectionStart().date(), QDate(2024, 12, 24));
    EXPECT_EQ(w->DateNavigator->Titles.first()->text(), QStringLiteral("2024年12月"));
}

TEST_P(SchedulerWindow, PicturesOfTheViewsAndDialogs)
{
    if (GetParam() != TestRoad::LocalSqlite)
        GTEST_SKIP() << "pictures once";
    TSchedulerForm *w = open();
    KzDataSet &ds = w->DM->SchedulerDataSet;
    const std::tuple<const char *, int, int, const char *> entries[] = {
        {"周例会", 9, 60, "FREQ=WEEKLY;BYDAY=MO,WE;WKST=MO;COUNT=10"},
        {"拜访客户C1", 14, 90, nullptr},
        {"项目评审", 10, 120, nullptr},
    };
    int day = 0;
    for (const auto &[subject, hour, minutes, rule] : entries) {
        ds.Append();
        const QDateTime start(QDate(2024, 5, 6).addDays(day++), QTime(hour, 0));
        ds.FieldByName(QStringLiteral("Cust_Active_Name")).setAsString(QString::fromUtf8(subject));
        ds.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(start);
        ds.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(start.addSecs(minutes * 60));
        ds.FieldByName(QStringLiteral("Cust_Active_Option")).setAsInteger(6);
        ds.FieldByName(QStringLiteral("ReminderMinutesBeforeStart")).setAsInteger(15);
        if (rule) {
            ds.FieldByName(QStringLiteral("Cust_Active_Type")).setAsString(QStringLiteral("1"));
            ds.FieldByName(QStringLiteral("RecurrenceInfo")).setAsString(QString::fromLatin1(rule));
        }
        ds.Post();
    }
    w->show();
    w->showDate(QDate(2024, 5, 6));
    const std::pair<void (TSchedulerForm::*)(), const char *> views[] = {
        {&TSchedulerForm::ViewDateClick, "kz-calendar-day"},  {&TSchedulerForm::ViewTimeGridClick, "kz-calendar-time"},
        {&TSchedulerForm::ViewWeekClick, "kz-calendar-week"}, {&TSchedulerForm::ViewWeeksClick, "kz-calendar-month"},
        {&TSchedulerForm::ViewYearClick, "kz-calendar-year"},
    };
    for (const auto &[click, file] : views) {
        (w->*click)();
        EXPECT_FALSE(w->cxScheduler1->shown().isEmpty()) << file;
        kzGrabWidget(w, QString::fromLatin1(file));
    }
    ASSERT_TRUE(ds.Locate(QStringLiteral("Cust_Active_Name"), QStringLiteral("周例会")));
    {
        TcxSchedulerEventEditorForm editor(w->DM, ds, {});
        editor.resize(560, 620);
        editor.show();
        kzGrabWidget(&editor, QStringLiteral("kz-calendar-editor"));
        KzRecurrence::Pattern p = *KzRecurrence::Pattern::fromRule(QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE;COUNT=10"));
        TcxSchedulerRecurrenceEventEditorForm recurrence(p, QDateTime(QDate(2024, 5, 6), QTime(9, 0)), true);
        recurrence.show();
        kzGrabWidget(&recurrence, QStringLiteral("kz-calendar-recurrence"));
        editor.CancelClick();
    }
    TSchedulerReminderForm reminders(w->DM);
    reminders.showReminders(w->DM->DueReminders(QDateTime(QDate(2030, 1, 1), QTime())));
    kzGrabWidget(&reminders, QStringLiteral("kz-calendar-reminders"));
}

// A reminder that falls due while a modal dialog is open is owned by the
// main window, so that the window manager keeps it above the frame.
TEST_P(SchedulerWindow, AReminderShowsAboveTheFrameWhileADialogIsOpen)
{
    TSchedulerForm *w = open();
    KzDataSet &ds = w->DM->SchedulerDataSet;
    ds.Append();
    const QDateTime start(QDate(2024, 5, 6), QTime(9, 0));
    ds.FieldByName(QStringLiteral("Cust_Active_Name")).setAsString(QStringLiteral("晨会"));
    ds.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(start);
    ds.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(start.addSecs(3600));
    ds.FieldByName(QStringLiteral("Cust_Active_Option")).setAsInteger(6);
    ds.FieldByName(QStringLiteral("ReminderMinutesBeforeStart")).setAsInteger(15);
    ds.Post();

    QMainWindow frame;
    auto *area = new QMdiArea;
    frame.setCentralWidget(area);
    const QPointer<QMdiArea> savedArea = kzFormHost().mdiArea;
    kzFormHost().mdiArea = area;
    frame.show();
    QDialog modal(&frame);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    {
        TSchedulerReminderForm reminders(w->DM);
        reminders.showReminders(w->DM->DueReminders(QDateTime(QDate(2024, 5, 6), QTime(8, 50))));
        EXPECT_EQ(reminders.ReminderList->topLevelItemCount(), 1);
        EXPECT_TRUE(reminders.isVisible());
        EXPECT_TRUE(reminders.isWindow());
        EXPECT_EQ(reminders.parentWidget(), &frame);
        ASSERT_NE(reminders.windowHandle(), nullptr);
        EXPECT_EQ(reminders.windowHandle()->transientParent(), frame.windowHandle());
    }
    modal.hide();
    kzFormHost().mdiArea = savedArea;
}

// The entry editor over real calendar rows: all-day times, the end before
// the start, the party picker by kind, the short-message fields, the lead
// time parser, the recurrence dialog's checks, conflicts and the close
// question.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "SchedulerFixture.h"
#include "client/core/KzUiText.h"
#include "client/office/SchedulerEventEditor.h"
#include "common/types/KzError.h"

namespace {

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

class EventEditor : public SchedulerFixture
{
protected:
    void TearDown() override
    {
        TcxSchedulerEventEditorForm::setCloseQuestion({});
        SchedulerFixture::TearDown();
    }
    // A stored entry, loaded, the dataset on it.
    QString entry(const char *start, const char *finish, int options = 2,
                  const std::function<void(KzDataSet &)> &more = {})
    {
        KzDataSet &ds = sched->SchedulerDataSet;
        ds.Append();
        ds.FieldByName(QStringLiteral("Cust_Active_Name")).setAsString(QStringLiteral("会议"));
        ds.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(at(start));
        ds.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(at(finish));
        ds.FieldByName(QStringLiteral("Cust_Active_Option")).setAsInteger(options);
        if (more)
            more(ds);
        const QString id = ds.FieldByName(QStringLiteral("Cust_Active_ID")).AsString();
        ds.Post();
        EXPECT_TRUE(ds.Locate(QStringLiteral("Cust_Active_ID"), id));
        return id;
    }
    std::unique_ptr<TcxSchedulerEventEditorForm> open(TSchedulerEditInfo info = {})
    {
        return std::make_unique<TcxSchedulerEventEditorForm>(sched.get(), sched->SchedulerDataSet, info);
    }
    QVariant column(const QString &id, const char *name)
    {
        KzDataSet ds;
        ds.setData(DM_DataAccessForm->GetData(QStringLiteral("SchedulerDM_GetSchedulerList"),
                                              {QStringLiteral("Cust_Active_ID")}, {id}, QStringLiteral("&User_ID"),
                                              {TDM_ClientForm::QuotedLiteral(me)}));
        return ds.IsEmpty() ? QVariant() : ds.FieldByName(QString::fromLatin1(name)).Value();
    }
};

INSTANTIATE_TEST_SUITE_P(Roads, EventEditor, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// An all-day entry from the 3rd to the 4th ends at the 5th's midnight and
// shows the 4th; a timed entry made all-day is stored that way.
TEST_P(EventEditor, AllDayEntriesShowTheirLastDayAndEndAtTheNextMidnight)
{
    const QString allDay = entry("2024-05-03 00:00", "2024-05-05 00:00", 3);
    auto editor = open();
    EXPECT_EQ(editor->deEnd->date(), QDate(2024, 5, 4));
    EXPECT_TRUE(editor->cbAllDayEvent->isChecked());
    EXPECT_FALSE(editor->teStart->isVisibleTo(editor.get()));
    editor.reset();

    const QString timed = entry("2024-05-13 09:00", "2024-05-14 10:00");
    editor = open();
    EXPECT_EQ(editor->icbShowTimeAs->currentIndex(), 2);
    editor->cbAllDayEvent->setChecked(true);
    EXPECT_EQ(editor->icbShowTimeAs->currentIndex(), 0); // busy was the default: free now
    ASSERT_TRUE(editor->OkClick());
    EXPECT_EQ(column(timed, "Cust_Active_Start").toDateTime(), at("2024-05-13 00:00"));
    EXPECT_EQ(column(timed, "Cust_Active_End").toDateTime(), at("2024-05-15 00:00"));
    EXPECT_EQ(column(timed, "Cust_Active_Option").toInt() & 1, 1);
    EXPECT_EQ(column(allDay, "Cust_Active_End").toDateTime(), at("2024-05-05 00:00"));
}

// The end date follows a start change by the entry's length.
TEST_P(EventEditor, TheEndFollowsTheStart)
{
    entry("2024-05-03 09:00", "2024-05-05 10:00");
    auto editor = open();
    editor->deStart->setDate(QDate(2024, 5, 10));
    EXPECT_EQ(editor->deEnd->date(), QDate(2024, 5, 12));
}

// Input that does not hold keeps the dialog open with its message and
// stores nothing.
TEST_P(EventEditor, BadInputKeepsTheDialogOpenAndChangesNothing)
{
    const QString id = entry("2024-05-03 09:00", "2024-05-03 10:00");
    struct Case
    {
        const char *name;
        std::function<void(TcxSchedulerEventEditorForm &)> spoil;
        const char *message;
    } cases[] = {
        {"EndBeforeStart", [](auto &e) { e.deEnd->setDate(QDate(2024, 5, 2)); }, "SchedulerEventEditor_EndBeforeStart"},
        {"LeadTimeNotANumber",
         [](auto &e) {
             e.cbReminder->setChecked(true);
             e.cbReminderMinutesBeforeStart->setEditText(QStringLiteral("一会儿"));
         },
         "SchedulerEventEditor_BadMinutes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.errors.clear();
        ASSERT_TRUE(sched->SchedulerDataSet.Locate(QStringLiteral("Cust_Active_ID"), id));
        auto editor = open();
        editor->teSubject->setText(QStringLiteral("改了"));
        c.spoil(*editor);
        EXPECT_FALSE(editor->OkClick());
        EXPECT_EQ(messages.errors, QStringList{kzUiText(QString::fromLatin1(c.message))});
        EXPECT_EQ(editor->outcome(), TcxSchedulerEventEditorForm::Cancelled);
        editor->CancelClick();
        EXPECT_EQ(column(id, "Cust_Active_Name").toString(), QStringLiteral("会议"));
    }
}

TEST(EventEditorLeadTime, TypedTextReadsAsMinutes)
{
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"15", 15},
        {"15 分钟", 15},
        {" 2 小时 ", 120},
        {"1天", 1440},
        {"1 周", 10080},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-5", std::nullopt},
        {"1.5 小时", std::nullopt},
    };
    for (const auto &[text, minutes] : cases)
        EXPECT_EQ(TcxSchedulerEventEditorForm::parseMinutes(QString::fromUtf8(text)), minutes) << text;
    EXPECT_EQ(TcxSchedulerEventEditorForm::parseMinutes(TcxSchedulerEventEditorForm::minutesText(120)), 120);
}

// A lead time typed into the reminder box is the one stored: the box does not
// complete "1" into an item of its list ("10 分钟"); once typing ends it shows
// the list's form of what was typed, on the list's item when it has one.
TEST_P(EventEditor, ATypedLeadTimeIsStoredAsTyped)
{
    const struct
    {
        const char *typed;
        const char *shown;
        int stored;
    } cases[] = {
        {"1", "1 分钟", 1},
        {"3", "3 分钟", 3},
        {"60", "1 小时", 60},
        {"10", "10 分钟", 10},
    };
    int hour = 8;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Entries of their own hours: an overlap would disable OK.
        ++hour;
        const QByteArray start = QStringLiteral("2024-05-03 %1:00").arg(hour, 2, 10, QLatin1Char('0')).toLatin1();
        const QByteArray finish = QStringLiteral("2024-05-03 %1:30").arg(hour, 2, 10, QLatin1Char('0')).toLatin1();
        const QString id = entry(start.constData(), finish.constData());
        auto editor = open();
        editor->cbReminder->setChecked(true);
        QComboBox *box = editor->cbReminderMinutesBeforeStart;
        // Typed as a user does, into the focused box.
        editor->show();
        editor->activateWindow();
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromUtf8(c.typed));
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.typed));
        Q_EMIT box->lineEdit()->editingFinished(); // as leaving the box does
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.shown));
        ASSERT_TRUE(editor->OkClick());
        EXPECT_EQ(column(id, "ReminderMinutesBeforeStart").toInt(), c.stored);
    }
}

// The party's label and picker follow the entry's kind; an entry without a
// party opens none.
TEST_P(EventEditor, ThePartyPickerFollowsTheKind)
{
    struct Case
    {
        const char *column;
        const char *label;
        QStringList customerCalls, partnerCalls;
    } cases[] = {
        {"Cust_Name", "CustomerForm_Cust_Name", {QStringLiteral("SelectCustomer")}, {}},
        {"Provide_Name", "ProvideManagerForm_Provide_Name", {}, {QStringLiteral("SelectProvide")}},
        {"Channel_Name", "ChannelManagerForm_Channel_Name", {}, {QStringLiteral("SelectChannel")}},
        {nullptr, "CustomerForm_Cust_Name", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column ? c.column : "none");
        entry("2024-05-03 09:00", "2024-05-03 10:00", 2, [&](KzDataSet &ds) {
            if (c.column)
                ds.FieldByName(QString::fromLatin1(c.column)).setAsString(QString(""));
        });
        KzCustomersFace::standIn().calls.clear();
        KzPartnersFace::standIn().calls.clear();
        auto editor = open();
        EXPECT_EQ(editor->lbCust_Name->text(), kzUiText(QString::fromLatin1(c.label)));
        EXPECT_EQ(editor->Cust_NameButton->isEnabled(), c.column != nullptr);
        editor->Cust_NameEditPropertiesButtonClick();
        EXPECT_EQ(KzCustomersFace::standIn().calls, c.customerCalls);
        EXPECT_EQ(KzPartnersFace::standIn().calls, c.partnerCalls);
    }
}

// A cancelled contact picker still gives its texts back.
TEST_P(EventEditor, TheContactPickerCopiesBackHoweverItCloses)
{
    entry("2024-05-03 09:00", "2024-05-03 10:00", 2, [](KzDataSet &ds) {
        ds.FieldByName(QStringLiteral("Provide_Name")).setAsString(QStringLiteral("供应商甲"));
    });
    auto editor = open();
    editor->Contact_NameEdit->setText(QStringLiteral("旧联系人"));
    editor->Contact_NameEditPropertiesButtonClick(); // the stand-in chooses nothing
    EXPECT_EQ(KzPartnersFace::standIn().calls.last(), QStringLiteral("SelectProvideContact 供应商甲"));
    EXPECT_EQ(editor->Cust_NameEdit->text(), QStringLiteral("供应商甲"));
    EXPECT_EQ(editor->Contact_NameEdit->text(), QString());
}

// The short-message fields are written on every OK, even when only the
// subject changed; the party name keeps its column.
TEST_P(EventEditor, ShortMessageFieldsAreSavedWithAnySubjectChange)
{
    const QString id = entry("2024-05-03 09:00", "2024-05-03 10:00", 2, [](KzDataSet &ds) {
        ds.FieldByName(QStringLiteral("Cust_Name")).setAsString(QStringLiteral("客户C1"));
    });
    auto editor = open();
    editor->teSubject->setText(QStringLiteral("新主题"));
    ASSERT_TRUE(editor->OkClick());
    EXPECT_EQ(column(id, "Cust_Active_Name").toString(), QStringLiteral("新主题"));
    EXPECT_FALSE(column(id, "NoteContent").isNull());
    EXPECT_FALSE(column(id, "NoteNumber").isNull());
    EXPECT_EQ(column(id, "UseNote").toBool(), false);
    EXPECT_EQ(column(id, "Cust_Name").toString(), QStringLiteral("客户C1"));
    EXPECT_TRUE(column(id, "Provide_Name").isNull());
}

// Closing a changed entry asks "保存修改吗？": Cancel stays, No discards, Yes
// saves.
TEST_P(EventEditor, TheCloseQuestionDecides)
{
    const QString id = entry("2024-05-03 09:00", "2024-05-03 10:00");
    struct Case
    {
        int answer;
        bool staysOpen;
        const char *stored;
    } cases[] = {
        {QMessageBox::Cancel, true, "会议"},
        {QMessageBox::No, false, "会议"},
        {QMessageBox::Yes, false, "改过"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        QStringList asked;
        TcxSchedulerEventEditorForm::setCloseQuestion([&](const QString &text) {
            asked << text;
            return c.answer;
        });
        ASSERT_TRUE(sched->SchedulerDataSet.Locate(QStringLiteral("Cust_Active_ID"), id));
        auto editor = open();
        editor->show();
        editor->teSubject->setText(QStringLiteral("改过"));
        editor->reject();
        EXPECT_EQ(asked, QStringList{kzUiText(QStringLiteral("SchedulerEventEditor_SaveChanges"))});
        EXPECT_EQ(editor->isVisible(), c.staysOpen);
        if (c.staysOpen)
            editor->CancelClick();
        EXPECT_EQ(column(id, "Cust_Active_Name").toString(), QString::fromUtf8(c.stored));
    }
}

// An entry over another one shows the notice and cannot be confirmed; the
// AddEvent family allows overlaps.
TEST_P(EventEditor, ConflictsDisableOk)
{
    entry("2024-05-03 09:00", "2024-05-03 10:00");
    entry("2024-05-03 09:30", "2024-05-03 11:00");
    auto editor = open();
    EXPECT_FALSE(editor->btnOk->isEnabled());
    EXPECT_TRUE(editor->lbInformation->isVisibleTo(editor.get()));
    editor->teStart->setTime(QTime(11, 0));
    editor->teEnd->setTime(QTime(12, 0));
    EXPECT_TRUE(editor->btnOk->isEnabled());
    TSchedulerEditInfo info;
    info.AllowOverlap = true;
    editor->CancelClick();
    ASSERT_TRUE(sched->SchedulerDataSet.Locate(QStringLiteral("Cust_Active_Name"), QStringLiteral("会议")));
    EXPECT_TRUE(open(info)->btnOk->isEnabled());
}

// The recurrence dialog refuses a count of 0 and an end before the start and
// stays open; a weekly pattern of five is stored as its rule.
TEST_P(EventEditor, TheRecurrenceDialogChecksAndStoresThePattern)
{
    const QString id = entry("2024-05-06 09:00", "2024-05-06 10:00");
    auto editor = open();
    KzRecurrence::Pattern p = KzRecurrence::defaultPattern(KzRecurrence::Kind::Weekly, at("2024-05-06 09:00"));
    {
        TcxSchedulerRecurrenceEventEditorForm dialog(p, at("2024-05-06 09:00"), false);
        dialog.seCount->setValue(0);
        EXPECT_FALSE(dialog.check());
        dialog.seCount->setValue(5);
        dialog.rbEndBy->setChecked(true);
        dialog.deEndBy->setDate(QDate(2024, 5, 1));
        EXPECT_FALSE(dialog.check());
        EXPECT_EQ(messages.errors,
                  (QStringList{kzUiText(QStringLiteral("SchedulerRecurrence_BadCount")),
                               kzUiText(QStringLiteral("SchedulerRecurrence_EndBeforeStart"))}));
        dialog.rbEndAfter->setChecked(true);
        EXPECT_TRUE(dialog.check());
        p = dialog.pattern();
    }
    editor->SetRecurrence(p);
    ASSERT_TRUE(editor->OkClick());
    EXPECT_EQ(column(id, "Cust_Active_Type").toString(), QStringLiteral("1"));
    EXPECT_EQ(column(id, "RecurrenceInfo").toString(), QStringLiteral("FREQ=WEEKLY;BYDAY=MO;WKST=MO;COUNT=5"));
}

// Task completion and status follow each other without echo.
TEST_P(EventEditor, TaskCompletionAndStatusKeepInStep)
{
    entry("2024-05-06 09:00", "2024-05-06 10:00");
    auto editor = open();
    editor->seTaskComplete->setValue(100);
    EXPECT_EQ(editor->cbxTaskStatus->currentIndex(), 2);
    editor->seTaskComplete->setValue(50);
    EXPECT_EQ(editor->cbxTaskStatus->currentIndex(), 1);
    EXPECT_EQ(editor->seTaskComplete->value(), 50);
    editor->cbxTaskStatus->setCurrentIndex(0);
    EXPECT_EQ(editor->seTaskComplete->value(), 0);
}

// Completion and status keep following each other after a change whose
// side work failed: the guard against their echo is down again.
TEST_P(EventEditor, AFailedStatusChangeLeavesTheStepGuardDown)
{
    entry("2024-05-06 09:00", "2024-05-06 10:00");
    auto editor = open();
    const QMetaObject::Connection failing =
        QObject::connect(editor->cbxTaskStatus, &QComboBox::currentIndexChanged, editor.get(),
                         [] { throw KzError(QStringLiteral("状态无法保存")); });
    EXPECT_THROW(editor->seTaskComplete->setValue(100), KzError);
    QObject::disconnect(failing);
    editor->cbxTaskStatus->setCurrentIndex(0);
    EXPECT_EQ(editor->seTaskComplete->value(), 0);
    editor->seTaskComplete->setValue(50);
    EXPECT_EQ(editor->cbxTaskStatus->currentIndex(), 1);
}

// An entry linked after another may not start before that one finishes: OK
// shows the range and keeps the dialog open; times inside it are saved.
TEST_P(EventEditor, TaskLinksKeepTheTimesInTheirRange)
{
    const QString id = entry("2024-05-03 09:00", "2024-05-03 10:00");
    entry("2024-05-03 11:00", "2024-05-03 12:00", 2,
          [&](KzDataSet &ds) { ds.FieldByName(QStringLiteral("TaskLinksField")).setAsString(id); });
    ASSERT_TRUE(sched->SchedulerDataSet.Locate(QStringLiteral("Cust_Active_ID"), id));
    messages.errors.clear();
    auto editor = open();
    EXPECT_FALSE(editor->OkClick());
    EXPECT_EQ(messages.errors,
              QStringList{kzFormatS(kzUiText(QStringLiteral("SchedulerEventEditor_TaskLinkRange")),
                                    {QStringLiteral("2024-05-03 12:00"), QString()})});
    editor->teStart->setTime(QTime(13, 0));
    editor->teEnd->setTime(QTime(14, 0));
    EXPECT_TRUE(editor->OkClick());
    EXPECT_EQ(column(id, "Cust_Active_Start").toDateTime(), at("2024-05-03 13:00"));
}

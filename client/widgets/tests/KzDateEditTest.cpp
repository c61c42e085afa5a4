// The date box as a keyboard user meets it: typed forms, the empty state,
// impossible dates refused, one Tab out, and where the calendar opens.
#include <QApplication>
#include <QCalendarWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "client/core/KzDataSource.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/tests/GridTestSupport.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzWallClock.h"

namespace {

// A dialog with the date box bound to a field and a box after it.
struct DateDialog
{
    QWidget window;
    KzDataSet data;
    KzDataSource source;
    // Both boxes are children of the window, which deletes them.
    TKzDBDateEdit *box = nullptr;
    QLineEdit *next = nullptr;

    // Loads a data set of one row and one field, binds the box to it, and waits until the window
    // can take the keyboard. The box is created before the line edit, and Qt's default tab order
    // follows creation, so one Tab leads from the first to the second.
    DateDialog(const QVariant &stored, bool showsTime)
    {
        KzDataPacket p;
        p.fields = {{"Cust_RegTime", KzFieldType::DateTime}};
        p.rows = {{stored}};
        data.setData(p);
        source.setDataSet(&data);
        auto *layout = new QVBoxLayout(&window);
        box = new TKzDBDateEdit(&window);
        box->setShowsTime(showsTime);
        box->setDataBinding(&source, QStringLiteral("Cust_RegTime"));
        next = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        // A widget has focus only while its window is active, so the tests' focus checks depend on
        // this wait. It is an EXPECT because a constructor cannot use the returning ASSERT form.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    // Reads the data set and not the box, so it shows what has really been stored.
    QVariant field() const { return data.valueAt(0, 0); }
};

// Leaving out the time means midnight: at(2026, 12, 20) is 2026-12-20 00:00, which is also what a
// box without time stores.
QVariant at(int y, int m, int d, int h = 0, int min = 0)
{
    return kzWallClock(QDate(y, m, d), QTime(h, min));
}

} // namespace

TEST(TKzDateEdit, TypedTextsEmptyRefusedAndOneTabOut)
{
    const QVariant none;
    const QVariant old = at(2026, 12, 1, 8, 15);
    // A null typed text leaves the box untouched, while an empty one clears it. For refused input,
    // expected and shown repeat the stored value, because the box must fall back to it:
    // "2026-02-30" over 1 December 2026 shows "2026-12-01" again, with the time 08:15 still in the
    // field.
    const struct
    {
        const char *name;
        QVariant stored;
        bool showsTime;
        const char *typed;
        QVariant expected; // what the field holds after one Tab
        const char *shown;
        bool refused;
    } cases[] = {
        {"dashes into empty", none, false, "2026-12-20", at(2026, 12, 20), "2026-12-20", false},
        {"digits into empty", none, false, "20261220", at(2026, 12, 20), "2026-12-20", false},
        {"short month and day", none, false, "2026-1-5", at(2026, 1, 5), "2026-01-05", false},
        {"time into a date box", none, false, "2026-12-20 09:30", at(2026, 12, 20), "2026-12-20", false},
        {"date and time", none, true, "2026-12-20 09:30", at(2026, 12, 20, 9, 30), "2026-12-20 09:30", false},
        {"digits with time", none, true, "20261220 0930", at(2026, 12, 20, 9, 30), "2026-12-20 09:30", false},
        {"date alone keeps midnight", none, true, "2026-12-20", at(2026, 12, 20), "2026-12-20 00:00", false},
        {"emptied", old, false, "", none, "", false},
        {"untouched empty", none, false, nullptr, none, "", false},
        {"untouched filled", old, true, nullptr, old, "2026-12-01 08:15", false},
        {"impossible date and time", old, true, "2026-13-45 25:99", old, "2026-12-01 08:15", true},
        {"impossible day", old, false, "2026-02-30", old, "2026-12-01", true},
        {"impossible time", old, true, "2026-12-20 24:10", old, "2026-12-01 08:15", true},
        {"not a date", none, false, "next week", none, "", true},
        {"trailing junk", none, false, "2026-12-20x", none, "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the dialog, so that it outlives it and is in place for whatever the box
        // reports.
        ErrorRecorder errors;
        DateDialog d(c.stored, c.showsTime);
        ASSERT_TRUE(d.box->hasFocus());
        if (c.typed) {
            // Selecting the old text first makes the typing replace it.
            d.box->selectAll();
            // Typing an empty string would send no key at all, so clearing the box takes a real
            // Delete.
            if (*c.typed)
                QTest::keyClicks(d.box, QString::fromUtf8(c.typed));
            else
                QTest::keyClick(d.box, Qt::Key_Delete);
        }
        // Tab is the step that commits. Focus must move on even when the text is refused, so a bad
        // date does not trap the user.
        QTest::keyClick(d.box, Qt::Key_Tab);
        EXPECT_TRUE(d.next->hasFocus()) << "one Tab leaves the box";
        EXPECT_EQ(d.box->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(d.field(), c.expected);
        EXPECT_EQ(d.box->isNull(), !c.expected.isValid());
        if (c.refused) {
            // Exactly one message per refusal; the ASSERT also guards the access to the first
            // entry.
            ASSERT_EQ(errors.errors.size(), 1);
            const QString &message = errors.errors[0];
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.typed))) << message.toStdString();
            // The hint is a date the user can copy, not format codes: the
            // box's own date, or today's for an empty box.
            EXPECT_FALSE(message.contains(QStringLiteral("yyyy"), Qt::CaseInsensitive)) << message.toStdString();
            const QDateTime example =
                c.stored.isValid() ? c.stored.toDateTime() : QDateTime(QDate::currentDate(), QTime(9, 30));
            // A box without time must offer both spellings it accepts. For a stored 1 December
            // 2026 these are "2026-12-01" and "20261201".
            const QStringList shownExamples = c.showsTime
                ? QStringList{example.toString(QStringLiteral("yyyy-MM-dd HH:mm"))}
                : QStringList{example.toString(QStringLiteral("yyyy-MM-dd")),
                              example.toString(QStringLiteral("yyyyMMdd"))};
            // Feeding the hint back through the box's own parser keeps message and accepted forms
            // in step.
            for (const QString &shownExample : shownExamples) {
                EXPECT_TRUE(message.contains(shownExample)) << message.toStdString();
                QDateTime parsed;
                EXPECT_TRUE(TKzDateEdit::parse(shownExample, &parsed)) << "the example is taken as typed";
            }
        } else {
            EXPECT_TRUE(errors.errors.isEmpty()) << errors.errors.join(u' ').toStdString();
        }
    }
}

TEST(TKzDateEdit, CalendarOpensOnTheDateOrTodayAndTakesAClickedDay)
{
    {
        // Each block has its own dialog, and the first is gone before the second opens.
        DateDialog d(QVariant(), false);
        d.box->showCalendar();
        ASSERT_NE(d.box->calendar(), nullptr);
        const QDate today = kzWallClockNow().date();
        EXPECT_EQ(d.box->calendar()->yearShown(), today.year());
        EXPECT_EQ(d.box->calendar()->monthShown(), today.month());
        EXPECT_TRUE(d.field().isNull()) << "opening chooses nothing";
        kzGrabWidget(d.box->calendar()->window(), QStringLiteral("date-box-calendar"));
        // Emitting clicked stands in for the mouse. With an empty field there is no time to keep,
        // so the day is stored at midnight.
        Q_EMIT d.box->calendar()->clicked(QDate(2027, 3, 9));
        EXPECT_EQ(d.field(), at(2027, 3, 9));
        EXPECT_EQ(d.box->text(), QStringLiteral("2027-03-09"));
    }
    {
        DateDialog d(at(2019, 7, 4, 10, 45), true);
        // F4 is the keyboard way to the calendar that showCalendar opened above.
        QTest::keyClick(d.box, Qt::Key_F4);
        ASSERT_NE(d.box->calendar(), nullptr);
        EXPECT_EQ(d.box->calendar()->yearShown(), 2019);
        EXPECT_EQ(d.box->calendar()->monthShown(), 7);
        // The calendar supplies a bare date, so the 10:45 must come from the value already in the
        // box.
        Q_EMIT d.box->calendar()->clicked(QDate(2019, 7, 20));
        EXPECT_EQ(d.field(), at(2019, 7, 20, 10, 45)) << "a picked day keeps the time";
    }
}

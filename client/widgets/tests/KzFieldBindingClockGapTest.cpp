/*
 * Checks that date editors bound to dataset fields show and store days and times that fall in a
 * gap of the local clock, once for each zone in kClockGapZones. Rows go through the packet codec
 * into a dataset, and two bindings join the current row to a day editor and a date-time editor. A
 * first walk over the rows reads, a second one types and posts, and a last look at the first row
 * shows what was kept.
 */
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "client/core/KzDataSource.h"
#include "client/widgets/KzFieldBinding.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/PacketCodec.h"
#include "common/testsupport/ClockGapZones.h"

namespace {

// One contact per day without a local midnight, as a read from the server brings them.
KzDataPacket contacts()
{
    KzDataPacket p;
    p.fields = {{"Contact_Birthday", KzFieldType::DateTime}, {"Contact_Time", KzFieldType::DateTime}};
    // Midnight exists on every day in UTC, so the value keeps the day's own date. Contact_Time
    // stays null until the test fills it.
    for (const QDate &day : datesWithoutLocalMidnight())
        p.rows.append({QDateTime(day, QTime(0, 0), Qt::UTC), QVariant()});
    return kzDecodeDataPacket(kzEncodePacket(p));
}

// Types into a date editor from its first section, as a user does.
void typeInto(QDateTimeEdit *editor, const QString &digits)
{
    editor->setFocus();
    // Digits go to the selected section and the editor moves on when it is full, so 20100825 typed
    // from the year fills year, month and day without separators.
    editor->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(editor, digits);
}

} // namespace

TEST(KzFieldBindingClockGap, DateEditorsShowAndTakeDaysAndTimesInLocalClockGaps)
{
    for (const char *zone : kClockGapZones) {
        // Declared first in the loop body and so destroyed last, after the editors and bindings
        // made under it.
        ScopedTimeZone tz(zone);
        SCOPED_TRACE(zone);
        KzDataSet ds;
        ds.setData(contacts());
        KzDataSource source(&ds);
        QDateEdit day;
        day.setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        QDateTimeEdit stamp;
        stamp.setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        KzFieldBinding dayBinding(&day, &source, QStringLiteral("Contact_Birthday"), nullptr);
        KzFieldBinding stampBinding(&stamp, &source, QStringLiteral("Contact_Time"), nullptr);
        QSignalSpy errors(&dayBinding, &KzFieldBinding::errorOccurred);

        // Each stored day shows as it is.
        for (const QDate &d : datesWithoutLocalMidnight()) {
            EXPECT_EQ(day.text(), d.toString(QStringLiteral("yyyy-MM-dd")));
            ds.Next();
        }

        // Typed over another day, each one is stored as typed.
        ds.First();
        const QList<WallClock> clocks = wallClocksInClockGaps();
        for (const WallClock &clock : clocks) {
            const QString dayText = clock.date.toString(QStringLiteral("yyyy-MM-dd"));
            const QString clockText = dayText + u' ' + clock.time.toString(QStringLiteral("HH:mm:ss"));
            ds.Edit();
            // The row must hold something else first, or typing the stored value could change
            // nothing and still pass.
            const QDateTime other(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC);
            ds.FieldByName(QStringLiteral("Contact_Birthday")).setValue(other);
            ds.FieldByName(QStringLiteral("Contact_Time")).setValue(other);
            typeInto(&day, clock.date.toString(QStringLiteral("yyyyMMdd")));
            EXPECT_EQ(day.text(), dayText);
            // The field held 12:00 just before; a text without a time part shows that the typed
            // day replaced the time too.
            EXPECT_EQ(ds.FieldByName(QStringLiteral("Contact_Birthday")).AsString(), dayText);

            typeInto(&stamp,
                     clock.date.toString(QStringLiteral("yyyyMMdd")) + clock.time.toString(QStringLiteral("HHmmss")));
            EXPECT_EQ(stamp.text(), clockText);
            EXPECT_EQ(ds.FieldByName(QStringLiteral("Contact_Time")).AsString(), clockText);
            ds.Post();
            ds.Next();
        }
        EXPECT_EQ(errors.count(), 0);

        // Back on the first row, both editors show what was stored.
        ds.First();
        EXPECT_EQ(day.text(), clocks.first().date.toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(stamp.text(),
                  clocks.first().date.toString(QStringLiteral("yyyy-MM-dd")) + u' '
                      + clocks.first().time.toString(QStringLiteral("HH:mm:ss")));
    }
}

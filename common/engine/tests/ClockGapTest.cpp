#include <gtest/gtest.h>

#include "DeltaBuilder.h"
#include "EngineTestDb.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/PacketCodec.h"
#include "common/testsupport/ClockGapZones.h"
#include "common/types/KzError.h"

// Every calendar day and wall-clock time goes into the database and comes
// back as it was, in a local zone whose clocks skipped hours.
class ClockGapTest : public FreshEngineTest
{
protected:
    // Contact ID -> "birthday|stamp" as read back (birthday in Contact_Birthday,
    // stamp in the customer's Cust_RegTime).
    QMap<QString, QString> readBack(const QString &prefix)
    {
        const KzDataPacket p =
            ro->GetData(QStringLiteral("select k.Contact_ID, k.Contact_Birthday, c.Cust_RegTime from Contact k "
                                       "join Customers c on c.Cust_ID = k.Cust_ID where k.Contact_ID like ")
                        + QLatin1Char('\'') + prefix + QStringLiteral("%' order by 1"));
        QMap<QString, QString> out;
        for (const KzRow &row : p.rows) {
            QStringList cells;
            for (int f = 1; f <= 2; ++f) {
                const QDateTime v = row.at(f).toDateTime();
                EXPECT_TRUE(v.isValid()) << row.at(0).toString().toStdString();
                cells << v.date().toString(Qt::ISODate) + QLatin1Char(' ')
                        + v.time().toString(QStringLiteral("HH:mm:ss"));
            }
            out.insert(row.at(0).toString(), cells.join(u'|'));
        }
        return out;
    }
};

TEST_P(ClockGapTest, DaysAndTimesInLocalClockGapsAreStoredReadAndSavedAgain)
{
    const QList<QDate> days = datesWithoutLocalMidnight();
    const QList<WallClock> clocks = wallClocksInClockGaps();
    ASSERT_EQ(days.size(), clocks.size());
    int zoneNo = 0;
    for (const char *zone : kClockGapZones) {
        ScopedTimeZone tz(zone);
        SCOPED_TRACE(zone);
        const QString prefix = QStringLiteral("Z%1-").arg(++zoneNo);
        auto text = [](const QDate &d, const QTime &t) {
            return d.toString(Qt::ISODate) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
        };

        // Rows written by someone else (an older program, a database tool).
        db->exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_RegTime) values ('%1C0', 'x', '%2')")
                     .arg(prefix, text(clocks.at(0).date, clocks.at(0).time)));
        db->exec(
            QStringLiteral("insert into Contact (Contact_ID, Cust_ID, Contact_Birthday) values ('%1K0', '%1C0', '%2')")
                .arg(prefix, text(days.at(0), QTime(0, 0))));

        // Rows written through the engine, with values as callers hold them:
        // a QDate, a date-time built in local time, the program's own form.
        DeltaBuilder customers({"Cust_ID", "Cust_Name", "Cust_RegTime"});
        DeltaBuilder contacts({"Contact_ID", "Cust_ID", "Contact_Birthday"});
        QMap<QString, QString> expected;
        expected.insert(prefix + QStringLiteral("K0"),
                        text(days.at(0), QTime(0, 0)) + u'|' + text(clocks.at(0).date, clocks.at(0).time));
        for (int i = 1; i < days.size(); ++i) {
            const QString c = prefix + QStringLiteral("C%1").arg(i);
            const QString k = prefix + QStringLiteral("K%1").arg(i);
            const QVariant stamp = i % 2 ? QVariant(QDateTime(clocks.at(i).date, clocks.at(i).time))
                                         : QVariant(QDateTime(clocks.at(i).date, clocks.at(i).time, Qt::UTC));
            const QVariant birthday = i % 2 ? QVariant(days.at(i)) : QVariant(QDateTime(days.at(i), QTime(0, 0)));
            customers.insert({c, "y", stamp});
            contacts.insert({k, c, birthday});
            expected.insert(k, text(days.at(i), QTime(0, 0)) + u'|' + text(clocks.at(i).date, clocks.at(i).time));
        }
        ASSERT_NO_THROW(ro->UpdateData(QStringLiteral("Customers,Contact"), QStringLiteral("Cust_ID,Contact_ID"),
                                       {customers.packet(), contacts.packet()}, QString()));
        EXPECT_EQ(readBack(prefix), expected);

        // Stored as the wall clock itself, so the database's own comparisons see it.
        EXPECT_EQ(db->count(QStringLiteral(
                                "select count(*) from Contact where Contact_Birthday = '%1' and Contact_ID like '%2%'")
                                .arg(text(days.at(0), QTime(0, 0)), prefix)),
                  1);

        // What was read is saved again: the packet as it travels, with the read
        // row as the original and another skipped time as the change.
        const KzDataPacket read =
            ro->GetData(QStringLiteral("select Cust_ID, Cust_Name, Cust_RegTime from Customers where Cust_ID = '%1C0'")
                            .arg(prefix));
        ASSERT_EQ(read.rows.size(), 1);
        DeltaBuilder change({"Cust_ID", "Cust_Name", "Cust_RegTime"});
        change.modify(read.rows.first(), {{"Cust_RegTime", QDateTime(clocks.at(1).date, clocks.at(1).time)}});
        KzDeltaPacket delta = change.packet();
        delta.fields = read.fields; // the types of the columns, as a dataset's change log has them
        QByteArray bytes;
        ASSERT_NO_THROW(bytes = kzEncodeDelta(delta));
        ASSERT_NO_THROW(
            ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), QVariantList{bytes}, QString()));
        expected[prefix + QStringLiteral("K0")] =
            text(days.at(0), QTime(0, 0)) + u'|' + text(clocks.at(1).date, clocks.at(1).time);
        EXPECT_EQ(readBack(prefix), expected);
    }
}

KZ_ENGINE_KINDS(ClockGapTest);

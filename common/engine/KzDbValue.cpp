/*
 * Turns the text a database returns into money and date values, writes dates back as text, and
 * maps declared SQL types and column names to those of the schema. Date text has two readers: a
 * quick one for the usual form, and a slower one built on Qt's date types that decides whatever
 * the quick one declines. The two must agree on every text the quick one accepts. Parsers take a
 * pointer and a length, so each checks the length before it reads a fixed position. The name
 * tables are filled once from the built-in schema and only read afterwards.
 */
#include "common/engine/KzDbValue.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <limits>

#include "common/schema/KzSchema.h"
#include "common/types/KzWallClock.h"

namespace {

inline bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// Does no checking: the characters must have passed allDigits first, or the result is meaningless.
int digits(const char *p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

bool allDigits(const char *p, int count)
{
    for (int i = 0; i < count; ++i)
        if (!digit(p[i]))
            return false;
    return true;
}

// "HH:mm:ss[.fff...]" at p, `avail` characters available; returns the
// characters used, 0 when it is not a time.
int parseTime(const char *p, int avail, QTime *out)
{
    // The length is tested first, since the fixed positions up to p[7] are read without further
    // checks.
    if (avail < 8 || !allDigits(p, 2) || p[2] != ':' || !allDigits(p + 3, 2) || p[5] != ':' || !allDigits(p + 6, 2))
        return 0;
    int used = 8;
    int ms = 0;
    if (used < avail && p[used] == '.') {
        ++used;
        int scale = 100;
        while (used < avail && digit(p[used])) {
            // The first three decimals count and later ones are consumed but dropped: ".5" gives
            // 500 ms and ".123987" gives 123.
            if (scale >= 1) {
                ms += (p[used] - '0') * scale;
                scale /= 10;
            }
            ++used;
        }
    }
    // QTime refuses values out of range, such as 24:00:00 or a minute of 60.
    const QTime t(digits(p, 2), digits(p + 3, 2), digits(p + 6, 2), ms);
    if (!t.isValid())
        return 0;
    *out = t;
    return used;
}

} // namespace

// Counts in whole units of the fourth decimal and applies the sign last. For "-12.34567", 12
// becomes 120000 units, the digits 3456 add 3456, and the 7 rounds up to 123457, which is then
// negated. `*out` is written only on success.
bool kzParseMoney(const char *text, int length, KzMoney *out)
{
    int i = 0;
    while (i < length && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const int start = i;
    qint64 units = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 100;
    bool any = false;
    while (i < length && digit(text[i])) {
        // Tested before the multiplication, so that units * 10 + 9 cannot overflow. The tighter
        // test after the loop leaves room for the scaling.
        if (units > limit)
            return false;
        units = units * 10 + (text[i++] - '0');
        any = true;
    }
    if (units > std::numeric_limits<qint64>::max() / KzMoney::Scale)
        return false;
    units *= KzMoney::Scale;
    if (i < length && text[i] == '.') {
        ++i;
        qint64 scale = KzMoney::Scale / 10;
        bool roundUp = false;
        bool first = true;
        while (i < length && digit(text[i])) {
            any = true;
            if (scale > 0) {
                units += (text[i] - '0') * scale;
                scale /= 10;
            } else if (first) {
                // The fifth decimal alone decides: 0.00005 becomes one unit, 0.00004999 none. As
                // the sign is still held apart, halves are rounded away from zero.
                roundUp = text[i] >= '5';
                first = false;
            }
            ++i;
        }
        if (roundUp)
            ++units;
    }
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        // Floating-point text (a float column read as money): round it.
        bool ok = false;
        // Reads the number again from its first digit, because the units gathered so far know
        // nothing of the exponent: "1e3" has counted only the 1.
        const double d = QByteArray(text + start, length - start).toDouble(&ok);
        // 9.2e14 is 9.2e18 in units, just below the largest qint64 of about 9.22e18.
        if (!ok || !std::isfinite(d) || std::fabs(d) > 9.2e14)
            return false;
        *out = KzMoney::fromDouble(negative ? -d : d);
        return true;
    }
    while (i < length && text[i] == ' ')
        ++i;
    // Needs at least one digit on either side of the point: "5." and ".5" pass, while "", "-" and
    // "." do not. Anything left over, as in "12abc", fails too.
    if (!any || i != length)
        return false;
    *out = KzMoney::fromUnits(negative ? -units : units);
    return true;
}

namespace {

// The date and time of a database's date text; false when it is none of the
// forms kzParseDbDateTime reads.
bool parseDbDateTime(const char *p, int length, QDate *date, QTime *time)
{
    // Trailing spaces must go first, or a padded date would miss the test for exactly ten
    // characters below.
    while (length > 0 && p[length - 1] == ' ')
        --length;
    if (length >= 10 && allDigits(p, 4) && p[4] == '-' && allDigits(p + 5, 2) && p[7] == '-' && allDigits(p + 8, 2)) {
        *date = QDate(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
        if (!date->isValid())
            return false;
        if (length == 10) {
            *time = QTime(0, 0);
            return true;
        }
        if (p[10] != ' ' && p[10] != 'T')
            return false;
        const int used = parseTime(p + 11, length - 11, time);
        if (used == 0)
            return false;
        // A zone suffix (+08, Z) is not part of our dates; anything else is.
        const int rest = 11 + used;
        return rest >= length || p[rest] == '+' || p[rest] == '-' || p[rest] == 'Z';
    }
    *date = QDate(1899, 12, 30);
    // A time without a date must use up the whole text, so no zone may follow it. Empty text needs
    // its own test: parseTime returns 0 for it, which would equal the length.
    return length > 0 && parseTime(p, length, time) == length;
}

} // namespace

QDateTime kzParseDbDateTime(const char *p, int length)
{
    QDate date;
    QTime time;
    if (!parseDbDateTime(p, length, &date, &time))
        return {};
    return kzWallClock(date, time);
}

namespace {

// Days from 1899-12-30 to a date of the proleptic Gregorian calendar
// (y, m, d already checked to be one).
qint64 daysSinceDbEpoch(int y, int m, int d)
{
    // Years counted from March, so the leap day ends its year.
    y -= m <= 2 ? 1 : 0;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // The first part is the number of days before the month in a year that starts in March: for
    // August, (153 * 5 + 2) / 5 = 153, the sum of March to July.
    const int dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr qint64 epochFromCivilZero = 693899; // 1899-12-30 counted the same way
    // An era is 400 years, or 146097 days. For 2010-08-25 the era is 5, the year of it 10 and the
    // day of the year 177, so the result is 730485 + 3829 - 693899 = 40415.
    return qint64(era) * 146097 + dayOfEra - epochFromCivilZero;
}

int daysInMonth(int y, int m)
{
    // The month indexes this table directly, so the caller must have checked that it is 1 to 12.
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))
        return 29;
    return days[m - 1];
}

// The number of the two digits at p, or -1 when they are not two digits.
inline int twoDigits(const char *p)
{
    // Unsigned arithmetic lets one comparison reject both sides: a character below '0' wraps round
    // to a huge number.
    const unsigned tens = unsigned(uchar(p[0])) - '0', ones = unsigned(uchar(p[1])) - '0';
    return tens <= 9 && ones <= 9 ? int(tens * 10 + ones) : -1;
}

// The usual date text ("yyyy-MM-dd[ HH:mm:ss[.fff...][zone]]", what a result
// holds in every date cell) read without Qt's date types: as many cells as a
// list has rows go through here. False, with nothing read, for any other
// text, which then goes the long way.
bool parseUsualDateMs(const char *p, int length, qint64 *ms)
{
    if (length < 10 || p[4] != '-' || p[7] != '-')
        return false;
    const int century = twoDigits(p), yearOf = twoDigits(p + 2), m = twoDigits(p + 5), d = twoDigits(p + 8);
    if (century < 0 || yearOf < 0)
        return false;
    const int y = century * 100 + yearOf;
    // The order matters: the month is checked before daysInMonth uses it as an index. Year 0 is
    // declined here and then refused by QDate as well.
    if (y == 0 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        return false;
    int msOfDay = 0;
    if (length > 10) {
        // Declines text that is longer than a date but too short for a full time, such as a date
        // followed by one space; the long way trims that and accepts it.
        if (length < 19 || (p[10] != ' ' && p[10] != 'T') || p[13] != ':' || p[16] != ':')
            return false;
        const int h = twoDigits(p + 11), mi = twoDigits(p + 14), s = twoDigits(p + 17);
        if (h < 0 || mi < 0 || s < 0 || h > 23 || mi > 59 || s > 59)
            return false;
        int at = 19;
        int fraction = 0;
        if (at < length && p[at] == '.') {
            ++at;
            int scale = 100;
            while (at < length && digit(p[at])) {
                // After three digits the scale is 0, so further digits add nothing and the
                // fraction is cut, not rounded, just as parseTime does.
                fraction += (p[at] - '0') * scale;
                scale /= 10;
                ++at;
            }
        }
        // What may follow: spaces only, or a zone (+08, Z), which is not
        // part of our dates.
        if (at < length && p[at] != '+' && p[at] != '-' && p[at] != 'Z') {
            while (at < length && p[at] == ' ')
                ++at;
            if (at < length)
                return false;
        }
        msOfDay = ((h * 60 + mi) * 60 + s) * 1000 + fraction;
    }
    *ms = daysSinceDbEpoch(y, m, d) * 86400000 + msOfDay;
    return true;
}

} // namespace

bool kzParseDbDateTimeMs(const char *text, int length, qint64 *ms)
{
    // A refusal here is not yet an error: bare times and padded dates are still read below. `*ms`
    // keeps its old value when both ways fail.
    if (parseUsualDateMs(text, length, ms))
        return true;
    QDate date;
    QTime time;
    if (!parseDbDateTime(text, length, &date, &time))
        return false;
    // A bare time carries the date 1899-12-30, so its day part is 0 and 09:30:00 gives 34200000.
    constexpr qint64 msPerDay = 24LL * 60 * 60 * 1000;
    *ms = (date.toJulianDay() - QDate(1899, 12, 30).toJulianDay()) * msPerDay + time.msecsSinceStartOfDay();
    return true;
}

QString kzFormatDbDateTime(const QDateTime &value)
{
    // Every date and time value a statement binds comes through here: the
    // digits are written directly, since Qt's formatting by pattern took a
    // tenth of the server's time on a delta of dated rows. Years without four
    // digits of their own keep Qt's spelling.
    const QDateTime wall = kzWallClock(value);
    const QDate date = wall.date();
    if (!wall.isValid() || date.year() < 1000 || date.year() > 9999)
        return wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QTime time = wall.time();
    char16_t text[19];
    // Fills a field from its last digit backwards, which supplies the leading zeros: put(5, 8, 2)
    // writes '8' at 6 and then '0' at 5.
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, date.year(), 4);
    text[4] = u'-';
    put(5, date.month(), 2);
    text[7] = u'-';
    put(8, date.day(), 2);
    text[10] = u' ';
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    text[16] = u':';
    put(17, time.second(), 2);
    return QString(reinterpret_cast<const QChar *>(text), 19);
}

KzFieldType kzFieldTypeOfDeclared(const QString &declared, int *size)
{
    *size = 0;
    // The tests run from narrow to broad and their order counts: smallint and bigint both contain
    // "int", and timestamp starts with "time", so each must be caught before the wider test.
    const QString t = declared.trimmed().toLower();
    if (t.isEmpty())
        return KzFieldType::Unknown;
    if (t.contains(u"char")) {
        // Only character types report a size: varchar(50) gives String with 50, while a char type
        // without a length becomes Memo. For numeric(12,2) the size stays 0.
        static const QRegularExpression len(QStringLiteral("\\((\\d+)\\)"));
        const auto m = len.match(t);
        if (m.hasMatch()) {
            *size = m.captured(1).toInt();
            return KzFieldType::String;
        }
        return KzFieldType::Memo;
    }
    if (t.contains(u"text") || t.contains(u"clob") || t == u"memo")
        return KzFieldType::Memo;
    if (t.startsWith(u"smallint") || t == u"int2")
        return KzFieldType::Smallint;
    if (t.startsWith(u"bigint") || t == u"int8")
        return KzFieldType::Largeint;
    if (t.contains(u"int"))
        return KzFieldType::Integer;
    if (t.startsWith(u"bool"))
        return KzFieldType::Boolean;
    if (t.startsWith(u"real") || t.startsWith(u"double") || t.startsWith(u"float"))
        return KzFieldType::Float;
    if (t.startsWith(u"numeric") || t.startsWith(u"decimal") || t.startsWith(u"money") || t == u"currency")
        return KzFieldType::Currency;
    if (t.startsWith(u"timestamp") || t.startsWith(u"datetime"))
        return KzFieldType::DateTime;
    if (t == u"date")
        return KzFieldType::Date;
    if (t.startsWith(u"time"))
        return KzFieldType::Time;
    if (t.contains(u"blob") || t == u"bytea")
        return KzFieldType::Blob;
    return KzFieldType::Unknown;
}

const KzSchemaNames &KzSchemaNames::instance()
{
    static const KzSchemaNames names;
    return names;
}

KzSchemaNames::KzSchemaNames()
{
    // Names to drop at the end. Removing one as soon as a conflict shows would not do, because a
    // later column of the same name would put it back.
    QSet<QString> mixed;
    for (const KzTableDef &t : KzSchema::builtIn().tables()) {
        for (const KzColumnDef &c : t.columns) {
            const QString key = c.name.toLower();
            // Where tables spell a name differently, the spelling read last is kept.
            m_columns.insert(key, c.name);
            switch (c.type) {
            case KzFieldType::Currency:
            case KzFieldType::Date:
            case KzFieldType::Time:
            case KzFieldType::DateTime:
            case KzFieldType::Boolean: break;
            // One column of any other type rules the name out, even if it is money or a date
            // everywhere else.
            default: mixed.insert(key); continue;
            }
            const auto it = m_computedTypes.constFind(key);
            if (it != m_computedTypes.constEnd() && *it != c.type)
                mixed.insert(key);
            m_computedTypes.insert(key, c.type);
        }
    }
    for (const QString &key : std::as_const(mixed))
        m_computedTypes.remove(key);
}

KzFieldType KzSchemaNames::computedColumnType(const QString &name) const
{
    return m_computedTypes.value(name.toLower(), KzFieldType::Unknown);
}

const KzTableDef *KzSchemaNames::table(const QString &name) const
{
    return KzSchema::builtIn().table(name);
}

QString KzSchemaNames::tableSpelling(const QString &name) const
{
    const KzTableDef *t = table(name);
    return t ? t->name : name;
}

QString KzSchemaNames::columnSpelling(const QString &name) const
{
    return m_columns.value(name.toLower());
}

bool KzSchemaNames::isGuarded(const QString &name) const
{
    const KzTableDef *t = table(name);
    return t && t->guarded;
}

/*
 * Turns column values in PostgreSQL's binary format into text. kzPgBinaryAsText picks the
 * conversion by type: text is copied as it stands, fixed-size values must have their exact length,
 * and numbers are read in network byte order. On a false return the output may hold a partly
 * written value, so it must not be used. kzPgBinaryReadable names the types that have a
 * conversion, and the two switches must stay in step.
 */
#include "common/engine/KzPgBinary.h"

#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Days from the Julian day 0 to 2000-01-01, PostgreSQL's epoch.
constexpr qint64 kEpochJulianDay = 2451545;
constexpr qint64 kMicrosPerDay = Q_INT64_C(86400000000);

template <typename T>
T bigEndian(const char *p)
{
    return qFromBigEndian<T>(p);
}

// The value must not be negative. Digits come out lowest first and are then reversed; `width` is a
// minimum, so 12345 at width 4 keeps all five digits.
void appendPadded(QByteArray *out, qint64 value, int width)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i)
        out->append('0');
    while (n > 0)
        out->append(digits[--n]);
}

// The calendar date of a Julian day, as the server computes it.
void julianToDate(qint64 jd, int *year, int *month, int *day)
{
    // Traced for day 2451545: the shifted count is 2483589, which holds 16 whole 400-year cycles,
    // and the steps below end at year 2000, month 1, day 1.
    quint32 julian = quint32(jd) + 32044;
    quint32 quad = julian / 146097;
    const quint32 extra = (julian - quad * 146097) * 4 + 3;
    // Puts back the leap days that century years skip, three for each 400-year cycle and one for
    // each further century, so that plain 1461-day cycles can be divided out next.
    julian += 60 + quad * 3 + extra / 146097;
    quad = julian / 1461;
    julian -= quad * 1461;
    int y = int(julian * 4 / 1461);
    // Renumbers the days so that 1 March is 123 and 1 January 429; a leap day then falls at the
    // very end and does not shift the other months.
    julian = ((y != 0) ? ((julian + 305) % 365) : ((julian + 306) % 366)) + 123;
    y += int(quad * 4);
    *year = y - 4800;
    quad = julian * 2141 / 65536;
    *day = int(julian - 7834 * quad / 256);
    *month = int((quad + 10) % 12 + 1);
}

// ISO date: year of at least four digits, "BC" told apart at the end.
bool appendDate(QByteArray *out, qint64 daysSinceEpoch, bool *bc)
{
    const qint64 jd = daysSinceEpoch + kEpochJulianDay;
    if (jd < 0 || jd > std::numeric_limits<int>::max())
        return false;
    int year = 0, month = 0, day = 0;
    julianToDate(jd, &year, &month, &day);
    *bc = year <= 0;
    // Year 0 is 1 BC, so -43 is written as 0044. The caller adds the " BC" mark, since in a
    // timestamp it follows the time.
    appendPadded(out, year > 0 ? year : -(year - 1), 4);
    out->append('-');
    appendPadded(out, month, 2);
    out->append('-');
    appendPadded(out, day, 2);
    return true;
}

// "HH:MM:SS" and the fraction without its trailing zeros.
void appendTimeOfDay(QByteArray *out, qint64 micros)
{
    const qint64 seconds = micros / 1000000;
    qint64 fraction = micros % 1000000;
    appendPadded(out, seconds / 3600, 2);
    out->append(':');
    appendPadded(out, seconds / 60 % 60, 2);
    out->append(':');
    appendPadded(out, seconds % 60, 2);
    if (fraction == 0)
        return;
    int width = 6;
    // Ends because the fraction is not zero here. 1500 microseconds become 15 at width 4, written
    // as ".0015".
    while (fraction % 10 == 0) {
        fraction /= 10;
        --width;
    }
    out->append('.');
    appendPadded(out, fraction, width);
}

// After an 8-byte header come base-10000 digits, the first worth 10000 to the power of `weight`.
// 12345.67 has weight 1, scale 2 and the digits 1, 2345, 6700: "1" and "2345" are written, then
// "6700" is cut to "67".
bool numericText(const char *p, int len, QByteArray *out)
{
    if (len < 8)
        return false;
    const int ndigits = bigEndian<qint16>(p);
    const int weight = bigEndian<qint16>(p + 2);
    const quint16 sign = bigEndian<quint16>(p + 4);
    const int dscale = bigEndian<qint16>(p + 6);
    if (ndigits < 0 || dscale < 0 || len != 8 + 2 * ndigits)
        return false;
    switch (sign) {
    case 0xC000: *out = "NaN"; return true;
    case 0xD000: *out = "Infinity"; return true;
    case 0xF000: *out = "-Infinity"; return true;
    case 0x0000:
    case 0x4000: break;
    default: return false;
    }
    // Positions outside the sent digits count as zero. 10000 may arrive as the single digit 1 with
    // weight 1, and 0.00001234 has weight -2, so its fraction starts at position -1.
    const auto digit = [&](int d) -> int { return d >= 0 && d < ndigits ? bigEndian<qint16>(p + 8 + 2 * d) : 0; };
    if (sign == 0x4000)
        out->append('-');
    if (weight < 0) {
        out->append('0');
    } else {
        for (int d = 0; d <= weight; ++d) {
            const int v = digit(d);
            if (v < 0 || v > 9999)
                return false;
            if (d == 0)
                appendPadded(out, v, 1);
            else
                appendPadded(out, v, 4);
        }
    }
    if (dscale > 0) {
        out->append('.');
        // The fraction is written in whole groups of four, so it can run past the scale and is cut
        // back to this size.
        const qsizetype end = out->size() + dscale;
        for (int d = weight + 1, i = 0; i < dscale; ++d, i += 4) {
            const int v = digit(d);
            if (v < 0 || v > 9999)
                return false;
            appendPadded(out, v, 4);
        }
        out->truncate(end);
    }
    return true;
}

} // namespace

bool kzPgBinaryIsText(Oid type)
{
    switch (type) {
    case KzPgText:
    case KzPgVarchar:
    case KzPgBpchar:
    case KzPgName: return true;
    default: return false;
    }
}

bool kzPgBinaryReadable(Oid type)
{
    switch (type) {
    case KzPgBool:
    case KzPgBytea:
    case KzPgInt8:
    case KzPgInt2:
    case KzPgInt4:
    case KzPgOid:
    case KzPgDate:
    case KzPgTime:
    case KzPgTimestamp:
    case KzPgNumeric: return true;
    default: return kzPgBinaryIsText(type);
    }
}

bool kzPgBinaryAsText(Oid type, const char *p, int len, QByteArray *text)
{
    QByteArray &out = *text;
    out.clear();
    if (kzPgBinaryIsText(type)) {
        out = QByteArray(p, len);
        return true;
    }
    switch (type) {
    case KzPgBool:
        if (len != 1)
            return false;
        out = p[0] ? "t" : "f";
        return true;
    case KzPgBytea: {
        static const char hex[] = "0123456789abcdef";
        out.resize(2 + qsizetype(len) * 2);
        char *o = out.data();
        *o++ = '\\';
        *o++ = 'x';
        for (int i = 0; i < len; ++i) {
            // Unsigned, so that bytes from 0x80 up do not give a negative table index.
            const uchar b = uchar(p[i]);
            *o++ = hex[b >> 4];
            *o++ = hex[b & 15];
        }
        return true;
    }
    case KzPgInt2:
        if (len != 2)
            return false;
        out = QByteArray::number(bigEndian<qint16>(p));
        return true;
    case KzPgInt4:
        if (len != 4)
            return false;
        out = QByteArray::number(bigEndian<qint32>(p));
        return true;
    case KzPgOid:
        if (len != 4)
            return false;
        // Read as unsigned, or ids from 2147483648 up would come out negative.
        out = QByteArray::number(bigEndian<quint32>(p));
        return true;
    case KzPgInt8:
        if (len != 8)
            return false;
        out = QByteArray::number(bigEndian<qint64>(p));
        return true;
    case KzPgNumeric: return numericText(p, len, &out);
    case KzPgDate: {
        if (len != 4)
            return false;
        const qint32 days = bigEndian<qint32>(p);
        // The two extreme values stand for the infinities; appendDate would refuse both as out of
        // range.
        if (days == std::numeric_limits<qint32>::min()) {
            out = "-infinity";
            return true;
        }
        if (days == std::numeric_limits<qint32>::max()) {
            out = "infinity";
            return true;
        }
        bool bc = false;
        if (!appendDate(&out, days, &bc))
            return false;
        if (bc)
            out.append(" BC");
        return true;
    }
    case KzPgTime: {
        if (len != 8)
            return false;
        const qint64 micros = bigEndian<qint64>(p);
        // A full day is let through, since the type allows 24:00:00.
        if (micros < 0 || micros > kMicrosPerDay)
            return false;
        appendTimeOfDay(&out, micros);
        return true;
    }
    case KzPgTimestamp: {
        if (len != 8)
            return false;
        const qint64 stamp = bigEndian<qint64>(p);
        if (stamp == std::numeric_limits<qint64>::min()) {
            out = "-infinity";
            return true;
        }
        if (stamp == std::numeric_limits<qint64>::max()) {
            out = "infinity";
            return true;
        }
        qint64 days = stamp / kMicrosPerDay;
        qint64 micros = stamp % kMicrosPerDay;
        // Division rounds toward zero, so a stamp before 2000 needs its day moved back. A stamp of
        // -1 gives day -1 and 86399999999 microseconds: 1999-12-31 23:59:59.999999.
        if (micros < 0) {
            micros += kMicrosPerDay;
            --days;
        }
        bool bc = false;
        if (!appendDate(&out, days, &bc))
            return false;
        out.append(' ');
        appendTimeOfDay(&out, micros);
        if (bc)
            out.append(" BC");
        return true;
    }
    default: return false;
    }
}

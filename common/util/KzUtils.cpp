/*
 * Small stateless routines for keys, numbers, texts, addresses and scrambled settings, except that
 * ordered keys share a clock and a counter under a lock. The money text is built from decimal
 * digits rather than a double, with one helper for the digit word and one for the unit at each
 * position. The text search folds case through a table built once, and the two scrambling
 * functions step the same key sequence so that one undoes the other.
 */
#include "common/util/KzUtils.h"

#include "common/types/KzError.h"
#include "common/util/KzOrderedGuid.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

#include <cctype>
#include <cmath>
#include <mutex>

// --- Keys -------------------------------------------------------------------

QString NewGUIDText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString NewOrderedGUIDText()
{
    // The clock and the counter never go back within the process: a clock set
    // back, or more than 4,096 keys in one millisecond, borrow the next
    // millisecond.
    static std::mutex lock;
    // Last time and counter handed out, shared by all threads. Both are read and changed only
    // under the lock, otherwise two threads could take the same pair and lose the order.
    static quint64 lastMs = 0;
    static quint32 counter = 0;
    // Keeps 48 bits, the room the time has above the version digit and the counter.
    quint64 ms = quint64(QDateTime::currentMSecsSinceEpoch()) & 0xFFFFFFFFFFFFull;
    quint32 sequence = 0;
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Covers both the same millisecond and a clock that went back: the last time is kept and
        // only the counter moves. After counter 0xFFF the time goes one ahead and the counter
        // restarts at 0; later calls stay in this branch until the real clock has passed that
        // time.
        if (ms <= lastMs) {
            ms = lastMs;
            if (++counter > 0xFFF) {
                ++ms;
                counter = 0;
            }
        } else {
            counter = 0;
        }
        lastMs = ms;
        sequence = counter;
    }
    const quint64 random = QRandomGenerator::global()->generate64();
    // Time in the top 48 bits, then the version digit 7, then the 12-bit counter. The fixed-width
    // hex text therefore sorts by time first and counter second, and the random half never decides
    // between two keys of this process.
    const quint64 high = (ms << 16) | 0x7000u | sequence;
    // Sets the top two bits to binary 10, the variant mark, so the 17th hex digit is 8, 9, A or B;
    // the other 62 bits stay random.
    const quint64 low = (random & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    // Padding with zeros to 16 digits for each half is what keeps text order equal to number order
    // and the cuts below in place.
    const QString hex = QStringLiteral("%1%2").arg(high, 16, 16, QLatin1Char('0')).arg(low, 16, 16, QLatin1Char('0'));
    return (hex.left(8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20))
        .toUpper();
}

bool IsGUIDText(const QString &text)
{
    QString braced = text;
    if (!braced.contains(QLatin1Char('{')))
        braced = QLatin1Char('{') + braced + QLatin1Char('}');
    if (braced.size() != 38)
        return false;
    // Positions count from 1 and include the opening brace, so 10 is the character after the first
    // eight digits.
    for (const int position : {10, 15, 20, 25}) {
        if (braced.at(position - 1) != QLatin1Char('-'))
            return false;
    }
    return true;
}

// --- Numbers ----------------------------------------------------------------

double RoundDigits(double value, int digits)
{
    // The scale is an exact power of ten; std::nearbyint rounds half to even
    // in the default rounding mode and, unlike an integer cast, cannot overflow.
    double scale = 1.0;
    // Stops at 22 because 10^22 is the largest power of ten that a double holds exactly; more
    // digits are treated as 22.
    for (int i = 0; i < digits && i < 22; ++i)
        scale *= 10.0;
    // A half goes to the even neighbour: 0.125 with 2 digits becomes 12.5, then 12, and returns
    // 0.12.
    return std::nearbyint(value * scale) / scale;
}

bool IsInteger(const QString &text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}

QString IntToBinText(int value)
{
    // Unsigned, so that the shift brings in zeros and the loop ends for negative values too; -1
    // gives 32 ones.
    quint32 bits = static_cast<quint32>(value);
    QString digits;
    do {
        digits.prepend(QLatin1Char(bits & 1u ? '1' : '0'));
        bits >>= 1;
    } while (bits != 0);
    return digits + QLatin1Char(' ');
}

bool IsBitSet(int value, int mask)
{
    // mask & (mask - 1) clears the lowest set bit and is 0 only for a single bit: 6 & 5 leaves 4,
    // so 6 is refused.
    if (value <= 0 || mask < 1 || mask > 128 || (mask & (mask - 1)) != 0)
        return false;
    // Tested on the bits themselves, so values above 255 test the right bit.
    return (value & mask) != 0;
}

namespace {

QString conversionError(const QString &text)
{
    return QStringLiteral("“%1”不是有效的数值").arg(text);
}

// Adds one to a text of decimal digits.
QString incrementDigits(QString digits)
{
    int i = digits.size() - 1;
    while (i >= 0) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            return digits;
        }
    }
    // The carry ran through all digits, so the text grows by one: "99" becomes "100".
    return QLatin1Char('1') + digits;
}

// True for 7, 11, 15 and so on, the places whose unit names a whole group of four digits (万, 亿,
// 万亿). Position 3 also ends a group but is left out, because the caller writes 元 there itself.
bool isGroupPosition(int position)
{
    return position > 4 && (position + 1) % 4 == 0;
}

} // namespace

QString DigitToCapital(const QString &digit)
{
    static const char16_t *const capitals[] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};
    if (digit == QLatin1String("."))
        return QString();
    // isDigit also accepts digits of other scripts; the comparison with '9' shuts them out, as
    // they would index past the table.
    if (digit.size() != 1 || !digit.at(0).isDigit() || digit.at(0).unicode() > '9')
        throw KzError(conversionError(digit));
    return QString::fromUtf16(capitals[digit.at(0).unicode() - '0']);
}

QString MoneyUnitAt(int position)
{
    static const char16_t *const units[] = {u"分", u"角", u"",       u"拾", u"佰", u"仟", u"万",     u"拾",
                                            u"佰", u"仟", u"亿",     u"拾", u"佰", u"仟", u"万亿",   u"拾",
                                            u"佰", u"仟", u"亿亿",   u"拾", u"佰", u"仟", u"万亿亿", u"拾",
                                            u"佰", u"仟", u"亿亿亿", u"拾", u"佰", u"仟"};
    if (position < 1 || position > 30)
        return QString();
    return QString::fromUtf16(units[position - 1]);
}

QString AmountToCapital(const QString &text)
{
    // Runs before the checks that throw, so a stray character gives "ReadError!" even when the
    // text also has two points. An empty text passes this loop and reaches the throw.
    for (const QChar c : text) {
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return QStringLiteral("ReadError!");
    }
    const int point = text.indexOf(QLatin1Char('.'));
    if (text.isEmpty() || text == QLatin1String(".") || text.count(QLatin1Char('.')) > 1)
        throw KzError(conversionError(text));

    // The amount in whole cents, rounded on the decimal text itself so that
    // halves are exact (1.005 is a half, as written).
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // "1.005" gives "100", and its third decimal, 5, raises that to "101". Later decimals need no
    // look, since they cannot change which side of the half the amount is on.
    QString cents = whole + fraction.left(2).leftJustified(2, QLatin1Char('0'));
    if (fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5'))
        cents = incrementDigits(cents);
    int firstNonZero = 0;
    // Leading zeros go but the last digit stays: "0.05" makes "005" and then "5", which reads 伍分.
    while (firstNonZero < cents.size() - 1 && cents.at(firstNonZero) == QLatin1Char('0'))
        ++firstNonZero;
    const QString digits = cents.mid(firstNonZero);

    QString result;
    // zeroPending remembers zeros passed over, so that a run of them gives one 零, and only when a
    // non-zero digit follows. groupOpen tells that the current group has a digit but not yet its
    // unit. With 10.05 the digits are "1005": 壹拾, a zero dropped at 元, then a pending zero and 伍分,
    // giving 壹拾元零伍分.
    bool zeroPending = false;
    bool groupOpen = true;
    const int length = digits.size();
    for (int i = 0; i < length; ++i) {
        const int position = length - i;
        const QChar c = digits.at(i);
        if (c != QLatin1Char('0')) {
            if (zeroPending)
                result += QStringLiteral("零");
            result += DigitToCapital(QString(c)) + MoneyUnitAt(position);
            zeroPending = false;
            groupOpen = !isGroupPosition(position);
        } else {
            zeroPending = true;
            // A zero in the unit's place still needs the unit if the group had a digit: 100000
            // gives 壹拾万元整. A group of zeros alone stays closed and writes none, so 100000000 gives
            // 壹亿元整 without 万.
            if (isGroupPosition(position) && groupOpen) {
                result += MoneyUnitAt(position);
                zeroPending = false;
                groupOpen = false;
            }
        }
        if (position == 3) {
            result += QStringLiteral("元");
            zeroPending = false;
        }
    }
    if (digits.endsWith(QLatin1String("00")))
        result += QStringLiteral("整");
    return result;
}

// --- Texts ------------------------------------------------------------------

void SplitToStringList(const QString &separator, const QString &text, QStringList &list)
{
    list.clear();
    if (text.isEmpty())
        return;
    if (separator.isEmpty()) {
        list.append(text);
        return;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        list.append(text.mid(from, at - from));
        // Goes past the whole separator, so matches do not overlap: "aaa" split at "aa" gives an
        // empty piece and "a".
        from = at + separator.size();
    }
    if (from < text.size())
        list.append(text.mid(from));
}

QStringList SplitToArray(const QString &separator, const QString &text)
{
    QStringList pieces;
    SplitToStringList(separator, text, pieces);
    return pieces;
}

namespace {

// Upper-casing of code page 1251: ASCII and the Cyrillic letters of the page.
struct Cp1251Upper
{
    // Indexed by the unsigned byte. It starts as the identity, so bytes without a case pair
    // compare as themselves, and the later steps overwrite only the lower-case letters.
    unsigned char table[256];
    Cp1251Upper()
    {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<unsigned char>(i);
        for (int c = 'a'; c <= 'z'; ++c)
            table[c] = static_cast<unsigned char>(c - 'a' + 'A');
        for (int c = 0xE0; c <= 0xFF; ++c)
            table[c] = static_cast<unsigned char>(c - 0x20);
        // The first byte of each pair is folded to the second; these pairs are not 0x20 apart, so
        // the loop above cannot cover them.
        const unsigned char pairs[][2] = {{0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
                                          {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5},
                                          {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD}};
        for (const auto &pair : pairs)
            table[pair[0]] = pair[1];
    }
};

unsigned char foldCp1251(char c)
{
    // Built on the first call; C++ makes that initialisation safe between threads.
    static const Cp1251Upper upper;
    return upper.table[static_cast<unsigned char>(c)];
}

} // namespace

int PosTextFrom(const QByteArray &pattern, const QByteArray &text, int start)
{
    if (pattern.isEmpty() || text.isEmpty())
        return 0;
    const qsizetype first = qMax(start, 1) - 1;
    // Negative when the pattern is longer than the text, so the loop does not run and the result
    // is 0.
    const qsizetype last = text.size() - pattern.size();
    for (qsizetype i = first; i <= last; ++i) {
        qsizetype j = 0;
        while (j < pattern.size() && foldCp1251(text.at(i + j)) == foldCp1251(pattern.at(j)))
            ++j;
        if (j == pattern.size())
            return static_cast<int>(i + 1);
    }
    return 0;
}

// --- Addresses --------------------------------------------------------------

bool IsEmailAddress(const QString &text)
{
    const QString address = text.trimmed();
    const qsizetype at = address.indexOf(QLatin1Char('@')) + 1; // 1-based, 0 = none
    const qsizetype dot = address.indexOf(QLatin1Char('.')) + 1;
    const qsizetype length = address.size();
    // An address goes into protocol lines and headers: a control character
    // inside it (a line break decoded from a header) could end the line and
    // start a command of its own.
    for (const QChar c : address)
        if (c.category() == QChar::Other_Control)
            return false;
    return at >= 2 && at < length && dot >= 2 && dot < length && !address.contains(QLatin1Char(' ')) && dot != at + 1;
}

bool IsPublicAddress(const QString &address)
{
    static const char *const privatePrefixes[] = {"10.", "172.", "192.168.", "192.31.", "169.254.", "127.0."};
    for (const char *prefix : privatePrefixes) {
        if (address.startsWith(QLatin1String(prefix)))
            return false;
    }
    return true;
}

// --- Stored secrets ---------------------------------------------------------

namespace {
constexpr quint16 ScrambleMultiplier = 52845;
constexpr quint16 ScrambleIncrement = 22719;

quint16 nextScrambleKey(quint16 key, quint8 scrambled)
{
    return static_cast<quint16>((scrambled + key) * ScrambleMultiplier + ScrambleIncrement);
}
} // namespace

QString ScrambleText(const QString &text, quint16 key)
{
    QByteArray bytes = text.toUtf8();
    for (char &byte : bytes) {
        const auto scrambled = static_cast<quint8>(static_cast<quint8>(byte) ^ (key >> 8));
        byte = static_cast<char>(scrambled);
        // The next key comes from the scrambled byte, not the plain one, because that is the byte
        // both directions have at hand. Changing this step or its constants makes texts already
        // stored unreadable.
        key = nextScrambleKey(key, scrambled);
    }
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString UnscrambleText(const QString &hexText, quint16 key)
{
    const QByteArray hex = hexText.toLatin1();
    if (hex.size() % 2 != 0)
        throw KzError(QStringLiteral("加密文本格式错误"));
    // QByteArray::fromHex skips characters that are not hex, so without this check a damaged text
    // would shift its digits and decode to other bytes. An empty text passes and gives an empty
    // result.
    for (const char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw KzError(QStringLiteral("加密文本格式错误"));
    }
    QByteArray bytes = QByteArray::fromHex(hex);
    for (char &byte : bytes) {
        // Saved before the byte is overwritten, since the key step needs the scrambled value.
        const auto scrambled = static_cast<quint8>(byte);
        byte = static_cast<char>(scrambled ^ (key >> 8));
        key = nextScrambleKey(key, scrambled);
    }
    return QString::fromUtf8(bytes);
}

QStringList kzLatin1List(std::initializer_list<const char *> names)
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(names.size()));
    for (const char *name : names)
        out << QString::fromLatin1(name);
    return out;
}

#include "common/engine/TKzDataBase.h"

#include <charconv>
#include <functional>

#include "common/util/KzDatabaseAdmin.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMetaType>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QVarLengthArray>
#include <QtDebug>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <libpq-fe.h>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/engine/KzDbValue.h"
#include "common/engine/KzDeltaWriter.h"
#include "common/engine/KzEngineLog.h"
#include "common/engine/KzLiteStatements.h"
#include "common/engine/KzPgBinary.h"
#include "common/engine/KzPgStatements.h"
#include "common/engine/KzPgTextValue.h"
#include "common/engine/KzSqlSplit.h"
#include "common/packet/KzPacketStream.h"
#include "common/packet/PacketCodec.h"
#include "common/packet/PacketFormat.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

namespace {

// A failed statement's message with the statement after it; the message of a
// concurrent change stays as the user reads it.
QString withStatement(const QString &message, const QString &suffix)
{
    return message == kzConcurrentChangeMessage() ? message : message + suffix;
}

// Every statement may run at most this long (the engine's command time-out).
constexpr int kStatementTimeoutMs = 180 * 1000;

// A lock wait ends before the statement's own time-out.
int boundedLockWait(int ms)
{
    return qBound(1, ms, kStatementTimeoutMs - 1000);
}

// PostgreSQL type OIDs of the built-in types the engine reads.
enum PgOid : Oid {
    OidBool = 16,
    OidBytea = 17,
    OidName = 19,
    OidInt8 = 20,
    OidInt2 = 21,
    OidInt4 = 23,
    OidText = 25,
    OidOid = 26,
    OidFloat4 = 700,
    OidFloat8 = 701,
    OidBpchar = 1042,
    OidVarchar = 1043,
    OidDate = 1082,
    OidTime = 1083,
    OidTimestamp = 1114,
    OidTimestampTz = 1184,
    OidNumeric = 1700,
};

// Where a result column comes from, as the driver tells it.
struct ColumnSource
{
    QString name;
    QString table; // empty for a computed column
    QString column;
    KzFieldType nativeType = KzFieldType::Unknown;
    int nativeSize = 0;
};

bool hasUpper(const QString &s)
{
    for (const QChar c : s)
        if (c.isUpper())
            return true;
    return false;
}

// The field a result column becomes: the schema's spelling and type when the
// column is a schema column, else what the driver says.
KzFieldDef resolveField(const ColumnSource &src)
{
    const KzSchemaNames &names = KzSchemaNames::instance();
    KzFieldDef f;
    const KzTableDef *table = src.table.isEmpty() ? nullptr : names.table(src.table);
    const KzColumnDef *col = table ? table->column(src.column) : nullptr;
    if (col && src.name.compare(src.column, Qt::CaseInsensitive) == 0) {
        f.name = col->name;
    } else if (!hasUpper(src.name)) {
        // PostgreSQL folds unquoted aliases to lower case: give them back the
        // spelling the schema uses for that name.
        const QString spelled = names.columnSpelling(src.name);
        f.name = spelled.isEmpty() ? src.name : spelled;
    } else {
        f.name = src.name;
    }
    if (col) {
        f.type = col->type;
        f.size = col->type == KzFieldType::String ? col->size : 0;
        f.required = col->notNull;
    } else {
        f.type = src.nativeType;
        f.size = src.nativeType == KzFieldType::String ? src.nativeSize : 0;
    }
    return f;
}

[[noreturn]] void badValue(const KzFieldDef &f, const QByteArray &text)
{
    throw KzError(QStringLiteral("字段%1的值无法读取：%2").arg(f.name, QString::fromUtf8(text.left(64))));
}

QString textValue(const char *p, int len)
{
    if (len == 0)
        return QString(QLatin1String("")); // empty text, never null
    return QString::fromUtf8(p, len);
}

// A PostgreSQL text-format value as the field's type.
QVariant pgValue(const KzFieldDef &f, const char *p, int len)
{
    switch (f.type) {
    case KzFieldType::String:
    case KzFieldType::Memo:
    case KzFieldType::Unknown: return textValue(p, len);
    case KzFieldType::Smallint:
    case KzFieldType::Integer: {
        bool ok = false;
        const int v = QByteArray::fromRawData(p, len).toInt(&ok);
        if (!ok)
            badValue(f, QByteArray(p, len));
        return v;
    }
    case KzFieldType::Largeint: {
        bool ok = false;
        const qint64 v = QByteArray::fromRawData(p, len).toLongLong(&ok);
        if (!ok)
            badValue(f, QByteArray(p, len));
        return v;
    }
    case KzFieldType::Boolean:
        if (len == 1 && (p[0] == 't' || p[0] == '1'))
            return true;
        if (len == 1 && (p[0] == 'f' || p[0] == '0'))
            return false;
        {
            bool ok = false;
            const double v = QByteArray::fromRawData(p, len).toDouble(&ok);
            if (!ok)
                badValue(f, QByteArray(p, len));
            return v != 0;
        }
    case KzFieldType::Float: {
        bool ok = false;
        const double v = QByteArray::fromRawData(p, len).toDouble(&ok);
        if (!ok)
            badValue(f, QByteArray(p, len));
        return v;
    }
    case KzFieldType::Currency: {
        KzMoney m;
        if (!kzParseMoney(p, len, &m))
            badValue(f, QByteArray(p, len));
        return QVariant::fromValue(m);
    }
    case KzFieldType::Date:
    case KzFieldType::Time:
    case KzFieldType::DateTime: {
        const QDateTime d = kzParseDbDateTime(p, len);
        if (!d.isValid())
            badValue(f, QByteArray(p, len));
        return d;
    }
    case KzFieldType::Blob:
        if (len >= 2 && p[0] == '\\' && p[1] == 'x')
            return QByteArray::fromHex(QByteArray::fromRawData(p + 2, len - 2));
        return QByteArray(p, len);
    }
    return textValue(p, len);
}

// Whether a REAL can be carried as money (int64 units of 1/10000).
bool fitsMoney(double d)
{
    return std::isfinite(d) && std::fabs(d) < 9.2e14;
}

// Where the common values of a row go: a compact column (KzRowColumn) or a
// packet being written (PacketSink), both taking what the column holds.
struct PacketSink
{
    KzPacketStream &stream;
    template <typename T>
    void appendFixed(T v)
    {
        if constexpr (std::is_same_v<T, qint32>)
            stream.appendInt32(v);
        else if constexpr (std::is_same_v<T, qint64>)
            stream.appendInt64(v);
        else if constexpr (std::is_same_v<T, quint8>)
            stream.appendBool(v);
        else {
            static_assert(std::is_same_v<T, double>);
            stream.appendDouble(v);
        }
    }
};

// A date text straight into its column as the packet holds it; false where
// the value has to go the long way (another form, an error to report).
template <typename Sink>
bool appendDateText(Sink &column, const char *p, int len)
{
    qint64 ms = 0;
    if (!kzParseDbDateTimeMs(p, len, &ms) || ms < KzPacketFormat::MinDateMs || ms > KzPacketFormat::MaxDateMs)
        return false;
    column.template appendFixed<qint64>(ms);
    return true;
}

// What std::from_chars reads when it takes the whole text ('-'? digits, in
// range): up to 18 digits summed by hand, which is most of the cost of a
// column of numbers; longer texts (leading zeros) through from_chars.
template <typename T>
bool parseDecimalText(const char *p, int len, T *out)
{
    const bool negative = len > 0 && p[0] == '-';
    const int first = negative ? 1 : 0;
    if (len - first > 18) {
        const auto [end, ec] = std::from_chars(p, p + len, *out);
        return ec == std::errc() && end == p + len;
    }
    if (first == len)
        return false;
    quint64 v = 0;
    for (int i = first; i < len; ++i) {
        const unsigned d = unsigned(uchar(p[i])) - '0';
        if (d > 9)
            return false;
        v = v * 10 + d;
    }
    constexpr quint64 max = quint64(std::numeric_limits<T>::max());
    if (v > max + (negative ? 1 : 0))
        return false;
    *out = negative ? T(0 - v) : T(v);
    return true;
}

template <typename T, typename Sink>
bool appendDecimalText(Sink &column, const char *p, int len)
{
    T v = 0;
    if (!parseDecimalText(p, len, &v))
        return false;
    column.template appendFixed<T>(v);
    return true;
}

// A plain decimal double (what the server sends for a finite value) straight
// into its column; false for anything else (NaN, Infinity, spaces, a leading
// '+', a value out of range), which pgValue reads as before. Both reads round
// to the nearest double, so the value is the same either way.
template <typename Sink>
bool appendFloatText(Sink &column, const char *p, int len)
{
    for (int i = 0; i < len; ++i) {
        const char ch = p[i];
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == 'e' || ch == 'E'))
            return false;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(p, p + len, v);
    if (ec != std::errc() || end != p + len)
        return false;
    column.template appendFixed<double>(v);
    return true;
}

// The common PostgreSQL values straight into their column, holding what
// pgValue's value would be held as; false for every other text, which
// pgValue then reads (or refuses) as before.
template <typename Sink>
bool appendPgValue(Sink &column, KzFieldType type, const char *p, int len)
{
    switch (type) {
    case KzFieldType::Smallint:
    case KzFieldType::Integer: return appendDecimalText<qint32>(column, p, len);
    case KzFieldType::Largeint: return appendDecimalText<qint64>(column, p, len);
    case KzFieldType::Boolean:
        // 't'/'f' from a boolean column, '1'/'0' from the smallint flags
        // the schema reads as booleans.
        if (len != 1 || (p[0] != 't' && p[0] != 'f' && p[0] != '1' && p[0] != '0'))
            return false;
        column.template appendFixed<quint8>(p[0] == 't' || p[0] == '1' ? 1 : 0);
        return true;
    case KzFieldType::Float: return appendFloatText(column, p, len);
    case KzFieldType::Currency: {
        KzMoney m;
        if (!kzParseMoney(p, len, &m))
            return false;
        column.template appendFixed<qint64>(m.units());
        return true;
    }
    case KzFieldType::Date:
    case KzFieldType::Time:
    case KzFieldType::DateTime: return appendDateText(column, p, len);
    default: return false;
    }
}

// How one column of a PostgreSQL result goes into its packet column, chosen
// once per result so that a cell costs no choice of type. A column's nulls are
// counted and appended as a run just before its next value (or at the end),
// which leaves the column as appending them one by one would.
struct PgColumnFill
{
    using Append = bool (*)(KzRowColumn &column, const char *p, int len);
    // Straight into the column; false where the value has to go the long way.
    Append append = nullptr;
    // A one-character flag of a text-form result ("t", "0"...): read without
    // asking its length, the byte after it being the text's end.
    bool flag = false;
    qsizetype pendingNulls = 0;
    // The last cell was null: the next is asked whether it is null first, so
    // a column of nulls costs one question a cell rather than two.
    bool lastNull = false;
};

template <typename T>
bool appendDecimalCell(KzRowColumn &column, const char *p, int len)
{
    return appendDecimalText<T>(column, p, len);
}

bool appendTextCell(KzRowColumn &column, const char *p, int len)
{
    return column.appendIfUtf8(p, len);
}

bool appendFlagCell(KzRowColumn &column, const char *p, int len)
{
    return appendPgValue(column, KzFieldType::Boolean, p, len);
}

bool appendFloatCell(KzRowColumn &column, const char *p, int len)
{
    return appendFloatText(column, p, len);
}

// The usual numeric text ("-123.4500": up to 14 whole digits and 4
// decimals) as money's units; false for any other (more decimals to round,
// an exponent, no whole digits), which kzParseMoney reads.
bool parseUsualMoney(const char *p, int len, qint64 *units)
{
    const bool negative = len > 0 && p[0] == '-';
    int i = negative ? 1 : 0;
    const int wholeFrom = i;
    qint64 v = 0;
    for (; i < len && unsigned(uchar(p[i])) - '0' <= 9; ++i)
        v = v * 10 + (p[i] - '0');
    if (i == wholeFrom || i - wholeFrom > 14)
        return false;
    int decimals = 0;
    if (i < len && p[i] == '.')
        for (++i; i < len && decimals < 4 && unsigned(uchar(p[i])) - '0' <= 9; ++i, ++decimals)
            v = v * 10 + (p[i] - '0');
    if (i != len)
        return false;
    static constexpr qint64 kScaleOfDecimals[5] = {10000, 1000, 100, 10, 1};
    v *= kScaleOfDecimals[decimals];
    *units = negative ? -v : v;
    return true;
}

bool appendMoneyCell(KzRowColumn &column, const char *p, int len)
{
    qint64 units = 0;
    if (parseUsualMoney(p, len, &units)) {
        column.appendFixed<qint64>(units);
        return true;
    }
    return appendPgValue(column, KzFieldType::Currency, p, len);
}

bool appendDateCell(KzRowColumn &column, const char *p, int len)
{
    return appendDateText(column, p, len);
}

bool appendNoCell(KzRowColumn &, const char *, int)
{
    return false;
}

// The straight way of a column of `kind` holding values of `type`, as
// appendPgValue takes them.
PgColumnFill::Append pgCellAppendFor(KzCellKind kind, KzFieldType type)
{
    if (kind == KzCellKind::Text)
        return &appendTextCell;
    switch (type) {
    case KzFieldType::Smallint:
    case KzFieldType::Integer: return &appendDecimalCell<qint32>;
    case KzFieldType::Largeint: return &appendDecimalCell<qint64>;
    case KzFieldType::Boolean: return &appendFlagCell;
    case KzFieldType::Float: return &appendFloatCell;
    case KzFieldType::Currency: return &appendMoneyCell;
    case KzFieldType::Date:
    case KzFieldType::Time:
    case KzFieldType::DateTime: return &appendDateCell;
    default: return &appendNoCell;
    }
}

QVariant liteValue(const KzFieldDef &f, sqlite3_stmt *st, int col)
{
    const int kind = sqlite3_column_type(st, col);
    if (kind == SQLITE_NULL)
        return {};
    auto rawText = [&] {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
        return QByteArray(p ? p : "", sqlite3_column_bytes(st, col));
    };
    switch (f.type) {
    case KzFieldType::Unknown: // decided after the last row
        switch (kind) {
        case SQLITE_INTEGER: return qint64(sqlite3_column_int64(st, col));
        case SQLITE_FLOAT: return sqlite3_column_double(st, col);
        case SQLITE_BLOB: {
            const void *b = sqlite3_column_blob(st, col);
            return QByteArray(static_cast<const char *>(b), sqlite3_column_bytes(st, col));
        }
        default: {
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
            return textValue(p, sqlite3_column_bytes(st, col));
        }
        }
    case KzFieldType::String:
    case KzFieldType::Memo: {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
        return textValue(p, sqlite3_column_bytes(st, col));
    }
    case KzFieldType::Smallint:
    case KzFieldType::Integer:
        if (kind == SQLITE_TEXT) {
            bool ok = false;
            const int v = rawText().trimmed().toInt(&ok);
            if (!ok)
                badValue(f, rawText());
            return v;
        }
        return int(sqlite3_column_int64(st, col));
    case KzFieldType::Largeint:
        if (kind == SQLITE_TEXT) {
            bool ok = false;
            const qint64 v = rawText().trimmed().toLongLong(&ok);
            if (!ok)
                badValue(f, rawText());
            return v;
        }
        return qint64(sqlite3_column_int64(st, col));
    case KzFieldType::Boolean:
        if (kind == SQLITE_TEXT) {
            const QByteArray t = rawText().trimmed().toLower();
            if (t == "1" || t == "true" || t == "t")
                return true;
            if (t == "0" || t == "false" || t == "f")
                return false;
            badValue(f, t);
        }
        return sqlite3_column_double(st, col) != 0;
    case KzFieldType::Float:
        if (kind == SQLITE_TEXT) {
            bool ok = false;
            const double v = rawText().trimmed().toDouble(&ok);
            if (!ok)
                badValue(f, rawText());
            return v;
        }
        return sqlite3_column_double(st, col);
    case KzFieldType::Currency:
        if (kind == SQLITE_INTEGER) {
            const qint64 whole = sqlite3_column_int64(st, col);
            if (qAbs(whole) > std::numeric_limits<qint64>::max() / KzMoney::Scale)
                badValue(f, QByteArray::number(whole));
            return QVariant::fromValue(KzMoney::fromUnits(whole * KzMoney::Scale));
        }
        if (kind == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(st, col);
            if (!fitsMoney(d))
                badValue(f, QByteArray::number(d, 'g', 17));
            return QVariant::fromValue(KzMoney::fromDouble(d));
        }
        {
            const QByteArray t = rawText();
            KzMoney m;
            if (!kzParseMoney(t.constData(), int(t.size()), &m))
                badValue(f, t);
            return QVariant::fromValue(m);
        }
    case KzFieldType::Date:
    case KzFieldType::Time:
    case KzFieldType::DateTime: {
        const QByteArray t = rawText();
        const QDateTime d = kzParseDbDateTime(t.constData(), int(t.size()));
        if (!d.isValid())
            badValue(f, t);
        return d;
    }
    case KzFieldType::Blob: {
        const void *b = kind == SQLITE_BLOB ? sqlite3_column_blob(st, col) : sqlite3_column_text(st, col);
        return QByteArray(static_cast<const char *>(b), sqlite3_column_bytes(st, col));
    }
    }
    return {};
}

// Converts every value of column `c` (as SQLite gave it) to `type`: money,
// a date or a Boolean. False, with nothing changed, when a value does not fit.
bool convertColumn(KzRowTable &rows, int c, KzFieldType type)
{
    QVariantList converted;
    converted.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVariant v = rows.cell(r, c);
        if (!v.isValid()) {
            converted.append(v);
            continue;
        }
        const int id = v.metaType().id();
        switch (type) {
        case KzFieldType::Currency:
            if (id == QMetaType::LongLong) {
                const qint64 units = v.toLongLong();
                if (qAbs(units) > std::numeric_limits<qint64>::max() / KzMoney::Scale)
                    return false;
                converted.append(QVariant::fromValue(KzMoney::fromUnits(units * KzMoney::Scale)));
            } else if (id == QMetaType::Double) {
                if (!fitsMoney(v.toDouble()))
                    return false;
                converted.append(QVariant::fromValue(KzMoney::fromDouble(v.toDouble())));
            } else if (id == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                KzMoney m;
                if (!kzParseMoney(t.constData(), int(t.size()), &m))
                    return false;
                converted.append(QVariant::fromValue(m));
            } else {
                return false;
            }
            break;
        case KzFieldType::Boolean:
            if (id != QMetaType::LongLong && id != QMetaType::Double)
                return false;
            converted.append(v.toDouble() != 0);
            break;
        case KzFieldType::Date:
        case KzFieldType::Time:
        case KzFieldType::DateTime: {
            if (id != QMetaType::QString)
                return false;
            const QByteArray t = v.toString().toUtf8();
            const QDateTime d = kzParseDbDateTime(t.constData(), int(t.size()));
            if (!d.isValid())
                return false;
            converted.append(d);
            break;
        }
        default: return false;
        }
    }
    rows.replaceColumn(c, converted);
    return true;
}

// A bind value in its database form.
struct BindValue
{
    enum Kind { Null, Int, Double, Text, Blob } kind = Null;
    qint64 i = 0;
    double d = 0;
    QByteArray bytes; // UTF-8 text or blob bytes
};

// PostgreSQL cuts a text at U+0000 and SQLite keeps it where no reader
// expects it: such a text is refused on both rather than stored cut.
void refuseNulCharacter(const QString &text)
{
    if (text.contains(QChar(0)))
        throw KzError(QStringLiteral("文本中含有空字符（U+0000），不能保存或查询！"));
}

// SQLite keeps money as REAL: an amount the double cannot hold to the fourth
// decimal would come back with other cents, so it is refused.
void refuseInexactMoney(const KzMoney &m)
{
    KzMoney back;
    if (!KzMoney::fromDouble(m.toDouble(), &back) || back != m)
        throw KzError(QStringLiteral("金额%1超出本地数据库能精确保存的范围！").arg(m.toString()));
}

BindValue toBind(const QVariant &v, KzDialect dialect)
{
    BindValue b;
    if (kzIsNull(v))
        return b;
    const int type = v.metaType().id();
    if (type == qMetaTypeId<KzMoney>()) {
        const KzMoney m = v.value<KzMoney>();
        if (dialect == KzDialect::SQLite) {
            refuseInexactMoney(m);
            b.kind = BindValue::Double;
            b.d = m.toDouble();
        } else {
            b.kind = BindValue::Text;
            b.bytes = m.toString().toUtf8();
        }
        return b;
    }
    switch (type) {
    case QMetaType::Bool:
        b.kind = BindValue::Int;
        b.i = v.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        b.kind = BindValue::Int;
        b.i = v.toLongLong();
        break;
    case QMetaType::ULongLong:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw KzError(QStringLiteral("参数值超出范围！"));
        b.kind = BindValue::Int;
        b.i = qint64(v.toULongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b.kind = BindValue::Double;
        b.d = v.toDouble();
        break;
    case QMetaType::QString: {
        const QString text = v.toString();
        refuseNulCharacter(text);
        b.kind = BindValue::Text;
        b.bytes = text.toUtf8();
        break;
    }
    case QMetaType::QDateTime:
        b.kind = BindValue::Text;
        b.bytes = kzFormatDbDateTime(v.toDateTime()).toUtf8();
        break;
    case QMetaType::QDate:
        b.kind = BindValue::Text;
        b.bytes = kzFormatDbDateTime(kzWallClock(v.toDate())).toUtf8();
        break;
    case QMetaType::QTime:
        b.kind = BindValue::Text;
        b.bytes = kzFormatDbDateTime(kzWallClock(QDate(1899, 12, 30), v.toTime())).toUtf8();
        break;
    case QMetaType::QByteArray:
        b.kind = BindValue::Blob;
        b.bytes = v.toByteArray();
        break;
    default: throw KzError(QStringLiteral("不支持的参数类型：%1").arg(QString::fromLatin1(v.metaType().name())));
    }
    return b;
}

} // namespace

// ---------------------------------------------------------------- PostgreSQL

namespace {

// The columns of a result that came in binary form (a result carrying
// bytes): bytes are taken as they are, every other value is read from the
// text the server sends for it in text form, so it reads as before.
struct BinaryColumns
{
    std::vector<Oid> types; // per column; InvalidOid where the column is text
    bool any = false;

    // Most results come in text form: their table of types is left empty
    // (nothing asks it while `any` is false).
    explicit BinaryColumns(PGresult *r)
    {
        const int cols = PQnfields(r);
        for (int c = 0; c < cols; ++c) {
            if (PQfformat(r, c) != 1)
                continue;
            if (!any)
                types.assign(std::size_t(cols), InvalidOid);
            types[std::size_t(c)] = PQftype(r, c);
            any = true;
        }
    }
    bool bytes(int c) const { return types[std::size_t(c)] == KzPgBytea; }
    // Points `value`/`length` at the value's text form (in `scratch` unless
    // the bytes are the text already).
    void asText(int c, const KzFieldDef &f, const char **value, int *length, QByteArray *scratch) const
    {
        const Oid type = types[std::size_t(c)];
        if (type == InvalidOid || kzPgBinaryIsText(type))
            return;
        if (!kzPgBinaryAsText(type, *value, *length, scratch))
            badValue(f, QByteArray(*value, qMin(*length, 32)).toHex());
        *value = scratch->constData();
        *length = int(scratch->size());
    }
};

} // namespace

struct TKzDataBase::Pg
{
    PGconn *conn = nullptr;
    // table OID -> (table name, attribute number -> column name)
    QHash<Oid, QPair<QString, QHash<int, QString>>> origins;
    KzPgStatements statements;
    bool prepared = false; // the statement now running may be a named one
    // Texts whose results carry bytes (bytea): their results are asked for
    // in binary form (KzPgBinary.h), learnt from the text's first result.
    QSet<QByteArray> binaryTexts;
    static constexpr qsizetype kMaxBinaryTexts = 256;
    // The fields of the results seen, by their columns' description: a list
    // read again and again resolves its columns' names and types once.
    QHash<QByteArray, QList<KzFieldDef>> fieldsSeen;
    static constexpr qsizetype kMaxFieldsSeen = 256;

    ~Pg() { close(); }
    void close()
    {
        if (conn)
            PQfinish(conn);
        conn = nullptr;
        origins.clear();
        statements.reset();
        binaryTexts.clear();
        fieldsSeen.clear();
    }

    QString lastError(PGresult *r = nullptr) const
    {
        const char *m = r ? PQresultErrorMessage(r) : nullptr;
        if (!m || !*m)
            m = PQerrorMessage(conn);
        return QString::fromUtf8(m).trimmed();
    }

    // The message of a failed statement. A deadlock or a serialization
    // failure means that another user's unit changed the same rows at the
    // same moment: the user is told to refresh and try again, and the
    // database's own text goes to the log.
    QString failureOf(PGresult *r) const
    {
        const QString raw = lastError(r);
        const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        if (state && qstrcmp(state, "55P03") == 0) {
            qCWarning(kzEngineLog).noquote() << "lock wait ended:" << raw;
            return kzLockBusyMessage();
        }
        if (!state || (qstrcmp(state, "40P01") != 0 && qstrcmp(state, "40001") != 0))
            return raw;
        qCWarning(kzEngineLog).noquote() << "concurrent change:" << raw;
        return kzConcurrentChangeMessage();
    }

    // A statement's parameters as libpq takes them. Every statement builds
    // them, nearly always with a few values: those stay in place instead of
    // in four allocations (the types are the statement cache's key, which
    // takes a vector).
    struct Params
    {
        QVarLengthArray<BindValue, 4> values;
        QVarLengthArray<const char *, 8> ptrs;
        QVarLengthArray<int, 8> lengths, formats;
        std::vector<Oid> types;

        Params(const QVariantList &binds, KzDialect dialect)
        {
            const int n = int(binds.size());
            values.reserve(n);
            ptrs.resize(n);
            lengths.resize(n);
            formats.resize(n);
            types.resize(n);
            for (int i = 0; i < n; ++i) {
                values.push_back(toBind(binds.at(i), dialect));
                BindValue &b = values.back();
                switch (b.kind) {
                case BindValue::Null: ptrs[i] = nullptr; break;
                case BindValue::Int: b.bytes = QByteArray::number(b.i); break;
                // The shortest text that reads back as the same double: 100.1,
                // not 100.09999999999999, which a numeric column compares as less.
                case BindValue::Double: b.bytes = QByteArray::number(b.d, 'g', QLocale::FloatingPointShortest); break;
                default: break;
                }
                if (b.kind != BindValue::Null)
                    ptrs[i] = b.bytes.constData() ? b.bytes.constData() : "";
                lengths[i] = int(b.bytes.size());
                formats[i] = b.kind == BindValue::Blob ? 1 : 0;
                types[i] = b.kind == BindValue::Blob ? Oid(OidBytea) : Oid(0);
            }
        }
        int count() const { return int(values.size()); }
    };

    PGresult *run(const KzSqlStatement &st, KzDialect dialect)
    {
        finishQueued(); // answers still owed come first, in order
        const Params params(st.binds, dialect);
        const int n = params.count();
        const QByteArray sql = st.text.toUtf8();
        const int format = binaryTexts.contains(sql) ? 1 : 0;
        KzPgStatements::Use use;
        if (prepared && preparesWithRun(sql))
            use = statements.useFor(conn, sql, params.types);
        else if (prepared)
            use.name = statements.nameFor(conn, sql, params.types);
        const QByteArray &name = use.name;
        QElapsedTimer clock;
        clock.start();
        PGresult *r = use.prepareNow ? prepareAndRun(sql, name, params, format)
            : name.isEmpty()         ? PQexecParams(conn, sql.constData(), n, params.types.data(), params.ptrs.data(),
                                                    params.lengths.data(), params.formats.data(), format)
                             : PQexecPrepared(conn, name.constData(), n, params.ptrs.data(), params.lengths.data(),
                                              params.formats.data(), format);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const QString message = failureOf(r);
            const bool stalePlan = !name.isEmpty() && outdatedPlan(r);
            PQclear(r);
            if (stalePlan) {
                // A table of the statement changed shape since it was
                // prepared: prepare it afresh. Outside a transaction nothing
                // was spoilt, so the text runs again at once.
                statements.forget(conn, name);
                binaryTexts.remove(sql);
                if (PQtransactionStatus(conn) == PQTRANS_IDLE) {
                    const bool was = std::exchange(prepared, false);
                    PGresult *again = nullptr;
                    try {
                        again = run(st, dialect);
                    } catch (...) {
                        prepared = was;
                        throw;
                    }
                    prepared = was;
                    return again;
                }
            }
            throw KzError(message);
        }
        if (name.isEmpty() && changesTables(sql)) {
            statements.forgetAll(conn);
            binaryTexts.clear();
            fieldsSeen.clear();
        } else if (prepared) {
            // every run is timed; runs by name alone are judged (the first
            // runs also plan)
            statements.ran(conn, sql, params.types, clock.elapsed(), !name.isEmpty() && !use.prepareNow,
                           [&] { return planningMs(sql, params); });
        }
        if (status == PGRES_TUPLES_OK && !learnFormat(sql, r, format)) {
            // The text's columns are no longer those its binary form was
            // chosen for (another connection changed a table): the query
            // (only plain queries are asked for in binary form) runs again
            // in text form.
            PQclear(r);
            return run(st, dialect);
        }
        return r;
    }

    // The server's planning time of `sql` with the values of `params`, in
    // milliseconds, asked by EXPLAIN (which plans without running). Outside
    // a transaction only: an EXPLAIN the server refused inside one would
    // spoil it.
    double planningMs(const QByteArray &sql, const Params &params)
    {
        if (PQtransactionStatus(conn) != PQTRANS_IDLE)
            return KzPgStatements::kPlanningNotNow;
        const QByteArray explain = "explain (costs off, summary) " + sql;
        PGresult *r = PQexecParams(conn, explain.constData(), params.count(), params.types.data(), params.ptrs.data(),
                                   params.lengths.data(), params.formats.data(), 0);
        double ms = KzPgStatements::kPlanningUnknown;
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            static const QByteArray label("Planning Time: ");
            for (int row = PQntuples(r) - 1; row >= 0 && ms < 0; --row) {
                const QByteArray line = QByteArray(PQgetvalue(r, row, 0)).trimmed();
                bool ok = false;
                const double value =
                    line.startsWith(label) ? line.mid(label.size()).split(' ').value(0).toDouble(&ok) : 0;
                if (ok)
                    ms = value;
            }
        } else {
            qCInfo(kzEngineLog).noquote() << "no planning time:" << failureOf(r) << sql;
        }
        PQclear(r);
        return ms;
    }

    // Whether every column of a result can be read in binary form, and
    // whether one of them carries bytes.
    static void binaryColumns(PGresult *r, bool *readable, bool *bytes)
    {
        *readable = true;
        *bytes = false;
        for (int c = 0; c < PQnfields(r); ++c) {
            const Oid type = PQftype(r, c);
            *bytes = *bytes || type == KzPgBytea;
            *readable = *readable && kzPgBinaryReadable(type);
        }
    }

    // Notes whether the text's results are to come in binary form: plain
    // queries whose results carry bytes, when every column can be read so.
    // False when a result came in binary form with a column that cannot be
    // read.
    bool learnFormat(const QByteArray &sql, PGresult *r, int format)
    {
        bool readable = false, bytes = false;
        binaryColumns(r, &readable, &bytes);
        if (format == 1 && !readable) {
            binaryTexts.remove(sql);
            return false;
        }
        if (format == 0 && readable && bytes && sendsNoChange(sql)) {
            if (binaryTexts.size() >= kMaxBinaryTexts)
                binaryTexts.clear();
            binaryTexts.insert(sql);
        } else if (format == 1 && !bytes) {
            binaryTexts.remove(sql);
        }
        return true;
    }

    static QByteArray head(const QByteArray &sql, int length) { return sql.trimmed().left(length).toLower(); }

    // A plain query: running it again changes nothing.
    static bool sendsNoChange(const QByteArray &sql) { return head(sql, 6) == "select"; }

    // The statements whose preparing goes with their run in one pipeline:
    // queries and row changes (what runs in a transaction block anyway).
    static bool preparesWithRun(const QByteArray &sql)
    {
        const QByteArray h = head(sql, 6);
        return h == "select" || h == "insert" || h == "update" || h == "delete" || h.startsWith("with");
    }

    // Prepares `sql` under `name` and runs it in one round trip (the prepare
    // and the run sent in one pipeline). The run's result is answered as
    // PQexecPrepared answers it; a refused prepare raises the server's text.
    PGresult *prepareAndRun(const QByteArray &sql, const QByteArray &name, const Params &params, int format)
    {
        if (PQenterPipelineMode(conn) != 1) {
            statements.refused(sql, params.types);
            throw KzError(lastError());
        }
        const int n = params.count();
        bool lost = PQsendPrepare(conn, name.constData(), sql.constData(), n, params.types.data()) != 1
            || PQsendQueryPrepared(conn, name.constData(), n, params.ptrs.data(), params.lengths.data(),
                                   params.formats.data(), format)
                != 1
            || PQpipelineSync(conn) != 1;
        // One statement's answer: its result, then the end of it.
        const auto answer = [&]() -> PGresult * {
            if (lost)
                return nullptr;
            PGresult *r = PQgetResult(conn);
            if (!r) {
                lost = true;
                return nullptr;
            }
            while (PGresult *more = PQgetResult(conn))
                PQclear(more);
            return r;
        };
        PGresult *prepare = answer();
        PGresult *result = answer();
        if (!lost) {
            PGresult *sync = PQgetResult(conn); // the pipeline's end
            lost = !sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC;
            PQclear(sync);
        }
        const bool prepareOk = prepare && PQresultStatus(prepare) == PGRES_COMMAND_OK;
        const QString message = prepareOk ? QString() : lastError(prepare);
        PQclear(prepare);
        PQexitPipelineMode(conn);
        if (!prepareOk || lost || !result) {
            PQclear(result);
            statements.refused(sql, params.types);
            throw KzError(message.isEmpty() ? lastError() : message);
        }
        statements.prepared(sql, params.types, name);
        return result;
    }

    // "cached plan must not change result type" and its kin.
    static bool outdatedPlan(PGresult *r)
    {
        const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        return state && qstrcmp(state, "0A000") == 0;
    }

    // DDL that may change what a prepared statement returns.
    static bool changesTables(const QByteArray &sql)
    {
        const QByteArray head = sql.trimmed().left(6).toLower();
        return head.startsWith("alter") || head.startsWith("drop") || head.startsWith("create");
    }

    // Statements sent ahead in pipeline mode, answered in order by
    // finishQueued(). A statement whose text is not prepared yet ends the
    // pipeline first: preparing it takes a round trip of its own.
    struct Queued
    {
        std::function<void(qint64)> checked;
        QString errorSuffix;
    };
    std::vector<Queued> queued;
    bool piping = false;
    static constexpr std::size_t kMaxQueued = 256; // answers waiting stay small

    void queue(const KzSqlStatement &st, KzDialect dialect, Queued entry)
    {
        const Params params(st.binds, dialect);
        const QByteArray sql = st.text.toUtf8();
        QByteArray name = statements.preparedName(sql, params.types);
        if (name.isEmpty()) {
            finishQueued();
            const bool was = std::exchange(prepared, false);
            PGresult *r = nullptr;
            try {
                name = statements.nameFor(conn, sql, params.types);
                if (name.isEmpty())
                    r = run(st, dialect); // its first use runs unprepared
            } catch (const KzError &e) {
                prepared = was;
                throw KzError(withStatement(e.message(), entry.errorSuffix));
            }
            prepared = was;
            if (r) {
                const qint64 affected = QByteArray(PQcmdTuples(r)).toLongLong();
                PQclear(r);
                entry.checked(affected);
                return;
            }
        }
        if (!piping) {
            if (PQenterPipelineMode(conn) != 1)
                throw KzError(lastError());
            piping = true;
        }
        if (PQsendQueryPrepared(conn, name.constData(), params.count(), params.ptrs.data(), params.lengths.data(),
                                params.formats.data(), 0)
            != 1) {
            const QString message = lastError();
            finishQuietly();
            throw KzError(message + entry.errorSuffix);
        }
        queued.push_back(std::move(entry));
        if (queued.size() >= kMaxQueued)
            finishQueued();
    }

    // Syncs a pipeline of `sent` statements, reads their answers in order and
    // leaves pipeline mode. Each statement that ran goes to `ran` (what it
    // raises is that statement's failure); `failed` words a statement's own
    // error. The first failure is answered (empty: none); after it the
    // server skipped the rest.
    QString endPipeline(std::size_t sent, const std::function<void(std::size_t, PGresult *)> &ran,
                        const std::function<QString(std::size_t, PGresult *)> &failed)
    {
        QString failure;
        bool lost = PQpipelineSync(conn) != 1;
        for (std::size_t i = 0; i < sent && !lost; ++i) {
            PGresult *r = PQgetResult(conn);
            if (!r) {
                lost = true;
                break;
            }
            const ExecStatusType status = PQresultStatus(r);
            if (failure.isEmpty()) {
                if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                    try {
                        ran(i, r);
                    } catch (const KzError &e) {
                        failure = e.message();
                    }
                } else {
                    failure = failed(i, r);
                }
            }
            PQclear(r);
            while ((r = PQgetResult(conn)) != nullptr) // the end of this statement's answer
                PQclear(r);
        }
        if (!lost) {
            PGresult *sync = PQgetResult(conn); // the pipeline's end
            lost = !sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC;
            PQclear(sync);
        }
        if (lost && failure.isEmpty())
            failure = lastError();
        PQexitPipelineMode(conn);
        return failure;
    }

    // Takes every answer of the pipeline and leaves pipeline mode; raises the
    // first failure (a statement's error, or what its check raised), after
    // which the server skipped the rest.
    void finishQueued()
    {
        if (!piping)
            return;
        const QString failure = endPipeline(
            queued.size(),
            [this](std::size_t i, PGresult *r) { queued[i].checked(QByteArray(PQcmdTuples(r)).toLongLong()); },
            [this](std::size_t i, PGresult *r) { return withStatement(failureOf(r), queued[i].errorSuffix); });
        queued.clear();
        piping = false;
        if (!failure.isEmpty())
            throw KzError(failure);
    }

    // A batch's statements sent in one pipeline inside an open transaction:
    // one round trip to the server instead of one a statement. The first
    // failure is raised (the server skipped the rest and the transaction is
    // spoilt either way, as it would be statement by statement). Outside a
    // transaction each statement keeps its own commit, so callers there go
    // one by one. `completed` counts the statements that ran; the affected
    // rows of the last are answered.
    bool canPipeline(const QList<KzSqlStatement> &batch) const
    {
        if (batch.size() < 2 || piping || PQtransactionStatus(conn) != PQTRANS_INTRANS)
            return false;
        for (const KzSqlStatement &st : batch)
            if (changesTables(st.text.toUtf8()))
                return false;
        return true;
    }

    qint64 runPipelined(const QList<KzSqlStatement> &batch, KzDialect dialect, quint64 &completed)
    {
        if (PQenterPipelineMode(conn) != 1)
            throw KzError(lastError());
        QString failure;
        qsizetype sent = 0;
        for (const KzSqlStatement &st : batch) {
            const Params params(st.binds, dialect);
            const QByteArray sql = st.text.toUtf8();
            if (PQsendQueryParams(conn, sql.constData(), params.count(), params.types.data(), params.ptrs.data(),
                                  params.lengths.data(), params.formats.data(), 0)
                != 1) {
                failure = lastError();
                break;
            }
            ++sent;
        }
        qint64 affected = 0;
        const QString answer = endPipeline(
            std::size_t(sent),
            [&](std::size_t, PGresult *r) {
                affected = QByteArray(PQcmdTuples(r)).toLongLong();
                ++completed;
            },
            [this](std::size_t, PGresult *r) { return failureOf(r); });
        if (failure.isEmpty())
            failure = answer;
        if (!failure.isEmpty())
            throw KzError(failure);
        return affected;
    }

    // COPY of text rows: each value as its parameter text (bytes as a
    // bytea literal), escaped as COPY's text format wants it.
    static void appendCopyField(QByteArray &out, const BindValue &b)
    {
        switch (b.kind) {
        case BindValue::Null: out += "\\N"; return;
        case BindValue::Int: {
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof digits, b.i);
            out.append(digits, written.ptr - digits);
            return;
        }
        case BindValue::Double: out += QByteArray::number(b.d, 'g', QLocale::FloatingPointShortest); return;
        case BindValue::Blob: out += "\\\\x" + b.bytes.toHex(); return;
        case BindValue::Text: break;
        }
        // Texts go in stretches between the characters COPY wants escaped.
        const char *from = b.bytes.constData();
        const char *const end = from + b.bytes.size();
        for (const char *p = from; p < end; ++p) {
            const char *escaped = *p == '\\' ? "\\\\"
                : *p == '\n'                 ? "\\n"
                : *p == '\r'                 ? "\\r"
                : *p == '\t'                 ? "\\t"
                                             : nullptr;
            if (!escaped)
                continue;
            out.append(from, p - from);
            out.append(escaped, 2);
            from = p + 1;
        }
        out.append(from, end - from);
    }

    void copyIn(const QByteArray &command, const QVariantList &values, int columnCount, KzDialect dialect)
    {
        finishQueued();
        PGresult *start = PQexec(conn, command.constData());
        if (PQresultStatus(start) != PGRES_COPY_IN) {
            const QString message = failureOf(start);
            PQclear(start);
            throw KzError(message);
        }
        PQclear(start);
        // Small pieces, so that the server starts on the first rows while
        // the next are written.
        constexpr qsizetype kChunk = 32 * 1024;
        QByteArray chunk;
        chunk.reserve(kChunk + 4096);
        QString failure;
        try {
            for (qsizetype i = 0; i < values.size() && failure.isEmpty(); ++i) {
                appendCopyField(chunk, toBind(values.at(i), dialect));
                chunk += (i + 1) % columnCount == 0 ? '\n' : '\t';
                if (chunk.size() >= kChunk || i + 1 == values.size()) {
                    if (PQputCopyData(conn, chunk.constData(), int(chunk.size())) != 1)
                        failure = lastError();
                    chunk.resize(0); // keeps its room for the next piece
                }
            }
        } catch (const KzError &e) {
            failure = e.message();
        }
        // A refused value ends the COPY as failed, so that nothing of it stays.
        const bool sent = failure.isEmpty();
        if (PQputCopyEnd(conn, sent ? nullptr : "refused") != 1 && failure.isEmpty())
            failure = lastError();
        while (PGresult *r = PQgetResult(conn)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && failure.isEmpty())
                failure = failureOf(r);
            PQclear(r);
        }
        if (!failure.isEmpty())
            throw KzError(failure);
    }

    // Ends a pipeline that is being given up; its errors no longer matter.
    void finishQuietly() noexcept
    {
        try {
            finishQueued();
        } catch (...) {
        }
    }

    // Where the columns of the tables not known yet come from, for all of
    // them in one look-up; kept for the connection.
    void loadOrigins(const QList<Oid> &tables)
    {
        QByteArray list = "{";
        for (const Oid table : tables) {
            if (list.size() > 1)
                list.append(',');
            list.append(QByteArray::number(table));
        }
        list.append('}');
        const char *params[1] = {list.constData()};
        PGresult *r = PQexecParams(conn,
                                   "select a.attrelid, c.relname, a.attnum, a.attname from pg_attribute a "
                                   "join pg_class c on c.oid = a.attrelid where a.attrelid = any($1::oid[]) "
                                   "and a.attnum > 0",
                                   1, nullptr, params, nullptr, nullptr, 0);
        QHash<Oid, QPair<QString, QHash<int, QString>>> found;
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r); ++i) {
                auto &entry = found[Oid(strtoul(PQgetvalue(r, i, 0), nullptr, 10))];
                entry.first = QString::fromUtf8(PQgetvalue(r, i, 1));
                entry.second.insert(atoi(PQgetvalue(r, i, 2)), QString::fromUtf8(PQgetvalue(r, i, 3)));
            }
        }
        PQclear(r);
        for (const Oid table : tables)
            origins.insert(table, found.value(table));
    }

    // The fields of a result, as its packet describes them.
    QList<KzFieldDef> fieldsOf(PGresult *r)
    {
        QByteArray described;
        const int count = PQnfields(r);
        // Made on every read: its room is set aside once instead of growing
        // column by column (room for names of 32 bytes; longer ones grow it).
        described.reserve(qsizetype(count) * (4 * qsizetype(sizeof(quint32)) + 33));
        for (int c = 0; c < count; ++c) {
            const quint32 numbers[4] = {quint32(PQftable(r, c)), quint32(PQftablecol(r, c)), quint32(PQftype(r, c)),
                                        quint32(PQfmod(r, c))};
            described.append(reinterpret_cast<const char *>(numbers), sizeof numbers);
            described.append(PQfname(r, c)).append('\0');
        }
        const auto seen = fieldsSeen.constFind(described);
        if (seen != fieldsSeen.constEnd())
            return *seen;
        const QList<KzFieldDef> fields = resolveFieldsOf(r);
        if (fieldsSeen.size() >= kMaxFieldsSeen)
            fieldsSeen.clear();
        fieldsSeen.insert(described, fields);
        return fields;
    }

    QList<KzFieldDef> resolveFieldsOf(PGresult *r)
    {
        QList<KzFieldDef> fields;
        const int cols = PQnfields(r);
        fields.reserve(cols);
        QList<Oid> unknown;
        for (int c = 0; c < cols; ++c) {
            const Oid table = PQftable(r, c);
            if (table != InvalidOid && !origins.contains(table) && !unknown.contains(table))
                unknown.append(table);
        }
        if (!unknown.isEmpty())
            loadOrigins(unknown);
        for (int c = 0; c < cols; ++c) {
            ColumnSource src;
            src.name = QString::fromUtf8(PQfname(r, c));
            const Oid table = PQftable(r, c);
            if (table != InvalidOid) {
                const auto &o = origins.value(table);
                src.table = o.first;
                src.column = o.second.value(PQftablecol(r, c));
            }
            const int mod = PQfmod(r, c);
            switch (PQftype(r, c)) {
            case OidBool: src.nativeType = KzFieldType::Boolean; break;
            case OidBytea: src.nativeType = KzFieldType::Blob; break;
            case OidInt8: src.nativeType = KzFieldType::Largeint; break;
            case OidInt2: src.nativeType = KzFieldType::Smallint; break;
            case OidInt4:
            case OidOid: src.nativeType = KzFieldType::Integer; break;
            case OidFloat4:
            case OidFloat8: src.nativeType = KzFieldType::Float; break;
            case OidNumeric: src.nativeType = KzFieldType::Currency; break;
            case OidDate: src.nativeType = KzFieldType::Date; break;
            case OidTime: src.nativeType = KzFieldType::Time; break;
            case OidTimestamp:
            case OidTimestampTz: src.nativeType = KzFieldType::DateTime; break;
            case OidName:
                src.nativeType = KzFieldType::String;
                src.nativeSize = 64;
                break;
            case OidVarchar:
            case OidBpchar:
                if (mod > 4) {
                    src.nativeType = KzFieldType::String;
                    src.nativeSize = mod - 4;
                } else {
                    src.nativeType = KzFieldType::Memo;
                }
                break;
            default: src.nativeType = KzFieldType::Memo; break;
            }
            fields.append(resolveField(src));
        }
        return fields;
    }

    KzDataPacket packet(PGresult *r)
    {
        KzDataPacket p;
        p.fields = fieldsOf(r);
        const int cols = PQnfields(r);
        // Straight into the columns: texts as the UTF-8 the server sent,
        // other values through their QVariant on the stack.
        const int rows = PQntuples(r);
        QList<KzFieldType> types;
        for (const KzFieldDef &f : std::as_const(p.fields))
            types.append(f.type);
        p.rows.beginColumns(types, rows);
        KzRowColumn *columns = p.rows.columnsForFilling();
        // The result holds every value already: each bytes column's room is
        // set aside at once from its values' lengths, so no column grows.
        // Summed row by row, as libpq keeps them: column by column the pass
        // went through every row's memory once per column, mostly missing
        // the cache on a large answer. Text columns are left out: they start
        // by holding each distinct text once, and one that gives that up
        // sets its room aside itself, so room counted here for them went
        // unused while the pass cost a look at every one of their cells.
        std::vector<int> textColumns;
        for (int c = 0; c < cols; ++c)
            if (columns[c].kind == KzCellKind::Bytes)
                textColumns.push_back(c);
        std::vector<qsizetype> textBytes(textColumns.size(), 0);
        for (int i = 0; i < rows; ++i)
            for (size_t k = 0; k < textColumns.size(); ++k)
                textBytes[k] += PQgetlength(r, i, textColumns[k]);
        for (size_t k = 0; k < textColumns.size(); ++k)
            columns[textColumns[k]].heap.reserve(textBytes[k]);
        const BinaryColumns binary(r);
        QByteArray scratch;
        std::vector<PgColumnFill> fills(static_cast<size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            PgColumnFill &fill = fills[size_t(c)];
            fill.append = pgCellAppendFor(columns[c].kind, p.fields.at(c).type);
            fill.flag = columns[c].kind == KzCellKind::Bool && PQfformat(r, c) == 0;
        }
        for (int i = 0; i < rows; ++i) {
            for (int c = 0; c < cols; ++c) {
                PgColumnFill &fill = fills[size_t(c)];
                if (fill.lastNull) {
                    if (PQgetisnull(r, i, c)) {
                        ++fill.pendingNulls;
                        continue;
                    }
                    fill.lastNull = false;
                }
                const char *value = PQgetvalue(r, i, c);
                // A null reads as an empty text: only an empty value needs asking.
                if (value[0] == '\0' && PQgetisnull(r, i, c)) {
                    fill.lastNull = true;
                    ++fill.pendingNulls;
                    continue;
                }
                KzRowColumn &column = columns[c];
                if (fill.pendingNulls > 0) {
                    column.appendNulls(fill.pendingNulls);
                    fill.pendingNulls = 0;
                }
                if (fill.flag && value[0] != '\0' && value[1] == '\0' && appendFlagCell(column, value, 1))
                    continue;
                int length = PQgetlength(r, i, c);
                if (binary.any) {
                    if (column.kind == KzCellKind::Bytes && binary.bytes(c)) {
                        column.appendBytes(value, length);
                        continue;
                    }
                    binary.asText(c, p.fields.at(c), &value, &length, &scratch);
                }
                if (!fill.append(column, value, length))
                    column.appendVariant(pgValue(p.fields.at(c), value, length));
            }
            p.rows.endRow();
        }
        for (int c = 0; c < cols; ++c)
            columns[c].appendNulls(fills[size_t(c)].pendingNulls);
        p.rows.squeeze();
        return p;
    }

    // The packet's bytes written straight from the result, cell by cell as
    // packet() holds them (so the bytes are those of kzEncodePacket(packet(r))
    // without the fields `dropped` names), with no columns in between.
    QByteArray packetBytes(PGresult *r, const std::function<bool(const QString &)> &dropped)
    {
        const QList<KzFieldDef> all = fieldsOf(r);
        // Mostly nothing is dropped: the fields are then the shared list of
        // the result's description, not a copy made field by field.
        QList<KzFieldDef> fields = all;
        std::vector<int> kept;
        kept.reserve(std::size_t(all.size()));
        for (int c = 0; c < all.size(); ++c) {
            if (!dropped || !dropped(all[c].name))
                kept.push_back(c);
        }
        if (qsizetype(kept.size()) != all.size()) {
            fields.clear();
            fields.reserve(qsizetype(kept.size()));
            for (const int c : kept)
                fields.append(all[c]);
        }
        const int rows = fields.isEmpty() ? 0 : PQntuples(r);
        // The result holds every value already: the packet's room is set
        // aside from their lengths (a large answer then grows no buffer by
        // copying it), each value with its length and room for a length more.
        // Read row by row, as libpq keeps them: column by column the pass
        // went through every row's memory once per column, mostly missing
        // the cache on a large answer.
        qsizetype rowBytes = qsizetype(rows) * ((qsizetype(kept.size()) + 7) / 8);
        for (int i = 0; i < rows; ++i)
            for (const int c : kept)
                rowBytes += PQgetlength(r, i, c) + 4;
        KzPacketStream stream(fields, rows, rowBytes);
        PacketSink sink{stream};
        const BinaryColumns binary(r);
        QByteArray scratch;
        for (int i = 0; i < rows; ++i) {
            for (size_t k = 0; k < kept.size(); ++k) {
                const int c = kept[k];
                if (PQgetisnull(r, i, c)) {
                    stream.appendNull();
                    continue;
                }
                const char *value = PQgetvalue(r, i, c);
                int length = PQgetlength(r, i, c);
                const KzFieldType type = fields[qsizetype(k)].type;
                if (binary.any) {
                    if (type == KzFieldType::Blob && binary.bytes(c)) {
                        stream.appendBytes(value, length);
                        continue;
                    }
                    binary.asText(c, fields[qsizetype(k)], &value, &length, &scratch);
                }
                if (kzCellKindOf(type) == KzCellKind::Text) {
                    if (kzIsValidUtf8(value, length)) {
                        stream.appendUtf8(value, length);
                        continue;
                    }
                } else if (appendPgValue(sink, type, value, length)) {
                    continue;
                }
                stream.appendVariant(pgValue(fields[qsizetype(k)], value, length));
            }
            stream.endRow();
        }
        return stream.take();
    }
};

// -------------------------------------------------------------------- SQLite

namespace {

// From this size a blob a write stores goes in after the row: the row is
// written with zeros of its length (which SQLite does not build in memory)
// and the bytes are then copied into the stored row in place. Bound as a
// value, SQLite would first copy the whole blob into the record it builds,
// a second megabytes-large buffer beside the caller's.
constexpr qsizetype kLateBlobBytes = 256 * 1024;

// The table of a plain write and the column each of its numbered parameters
// fills: "insert into T (a,b) values(?1,?2)" and
// "update T set a=?1,b=null where ...". A parameter used more than once, an
// unnumbered one or any other form gives an empty table: such a statement
// binds its blobs as values.
struct LiteWriteTarget
{
    QString table;
    QHash<int, QString> columnOfParameter;
};

LiteWriteTarget liteWriteTarget(const QString &sql)
{
    static const QRegularExpression insertForm(
        QStringLiteral(R"(^\s*insert\s+into\s+(\w+)\s*\(([\w\s,]*)\)\s*values\s*\(([\s?\d,]*)\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression updateForm(QStringLiteral(R"(^\s*update\s+(\w+)\s+set\s+(.*?)\s+where\s)"),
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression setItem(QStringLiteral(R"(^\s*(\w+)\s*=\s*(?:\?(\d+)|null|-?\d+(?:\.\d+)?)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mark(QStringLiteral(R"(^\s*\?(\d+)\s*$)"));
    static const QRegularExpression anyMark(QStringLiteral(R"(\?(\d*))"));

    QHash<int, int> uses;
    for (auto it = anyMark.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) == 0)
            return {};
        ++uses[m.captured(1).toInt()];
    }
    LiteWriteTarget target;
    const auto fill = [&](int parameter, const QString &column) {
        if (uses.value(parameter) == 1)
            target.columnOfParameter.insert(parameter, column);
    };
    if (const QRegularExpressionMatch m = insertForm.match(sql); m.hasMatch()) {
        const QStringList names = m.captured(2).split(u',');
        const QStringList marks = m.captured(3).split(u',');
        if (names.size() != marks.size())
            return {};
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QRegularExpressionMatch n = mark.match(marks.at(i));
            if (!n.hasMatch())
                return {};
            fill(n.captured(1).toInt(), names.at(i).trimmed());
        }
        target.table = m.captured(1);
    } else if (const QRegularExpressionMatch u = updateForm.match(sql); u.hasMatch()) {
        for (const QString &item : u.captured(2).split(u',')) {
            const QRegularExpressionMatch n = setItem.match(item);
            if (!n.hasMatch())
                return {};
            if (n.capturedLength(2) > 0)
                fill(n.captured(2).toInt(), n.captured(1));
        }
        target.table = u.captured(1);
    }
    if (target.columnOfParameter.isEmpty())
        return {};
    return target;
}

// The log's size in pages from which a commit copies it into the database
// file, as SQLite's own automatic checkpoint does by default.
constexpr int kCheckpointFrames = 1000;

// Copies the write-ahead log of one database file into the file, on a thread
// and through a connection of its own, when asked. A commit that stored a
// large blob has logged megabytes: copying them inside that commit (as
// SQLite's automatic checkpoint does) made it take half as long again (a 10
// MB file: ~95 ms against ~58 ms). The commit is durable before this starts:
// it synced the log. Closing waits for a copy under way.
class LiteCheckpointer
{
public:
    explicit LiteCheckpointer(QByteArray path) : m_path(std::move(path)) {}
    ~LiteCheckpointer()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }
    LiteCheckpointer(const LiteCheckpointer &) = delete;
    LiteCheckpointer &operator=(const LiteCheckpointer &) = delete;

    // False when it cannot take the copy (no thread, or its connection
    // failed): the caller then copies the log itself.
    bool request()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_broken)
                return false;
            m_pending = true;
        }
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { run(); });
            } catch (const std::system_error &) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_broken = true;
                m_pending = false;
                return false;
            }
        }
        m_wake.notify_one();
        return true;
    }

private:
    void run()
    {
        sqlite3 *db = nullptr;
        // A first read finds the log: till then a connection does not know
        // the file has one, and a checkpoint on it copies nothing.
        if (sqlite3_open_v2(m_path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            qWarning("SQLite: no connection to copy the log of %s: %s", m_path.constData(),
                     db ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_close_v2(db);
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_broken = true;
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_pending || m_stopping; });
            if (m_stopping)
                break;
            m_pending = false;
            lock.unlock();
            // Passive: readers and writers of the file go on meanwhile; a
            // frame one of them still needs is copied by a later request.
            const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                qWarning("SQLite: copying the log of %s failed: %s", m_path.constData(), sqlite3_errmsg(db));
            lock.lock();
        }
        lock.unlock();
        sqlite3_close_v2(db);
    }

    const QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_pending = false;
    bool m_stopping = false;
    bool m_broken = false;
};

} // namespace

struct TKzDataBase::Lite
{
    sqlite3 *db = nullptr;
    QElapsedTimer clock;
    KzLiteStatements statements;
    bool prepared = false; // the statement now running may be a kept one
    // The blobs bound to a statement in use, held until its use ends: SQLite
    // reads them in place instead of copying each (a stored file is
    // megabytes).
    QHash<sqlite3_stmt *, QList<QByteArray>> boundBlobs;
    // A blob of kLateBlobBytes or more was bound since the last commit.
    bool largeBlobWritten = false;
    std::unique_ptr<LiteCheckpointer> checkpointer; // made by the first large blob's commit

    ~Lite() { close(); }
    void close()
    {
        checkpointer.reset();
        statements.clear();
        boundBlobs.clear();
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }

    // Ends a use of a statement from prepare(); a kept one only lets go of
    // its lock and bindings.
    void done(sqlite3_stmt *stmt)
    {
        if (prepared)
            statements.release(stmt);
        else
            sqlite3_finalize(stmt);
        boundBlobs.remove(stmt);
    }

    QString lastError() const
    {
        const QString raw = QString::fromUtf8(sqlite3_errmsg(db));
        if (sqlite3_errcode(db) != SQLITE_BUSY)
            return raw;
        qCWarning(kzEngineLog).noquote() << "lock wait ended:" << raw;
        return kzLockBusyMessage();
    }

    // Takes the place of SQLite's automatic checkpoint (the same size of
    // log): the log of a commit that stored a large blob is copied into the
    // file by the checkpointer, any other inside the commit as before.
    static int committed(void *self, sqlite3 *db, const char *name, int frames)
    {
        Lite *lite = static_cast<Lite *>(self);
        const bool large = std::exchange(lite->largeBlobWritten, false);
        if (frames < kCheckpointFrames)
            return SQLITE_OK;
        if (large && qstrcmp(name, "main") == 0) {
            if (!lite->checkpointer)
                lite->checkpointer = std::make_unique<LiteCheckpointer>(QByteArray(sqlite3_db_filename(db, "main")));
            if (lite->checkpointer->request())
                return SQLITE_OK;
        }
        sqlite3_wal_checkpoint(db, name);
        return SQLITE_OK;
    }

    static int progress(void *self)
    {
        // Stops a statement that runs past the command time-out.
        return static_cast<Lite *>(self)->clock.hasExpired(kStatementTimeoutMs) ? 1 : 0;
    }

    // A blob of a write stored after its row (kLateBlobBytes): the column it
    // fills and its bytes, by parameter number.
    struct LateBlob
    {
        QString column;
        QByteArray bytes;
    };
    using LateBlobs = QHash<int, LateBlob>;

    // `late`: parameters bound as zeros of their blob's length.
    sqlite3_stmt *prepare(const KzSqlStatement &st, KzDialect dialect, const LateBlobs *late = nullptr)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = st.text.toUtf8();
        if (prepared) {
            stmt = statements.acquire(db, sql);
        } else {
            const char *tail = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, &tail) != SQLITE_OK)
                throw KzError(lastError());
        }
        if (!stmt)
            return nullptr;
        const int count = sqlite3_bind_parameter_count(stmt);
        for (int i = 0; i < st.binds.size() && i < count; ++i) {
            const BindValue b = toBind(st.binds.at(i), dialect);
            int rc = SQLITE_OK;
            switch (b.kind) {
            case BindValue::Null: rc = sqlite3_bind_null(stmt, i + 1); break;
            case BindValue::Int: rc = sqlite3_bind_int64(stmt, i + 1, b.i); break;
            case BindValue::Double: rc = sqlite3_bind_double(stmt, i + 1, b.d); break;
            case BindValue::Text:
                rc = sqlite3_bind_text(stmt, i + 1, b.bytes.constData() ? b.bytes.constData() : "", int(b.bytes.size()),
                                       SQLITE_TRANSIENT);
                break;
            case BindValue::Blob:
                largeBlobWritten = largeBlobWritten || b.bytes.size() >= kLateBlobBytes;
                if (b.bytes.isEmpty()) {
                    rc = sqlite3_bind_zeroblob(stmt, i + 1, 0);
                } else if (late && late->contains(i + 1)) {
                    rc = sqlite3_bind_zeroblob64(stmt, i + 1, sqlite3_uint64(b.bytes.size()));
                } else {
                    // Kept alive (and unchanged: shared data is never
                    // written through) until done() lets the statement go.
                    boundBlobs[stmt].append(b.bytes);
                    rc = sqlite3_bind_blob(stmt, i + 1, b.bytes.constData(), int(b.bytes.size()), SQLITE_STATIC);
                }
                break;
            }
            if (rc != SQLITE_OK) {
                const QString message = lastError();
                done(stmt);
                throw KzError(message);
            }
        }
        clock.start();
        return stmt;
    }

    QString stepError(int rc) const
    {
        return rc == SQLITE_INTERRUPT ? QStringLiteral("执行超时（180秒）！") : lastError();
    }

    [[noreturn]] void fail(sqlite3_stmt *stmt, int rc)
    {
        QString message = stepError(rc);
        done(stmt);
        throw KzError(message);
    }

    bool run(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // The blobs of `st` to store after its row, with their table; none for a
    // statement without a large blob, of another form (liteWriteTarget), or
    // on a table whose triggers, checks or generated columns could read the
    // blob while it is still zeros.
    LateBlobs lateBlobsOf(const KzSqlStatement &st, QString *table)
    {
        bool large = false;
        for (const QVariant &v : st.binds)
            large = large || (v.metaType().id() == QMetaType::QByteArray && v.toByteArray().size() >= kLateBlobBytes);
        if (!large)
            return {};
        const LiteWriteTarget target = liteWriteTarget(st.text);
        if (target.table.isEmpty())
            return {};
        sqlite3_stmt *check = nullptr;
        const QByteArray name = target.table.toUtf8();
        bool plain = sqlite3_prepare_v2(db,
                                        "select count(*) from sqlite_master where tbl_name = ?1 collate nocase "
                                        "and (type = 'trigger' or (type = 'table' and (sql like '%check%' or "
                                        "sql like '%generated%' or sql like '% as (%' or sql like '%without%' or "
                                        "sql like '%virtual%')))",
                                        -1, &check, nullptr)
                == SQLITE_OK
            && sqlite3_bind_text(check, 1, name.constData(), int(name.size()), SQLITE_STATIC) == SQLITE_OK
            && sqlite3_step(check) == SQLITE_ROW && sqlite3_column_int64(check, 0) == 0;
        sqlite3_finalize(check);
        if (!plain)
            return {};
        LateBlobs late;
        for (auto it = target.columnOfParameter.cbegin(); it != target.columnOfParameter.cend(); ++it) {
            const QVariant &v = st.binds.value(it.key() - 1);
            if (v.metaType().id() == QMetaType::QByteArray && v.toByteArray().size() >= kLateBlobBytes)
                late.insert(it.key(), LateBlob{it.value(), v.toByteArray()});
        }
        *table = target.table;
        return late;
    }

    // The rows of `table` a statement wrote, as SQLite's update hook names
    // them; `other` when it also deleted rows of it.
    struct WrittenRows
    {
        QByteArray table;
        QList<sqlite3_int64> rowids;
        bool other = false;
    };

    static void noteWrittenRow(void *arg, int op, const char *database, const char *table, sqlite3_int64 rowid)
    {
        auto *rows = static_cast<WrittenRows *>(arg);
        if (qstrcmp(database, "main") != 0 || qstricmp(table, rows->table.constData()) != 0)
            return;
        if (op == SQLITE_DELETE)
            rows->other = true;
        else
            rows->rowids.append(rowid);
    }

    // Runs `st` with its large blobs as zeros, then copies each blob into
    // the rows written, all inside one savepoint so that no reader ever
    // sees the zeros and a failure leaves nothing behind. False (nothing
    // changed) when the rows could not be written this way: the caller then
    // binds the blobs as values.
    bool execWithLateBlobs(const KzSqlStatement &st, KzDialect dialect, const QString &table, const LateBlobs &late,
                           qint64 *affected)
    {
        if (!run("savepoint kz_late_blob"))
            return false;
        const auto undo = [this] {
            run("rollback to kz_late_blob");
            run("release kz_late_blob");
        };
        WrittenRows written;
        written.table = table.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        try {
            stmt = prepare(st, dialect, &late);
        } catch (...) {
            undo();
            throw;
        }
        if (!stmt) {
            undo();
            return false;
        }
        sqlite3_update_hook(db, &Lite::noteWrittenRow, &written);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_update_hook(db, nullptr, nullptr);
        if (rc != SQLITE_DONE) {
            const QString message = stepError(rc);
            done(stmt);
            undo();
            throw KzError(message);
        }
        done(stmt);
        const qint64 changes = sqlite3_changes(db);
        bool ok = !written.other && written.rowids.size() == changes;
        for (qsizetype r = 0; ok && r < written.rowids.size(); ++r) {
            for (auto it = late.cbegin(); ok && it != late.cend(); ++it) {
                sqlite3_blob *blob = nullptr;
                const QByteArray column = it->column.toUtf8();
                ok = sqlite3_blob_open(db, "main", written.table.constData(), column.constData(), written.rowids.at(r),
                                       1, &blob)
                        == SQLITE_OK
                    && sqlite3_blob_bytes(blob) == it->bytes.size()
                    && sqlite3_blob_write(blob, it->bytes.constData(), int(it->bytes.size()), 0) == SQLITE_OK;
                ok = sqlite3_blob_close(blob) == SQLITE_OK && ok;
            }
        }
        if (!ok || !run("release kz_late_blob")) {
            undo();
            return false;
        }
        *affected = changes;
        return true;
    }

    qint64 exec(const KzSqlStatement &st, KzDialect dialect)
    {
        QString table;
        if (const LateBlobs late = lateBlobsOf(st, &table); !late.isEmpty()) {
            qint64 affected = 0;
            if (execWithLateBlobs(st, dialect, table, late, &affected))
                return affected;
        }
        sqlite3_stmt *stmt = prepare(st, dialect);
        if (!stmt)
            return 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            fail(stmt, rc);
        done(stmt);
        return sqlite3_changes(db);
    }

    KzDataPacket query(const KzSqlStatement &st, KzDialect dialect)
    {
        KzDataPacket p;
        sqlite3_stmt *stmt = prepare(st, dialect);
        if (!stmt)
            return p;
        // The columns are read after the first step: a kept statement whose
        // tables another connection changed is compiled afresh by that step.
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(stmt, rc);
        const int cols = sqlite3_column_count(stmt);
        // The type a computed column's alias suggests, taken only when every
        // value fits it.
        QList<KzFieldType> hints(cols, KzFieldType::Unknown);
        for (int c = 0; c < cols; ++c) {
            ColumnSource src;
            src.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
            if (const char *t = sqlite3_column_table_name(stmt, c))
                src.table = QString::fromUtf8(t);
            if (const char *o = sqlite3_column_origin_name(stmt, c))
                src.column = QString::fromUtf8(o);
            if (const char *d = sqlite3_column_decltype(stmt, c))
                src.nativeType = kzFieldTypeOfDeclared(QString::fromUtf8(d), &src.nativeSize);
            else if (src.table.isEmpty())
                hints[c] = KzSchemaNames::instance().computedColumnType(src.name);
            p.fields.append(resolveField(src));
        }
        QList<KzFieldType> types;
        for (const KzFieldDef &f : std::as_const(p.fields))
            types.append(f.type);
        p.rows.beginColumns(types);
        KzRowColumn *columns = p.rows.columnsForFilling();
        try {
            for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
                for (int c = 0; c < cols; ++c) {
                    KzRowColumn &column = columns[c];
                    // The common cases go in without a QVariant: texts as the
                    // UTF-8 SQLite holds (when it is valid), numbers stored as
                    // numbers, nulls. The rest as liteValue reads it. The
                    // cell is read through its value, asked for once: each
                    // sqlite3_column_ call looks the column up and checks
                    // the connection again (the connection is this thread's
                    // alone while it steps, opened without mutexes).
                    sqlite3_value *cell = sqlite3_column_value(stmt, c);
                    const int stored = sqlite3_value_type(cell);
                    if (stored == SQLITE_NULL) {
                        column.appendNull();
                        continue;
                    }
                    if (column.kind == KzCellKind::Text) {
                        // Text as it is stored; a number stored in a text
                        // column is turned into text as before.
                        const bool asStored = stored == SQLITE_TEXT;
                        const char *text = reinterpret_cast<const char *>(asStored ? sqlite3_value_text(cell)
                                                                                   : sqlite3_column_text(stmt, c));
                        const int length = asStored ? sqlite3_value_bytes(cell) : sqlite3_column_bytes(stmt, c);
                        if (text && column.appendIfUtf8(text, length))
                            continue;
                    } else if (column.kind == KzCellKind::Bytes && stored == SQLITE_BLOB) {
                        // Straight from SQLite's value into the column: a
                        // stored file of megabytes is not held a third time.
                        const char *bytes = static_cast<const char *>(sqlite3_value_blob(cell));
                        column.appendBytes(bytes, sqlite3_value_bytes(cell));
                        continue;
                    }
                    const KzFieldType type = p.fields.at(c).type;
                    if (stored == SQLITE_INTEGER && type == KzFieldType::Largeint) {
                        column.appendFixed<qint64>(sqlite3_value_int64(cell));
                        continue;
                    } else if (stored == SQLITE_INTEGER
                               && (type == KzFieldType::Smallint || type == KzFieldType::Integer)) {
                        column.appendFixed<qint32>(int(sqlite3_value_int64(cell)));
                        continue;
                    } else if ((stored == SQLITE_INTEGER || stored == SQLITE_FLOAT) && type == KzFieldType::Float) {
                        column.appendFixed<double>(sqlite3_value_double(cell));
                        continue;
                    } else if (stored == SQLITE_INTEGER && type == KzFieldType::Boolean) {
                        column.appendFixed<quint8>(sqlite3_value_int64(cell) != 0 ? 1 : 0);
                        continue;
                    } else if (stored == SQLITE_FLOAT && type == KzFieldType::Currency) {
                        const double d = sqlite3_value_double(cell);
                        if (fitsMoney(d)) {
                            column.appendFixed<qint64>(KzMoney::fromDouble(d).units());
                            continue;
                        }
                    } else if (stored == SQLITE_TEXT && column.kind == KzCellKind::WallClock) {
                        if (appendDateText(column, reinterpret_cast<const char *>(sqlite3_value_text(cell)),
                                           sqlite3_value_bytes(cell)))
                            continue;
                    }
                    column.appendVariant(liteValue(p.fields.at(c), stmt, c));
                }
                p.rows.endRow();
            }
            p.rows.squeeze();
        } catch (...) {
            // A value that cannot be read: an open statement would keep the
            // file's read lock and shut every writer out.
            done(stmt);
            throw;
        }
        if (rc != SQLITE_DONE)
            fail(stmt, rc);
        done(stmt);
        // A computed column without a declared type takes the kind of its
        // values: integers, or floating point as soon as one value is (SQLite
        // gives coalesce(sum(x),0) an integer 0 beside real sums), bytes, or
        // text when the kinds mix.
        for (int c = 0; c < cols; ++c) {
            KzFieldDef &f = p.fields[c];
            if (f.type != KzFieldType::Unknown)
                continue;
            if (hints.at(c) != KzFieldType::Unknown && convertColumn(p.rows, c, hints.at(c))) {
                f.type = hints.at(c);
                continue;
            }
            bool ints = false, reals = false, bytes = false, texts = false;
            for (qsizetype r = 0; r < p.rows.size(); ++r) {
                const QVariant v = p.rows.cell(r, c);
                if (!v.isValid())
                    continue;
                switch (v.metaType().id()) {
                case QMetaType::LongLong: ints = true; break;
                case QMetaType::Double: reals = true; break;
                case QMetaType::QByteArray: bytes = true; break;
                default: texts = true; break;
                }
            }
            const bool numbers = ints || reals;
            if (numbers && !bytes && !texts)
                f.type = reals ? KzFieldType::Float : KzFieldType::Largeint;
            else if (bytes && !numbers && !texts)
                f.type = KzFieldType::Blob;
            else
                f.type = KzFieldType::Memo;
            const int want = f.type == KzFieldType::Float ? QMetaType::Double
                : f.type == KzFieldType::Memo             ? QMetaType::QString
                                                          : QMetaType::UnknownType;
            if (want == QMetaType::UnknownType)
                continue;
            QList<QVariant> values;
            values.reserve(p.rows.size());
            for (qsizetype r = 0; r < p.rows.size(); ++r) {
                const QVariant v = p.rows.cell(r, c);
                values.append(v.isValid() && v.metaType().id() != want
                                  ? (want == QMetaType::Double ? QVariant(v.toDouble()) : QVariant(v.toString()))
                                  : v);
            }
            p.rows.replaceColumn(c, values);
        }
        return p;
    }
};

// ------------------------------------------------------------------ wrapper

namespace {

// A save on the embedded files commits each posted row on its own. With a
// rollback journal every commit creates, syncs and deletes the journal and
// syncs the file; with the write-ahead log a commit appends to the log and
// syncs it once. synchronous=FULL keeps that sync at every commit, so a row
// whose commit returned survives a crash of the program or of the machine
// (NORMAL would lose the last commits on a power cut). The mode stays in the
// file; a file that cannot take it (no room for the side files, a read-only
// folder) keeps its journal and works as before. An empty file is left empty
// (switching writes its first page): the start-up checks must still see it
// as empty, and a database being created switches on its next connection.
void useWriteAheadLog(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    const bool empty = sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) == 0;
    sqlite3_finalize(st);
    if (empty)
        return;
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
        char *err = nullptr;
        if (sqlite3_exec(db, pragma, nullptr, nullptr, &err) != SQLITE_OK)
            qWarning("SQLite: %s failed on %s: %s", pragma, sqlite3_db_filename(db, "main"), err ? err : "");
        sqlite3_free(err);
    }
}

} // namespace

TKzDataBase::TKzDataBase(KzDialect dialect) : m_dialect(dialect)
{
}

TKzDataBase::~TKzDataBase() = default;

void TKzDataBase::ConnectDB(const QString &connStr, QStringList *tableList, bool create)
{
    DisConnectDB();
    if (m_dialect == KzDialect::PostgreSQL) {
        auto pg = std::make_unique<Pg>();
        pg->conn = PQconnectdb(connStr.toUtf8().constData());
        if (!pg->conn || PQstatus(pg->conn) != CONNECTION_OK)
            throw KzError(pg->conn ? pg->lastError() : QStringLiteral("out of memory"));
        PQsetNoticeProcessor(
            pg->conn, [](void *, const char *) {}, nullptr);
        if (PQsetClientEncoding(pg->conn, "UTF8") != 0)
            throw KzError(pg->lastError());
        // Values are read and quoted by the forms set here, whatever the
        // server's or the database's defaults say: standard strings (a
        // backslash is no escape inside quotes) and hex bytea output.
        PGresult *r = PQexec(pg->conn,
                             QByteArray("set statement_timeout = " + QByteArray::number(kStatementTimeoutMs)
                                        + "; set lock_timeout = " + QByteArray::number(boundedLockWait(m_lockWaitMs))
                                        + "; set datestyle = 'ISO, YMD'; set client_min_messages = warning"
                                          "; set standard_conforming_strings = on; set bytea_output = 'hex'")
                                 .constData());
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        // No just-in-time compilation: a list of many rows with a sub-select
        // a row is estimated dear enough to turn it on, and compiling then
        // took longer than running (a 100,000-order list 8.2 s with it, 4.3 s
        // without). The setting exists from PostgreSQL 11 on.
        if (ok && PQserverVersion(pg->conn) >= 110000) {
            r = PQexec(pg->conn, "set jit = off");
            ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        if (!ok)
            throw KzError(pg->lastError());
        m_pg = std::move(pg);
    } else {
        auto lite = std::make_unique<Lite>();
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
        if (create)
            flags |= SQLITE_OPEN_CREATE;
        const QByteArray path = connStr.toUtf8();
        const int rc = sqlite3_open_v2(path.constData(), &lite->db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString message = lite->db ? lite->lastError() : QStringLiteral("out of memory");
            throw KzError(message);
        }
        sqlite3_extended_result_codes(lite->db, 0);
        sqlite3_busy_timeout(lite->db, boundedLockWait(m_lockWaitMs));
        sqlite3_progress_handler(lite->db, 10000, &Lite::progress, lite.get());
        lite->clock.start();
        // A path that is not a database file fails here, not on first use.
        char *err = nullptr;
        if (sqlite3_exec(lite->db, "select count(*) from sqlite_master", nullptr, nullptr, &err) != SQLITE_OK) {
            const QString message = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            throw KzError(message);
        }
        useWriteAheadLog(lite->db);
        sqlite3_wal_hook(lite->db, &Lite::committed, lite.get());
        m_lite = std::move(lite);
    }
    m_depth = 0;
    if (tableList)
        *tableList = tables();
}

QString kzLockBusyMessage()
{
    return QStringLiteral("服务器太繁忙!");
}

void TKzDataBase::setLockWaitMs(int ms)
{
    m_lockWaitMs = boundedLockWait(ms);
    if (m_pg && m_pg->conn) {
        PGresult *r =
            PQexec(m_pg->conn, QByteArray("set lock_timeout = " + QByteArray::number(m_lockWaitMs)).constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            throw KzError(m_pg->lastError());
    }
    if (m_lite && m_lite->db)
        sqlite3_busy_timeout(m_lite->db, m_lockWaitMs);
}

void TKzDataBase::DisConnectDB()
{
    m_pg.reset();
    m_lite.reset();
    m_depth = 0;
}

bool TKzDataBase::isConnected() const
{
    if (m_pg)
        return PQstatus(m_pg->conn) == CONNECTION_OK;
    return m_lite != nullptr;
}

QStringList TKzDataBase::tables()
{
    const QString sql = m_dialect == KzDialect::PostgreSQL
        ? QStringLiteral("select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                         "where c.relkind in ('r', 'p') and n.nspname = current_schema() order by 1")
        : QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' "
                         "escape '\\' order by 1");
    const KzDataPacket p = query(sql);
    QStringList out;
    out.reserve(p.rows.size());
    for (const KzRow &row : p.rows)
        out.append(KzSchemaNames::instance().tableSpelling(row.at(0).toString()));
    return out;
}

QStringList TKzDataBase::columnNames(const QString &table)
{
    if (!kzIsPlainIdentifier(table))
        throw KzError(QStringLiteral("表名无效：%1").arg(table));
    const KzDataPacket p = query(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=2"));
    QStringList out;
    for (const KzFieldDef &f : p.fields)
        out.append(f.name);
    return out;
}

void TKzDataBase::BeginTrans()
{
    if (m_depth == 0)
        exec(m_dialect == KzDialect::SQLite ? QStringLiteral("begin immediate") : QStringLiteral("begin"));
    else
        exec(QStringLiteral("savepoint kz_sp%1").arg(m_depth));
    ++m_depth;
}

void TKzDataBase::CommitTrans()
{
    if (m_depth <= 0)
        throw KzError(QStringLiteral("没有打开的事务！"));
    if (m_depth > 1) {
        exec(QStringLiteral("release savepoint kz_sp%1").arg(m_depth - 1));
        --m_depth;
        return;
    }
    try {
        exec(QStringLiteral("commit"));
        m_depth = 0;
    } catch (const KzError &) {
        RollbackAll();
        throw;
    }
}

void TKzDataBase::RollbackTrans()
{
    if (m_depth <= 0)
        return;
    if (m_depth == 1) {
        RollbackAll();
        return;
    }
    const QString sp = QStringLiteral("kz_sp%1").arg(m_depth - 1);
    --m_depth;
    try {
        exec(QStringLiteral("rollback to savepoint ") + sp + QStringLiteral("; release savepoint ") + sp);
    } catch (const KzError &) {
        RollbackAll();
        throw;
    }
}

void TKzDataBase::RollbackAll()
{
    if (m_depth <= 0 && !(m_lite && !sqlite3_get_autocommit(m_lite->db)))
        return;
    m_depth = 0;
    try {
        exec(QStringLiteral("rollback"));
    } catch (const KzError &) {
        // Nothing left to roll back (the server already ended it).
    }
}

qint64 TKzDataBase::exec(const QString &sql, const QVariantList &binds)
{
    if (!isConnected())
        throw KzError(QStringLiteral("数据库未连接！"));
    refuseNulCharacter(sql);
    qint64 affected = 0;
    const QList<KzSqlStatement> statements = kzSplitStatements(m_dialect, sql, binds);
    if (m_pg && m_pg->canPipeline(statements)) {
        for (const KzSqlStatement &st : statements)
            traceSql(st.text);
        return m_pg->runPipelined(statements, m_dialect, m_statementsCompleted);
    }
    for (const KzSqlStatement &st : statements) {
        traceSql(st.text);
        if (m_pg) {
            PGresult *r = m_pg->run(st, m_dialect);
            affected = QByteArray(PQcmdTuples(r)).toLongLong();
            PQclear(r);
        } else {
            affected = m_lite->exec(st, m_dialect);
        }
        ++m_statementsCompleted;
    }
    return affected;
}

KzDataPacket TKzDataBase::query(const QString &sql, const QVariantList &binds)
{
    if (!isConnected())
        throw KzError(QStringLiteral("数据库未连接！"));
    refuseNulCharacter(sql);
    const QList<KzSqlStatement> statements = kzSplitStatements(m_dialect, sql, binds);
    KzDataPacket result;
    for (const KzSqlStatement &st : statements) {
        traceSql(st.text);
        if (m_pg) {
            PGresult *r = m_pg->run(st, m_dialect);
            try {
                result = m_pg->packet(r);
            } catch (...) {
                PQclear(r);
                throw;
            }
            PQclear(r);
        } else {
            result = m_lite->query(st, m_dialect);
        }
        ++m_statementsCompleted;
    }
    return result;
}

namespace {

// A large answer tells the server's heap trimmer that its memory is in use.
QByteArray noted(QByteArray packet)
{
    if (packet.size() >= kzLargeAnswerBytes)
        kzNoteLargeAnswer(packet.size());
    return packet;
}

} // namespace

QByteArray TKzDataBase::queryPacket(const QString &sql, const QVariantList &binds, bool prepared,
                                    const std::function<bool(const QString &)> &dropped)
{
    if (!isConnected())
        throw KzError(QStringLiteral("数据库未连接！"));
    if (!m_pg) {
        KzDataPacket p = prepared ? queryPrepared(sql, binds) : query(sql, binds);
        for (qsizetype f = p.fields.size() - 1; f >= 0 && dropped; --f) {
            if (dropped(p.fields[f].name)) {
                p.fields.removeAt(f);
                p.rows.removeColumn(f);
            }
        }
        return noted(kzEncodePacket(p));
    }
    const bool was = std::exchange(m_pg->prepared, prepared || m_pg->prepared);
    const auto restore = qScopeGuard([&] { m_pg->prepared = was; });
    refuseNulCharacter(sql);
    const QList<KzSqlStatement> statements = kzSplitStatements(m_dialect, sql, binds);
    QByteArray result;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const KzSqlStatement &st = statements[i];
        traceSql(st.text);
        PGresult *r = m_pg->run(st, m_dialect);
        const auto clear = qScopeGuard([r] { PQclear(r); });
        // Only the last statement's rows are answered; the others are read
        // as query() reads them.
        if (i + 1 < statements.size())
            m_pg->packet(r);
        else
            result = m_pg->packetBytes(r, dropped);
        ++m_statementsCompleted;
    }
    return statements.isEmpty() ? kzEncodePacket(KzDataPacket()) : noted(std::move(result));
}

namespace {

// Lets the statements of one call run prepared.
class PreparedUse
{
public:
    explicit PreparedUse(bool &flag) : m_flag(flag), m_was(std::exchange(flag, true)) {}
    ~PreparedUse() { m_flag = m_was; }
    PreparedUse(const PreparedUse &) = delete;
    PreparedUse &operator=(const PreparedUse &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

} // namespace

qint64 TKzDataBase::execPrepared(const QString &sql, const QVariantList &binds)
{
    if (!isConnected())
        throw KzError(QStringLiteral("数据库未连接！"));
    PreparedUse use(m_pg ? m_pg->prepared : m_lite->prepared);
    return exec(sql, binds);
}

void TKzDataBase::execQueued(const QString &sql, const QVariantList &binds,
                             const std::function<void(qint64 affected)> &checked, const QString &errorSuffix)
{
    if (!isConnected())
        throw KzError(QStringLiteral("数据库未连接！"));
    refuseNulCharacter(sql);
    const QList<KzSqlStatement> statements = kzSplitStatements(m_dialect, sql, binds);
    if (!m_pg || statements.size() != 1) {
        flushQueued();
        qint64 affected = 0;
        try {
            affected = execPrepared(sql, binds);
        } catch (const KzError &e) {
            throw KzError(withStatement(e.message(), errorSuffix));
        }
        checked(affected);
        return;
    }
    traceSql(statements.first().text);
    m_pg->queue(statements.first(), m_dialect, Pg::Queued{checked, errorSuffix});
    ++m_statementsCompleted;
}

void TKzDataBase::execQueuedStatement(const KzSqlStatement &statement,
                                      const std::function<void(qint64 affected)> &checked, const QString &errorSuffix)
{
    if (!isConnected())
        throw KzError(QStringLiteral("数据库未连接！"));
    refuseNulCharacter(statement.text);
    traceSql(statement.text);
    if (m_pg) {
        m_pg->queue(statement, m_dialect, Pg::Queued{checked, errorSuffix});
        ++m_statementsCompleted;
        return;
    }
    qint64 affected = 0;
    {
        PreparedUse use(m_lite->prepared);
        try {
            affected = m_lite->exec(statement, m_dialect);
        } catch (const KzError &e) {
            throw KzError(withStatement(e.message(), errorSuffix));
        }
    }
    ++m_statementsCompleted;
    checked(affected);
}

void TKzDataBase::flushQueued()
{
    if (m_pg)
        m_pg->finishQueued();
}

void TKzDataBase::copyRows(const QString &table, const QStringList &columns, const QVariantList &values)
{
    if (!isConnected())
        throw KzError(QStringLiteral("数据库未连接！"));
    if (!m_pg)
        throw KzError(QStringLiteral("只有 PostgreSQL 数据库能成批写入行！"));
    const QString command =
        QStringLiteral("copy ") + table + QStringLiteral(" (") + columns.join(u',') + QStringLiteral(") from stdin");
    traceSql(command);
    m_pg->copyIn(command.toUtf8(), values, int(columns.size()), m_dialect);
    ++m_statementsCompleted;
}

void TKzDataBase::dropQueued() noexcept
{
    if (m_pg)
        m_pg->finishQuietly();
}

KzDataPacket TKzDataBase::queryPrepared(const QString &sql, const QVariantList &binds)
{
    if (!isConnected())
        throw KzError(QStringLiteral("数据库未连接！"));
    PreparedUse use(m_pg ? m_pg->prepared : m_lite->prepared);
    return query(sql, binds);
}

void TKzDataBase::forgetPrepared()
{
    if (m_pg)
        m_pg->statements.forgetAll(m_pg->conn);
    if (m_lite)
        m_lite->statements.clear();
}

int TKzDataBase::preparedCount() const
{
    if (m_pg)
        return m_pg->statements.preparedCount();
    return m_lite ? m_lite->statements.preparedCount() : 0;
}

QString TKzDataBase::placeholder(int n) const
{
    return (m_dialect == KzDialect::PostgreSQL ? QStringLiteral("$") : QStringLiteral("?")) + QString::number(n);
}

void TKzDataBase::traceSql(const QString &sql) const
{
    if (m_trace)
        m_trace(sql);
}

QVariant kzPgTextValue(const KzFieldDef &field, const char *text, int length)
{
    return pgValue(field, text, length);
}

QString kzPgConnectionString(const QString &server, const QString &database, const QString &user,
                             const QString &password)
{
    const auto quote = kzQuotedConnValue;
    QStringList parts;
    QString host = server.trimmed();
    QString port;
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon > 0 && !host.contains(u']') && host.count(u':') == 1) {
        port = host.mid(colon + 1);
        host = host.left(colon);
    }
    if (!host.isEmpty())
        parts << QStringLiteral("host=") + quote(host);
    if (!port.isEmpty())
        parts << QStringLiteral("port=") + quote(port);
    parts << QStringLiteral("dbname=") + quote(database);
    if (!user.isEmpty())
        parts << QStringLiteral("user=") + quote(user);
    if (!password.isEmpty())
        parts << QStringLiteral("password=") + quote(password);
    parts << QStringLiteral("connect_timeout='10'");
    return parts.join(u' ');
}

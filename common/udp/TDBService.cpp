/*
 * Turns a record into a tagged byte stream and back, with compression around it. PackService calls
 * streamBytes, which writes named properties through Writer; UnpackService inflates the bytes and
 * has readStream take them apart through Reader. Writer and Reader mirror each other, so a change
 * to a tag, a length or an item form has to be made in both. Whatever does not fit the format
 * raises KzError, on writing as on reading. The comparison at the end is stricter than QVariant's
 * own, telling types and the two empty states apart.
 */
#include "common/udp/TDBService.h"

#include "common/compress/KzCompress.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/udp/KzExtended.h"

#include <QtEndian>

#include <algorithm>

#include <cmath>
#include <limits>

namespace {

const QString kCannotCarry = QStringLiteral("UDP数据记录中含有无法传送的值");
const QString kDamaged = QStringLiteral("UDP数据记录已损坏");

// The tag byte in front of a value. These numbers are part of the stream, so changing one breaks
// the exchange with the other end. Writer never emits vaNull, as item() has its own mark for null,
// but Reader accepts it.
enum ValueType : quint8 {
    vaNull = 0,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaFalse = 8,
    vaTrue = 9,
    vaLString = 12,
    vaNil = 13,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
};

// An item opens with an integer: -2 stands for null, -1 announces a tagged value, and 0 or more is
// the length of raw bytes that follow.
constexpr qint64 kItemNull = -2;
constexpr qint64 kItemValue = -1;

class Writer
{
public:
    QByteArray out;

    void byte(quint8 b) { out.append(char(b)); }
    template <typename T>
    void raw(T v)
    {
        char buf[sizeof(T)];
        qToLittleEndian<T>(v, buf);
        out.append(buf, sizeof(T));
    }
    // The length takes one byte, so the text must not exceed 255 bytes.
    void shortString(const QByteArray &utf8)
    {
        byte(quint8(utf8.size()));
        out.append(utf8);
    }
    // Picks the narrowest width that holds the value: 127 takes a tag and one byte, 128 a tag and
    // two. Counts and lengths use this form too.
    void integer(qint64 v)
    {
        if (v >= -128 && v <= 127) {
            byte(vaInt8);
            raw<qint8>(qint8(v));
        } else if (v >= -32768 && v <= 32767) {
            byte(vaInt16);
            raw<qint16>(qint16(v));
        } else if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
            byte(vaInt32);
            raw<qint32>(qint32(v));
        } else {
            byte(vaInt64);
            raw<qint64>(v);
        }
    }
    void extended(double v)
    {
        byte(vaExtended);
        const KzExtendedBytes e = kzDoubleToExtended(v);
        out.append(reinterpret_cast<const char *>(e.data()), 10);
    }
    // UTF-8 when shorter than two bytes a UTF-16 unit, else UTF-16.
    void text(const QString &s)
    {
        const QByteArray utf8 = s.toUtf8();
        // Two Latin letters take 2 bytes against 4 and go as UTF-8; a Chinese character takes 3
        // against 2 and goes as UTF-16. Empty text fails the test (0 < 0) and is written as
        // vaWString of length 0.
        if (utf8.size() < 2 * s.size()) {
            // Pure ASCII gets vaString up to 255 bytes, whose length fits one byte, and vaLString
            // above that; anything else needs the tag that names UTF-8.
            const bool high = std::any_of(utf8.cbegin(), utf8.cend(), [](char c) { return quint8(c) >= 0x80; });
            if (high) {
                byte(vaUTF8String);
                raw<qint32>(qint32(utf8.size()));
            } else if (utf8.size() > 255) {
                byte(vaLString);
                raw<qint32>(qint32(utf8.size()));
            } else {
                byte(vaString);
                byte(quint8(utf8.size()));
            }
            out.append(utf8);
            return;
        }
        byte(vaWString);
        // Counts UTF-16 units, not bytes or characters: a surrogate pair counts as 2.
        raw<qint32>(qint32(s.size()));
        for (QChar c : s)
            raw<quint16>(c.unicode());
    }
    void value(const QVariant &v)
    {
        if (kzIsUnassigned(v)) {
            byte(vaNil);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool: byte(v.toBool() ? vaTrue : vaFalse); return;
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Char:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong: integer(v.toLongLong()); return;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // Larger values would turn negative in the signed 64-bit form, so they are refused.
            if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                throw KzError(kCannotCarry);
            integer(qint64(v.toULongLong()));
            return;
        case QMetaType::Double: extended(v.toDouble()); return;
        case QMetaType::Float:
            byte(vaSingle);
            raw<float>(v.toFloat());
            return;
        case QMetaType::QString: text(v.toString()); return;
        case QMetaType::QDateTime:
            byte(vaDate);
            raw<double>(kzToOleDate(v.toDateTime()));
            return;
        case QMetaType::QDate:
            byte(vaDate);
            // A plain date travels as the moment its day starts, and is read back as a date with
            // time.
            raw<double>(kzToOleDate(v.toDate().startOfDay()));
            return;
        default: break;
        }
        // Tested outside the switch because the id of a registered type is assigned at run time
        // and cannot be a case label.
        if (v.typeId() == qMetaTypeId<KzMoney>()) {
            byte(vaCurrency);
            raw<qint64>(v.value<KzMoney>().units());
            return;
        }
        throw KzError(kCannotCarry);
    }
    void item(const QVariant &v)
    {
        // Null and unassigned stay distinct: null becomes -2 here, unassigned becomes -1 followed
        // by vaNil in value().
        if (kzIsNull(v) && !kzIsUnassigned(v)) {
            integer(kItemNull);
            return;
        }
        if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            integer(bytes.size());
            out.append(bytes);
            return;
        }
        integer(kItemValue);
        value(v);
    }
    void list(const QVariantList &items)
    {
        integer(items.size());
        for (const QVariant &v : items)
            item(v);
    }
};

// Walks the bytes from front to back. It holds a reference, so the array must outlive the reader.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_data(bytes) {}

    qsizetype left() const { return m_data.size() - m_pos; }
    bool atEnd() const { return left() == 0; }

    const char *take(qsizetype n)
    {
        // The reads go through this check, so a negative or overlong length from the stream fails
        // before any byte is touched. The comparison with what is left avoids adding to the
        // position, which could overflow.
        if (n < 0 || n > left())
            throw KzError(kDamaged);
        const char *p = m_data.constData() + m_pos;
        m_pos += n;
        return p;
    }
    quint8 byte() { return quint8(*take(1)); }
    template <typename T>
    T raw()
    {
        return qFromLittleEndian<T>(take(sizeof(T)));
    }
    QByteArray shortString()
    {
        const int n = byte();
        return QByteArray(take(n), n);
    }
    // For callers that have already read the tag and chosen by it.
    qint64 integerOfType(quint8 type)
    {
        switch (type) {
        case vaInt8: return raw<qint8>();
        case vaInt16: return raw<qint16>();
        case vaInt32: return raw<qint32>();
        case vaInt64: return raw<qint64>();
        default: throw KzError(kDamaged);
        }
    }
    qint64 integer() { return integerOfType(byte()); }
    QString utf8(qsizetype n) { return QString::fromUtf8(take(n), n); }
    QString textOfType(quint8 type)
    {
        switch (type) {
        case vaString: return utf8(byte());
        case vaLString:
        case vaUTF8String: {
            const qint32 n = raw<qint32>();
            return utf8(n);
        }
        case vaWString: {
            const qint32 n = raw<qint32>();
            // Checked before the string is allocated, so a false length cannot claim memory. The
            // product is formed in 64 bits, as doubling a large qint32 would overflow.
            if (n < 0 || qint64(n) * 2 > left())
                throw KzError(kDamaged);
            QString s(n, Qt::Uninitialized);
            for (qint32 i = 0; i < n; ++i)
                s[i] = QChar(raw<quint16>());
            return s;
        }
        default: throw KzError(kDamaged);
        }
    }
    QString text() { return textOfType(byte()); }
    double extended()
    {
        KzExtendedBytes e;
        memcpy(e.data(), take(10), 10);
        const double v = kzExtendedToDouble(e);
        if (!std::isfinite(v)) // no field of a record holds infinities or NaN
            throw KzError(kDamaged);
        return v;
    }
    // Accepts integer tags as well, so a number field need not arrive in the extended form that
    // streamBytes writes.
    double number()
    {
        const quint8 type = byte();
        switch (type) {
        case vaExtended: return extended();
        case vaSingle: return raw<float>();
        case vaDate: return raw<double>();
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64: return double(integerOfType(type));
        default: throw KzError(kDamaged);
        }
    }
    QVariant value()
    {
        const quint8 type = byte();
        switch (type) {
        case vaNull: return kzNull();
        case vaNil: return QVariant();
        case vaFalse: return false;
        case vaTrue: return true;
        case vaInt8:
        case vaInt16:
        // The width follows the value, not the variant's type: a LongLong of 5 is written as
        // vaInt8 and comes back as an int.
        case vaInt32: return int(integerOfType(type));
        case vaInt64: return integerOfType(type);
        case vaExtended: return extended();
        case vaSingle: {
            const float f = raw<float>();
            if (!std::isfinite(f))
                throw KzError(kDamaged);
            return f;
        }
        case vaCurrency: return QVariant::fromValue(KzMoney::fromUnits(raw<qint64>()));
        case vaDate: {
            const QDateTime date = kzFromOleDate(raw<double>());
            if (!date.isValid()) // beyond the years a date can hold
                throw KzError(kDamaged);
            return date;
        }
        case vaString:
        case vaLString:
        case vaUTF8String:
        case vaWString: return textOfType(type);
        default: throw KzError(kDamaged);
        }
    }
    QVariant item()
    {
        const qint64 n = integer();
        if (n == kItemNull)
            return kzNull();
        if (n == kItemValue)
            return value();
        // Below zero only the two marks have a meaning.
        if (n < 0)
            throw KzError(kDamaged);
        return QByteArray(take(n), qsizetype(n));
    }
    QVariantList list()
    {
        const qint64 n = integer();
        // Every item takes at least two bytes: bound the count before allocating.
        if (n < 0 || n > left() / 2)
            throw KzError(kDamaged);
        QVariantList items;
        items.reserve(qsizetype(n));
        for (qint64 i = 0; i < n; ++i)
            items.append(item());
        return items;
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

// Zero days means no date, matching streamBytes, which leaves such a date out. Any other number
// has to convert to a valid date.
QDateTime dateFromDays(double days)
{
    if (days == 0)
        return QDateTime();
    const QDateTime date = std::isfinite(days) ? kzFromOleDate(days) : QDateTime();
    if (!date.isValid())
        throw KzError(kDamaged);
    return date;
}

} // namespace

void TDBService::Reset()
{
    *this = TDBService();
}

// Writes the signature, the class name, an empty object name, then pairs of property name and
// value. Fields at their default are left out, so a reader gets them back only when it starts from
// a reset record.
QByteArray TDBService::streamBytes() const
{
    Writer w;
    w.out.append("TPF0", 4);
    w.shortString("TDBService");
    w.shortString(QByteArray());
    if (Param != 0) {
        w.shortString("Param");
        w.extended(Param);
    }
    if (ServerDateTime.isValid() && kzToOleDate(ServerDateTime) != 0) {
        w.shortString("ServerDateTime");
        w.extended(kzToOleDate(ServerDateTime));
    }
    const std::pair<const char *, const QString *> texts[] = {
        {"EExceptionMsg", &EExceptionMsg}, {"ProcName", &ProcName},         {"ClientID", &ClientID},
        {"QueryName", &QueryName},         {"CustomParams", &CustomParams}, {"ASQLText", &ASQLText},
        {"TableNames", &TableNames},       {"PrimaryKeys", &PrimaryKeys},   {"LogTableName", &LogTableName},
    };
    for (const auto &[name, value] : texts) {
        if (value->isEmpty())
            continue;
        w.shortString(name);
        w.text(*value);
    }
    // The result and the four lists are written even when empty; an empty list is just the count
    // 0.
    w.shortString("DBResult");
    w.item(DBResult);
    w.shortString("Params");
    w.list(Params);
    w.shortString("ParamValues");
    w.list(ParamValues);
    w.shortString("CustomParamValues");
    w.list(CustomParamValues);
    w.shortString("DataTables");
    w.list(DataTables);
    // A name of length 0 ends the properties.
    w.byte(0);
    // The second zero ends the list of child components, which stays empty.
    w.byte(0);
    return w.out;
}

void TDBService::readStream(const QByteArray &bytes)
{
    Reader r(bytes);
    if (QByteArray(r.take(4), 4) != "TPF0" || r.shortString() != "TDBService")
        throw KzError(kDamaged);
    r.shortString(); // the object's name
    // Fields are read into a copy that replaces the record only at the end, so a KzError on the
    // way leaves the record as it was. Starting from the present values also means that fields
    // missing in the stream keep them.
    TDBService read = *this;
    for (;;) {
        const QByteArray name = r.shortString();
        if (name.isEmpty())
            break;
        // The name decides how its value is read, and the order of names does not matter. A name
        // that comes twice keeps the later value; an unknown one fails the record.
        if (name == "Param")
            read.Param = r.number();
        else if (name == "ServerDateTime")
            read.ServerDateTime = dateFromDays(r.number());
        else if (name == "EExceptionMsg")
            read.EExceptionMsg = r.text();
        else if (name == "ProcName")
            read.ProcName = r.text();
        else if (name == "ClientID")
            read.ClientID = r.text();
        else if (name == "QueryName")
            read.QueryName = r.text();
        else if (name == "CustomParams")
            read.CustomParams = r.text();
        else if (name == "ASQLText")
            read.ASQLText = r.text();
        else if (name == "TableNames")
            read.TableNames = r.text();
        else if (name == "PrimaryKeys")
            read.PrimaryKeys = r.text();
        else if (name == "LogTableName")
            read.LogTableName = r.text();
        else if (name == "DBResult")
            read.DBResult = r.item();
        else if (name == "Params")
            read.Params = r.list();
        else if (name == "ParamValues")
            read.ParamValues = r.list();
        else if (name == "CustomParamValues")
            read.CustomParamValues = r.list();
        else if (name == "DataTables")
            read.DataTables = r.list();
        else
            throw KzError(kDamaged);
    }
    if (r.byte() != 0 || !r.atEnd()) // the empty list of child components
        throw KzError(kDamaged);
    *this = std::move(read);
}

namespace {

// Unassigned is settled before null, so the two never count as equal.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (kzIsUnassigned(a) || kzIsUnassigned(b))
        return kzIsUnassigned(a) == kzIsUnassigned(b);
    if (kzIsNull(a) || kzIsNull(b))
        return kzIsNull(a) == kzIsNull(b);
    // QVariant's own comparison converts between number types and would take int 1 and double 1.0
    // as equal; comparing the type ids first prevents that.
    return a.typeId() == b.typeId() && a == b;
}

// Order matters: items are compared position by position.
bool sameList(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i]))
            return false;
    return true;
}

} // namespace

// DBResult and the lists go through the helpers above, so a difference in type alone makes two
// records unequal.
bool operator==(const TDBService &a, const TDBService &b)
{
    return a.Param == b.Param && a.ServerDateTime == b.ServerDateTime && a.EExceptionMsg == b.EExceptionMsg
        && a.ProcName == b.ProcName && a.ClientID == b.ClientID && a.QueryName == b.QueryName
        && a.CustomParams == b.CustomParams && a.ASQLText == b.ASQLText && a.TableNames == b.TableNames
        && a.PrimaryKeys == b.PrimaryKeys && a.LogTableName == b.LogTableName && sameValue(a.DBResult, b.DBResult)
        && sameList(a.Params, b.Params) && sameList(a.ParamValues, b.ParamValues)
        && sameList(a.CustomParamValues, b.CustomParamValues) && sameList(a.DataTables, b.DataTables);
}

QByteArray PackService(const TDBService &record)
{
    return CompressStream(record.streamBytes());
}

// Does not reset the record: a caller that reuses one has to do so first, as ReceiveService does,
// or fields left out of the stream keep their earlier values.
void UnpackService(const QByteArray &packed, TDBService &record)
{
    record.readStream(DecompressStream(packed));
}

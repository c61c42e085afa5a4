#include "common/dataset/KzFieldValue.h"

#include <QDateTime>
#include <cmath>
#include <limits>

#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

namespace {

const QDate kTimeDate(1899, 12, 30); // the date a Time value keeps

bool isMoney(const QVariant &v)
{
    return v.typeId() == qMetaTypeId<KzMoney>();
}

QString kindName(KzFieldType type)
{
    switch (type) {
    case KzFieldType::Smallint:
    case KzFieldType::Integer:
    case KzFieldType::Largeint: return QStringLiteral("整数");
    case KzFieldType::Float: return QStringLiteral("数值");
    case KzFieldType::Currency: return QStringLiteral("金额");
    case KzFieldType::Boolean: return QStringLiteral("布尔值");
    case KzFieldType::Date:
    case KzFieldType::Time:
    case KzFieldType::DateTime: return QStringLiteral("日期时间");
    default: return QStringLiteral("值");
    }
}

// Whole numbers from any numeric or text value, exactly where the source is exact.
bool toInt64(const QVariant &v, qint64 *out)
{
    const int t = v.typeId();
    if (kzIsIntegerTypeId(t)) {
        if (t == QMetaType::ULongLong || t == QMetaType::ULong) {
            const qulonglong u = v.toULongLong();
            if (u > qulonglong(std::numeric_limits<qint64>::max()))
                return false;
            *out = qint64(u);
            return true;
        }
        *out = v.toLongLong();
        return true;
    }
    if (t == QMetaType::Bool) {
        *out = v.toBool() ? 1 : 0;
        return true;
    }
    if (kzIsFloatTypeId(t)) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return false;
        *out = qint64(std::llround(d));
        return true;
    }
    if (isMoney(v)) {
        const qint64 units = v.value<KzMoney>().units();
        *out = (units >= 0 ? units + KzMoney::Scale / 2 : units - KzMoney::Scale / 2) / KzMoney::Scale;
        return true;
    }
    if (t == QMetaType::QString || t == QMetaType::QByteArray) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            *out = n;
        return ok;
    }
    return false;
}

bool toDouble(const QVariant &v, double *out)
{
    const int t = v.typeId();
    if (kzIsIntegerTypeId(t) || kzIsFloatTypeId(t) || t == QMetaType::Bool) {
        *out = v.toDouble();
        return true;
    }
    if (isMoney(v)) {
        *out = v.value<KzMoney>().toDouble();
        return true;
    }
    if (t == QMetaType::QString || t == QMetaType::QByteArray) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            *out = d;
        return ok && std::isfinite(d);
    }
    return false;
}

bool toBool(const QVariant &v, bool *out)
{
    const int t = v.typeId();
    if (t == QMetaType::Bool) {
        *out = v.toBool();
        return true;
    }
    if (kzIsIntegerTypeId(t) || kzIsFloatTypeId(t)) {
        *out = v.toDouble() != 0.0;
        return true;
    }
    if (isMoney(v)) {
        *out = v.value<KzMoney>().units() != 0;
        return true;
    }
    if (t == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == u"1" || s == u"true" || s == u"t" || s == u"yes" || s == u"y") {
            *out = true;
            return true;
        }
        if (s == u"0" || s == u"false" || s == u"f" || s == u"no" || s == u"n") {
            *out = false;
            return true;
        }
    }
    return false;
}

bool toMoney(const QVariant &v, KzMoney *out)
{
    if (isMoney(v)) {
        *out = v.value<KzMoney>();
        return true;
    }
    const int t = v.typeId();
    if (kzIsIntegerTypeId(t) || t == QMetaType::Bool) {
        qint64 n = 0;
        if (!toInt64(v, &n) || __builtin_mul_overflow(n, KzMoney::Scale, &n))
            return false;
        *out = KzMoney::fromUnits(n);
        return true;
    }
    if (kzIsFloatTypeId(t)) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e14)
            return false;
        *out = KzMoney::fromDouble(d);
        return true;
    }
    if (t == QMetaType::QString)
        return KzMoney::fromString(v.toString(), out);
    return false;
}

// Every date the dataset holds is a wall-clock value (KzWallClock.h).
bool toDateTime(const QVariant &v, QDateTime *out)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: *out = kzWallClock(v.toDateTime()); return out->isValid();
    case QMetaType::QDate: *out = kzWallClock(v.toDate()); return out->isValid();
    case QMetaType::QTime: *out = kzWallClock(kTimeDate, v.toTime()); return out->isValid();
    case QMetaType::Double:
    case QMetaType::Float: *out = kzFromOleDate(v.toDouble()); return out->isValid();
    case QMetaType::QString: *out = kzParseDateTimeText(v.toString()); return out->isValid();
    default: return false;
    }
}

} // namespace

QDateTime kzParseDateTimeText(const QString &text)
{
    const QString t = text.trimmed();
    static const char *const dateTimeFormats[] = {"yyyy-M-d H:m:s.z", "yyyy-M-d H:m:s", "yyyy-M-d H:m",
                                                  "yyyy-M-dTH:m:s"};
    for (const char *f : dateTimeFormats) {
        const QDateTime dt = kzParseWallClock(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    if (d.isValid())
        return kzWallClock(d);
    for (const char *f : {"H:m:s", "H:m"}) {
        const QTime tm = QTime::fromString(t, QLatin1String(f));
        if (tm.isValid())
            return kzWallClock(kTimeDate, tm);
    }
    return {};
}

QVariant kzTryCoerceFieldValue(KzFieldType type, const QVariant &value, bool *ok)
{
    *ok = true;
    if (kzIsNull(value))
        return {};
    // A date editor's "no date" is an invalid date: a null, not an error. A
    // local date-time in a clock gap is invalid too, yet names a wall clock.
    if ((value.typeId() == QMetaType::QDateTime && !kzWallClock(value.toDateTime()).isValid())
        || (value.typeId() == QMetaType::QDate && !value.toDate().isValid()))
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    // An empty text clears a field that cannot hold text.
    if (isText && !kzIsTextType(type) && type != KzFieldType::Blob && value.toString().trimmed().isEmpty())
        return {};

    switch (type) {
    case KzFieldType::String:
    case KzFieldType::Memo:
        switch (value.typeId()) {
        case QMetaType::QString: return value;
        case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
        case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QDateTime: return kzFieldValueText(KzFieldType::DateTime, value);
        case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::Double:
        case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
        default: break;
        }
        if (isMoney(value))
            return value.value<KzMoney>().toString();
        if (value.canConvert<QString>())
            return value.toString();
        break;
    case KzFieldType::Smallint:
    case KzFieldType::Integer: {
        qint64 n = 0;
        const qint64 lo = type == KzFieldType::Smallint ? -32768 : std::numeric_limits<int>::min();
        const qint64 hi = type == KzFieldType::Smallint ? 32767 : std::numeric_limits<int>::max();
        if (toInt64(value, &n) && n >= lo && n <= hi)
            return int(n);
        break;
    }
    case KzFieldType::Largeint: {
        qint64 n = 0;
        if (toInt64(value, &n))
            return n;
        break;
    }
    case KzFieldType::Boolean: {
        bool b = false;
        if (toBool(value, &b))
            return b;
        break;
    }
    case KzFieldType::Float: {
        double d = 0;
        if (toDouble(value, &d))
            return d;
        break;
    }
    case KzFieldType::Currency: {
        KzMoney m;
        if (toMoney(value, &m))
            return QVariant::fromValue(m);
        break;
    }
    case KzFieldType::Date: {
        QDateTime dt;
        if (toDateTime(value, &dt))
            return kzWallClock(dt.date());
        break;
    }
    case KzFieldType::Time: {
        QDateTime dt;
        if (toDateTime(value, &dt))
            return kzWallClock(kTimeDate, dt.time());
        break;
    }
    case KzFieldType::DateTime: {
        QDateTime dt;
        if (toDateTime(value, &dt))
            return dt;
        break;
    }
    case KzFieldType::Blob:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        if (isText)
            return value.toString().toUtf8();
        break;
    case KzFieldType::Unknown: return value;
    }
    *ok = false;
    return {};
}

QVariant kzCoerceFieldValue(KzFieldType type, const QVariant &value)
{
    bool ok = false;
    QVariant v = kzTryCoerceFieldValue(type, value, &ok);
    if (!ok) {
        QString shown = value.toString();
        if (isMoney(value))
            shown = value.value<KzMoney>().toString();
        throw KzError(QStringLiteral("“%1”不是有效的%2").arg(shown, kindName(type)));
    }
    return v;
}

QString kzFieldValueText(KzFieldType type, const QVariant &value)
{
    if (kzIsNull(value))
        return {};
    switch (type) {
    case KzFieldType::Date: return kzWallClock(value.toDateTime()).toString(QStringLiteral("yyyy-MM-dd"));
    case KzFieldType::Time: return kzWallClock(value.toDateTime()).toString(QStringLiteral("HH:mm:ss"));
    case KzFieldType::DateTime: {
        const QDateTime dt = kzWallClock(value.toDateTime());
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case KzFieldType::Boolean: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case KzFieldType::Float: return QString::number(value.toDouble(), 'g', 15);
    case KzFieldType::Currency: return kzToMoney(value).toString();
    case KzFieldType::Blob: return QString::fromUtf8(value.toByteArray());
    default: break;
    }
    if (isMoney(value))
        return value.value<KzMoney>().toString();
    return value.toString();
}

namespace {
// Reads stored numbers without QVariant's general conversion, which would
// dominate sorting.
qint64 storedInt(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: return *static_cast<const int *>(v.constData());
    case QMetaType::LongLong: return *static_cast<const qlonglong *>(v.constData());
    default: return v.toLongLong();
    }
}

double storedDouble(const QVariant &v)
{
    return v.typeId() == QMetaType::Double ? *static_cast<const double *>(v.constData()) : v.toDouble();
}
} // namespace

int kzCompareFieldValues(KzFieldType type, const QVariant &a, const QVariant &b)
{
    const bool an = kzIsNull(a);
    const bool bn = kzIsNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (type) {
    case KzFieldType::String:
    case KzFieldType::Memo:
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) // no copies while sorting
            return QString::compare(*static_cast<const QString *>(a.constData()),
                                    *static_cast<const QString *>(b.constData()));
        return QString::compare(a.toString(), b.toString());
    case KzFieldType::Smallint:
    case KzFieldType::Integer:
    case KzFieldType::Largeint: return cmp(storedInt(a), storedInt(b));
    case KzFieldType::Boolean: return cmp(int(a.toBool()), int(b.toBool()));
    case KzFieldType::Float: return cmp(storedDouble(a), storedDouble(b));
    case KzFieldType::Currency: return cmp(kzToMoney(a).units(), kzToMoney(b).units());
    case KzFieldType::Date:
    case KzFieldType::Time:
    case KzFieldType::DateTime: return cmp(kzWallClock(a.toDateTime()), kzWallClock(b.toDateTime()));
    case KzFieldType::Blob: {
        const QByteArray x = a.toByteArray();
        const QByteArray y = b.toByteArray();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case KzFieldType::Unknown: break;
    }
    return QString::compare(a.toString(), b.toString());
}

bool kzHasOrderNumber(KzFieldType type)
{
    switch (type) {
    case KzFieldType::Smallint:
    case KzFieldType::Integer:
    case KzFieldType::Largeint:
    case KzFieldType::Boolean:
    case KzFieldType::Currency:
    case KzFieldType::Date:
    case KzFieldType::Time:
    case KzFieldType::DateTime: return true;
    default: return false;
    }
}

qint64 kzFieldOrderNumber(KzFieldType type, const QVariant &value)
{
    switch (type) {
    case KzFieldType::Boolean: return value.toBool() ? 1 : 0;
    case KzFieldType::Currency: return kzToMoney(value).units();
    case KzFieldType::Date:
    case KzFieldType::Time:
    case KzFieldType::DateTime: {
        // Read through date() and time(), as every wall-clock value is.
        const QDateTime w = kzWallClock(value.toDateTime());
        if (!w.isValid())
            return std::numeric_limits<qint64>::min();
        return w.date().toJulianDay() * qint64(86400000) + w.time().msecsSinceStartOfDay();
    }
    default: return storedInt(value);
    }
}

double kzFieldOrderReal(const QVariant &value)
{
    return storedDouble(value);
}

bool kzSameFieldValue(KzFieldType type, const QVariant &a, const QVariant &b)
{
    if (kzIsNull(a) || kzIsNull(b))
        return kzIsNull(a) && kzIsNull(b);
    if (kzIsTextType(type))
        return a.toString() == b.toString();
    return kzCompareFieldValues(type, a, b) == 0;
}

/*
 * Maps QVariant values to OLE type codes and converts dates, money and numbers between the two
 * worlds. An invalid QVariant stands for the unassigned value and one holding nullptr for Null, a
 * difference that kzOleTypeOf keeps and kzIsNull ignores. The two date functions share the epoch
 * and day length below, so a change to either constant affects both directions.
 */
#include "common/types/KzVariant.h"

#include <cmath>

namespace {
const QDate kOleEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;
} // namespace

QVariant kzNull()
{
    return QVariant::fromValue(nullptr);
}

bool kzIsNull(const QVariant &value)
{
    // Only these two states count: a variant holding a null QString is still a string here.
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool kzIsUnassigned(const QVariant &value)
{
    return !value.isValid();
}

quint16 kzOleTypeOf(const QVariant &value)
{
    if (!value.isValid())
        return OleType::Empty;
    switch (value.typeId()) {
    case QMetaType::Nullptr: return OleType::Null;
    case QMetaType::Bool: return OleType::Bool;
    case QMetaType::Short: return OleType::I2;
    case QMetaType::UShort: return OleType::UI2;
    case QMetaType::Int: return OleType::I4;
    case QMetaType::UInt: return OleType::UI4;
    case QMetaType::Long:
    case QMetaType::LongLong: return OleType::I8;
    case QMetaType::ULong:
    case QMetaType::ULongLong: return OleType::UI8;
    case QMetaType::Char:
    case QMetaType::SChar: return OleType::I1;
    case QMetaType::UChar: return OleType::UI1;
    case QMetaType::Float: return OleType::R4;
    case QMetaType::Double: return OleType::R8;
    case QMetaType::QString: return OleType::BStr;
    case QMetaType::QDateTime:
    case QMetaType::QDate: return OleType::Date;
    // Array is a flag combined with the element type, so bytes travel as an array of UI1.
    case QMetaType::QByteArray: return OleType::Array | OleType::UI1;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: return OleType::Array | OleType::Variant;
    default: break;
    }
    // Tested apart from the switch because the id of a custom type is given at run time and cannot
    // be a case label.
    if (value.typeId() == qMetaTypeId<KzMoney>())
        return OleType::Currency;
    return OleType::Unknown;
}

// Uses the date and time as the QDateTime shows them, without a zone conversion. 1899-12-29 06:00
// is day -1 with a fraction of 0.25, so it becomes -1.25, not -0.75.
double kzToOleDate(const QDateTime &dateTime)
{
    const qint64 days = kOleEpoch.daysTo(dateTime.date());
    const qint64 ms = dateTime.time().msecsSinceStartOfDay();
    const double fraction = double(ms) / double(kMsPerDay);
    // Before the epoch OLE dates keep the time as a positive fraction after the sign.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

// Values out of range give an invalid QDateTime. The lower limit lies one below the first day,
// since -693593.75 is still 18:00 on 0001-01-01.
QDateTime kzFromOleDate(double oleDate)
{
    // Days of 0001-01-01 and 10000-01-01: outside them (or not a number at
    // all) there is no date, and the casts below would be undefined.
    if (!std::isfinite(oleDate) || oleDate <= -693594.0 || oleDate >= 2958466.0)
        return QDateTime();
    const double whole = std::trunc(oleDate);
    // The fraction counts forward from midnight on both sides of the epoch, so -1.25 is 06:00 on
    // day -1.
    const double fraction = std::fabs(oleDate - whole);
    // Rounded, because a binary fraction can fall just short of the millisecond it stands for.
    qint64 ms = qint64(std::llround(fraction * double(kMsPerDay)));
    qint64 days = qint64(whole);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += oleDate < 0 ? -1 : 1;
    }
    return kzWallClock(kOleEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

KzMoney kzToMoney(const QVariant &value)
{
    if (value.typeId() == qMetaTypeId<KzMoney>())
        return value.value<KzMoney>();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return KzMoney::fromUnits(value.toLongLong() * KzMoney::Scale);
    case QMetaType::QString: {
        KzMoney m;
        if (KzMoney::fromString(value.toString(), &m))
            return m;
        // Text the parser refuses gets a second try as a double below: "1e3" becomes 1000, and
        // text that is no number becomes 0.
        break;
    }
    default: break;
    }
    return KzMoney::fromDouble(value.toDouble());
}

double kzToNumber(const QVariant &value)
{
    if (kzIsNull(value))
        return 0;
    // Money is unpacked by its own type, not left to QVariant's conversion: 125000 units give
    // 12.5.
    if (value.typeId() == qMetaTypeId<KzMoney>())
        return value.value<KzMoney>().toDouble();
    return value.toDouble();
}

// Bool and KzMoney belong to neither this group nor the floating-point one, so callers must handle
// them separately.
bool kzIsIntegerTypeId(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

bool kzIsFloatTypeId(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

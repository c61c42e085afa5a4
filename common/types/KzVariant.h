#pragma once

#include <QDateTime>
#include <QVariant>

#include "common/types/KzMoney.h"
#include "common/types/KzWallClock.h"

// Values that cross module and program boundaries are QVariants with these rules:
//  - QVariant()                      unassigned (OLE VT_EMPTY)
//  - kzNull()                        an explicit null (OLE VT_NULL)
//  - QString                         text; an empty QString is a value, never null
//  - int / qint64 / double / bool    numbers and Booleans
//  - KzMoney                         money, exact (OLE VT_CY)
//  - QDateTime                       date and time without zone, a wall clock held in
//                                    Qt::UTC (KzWallClock.h) (OLE VT_DATE)
//  - QByteArray                      bytes (OLE VT_ARRAY | VT_UI1, bounds 0..n-1)
//  - QVariantList                    a variant array (OLE VT_ARRAY | VT_VARIANT, low bound 0)
// For data, both unassigned and explicit null read as null: use kzIsNull().

// OLE variant type codes, kept because the wire formats and the where-builder
// depend on them.
namespace OleType {
enum Code : quint16 {
    Empty = 0,
    Null = 1,
    I2 = 2,
    I4 = 3,
    R4 = 4,
    R8 = 5,
    Currency = 6,
    Date = 7,
    BStr = 8,
    Dispatch = 9,
    Error = 10,
    Bool = 11,
    Variant = 12,
    Unknown = 13,
    Decimal = 14,
    I1 = 16,
    UI1 = 17,
    UI2 = 18,
    UI4 = 19,
    I8 = 20,
    UI8 = 21,
    Int = 22,
    UInt = 23,
    TypeMask = 0x0FFF,
    Array = 0x2000,
    ByRef = 0x4000,
};
}

QVariant kzNull();
bool kzIsNull(const QVariant &value);
bool kzIsUnassigned(const QVariant &value);
// The Qt value types that hold a whole number (of any width or sign), and
// those that hold a floating-point one.
bool kzIsIntegerTypeId(int typeId);
bool kzIsFloatTypeId(int typeId);

// The OLE type code a value travels as (VT_ARRAY|VT_UI1 for bytes,
// VT_ARRAY|VT_VARIANT for lists, VT_BSTR for text, ...).
quint16 kzOleTypeOf(const QVariant &value);

// OLE dates count days from 1899-12-30; the fraction is the time of day.
// Both read and give wall-clock values (KzWallClock.h).
double kzToOleDate(const QDateTime &dateTime);
QDateTime kzFromOleDate(double oleDate);

// Money from any numeric variant, exact for KzMoney, rounded for floats.
KzMoney kzToMoney(const QVariant &value);
// A value as a number: KzMoney exactly, a null value as 0.
double kzToNumber(const QVariant &value);

#pragma once

#include <QString>
#include <QtGlobal>

// Field types of data packets and datasets. The value each carries in a
// QVariant: String and Memo QString, Smallint and Integer int, Largeint qint64,
// Boolean bool, Float double, Currency KzMoney, Date / Time / DateTime
// QDateTime (a Time keeps the date 1899-12-30), Blob QByteArray.
// The numbers are part of the packet format: never renumber.
enum class KzFieldType : quint8 {
    Unknown = 0,
    String = 1, // bounded text, size = maximum characters
    Memo = 2,   // unbounded text
    Smallint = 3,
    Integer = 4,
    Largeint = 5,
    Boolean = 6,
    Float = 7,
    Currency = 8,
    Date = 9,
    Time = 10,
    DateTime = 11,
    Blob = 12,
};

inline bool kzIsTextType(KzFieldType t)
{
    return t == KzFieldType::String || t == KzFieldType::Memo;
}
inline bool kzIsValidFieldType(quint8 raw)
{
    return raw >= 1 && raw <= 12;
}
QString kzFieldTypeName(KzFieldType t);

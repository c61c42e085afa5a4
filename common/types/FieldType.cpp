/*
 * Gives a field type its English name for display or messages, through a switch without a default,
 * so that a compiler warning about unhandled enumerators can point here when a type is added.
 */
#include "common/types/FieldType.h"

QString kzFieldTypeName(KzFieldType t)
{
    switch (t) {
    case KzFieldType::String: return QStringLiteral("String");
    case KzFieldType::Memo: return QStringLiteral("Memo");
    case KzFieldType::Smallint: return QStringLiteral("Smallint");
    case KzFieldType::Integer: return QStringLiteral("Integer");
    case KzFieldType::Largeint: return QStringLiteral("Largeint");
    case KzFieldType::Boolean: return QStringLiteral("Boolean");
    case KzFieldType::Float: return QStringLiteral("Float");
    case KzFieldType::Currency: return QStringLiteral("Currency");
    case KzFieldType::Date: return QStringLiteral("Date");
    case KzFieldType::Time: return QStringLiteral("Time");
    case KzFieldType::DateTime: return QStringLiteral("DateTime");
    case KzFieldType::Blob: return QStringLiteral("Blob");
    // A value outside the enumerators, such as 13 cast from a raw byte, also leaves the switch and
    // gets the name below.
    case KzFieldType::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

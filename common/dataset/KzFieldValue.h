#pragma once

#include <QString>
#include <QVariant>

#include "common/types/FieldType.h"

// Conversions between the values a field of a given type carries (see
// FieldType.h) and what callers hand in: text in the program's formats
// ("yyyy-MM-dd", "HH:mm:ss"), numbers, money, Booleans, bytes. Null is always
// stored as an invalid QVariant; an empty text is a value, never null.

// Converts `value` to what a field of `type` carries. A null in gives a null
// out. Throws KzError with a message for the user when the value does not fit.
QVariant kzCoerceFieldValue(KzFieldType type, const QVariant &value);

// The same without throwing: `ok` tells whether the value fit.
QVariant kzTryCoerceFieldValue(KzFieldType type, const QVariant &value, bool *ok);

// The text of a stored value: "" for null, dates as "yyyy-MM-dd", times as
// "HH:mm:ss", date-times as "yyyy-MM-dd HH:mm:ss" (the time left out at
// midnight), Booleans "True"/"False", money without trailing zeros.
QString kzFieldValueText(KzFieldType type, const QVariant &value);

// Order of two stored values of one type: nulls first, texts by code point
// (dataset indexes order texts by KzTextCollation instead). Returns <0, 0, >0.
int kzCompareFieldValues(KzFieldType type, const QVariant &a, const QVariant &b);

// Whether two stored values of one type are the same value (null equals null
// only; an empty text differs from null).
bool kzSameFieldValue(KzFieldType type, const QVariant &a, const QVariant &b);

// Sorting makes one plain key per value, once, and compares the keys. Whole
// numbers, Booleans, money (its units) and the wall-clock date-times (msecs
// from the Julian day 0; an invalid one first) order as their number key;
// Float as its real key. Both order a non-null value of the type as
// kzCompareFieldValues does.
bool kzHasOrderNumber(KzFieldType type);
qint64 kzFieldOrderNumber(KzFieldType type, const QVariant &value);
double kzFieldOrderReal(const QVariant &value);

// Parses the program's date and time texts ("yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd",
// "HH:mm:ss", with one-digit parts accepted). Invalid QDateTime on failure.
QDateTime kzParseDateTimeText(const QString &text);

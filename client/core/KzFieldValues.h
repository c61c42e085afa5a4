#pragma once

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzMoney.h"

#include <QString>

// A field of the current row as text, and as an amount: the two reads every
// document review makes of its header and lines. A missing field raises, as
// FieldByName does (kzFieldText of the dataset routines answers empty).
inline QString kzFieldAsString(const KzDataSet &set, const QString &field)
{
    return set.FieldByName(field).AsString();
}

inline KzMoney kzFieldAsMoney(const KzDataSet &set, const QString &field)
{
    return set.FieldByName(field).AsCurrency();
}

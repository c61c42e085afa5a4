#pragma once

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzMoney.h"

#include <QString>

// A field of the current row as text, and as an amount: the two reads every
// document review makes of its header and lines.
inline QString kzFieldText(const KzDataSet &set, const QString &field)
{
    return set.FieldByName(field).AsString();
}

inline KzMoney kzFieldMoney(const KzDataSet &set, const QString &field)
{
    return set.FieldByName(field).AsCurrency();
}

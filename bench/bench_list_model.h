#pragma once

// The model a list window's grid keeps over its dataset, for the list
// benchmarks: the grid model with one column per field of the dataset.

#include "client/widgets/KzGridModel.h"
#include "common/dataset/KzDataSet.h"

namespace kzbench {

// Gives a model without columns one column per field of the dataset (a
// window's grid names its columns before the first load; the benchmarks take
// the fields of the loaded rows).
inline void showEveryField(KzGridModel &model, const KzDataSet &dataSet)
{
    if (model.columnCount() > 0)
        return;
    for (const KzFieldDef &field : dataSet.FieldDefs()) {
        KzGridColumn column;
        column.fieldName = field.name;
        column.caption = field.name;
        model.addColumn(column);
    }
}

} // namespace kzbench

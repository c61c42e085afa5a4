/*
 * Puts the bound field's dataset into edit state before changing the field, and leaves posting to
 * the caller.
 */
#include "client/core/KzCallerFields.h"

#include <QString>

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

void editWhenNeeded(KzDataSet *dataSet)
{
    if (!kzEditing(*dataSet))
        dataSet->Edit();
}

} // namespace

void kzWriteCallerField(KzField *field, const QString &value)
{
    if (!field)
        return;
    editWhenNeeded(field->DataSet());
    field->setAsString(value);
}

void kzClearCallerField(KzField *field)
{
    // A closed dataset has no row to clear, and Edit must not be tried on it.
    if (!field || !field->DataSet()->Active())
        return;
    editWhenNeeded(field->DataSet());
    field->Clear();
}

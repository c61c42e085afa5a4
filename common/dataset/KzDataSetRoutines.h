#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "common/dataset/KzDataSet.h"

// Dataset helpers used all over the client.
//
// Match kinds of LocateRecord and LocateRecordByFields.
enum KzMatchKind {
    kzMatchEqual = 0,               // the texts are equal (LocateRecordByFields: the values are equal)
    kzMatchEqualIgnoringCase = 1,   // equal after upper-casing ASCII letters
    kzMatchContains = 2,            // the field's text contains the value's text
    kzMatchContainsIgnoringCase = 3 // contains, after upper-casing ASCII letters
};

// Moves to the first row (in the dataset's order) whose field text matches the
// value's text. On a miss, or for an unknown kind, the current row stays and
// the result is false.
bool LocateRecord(const QString &fieldName, const QVariant &value, int matchKind, KzDataSet &dataSet);

// The same with parallel lists of fields and values that must all match; kind
// 0 compares values (5 matches 5.0, "" does not match null), kinds 1-3 texts.
bool LocateRecordByFields(const QStringList &fieldNames, const QVariantList &values, KzDataSet &dataSet, int matchKind);

// Clears the list and adds the field's text of every row, first to last; the
// current row does not change.
void FillStringsFromField(KzDataSet &dataSet, QStringList &list, const QString &fieldName);

// The current row's text of a field; empty for a closed dataset, one without
// rows or without the field (the row being inserted counts as a row).
QString kzFieldText(const KzDataSet &dataSet, const QString &fieldName);
// The same as a value; null in those cases.
QVariant kzFieldValue(const KzDataSet &dataSet, const QString &fieldName);
// Writes the value when the dataset has the field; nothing otherwise (lists
// of other modules may lack a column).
void kzSetIfPresent(KzDataSet &dataSet, const QString &fieldName, const QVariant &value);
// Open and holding at least one row.
bool kzHasRows(const KzDataSet &dataSet);
// A row is being edited or inserted (not yet posted).
bool kzEditing(const KzDataSet &dataSet);
// Puts the current row into editing unless it is edited or inserted already.
void kzEditRow(KzDataSet &dataSet);
// Undoes what a dialog left unsaved in an open dataset: the row being edited
// and every cached change (an appended row disappears). A closed one is left.
void kzDiscardChanges(KzDataSet &dataSet);

// Orders the dataset like a grid sorted by these columns (in sort order), under
// an index named with the current time ("HH:mm:ss"). An empty list changes nothing.
void SortLikeGridView(KzDataSet &dataSet, const QList<KzSortField> &sortedColumns);

#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

#include "client/widgets/KzGridColumn.h"

class KzDataSet;

// The activity columns that every module's activity grid shows the same way:
// the state (four calendar states) and the colour (the calendar's eleven
// event labels), as image drop-downs rebuilt each time they open.

// One event label: its index, the UI-text key of its caption and its colour
// as stored (a Windows colour number: blue, green, red from high to low).
struct KzActivityLabel
{
    int index;
    const char *captionKey;
    int color;
};
const QList<KzActivityLabel> &kzActivityLabels();
// The UI-text key of a state's text (0 to 3).
QString kzActivityStateKey(int state);
constexpr int KzActivityStateCount = 4;
// The images the calendar shows for a state and for a label (by index).
QIcon kzActivityStateIcon(int state);
QIcon kzActivityLabelIcon(int index);

// The state list: values and image indexes 0 to 3.
void AStateInitPopup(KzGridColumn &column);
// "0" to "3" show the state's text; any other value shows as stored.
QString AStateGetDisplayText(const QVariant &value);
// The label list in label order: caption, image by index, value = colour.
void AColorInitPopup(KzGridColumn &column);
// The caption of the first label of the colour; otherwise the value as stored.
QString AColorGetDisplayText(const QVariant &value);
// Writes a chosen entry's value as an integer into the field, putting the
// dataset into edit state unless it already edits or inserts.
void SetValueByImageCombobox(KzDataSet &dataSet, const QString &fieldName, const QVariant &value);

/*
 * Supplies the drop-down entries and display texts of an activity's state and colour columns. One
 * label table feeds the colour list, its swatches and the lookup from a stored colour back to a
 * caption, while a state is a plain number, 0 to 3, that selects both icon and text key. The
 * InitPopup functions fill a column's entries, the GetDisplayText functions turn a field's value
 * into text, and SetValueByImageCombobox writes a chosen value to the dataset.
 */
#include "client/widgets/KzActivityColumns.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

namespace {

// A stored Windows colour (0x00BBGGRR) as a screen colour.
QColor fromStoredColor(int color)
{
    // Red sits in the lowest byte: 8689404 is 0x8496FC, giving red 252, green 150, blue 132. Bits
    // above the low 24 are dropped.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QIcon swatch(const QColor &fill, bool none)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(96, 96, 96));
    p.setBrush(none ? QColor(Qt::white) : fill);
    p.drawRect(1, 1, 11, 11);
    if (none)
        p.drawLine(2, 12, 12, 2);
    return QIcon(pm);
}

} // namespace

// Our stand-ins for the calendar's state images: free white, tentative
// hatched, busy blue, out of office purple.
QIcon kzActivityStateIcon(int state)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(96, 96, 96));
    switch (state) {
    case 1: p.setBrush(QBrush(QColor(0, 90, 200), Qt::BDiagPattern)); break;
    case 2: p.setBrush(QColor(0, 90, 200)); break;
    case 3: p.setBrush(QColor(128, 0, 128)); break;
    // State 0 and any number outside 1 to 3 end up here.
    default: p.setBrush(Qt::white); break;
    }
    p.drawRect(3, 1, 7, 11);
    return QIcon(pm);
}

namespace {

// Parses by way of text, so numbers and numeric strings count alike, surrounding spaces included.
// An empty value or "2.5" fails and leaves *out untouched.
bool asInteger(const QVariant &value, int *out)
{
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (ok)
        *out = n;
    return ok;
}

} // namespace

const QList<KzActivityLabel> &kzActivityLabels()
{
    static const QList<KzActivityLabel> labels = {
        {0, "Cust_ActiveEdit_Label0", 536870912}, {1, "Cust_ActiveEdit_Label1", 8689404},
        {2, "Cust_ActiveEdit_Label2", 14982788},  {3, "Cust_ActiveEdit_Label3", 6610596},
        {4, "Cust_ActiveEdit_Label4", 13952740},  {5, "Cust_ActiveEdit_Label5", 7649020},
        {6, "Cust_ActiveEdit_Label6", 16051844},  {7, "Cust_ActiveEdit_Label7", 8703700},
        {8, "Cust_ActiveEdit_Label8", 16033476},  {9, "Cust_ActiveEdit_Label9", 12897956},
        {10, "Cust_ActiveEdit_Label10", 7661308},
    };
    return labels;
}

QIcon kzActivityLabelIcon(int index)
{
    // The index is used as a position, so it must be 0 to 10 and the table must stay in index
    // order. Label 0 gets a struck-out white box; its number, 0x20000000, would otherwise paint
    // black.
    const KzActivityLabel &label = kzActivityLabels().at(index);
    return swatch(fromStoredColor(label.color), label.index == 0);
}

QString kzActivityStateKey(int state)
{
    return QStringLiteral("Cust_ActiveEdit_State%1").arg(state);
}

void AStateInitPopup(KzGridColumn &column)
{
    column.imageItems.clear();
    for (int state = 0; state <= 3; ++state)
        column.imageItems.append({kzActivityStateIcon(state), kzUiText(kzActivityStateKey(state)), state});
}

QString AStateGetDisplayText(const QVariant &value)
{
    const QString stored = value.toString();
    static const QStringList known = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                      QStringLiteral("3")};
    // The position found doubles as the state number, so the list's order matters. The match is
    // exact: " 1" shows as stored.
    const int at = known.indexOf(stored);
    return at < 0 ? stored : kzUiText(kzActivityStateKey(at));
}

void AColorInitPopup(KzGridColumn &column)
{
    column.imageItems.clear();
    for (const KzActivityLabel &label : kzActivityLabels())
        column.imageItems.append(
            {kzActivityLabelIcon(label.index), kzUiText(QString::fromLatin1(label.captionKey)), label.color});
}

QString AColorGetDisplayText(const QVariant &value)
{
    int color = 0;
    if (value.isValid() && asInteger(value, &color))
        for (const KzActivityLabel &label : kzActivityLabels())
            if (label.color == color)
                return kzUiText(QString::fromLatin1(label.captionKey));
    return value.toString();
}

void SetValueByImageCombobox(KzDataSet &dataSet, const QString &fieldName, const QVariant &value)
{
    if (dataSet.State() != KzDataSetState::Edit && dataSet.State() != KzDataSetState::Insert)
        dataSet.Edit();
    int n = 0;
    // Text that is no integer, such as an empty string, clears the field instead of storing 0.
    if (value.isValid() && asInteger(value, &n))
        dataSet.FieldByName(fieldName).setAsInteger(n);
    else
        dataSet.FieldByName(fieldName).Clear();
}

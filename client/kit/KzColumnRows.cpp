/*
 * Turns column descriptions into live grid columns. Columns are added first, one by one or through
 * kzMakeListGrid; captions and group sums come afterwards, because they find their column in the
 * grid by field name and pass over a field that has none. Drop-down contents are set up while a
 * column is added, whereas the display handler does its work later, when the grid asks for a
 * cell's text. Nothing is stored here between calls: the grid holds the result.
 */
#include "client/kit/KzColumnRows.h"

#include <QRegularExpression>

#include "client/core/DM_Client.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzActivityColumns.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzVariant.h"

namespace {

QStringList percentages()
{
    QStringList list;
    for (int p = 10; p <= 90; p += 10)
        list << QString::number(p) + u'%';
    return list;
}

// A fixed list is filled once here; one that follows the user names, the options or the UI texts
// is given an onPopup handler that fills it anew. Of these, UserNames alone is not also filled at
// once, so its list is empty until the first popup.
void setUpKind(KzGridColumn &c, const KzColumnRow &columnRow, const KzColumnHandlers &handlers)
{
    switch (columnRow.kind) {
    case KzColumnKind::ActivityState:
        AStateInitPopup(c);
        c.onPopup = [](KzGridColumn &column) { AStateInitPopup(column); };
        break;
    case KzColumnKind::ActivityColor:
        AColorInitPopup(c);
        c.onPopup = [](KzGridColumn &column) { AColorInitPopup(column); };
        break;
    case KzColumnKind::ModulePickList: c.onPopup = handlers.modulePickList; break;
    case KzColumnKind::Sex:
        c.onPopup = [](KzGridColumn &column) {
            column.pickList = {kzUiText(QStringLiteral("Address_ListEditFom_Sex1")),
                               kzUiText(QStringLiteral("Address_ListEditFom_Sex2"))};
        };
        // Runs the handler just assigned, so the list is there before the first popup.
        c.onPopup(c);
        break;
    case KzColumnKind::Percent: c.pickList = percentages(); break;
    case KzColumnKind::UserNames:
        // Without DM_ClientForm the column keeps the list it had.
        c.onPopup = [](KzGridColumn &column) {
            if (DM_ClientForm)
                column.pickList = DM_ClientForm->UserNames();
        };
        break;
    case KzColumnKind::MoneyTypes:
        // Clearing first keeps repeated popups from adding the same lines again, and leaves the
        // list empty when there are no options. Lines are trimmed and blank ones dropped:
        // "A\r\n\r\n B " gives "A" and "B".
        c.onPopup = [](KzGridColumn &column) {
            column.pickList.clear();
            if (DM_ClientForm && DM_ClientForm->SystemOptions())
                for (const QString &line :
                     DM_ClientForm->SystemOptions()->MoneyTypeList.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
                    if (!line.trimmed().isEmpty())
                        column.pickList << line.trimmed();
        };
        c.onPopup(c);
        break;
    case KzColumnKind::DocumentSize:
    case KzColumnKind::Plain: break;
    }
}

} // namespace

KzGridColumn &kzAddColumnFromRow(TKzGrid *grid, const KzColumnRow &columnRow, const KzColumnHandlers &handlers)
{
    KzGridColumn &c = grid->addColumn(columnRow.field, QString(), columnRow.editor);
    c.readOnly = columnRow.readOnly;
    c.visible = columnRow.visible;
    c.maxLength = columnRow.maxLength;
    c.displayFormat = columnRow.displayFormat;
    if (columnRow.width > 0)
        c.width = columnRow.width;
    c.footerSummary = columnRow.footer;
    if (!columnRow.lookupKey.isEmpty() && handlers.lookup) {
        // The handler and the key are copied into the closure: `handlers` is a reference, possibly
        // to the default argument, which is gone once this call returns.
        c.onButtonClick = [lookup = handlers.lookup, grid, key = columnRow.lookupKey](KzGridColumn &) {
            lookup(grid, key);
        };
    }
    setUpKind(c, columnRow, handlers);
    // The fields above were written directly to the column, so the grid is told once they are all
    // set.
    grid->columnChanged(c.name);
    return c;
}

void kzSetColumnCaptions(TKzGrid *grid, const QList<KzColumnRow> &columnRows, bool dropMoneyTypes)
{
    for (const KzColumnRow &columnRow : columnRows) {
        KzGridColumn *column = grid->columnByField(columnRow.field);
        if (!column)
            continue;
        // A dropped column is not added back by a later call with the flag off; its field is then
        // simply not found.
        if (dropMoneyTypes && columnRow.field == QLatin1String(kzMoneyTypeField)) {
            grid->removeColumn(column->name);
            continue;
        }
        // A row without a key (a hidden key column) has no text to ask for:
        // the program's texts refuse an empty key.
        if (columnRow.captionKey.isEmpty())
            continue;
        grid->setColumnCaption(column->name, kzUiText(columnRow.captionKey));
    }
}

// Replaces the grid's display handler, but only when a row has one of the three kinds; otherwise
// the present handler stays. Field names are lowered here and in the handler, so their case does
// not matter.
void kzShowRowDisplayTexts(TKzGrid *grid, const QList<KzColumnRow> &columnRows)
{
    QHash<QString, KzColumnKind> shown;
    for (const KzColumnRow &columnRow : columnRows)
        if (columnRow.kind == KzColumnKind::ActivityState || columnRow.kind == KzColumnKind::ActivityColor
            || columnRow.kind == KzColumnKind::DocumentSize)
            shown.insert(columnRow.field.toLower(), columnRow.kind);
    if (shown.isEmpty())
        return;
    // An early return leaves `text` as the grid passed it in. The data set and field index are
    // looked up on each call, so nothing goes stale when the grid's data changes.
    grid->OnGetDisplayText() = [grid, shown](int dataRow, const KzGridColumn &column, QString &text) {
        const auto kind = shown.constFind(column.fieldName.toLower());
        KzDataSet *ds = grid->dataSet();
        if (kind == shown.constEnd() || !ds)
            return;
        const int field = ds->fieldIndex(column.fieldName);
        if (field < 0)
            return;
        const QVariant v = ds->valueAt(dataRow, field);
        switch (*kind) {
        case KzColumnKind::ActivityState: text = kzIsNull(v) ? QString() : AStateGetDisplayText(v); break;
        case KzColumnKind::ActivityColor: text = kzIsNull(v) ? QString() : AColorGetDisplayText(v); break;
        // Only DocumentSize gets here, as the map holds no other kind.
        default: text = kzDocumentSizeText(v); break;
        }
    };
}

// 1536 gives "1.50KB", 1048576 gives "1.00MB", and 500 stays "500". Rounding can reach the next
// unit's size: 1048575 shows as "1024.00KB". Null gives an empty text, and text that is not a
// whole number comes back unchanged.
QString kzDocumentSizeText(const QVariant &size)
{
    if (kzIsNull(size))
        return QString();
    bool ok = false;
    const qint64 bytes = size.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return size.toString();
    if (bytes >= 1024 && bytes <= 1048575)
        return QString::number(double(bytes) / 1024.0, 'f', 2) + QStringLiteral("KB");
    if (bytes >= 1048576 && bytes <= 1073741823)
        return QString::number(double(bytes) / 1048576.0, 'f', 2) + QStringLiteral("MB");
    return QString::number(bytes);
}

void kzSetGroupSums(TKzGrid *grid, const QList<KzColumnRow> &columnRows)
{
    for (const KzColumnRow &row : columnRows)
        if (row.footer != KzSummaryKind::None)
            if (KzGridColumn *column = grid->columnByField(row.field))
                grid->setGroupSummary(column->name, row.footer);
}

// No handlers are passed, so lookup columns get no click handler and ModulePickList columns no
// list. Captions and display texts are left to the caller, through kzSetColumnCaptions and
// kzShowRowDisplayTexts.
TKzGrid *kzMakeListGrid(QWidget *owner, const QString &objectName, const QString &viewName,
                        const QList<KzColumnRow> &columnRows)
{
    auto *grid = new TKzGrid(owner);
    grid->setObjectName(objectName);
    grid->setViewName(viewName);
    for (const KzColumnRow &row : columnRows)
        kzAddColumnFromRow(grid, row);
    kzSetGroupSums(grid, columnRows);
    grid->setAllReadOnly(true);
    grid->setFooterVisible(true);
    grid->setNewItemRowVisible(false);
    return grid;
}

/*
 * Presents a dataset as a table model with column filters, grouping and sorting applied. Rows have
 * three numberings: dataset rows, positions in the filtered order, and model rows, which also
 * include group headings, group footers and the new-item row. A rebuild recomputes them inside one
 * model reset. The dataset does the sorting, so groups are runs of equal neighbours and rely on
 * the index that applyOrder sets. Edits go to the dataset, and the data source's signals lead back
 * to a rebuild or a repaint. Summaries are computed from filtered positions, with footer texts
 * cached until summariesChanged.
 */
#include "client/widgets/KzGridModel.h"

#include <QBrush>
#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <algorithm>

#include "client/core/DM_Root.h"
#include "client/core/KzDataSource.h"
#include "client/widgets/KzMoneyFormat.h"
#include "common/dataset/KzFieldValue.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

namespace {

bool isNumericType(KzFieldType t)
{
    switch (t) {
    case KzFieldType::Smallint:
    case KzFieldType::Integer:
    case KzFieldType::Largeint:
    case KzFieldType::Float:
    case KzFieldType::Currency: return true;
    default: return false;
    }
}

// Joins the texts of nested groups into one key. With a control character between them, "1" over
// "23" and "12" over "3" keep different keys.
const QChar kPathSeparator(0x1f);

} // namespace

// The cache is cleared by the first connection made to the signal. Qt calls slots in the order of
// connection, so a view that repaints on summariesChanged finds the cache already empty.
KzGridModel::KzGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Footers are summed once per change of rows or values, not at every paint.
    connect(
        this, &KzGridModel::summariesChanged, this, [this] { m_footerCache.clear(); }, Qt::DirectConnection);
}
KzGridModel::~KzGridModel() = default;

KzDataSet *KzGridModel::dataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

void KzGridModel::setDataSource(KzDataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        // Changes to the set or order of rows need a full rebuild. A changed record gets its own
        // handler, which can often do with a repaint, and currentChanged is passed on as this
        // model's own signal.
        connect(source, &KzDataSource::dataSetReplaced, this, &KzGridModel::rebuild);
        connect(source, &KzDataSource::dataSetChanged, this, &KzGridModel::rebuild);
        connect(source, &KzDataSource::rowInserted, this, &KzGridModel::rebuild);
        connect(source, &KzDataSource::rowRemoved, this, &KzGridModel::rebuild);
        connect(source, &KzDataSource::rowMoved, this, &KzGridModel::rebuild);
        connect(source, &KzDataSource::recordChanged, this, &KzGridModel::onRecordChanged);
        connect(source, &KzDataSource::stateChanged, this, &KzGridModel::onStateChanged);
        connect(source, &KzDataSource::currentChanged, this, &KzGridModel::currentDataRowChanged);
    }
    rebuild();
}

// ------------------------------------------------------------------ columns

int KzGridModel::addColumn(const KzGridColumn &column)
{
    // Appends at the end and resolves the field. A sort or group position carried in the settings
    // is not acted on here; applyOrder does that.
    const int at = int(m_columns.size());
    beginInsertColumns(QModelIndex(), at, at);
    Column c;
    // Assigns just the public settings; the filter and field index that Column adds start out at
    // their defaults.
    static_cast<KzGridColumn &>(c) = column;
    if (c.name.isEmpty())
        c.name = QStringLiteral("Column_") + column.fieldName;
    m_columns.push_back(std::move(c));
    resolveField(m_columns.back());
    endInsertColumns();
    return at;
}

void KzGridModel::removeColumn(int column)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    // Both facts are read before the erase, when the column still exists. A sorted or grouped
    // column calls for a new dataset order, which ends in a rebuild and so covers its filter too;
    // a column with just a filter needs the rebuild alone, and a plain one leaves the rows as they
    // are.
    const bool ordered = m_columns[size_t(column)].sortIndex >= 0 || m_columns[size_t(column)].groupIndex >= 0;
    const bool hadFilter = m_columns[size_t(column)].filter.active();
    beginRemoveColumns(QModelIndex(), column, column);
    m_columns.erase(m_columns.begin() + column);
    endRemoveColumns();
    if (ordered)
        applyOrder();
    else if (hadFilter)
        rebuild();
}

int KzGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int KzGridModel::columnByName(const QString &name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int KzGridModel::columnByField(const QString &field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// -1 stands both for an index out of range and for a column whose field the dataset lacks.
int KzGridModel::fieldOf(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)].field : -1;
}

// To be called after a column's settings were changed in place. It refreshes header, cells and
// summaries but does not filter, sort or group again.
void KzGridModel::columnChanged(int column)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    // The other columns keep their fields: only this one's settings changed
    // (a grid's captions are set column by column).
    resolveField(m_columns[size_t(column)]);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    // Without rows the last index would be row -1.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
    Q_EMIT summariesChanged();
}

void KzGridModel::resolveFields()
{
    for (Column &c : m_columns)
        resolveField(c);
}

void KzGridModel::resolveField(Column &column) const
{
    const KzDataSet *ds = dataSet();
    // The index is cached for painting and filtering, and looked up again at every rebuild because
    // a new dataset may number its fields differently.
    column.field = ds ? ds->fieldIndex(column.fieldName) : -1;
}

// ------------------------------------------------------------------ order

QList<int> KzGridModel::groupColumns() const
{
    QList<int> cols;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].groupIndex >= 0)
            cols.append(int(i));
    // Column order breaks ties between equal group positions. If column 0 has groupIndex 1 and
    // column 3 has 0, the result is 3, 0.
    std::stable_sort(cols.begin(), cols.end(), [this](int a, int b) {
        return m_columns[size_t(a)].groupIndex < m_columns[size_t(b)].groupIndex;
    });
    return cols;
}

QList<int> KzGridModel::sortColumns() const
{
    QList<int> cols;
    // A grouped column is left out even when it has a sort position, as it already leads the order
    // through its group.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].sortIndex >= 0 && m_columns[i].groupIndex < 0)
            cols.append(int(i));
    std::stable_sort(cols.begin(), cols.end(),
                     [this](int a, int b) { return m_columns[size_t(a)].sortIndex < m_columns[size_t(b)].sortIndex; });
    return cols;
}

QList<KzSortField> KzGridModel::orderFields() const
{
    QList<KzSortField> fields;
    // Group columns come first so that rows of one group lie next to each other, which buildGroups
    // depends on. Grouping by City and sorting by Name gives City, Name. Columns without a field
    // are passed over.
    for (int c : groupColumns() + sortColumns())
        if (m_columns[size_t(c)].field >= 0)
            fields.append(KzSortField{m_columns[size_t(c)].fieldName, m_columns[size_t(c)].descending});
    return fields;
}

void KzGridModel::applyOrder()
{
    // Has to precede orderFields, which leaves out columns by their resolved field index.
    resolveFields();
    KzDataSet *ds = dataSet();
    if (!ds || !ds->Active()) {
        rebuild();
        return;
    }
    const QList<KzSortField> fields = orderFields();
    try {
        // The dataset is reordered only when the order differs. Turning a sort by City into a
        // group by City yields the same fields, so no signal would come from the dataset and the
        // rows are rebuilt directly.
        if (fields != ds->IndexFields() || !ds->IndexName().isEmpty())
            ds->setIndex(QString(), fields); // the dataset tells its observers, and the rows follow
        else
            rebuild();
    } catch (const KzError &e) {
        // The columns' group state may have changed even though the dataset refused the order, so
        // the rows are still rebuilt.
        Q_EMIT errorOccurred(e.message());
        rebuild();
    }
}

// ------------------------------------------------------------------ filter

void KzGridModel::setColumnFilter(int column, const KzGridColumnFilter &filter)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    m_columns[size_t(column)].filter = filter;
    rebuild();
}

void KzGridModel::clearFilter()
{
    bool any = false;
    for (Column &c : m_columns) {
        any = any || c.filter.active();
        c.filter = KzGridColumnFilter();
    }
    // A rebuild resets the attached views, so it is spared when no filter was active.
    if (any)
        rebuild();
}

bool KzGridModel::filtered() const
{
    return std::any_of(m_columns.begin(), m_columns.end(), [](const Column &c) { return c.filter.active(); });
}

QString KzGridModel::valueText(int dataRow, int column) const
{
    // The text before the display hook. Value filters, the list of distinct values and the group
    // headings all use it, so a value picked from the list matches the rows it came from. Null
    // gives an empty text.
    const Column &c = m_columns[size_t(column)];
    const KzDataSet *ds = dataSet();
    if (!ds || c.field < 0)
        return QString();
    const KzFieldType type = ds->FieldDefs()[c.field].type;
    const QVariant &v = ds->valueAt(dataRow, c.field);
    if (kzIsNull(v))
        return QString();
    switch (c.editor) {
    case KzGridEditor::Check: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case KzGridEditor::Date: return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    case KzGridEditor::ImageCombo:
        // Matches by value or by text, so an item holding the text "1" also fits a numeric field
        // holding 1. A value missing from the list shows as empty.
        for (const KzGridImageItem &item : c.imageItems)
            if (item.value == v || item.value.toString() == v.toString())
                return item.text;
        return QString();
    default: break;
    }
    // The display format describes numbers, so it is ignored on other field types.
    if (!c.displayFormat.isEmpty() && isNumericType(type))
        return KzMoneyFormat::formatValue(c.displayFormat, v);
    return kzFieldValueText(type, v);
}

QString KzGridModel::cellText(int dataRow, int column) const
{
    QString text = valueText(dataRow, column);
    if (OnGetDisplayText)
        OnGetDisplayText(dataRow, m_columns[size_t(column)], text);
    return text;
}

bool KzGridModel::passesFilter(int dataRow) const
{
    const KzDataSet *ds = dataSet();
    // Conditions of different columns are joined by "and"; the first one that fails settles the
    // row.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        const KzGridColumnFilter &f = c.filter;
        if (!f.active())
            continue;
        if (f.op == KzGridColumnFilter::Values) {
            // The chosen values are compared as texts, the same ones distinctValues collected.
            if (!f.values.contains(valueText(dataRow, int(i))))
                return false;
            continue;
        }
        if (f.op == KzGridColumnFilter::Contains) {
            if (!valueText(dataRow, int(i)).contains(f.operand, Qt::CaseInsensitive))
                return false;
            continue;
        }
        // A comparison cannot be made without a field, so an active one lets no row through.
        if (c.field < 0)
            return false;
        const KzFieldType type = ds->FieldDefs()[c.field].type;
        const QVariant &v = ds->valueAt(dataRow, c.field);
        bool ok = false;
        QString operand = f.operand;
        // Users may type a number the way it is shown. With "$" as the currency string,
        // "$1,250.00" is reduced to "1250.00" before conversion.
        if (type == KzFieldType::Currency || isNumericType(type))
            operand.remove(u',').remove(KzMoneyFormat::CurrencyString());
        // An empty operand becomes a null value for the comparison, while one that cannot be read
        // as the field's type rejects the row.
        const QVariant w = operand.isEmpty() ? QVariant() : kzTryCoerceFieldValue(type, operand, &ok);
        if (!operand.isEmpty() && !ok)
            return false;
        const int cmp = kzCompareFieldValues(type, v, w);
        bool pass = false;
        switch (f.op) {
        case KzGridColumnFilter::Equal: pass = cmp == 0; break;
        case KzGridColumnFilter::NotEqual: pass = cmp != 0; break;
        // Nulls are kept out of both less-than tests explicitly, whatever rank the comparison
        // gives them.
        case KzGridColumnFilter::Less: pass = !kzIsNull(v) && cmp < 0; break;
        case KzGridColumnFilter::LessEqual: pass = !kzIsNull(v) && cmp <= 0; break;
        case KzGridColumnFilter::Greater: pass = cmp > 0; break;
        case KzGridColumnFilter::GreaterEqual: pass = cmp >= 0; break;
        default: pass = true;
        }
        if (!pass)
            return false;
    }
    return true;
}

QStringList KzGridModel::distinctValues(int column, int limit) const
{
    QSet<QString> seen;
    QStringList values;
    const KzDataSet *ds = dataSet();
    if (!ds || !ds->Active() || column < 0 || column >= int(m_columns.size()))
        return values;
    // Walks all dataset rows, filtered out or not, so a hidden value can be chosen again. The
    // limit counts distinct texts in dataset order and applies before sorting: rows C, A, B with a
    // limit of 2 give A, C.
    const int n = ds->RecordCount();
    for (int r = 0; r < n && values.size() < limit; ++r) {
        const QString t = valueText(r, column);
        if (!seen.contains(t)) {
            seen.insert(t);
            values.append(t);
        }
    }
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    // Digits compare as numbers, so "2" comes before "10".
    collator.setNumericMode(true);
    std::sort(values.begin(), values.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return values;
}

QString KzGridModel::filterDescription() const
{
    // Indexed by the filter's op, so the entries must stay in step with that enumeration. The
    // Values kind is written out separately and never reaches this table.
    static const char *const ops[] = {"", "", "=", "<>", "<", "<=", ">", ">=", "~"};
    QStringList parts;
    for (const Column &c : m_columns) {
        const KzGridColumnFilter &f = c.filter;
        if (!f.active())
            continue;
        const QString caption = c.caption.isEmpty() ? c.fieldName : c.caption;
        if (f.op == KzGridColumnFilter::Values) {
            QStringList v(f.values.begin(), f.values.end());
            // Sorted so the same selection always reads the same. Two filters may come out as
            // "City = Bern, Oslo ; Qty > 5".
            v.sort();
            parts << caption + QStringLiteral(" = ") + v.join(QStringLiteral(", "));
        } else {
            parts << caption + u' ' + QLatin1String(ops[f.op]) + u' ' + f.operand;
        }
    }
    return parts.join(QStringLiteral(" ; "));
}

// ------------------------------------------------------------------ rows

void KzGridModel::setNewItemRowVisible(bool visible)
{
    if (m_newItemRow == visible)
        return;
    m_newItemRow = visible;
    rebuild();
}

void KzGridModel::rebuild()
{
    // The steps build on each other: filters and groups need resolved fields, groups are stored as
    // positions in the filtered list, m_identity depends on both, and emitRows reads m_identity.
    // All of it sits between begin and end of the reset, so views do not see a half-built state.
    beginResetModel();
    resolveFields();
    // This rebuild also settles one postponed by an edit.
    m_rebuildOnBrowse = false;
    const KzDataSet *ds = dataSet();
    m_dataRows = ds && ds->Active() ? ds->RecordCount() : 0;
    m_filtered.clear();
    m_useFiltered = filtered();
    if (m_useFiltered) {
        m_filtered.reserve(size_t(m_dataRows));
        for (int r = 0; r < m_dataRows; ++r)
            if (passesFilter(r))
                m_filtered.push_back(r);
    }
    m_groups.clear();
    m_rootGroups.clear();
    const QList<int> groupCols = groupColumns();
    bool grouping = false;
    for (int c : groupCols)
        grouping = grouping || m_columns[size_t(c)].field >= 0;
    // Without rows the last position would be -1, so no groups are built.
    if (grouping && filteredRowCount() > 0)
        buildGroups(groupCols, 0, 0, filteredRowCount() - 1, -1, QString());
    // With neither filter nor groups, model rows map directly to dataset rows and are calculated
    // on demand, so a large dataset needs no row tables.
    m_identity = !m_useFiltered && m_groups.empty();
    emitRows();
    endResetModel();
    Q_EMIT rowsRebuilt();
    Q_EMIT summariesChanged();
}

int KzGridModel::filteredRowCount() const
{
    return m_useFiltered ? int(m_filtered.size()) : m_dataRows;
}
int KzGridModel::filteredDataRow(int position) const
{
    // Positions skip the rows filtered out: if rows 1 and 4 pass, position 1 is dataset row 4.
    // Unfiltered, both numbers are the same.
    return m_useFiltered ? m_filtered[size_t(position)] : position;
}

// Splits positions first to last into runs with equal values in this level's column, then divides
// each run by the next level. Values A, A, B at positions 0 to 2 give the groups 0-1 and 2-2.
// Equal values that are not neighbours would form separate groups, hence the need for a matching
// dataset order.
void KzGridModel::buildGroups(const QList<int> &groupCols, int level, int first, int last, int parent,
                              const QString &path)
{
    // Skip grouped columns the dataset lacks.
    while (level < groupCols.size() && m_columns[size_t(groupCols[level])].field < 0)
        ++level;
    if (level >= groupCols.size())
        return;
    const KzDataSet *ds = dataSet();
    const int col = groupCols[level];
    const int field = m_columns[size_t(col)].field;
    const KzFieldType type = ds->FieldDefs()[field].type;
    int start = first;
    while (start <= last) {
        const QVariant &v = ds->valueAt(filteredDataRow(start), field);
        int end = start;
        while (end < last && kzSameFieldValue(type, ds->valueAt(filteredDataRow(end + 1), field), v))
            ++end;
        KzGridGroup g;
        // Counted over all grouped columns, including skipped ones, so that groupText can use it
        // as an index into groupColumns.
        g.level = level;
        g.first = start;
        g.last = end;
        g.parent = parent;
        g.text = valueText(filteredDataRow(start), col);
        g.path = path + kPathSeparator + g.text;
        // Open or closed is remembered by path, so it survives a rebuild; a path the user never
        // touched takes the current default.
        g.expanded = m_expandState.value(g.path, m_defaultExpanded);
        const int gi = int(m_groups.size());
        m_groups.push_back(std::move(g));
        if (parent < 0)
            m_rootGroups.push_back(gi);
        else
            m_groups[size_t(parent)].children.push_back(gi);
        buildGroups(groupCols, level + 1, start, end, gi, m_groups[size_t(gi)].path);
        start = end + 1;
    }
}

bool KzGridModel::hasGroupSummaries() const
{
    // One column with a group summary is enough to give every open group a footer row.
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const Column &c) { return c.groupSummary != KzSummaryKind::None; });
}

void KzGridModel::emitGroup(int group, std::vector<KzGridRow> &rows, bool allExpanded) const
{
    // Emits a group's rows depth first: heading, contents, footer. A closed group is reduced to
    // its heading, without a footer, unless allExpanded overrides its state.
    const KzGridGroup &g = m_groups[size_t(group)];
    rows.push_back({KzGridRowKind::Group, group});
    if (!allExpanded && !g.expanded)
        return;
    // Data rows come from the innermost groups only. An outer group covers the same positions, so
    // emitting them there as well would show each row twice.
    if (!g.children.empty()) {
        for (int c : g.children)
            emitGroup(c, rows, allExpanded);
    } else {
        for (int p = g.first; p <= g.last; ++p)
            rows.push_back({KzGridRowKind::Data, filteredDataRow(p)});
    }
    if (hasGroupSummaries())
        rows.push_back({KzGridRowKind::GroupFooter, group});
}

void KzGridModel::emitRows()
{
    m_rows.clear();
    m_rowOfData.clear();
    // Both tables stay empty in this case; rowCount, rowAt and rowOfDataRow calculate their
    // answers instead.
    if (m_identity)
        return;
    // -1 stays in place for rows that are filtered out or lie in a closed group.
    m_rowOfData.assign(size_t(m_dataRows), -1);
    if (m_newItemRow)
        m_rows.push_back({KzGridRowKind::NewItem, -1});
    if (m_groups.empty()) {
        const int n = filteredRowCount();
        m_rows.reserve(m_rows.size() + size_t(n));
        for (int p = 0; p < n; ++p)
            m_rows.push_back({KzGridRowKind::Data, filteredDataRow(p)});
    } else {
        for (int g : m_rootGroups)
            emitGroup(g, m_rows, false);
    }
    // The reverse table, from dataset row to model row, is filled last, when the final model rows
    // are known.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].kind == KzGridRowKind::Data)
            m_rowOfData[size_t(m_rows[i].index)] = int(i);
}

std::vector<KzGridRow> KzGridModel::expandedRows() const
{
    // Built separately from m_rows, so an export leaves the user's open and closed groups alone.
    // The new-item row is not included.
    std::vector<KzGridRow> rows;
    if (m_groups.empty()) {
        const int n = filteredRowCount();
        rows.reserve(size_t(n));
        for (int p = 0; p < n; ++p)
            rows.push_back({KzGridRowKind::Data, filteredDataRow(p)});
        return rows;
    }
    for (int g : m_rootGroups)
        emitGroup(g, rows, true);
    return rows;
}

void KzGridModel::setGroupExpanded(int group, bool expanded)
{
    if (group < 0 || group >= int(m_groups.size()) || m_groups[size_t(group)].expanded == expanded)
        return;
    // The groups themselves stay as they are and only the flat row list is made anew. Values and
    // group ranges do not change, so summariesChanged is not sent.
    beginResetModel();
    m_groups[size_t(group)].expanded = expanded;
    m_expandState.insert(m_groups[size_t(group)].path, expanded);
    emitRows();
    endResetModel();
    Q_EMIT rowsRebuilt();
}

void KzGridModel::fullExpand()
{
    // Individual choices are forgotten, and the new default also applies to groups that first
    // appear in a later rebuild.
    m_expandState.clear();
    m_defaultExpanded = true;
    beginResetModel();
    for (KzGridGroup &g : m_groups)
        g.expanded = true;
    emitRows();
    endResetModel();
    Q_EMIT rowsRebuilt();
}

void KzGridModel::fullCollapse()
{
    m_expandState.clear();
    // Groups formed after this start closed until they are opened one by one or all together.
    m_defaultExpanded = false;
    beginResetModel();
    for (KzGridGroup &g : m_groups)
        g.expanded = false;
    emitRows();
    endResetModel();
    Q_EMIT rowsRebuilt();
}

int KzGridModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, and Qt expects 0 for a valid parent.
    if (parent.isValid())
        return 0;
    return m_identity ? m_dataRows + (m_newItemRow ? 1 : 0) : int(m_rows.size());
}

KzGridRow KzGridModel::rowAt(int row) const
{
    // The row must lie within rowCount; it is not checked here. With the new-item row shown in the
    // direct mapping, model row 0 is that row and model row 3 is dataset row 2.
    if (m_identity) {
        if (m_newItemRow)
            return row == 0 ? KzGridRow{KzGridRowKind::NewItem, -1} : KzGridRow{KzGridRowKind::Data, row - 1};
        return {KzGridRowKind::Data, row};
    }
    return m_rows[size_t(row)];
}

int KzGridModel::dataRowOf(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    const KzGridRow r = rowAt(row);
    // Headings, footers and the new-item row have no dataset row; their index means something else
    // and must not leave as one.
    return r.kind == KzGridRowKind::Data ? r.index : -1;
}

int KzGridModel::rowOfDataRow(int dataRow) const
{
    if (dataRow < 0 || dataRow >= m_dataRows)
        return -1;
    if (m_identity)
        return dataRow + (m_newItemRow ? 1 : 0);
    // May be -1, when the row is filtered out or inside a closed group.
    return m_rowOfData[size_t(dataRow)];
}

void KzGridModel::onRecordChanged(int row)
{
    const KzDataSet *ds = dataSet();
    // While a record is being edited, a rebuild could move or hide the row under the editor, so it
    // is put off until the dataset is back in Browse and the row is just repainted. Outside an
    // edit the rebuild happens at once. In the direct mapping a changed value cannot affect which
    // rows are shown, so a repaint is enough.
    if (!m_identity && ds && ds->State() != KzDataSetState::Browse) {
        m_rebuildOnBrowse = true; // membership of filter and groups is settled when the row is posted
    } else if (!m_identity) {
        rebuild();
        return;
    }
    const int r = rowOfDataRow(row);
    if (r >= 0 && !m_columns.empty())
        Q_EMIT dataChanged(index(r, 0), index(r, int(m_columns.size()) - 1));
    Q_EMIT summariesChanged();
}

void KzGridModel::onStateChanged()
{
    const KzDataSet *ds = dataSet();
    // Runs the postponed rebuild once the edit has ended, by posting or by cancelling. The rebuild
    // clears the flag itself.
    if (m_rebuildOnBrowse && ds && ds->State() == KzDataSetState::Browse)
        rebuild();
}

// ------------------------------------------------------------------ summaries

QVariant KzGridModel::summaryValue(int column, KzSummaryKind kind, int first, int last) const
{
    // first and last are inclusive positions in the filtered order, which lets one function serve
    // both the footer and the groups.
    const KzDataSet *ds = dataSet();
    if (!ds || kind == KzSummaryKind::None || column < 0 || column >= int(m_columns.size()))
        return {};
    const int field = m_columns[size_t(column)].field;
    if (field < 0)
        return {};
    const KzFieldType type = ds->FieldDefs()[field].type;
    qint64 count = 0;
    // Counts the rows with a value in this column, not all rows, and works for every field type.
    // Without any value the result is 0, not null.
    if (kind == KzSummaryKind::Count) {
        for (int p = first; p <= last; ++p)
            if (!kzIsNull(ds->valueAt(filteredDataRow(p), field)))
                ++count;
        return count;
    }
    if (kind == KzSummaryKind::Min || kind == KzSummaryKind::Max) {
        // Stays null until the first value is met, so a range of nulls yields null.
        QVariant best;
        for (int p = first; p <= last; ++p) {
            const QVariant &v = ds->valueAt(filteredDataRow(p), field);
            if (kzIsNull(v))
                continue;
            const int c = kzIsNull(best) ? 0 : kzCompareFieldValues(type, v, best);
            if (kzIsNull(best) || (kind == KzSummaryKind::Min ? c < 0 : c > 0))
                best = v;
        }
        return best;
    }
    // Sum and average: money exactly, integers exactly, floats as doubles.
    if (type == KzFieldType::Currency) {
        // Added up in whole money units, so no rounding creeps in from binary fractions.
        qint64 units = 0;
        for (int p = first; p <= last; ++p) {
            const QVariant &v = ds->valueAt(filteredDataRow(p), field);
            if (kzIsNull(v))
                continue;
            units += v.value<KzMoney>().units();
            ++count;
        }
        if (kind == KzSummaryKind::Average) {
            if (count == 0)
                return {};
            // Integer division cuts toward zero, so half the count is added first with the sign of
            // the sum, rounding halves away from zero. 7 units over 2 rows give (7 + 1) / 2 = 4,
            // and -7 give (-7 - 1) / 2 = -4.
            const qint64 half = (units >= 0 ? count : -count) / 2;
            return QVariant::fromValue(KzMoney::fromUnits((units + half) / count));
        }
        return QVariant::fromValue(KzMoney::fromUnits(units));
    }
    if (!isNumericType(type))
        return {};
    // The average of integers takes the floating path as well: 1 and 2 average to 1.5.
    if (type == KzFieldType::Float || kind == KzSummaryKind::Average) {
        double sum = 0;
        for (int p = first; p <= last; ++p) {
            const QVariant &v = ds->valueAt(filteredDataRow(p), field);
            if (kzIsNull(v))
                continue;
            sum += v.toDouble();
            ++count;
        }
        // Dividing by the count of non-null values, and returning null when there are none. A sum
        // over nothing is 0 instead.
        if (kind == KzSummaryKind::Average)
            return count ? QVariant(sum / double(count)) : QVariant();
        return sum;
    }
    // Integer sums avoid double, which stops being exact beyond 2^53.
    qint64 sum = 0;
    for (int p = first; p <= last; ++p) {
        const QVariant &v = ds->valueAt(filteredDataRow(p), field);
        if (!kzIsNull(v))
            sum += v.toLongLong();
    }
    return sum;
}

QString KzGridModel::summaryText(int column, KzSummaryKind kind, int first, int last) const
{
    const QVariant v = summaryValue(column, kind, first, last);
    // A count still reads "0" where summaryValue gives null, as for a column whose field is
    // missing; the other kinds stay blank.
    if (kzIsNull(v))
        return kind == KzSummaryKind::None ? QString()
                                           : (kind == KzSummaryKind::Count ? QStringLiteral("0") : QString());
    // Ahead of the display format, which describes the column's values and not a number of rows.
    if (kind == KzSummaryKind::Count)
        return QString::number(v.toLongLong());
    const Column &c = m_columns[size_t(column)];
    const KzFieldType type = dataSet()->FieldDefs()[c.field].type;
    if (!c.displayFormat.isEmpty() && isNumericType(type))
        return KzMoneyFormat::formatValue(c.displayFormat, v);
    if (v.metaType() == QMetaType::fromType<KzMoney>())
        return v.value<KzMoney>().toString();
    // A minimum or maximum is one of the field's own values and reads like one. Sums and averages
    // can have another type, such as the double average of an integer field, and fall through to
    // plain conversion.
    if (kind == KzSummaryKind::Min || kind == KzSummaryKind::Max)
        return kzFieldValueText(type, v);
    return v.toString();
}

QString KzGridModel::footerText(int column) const
{
    // Looked up with an iterator because an empty text is a valid cached result; columns without a
    // summary are then not calculated again at each paint.
    const auto cached = m_footerCache.constFind(column);
    if (cached != m_footerCache.constEnd())
        return *cached;
    QString text = footerTextNow(column);
    m_footerCache.insert(column, text);
    return text;
}

QString KzGridModel::footerTextNow(int column) const
{
    // With no rows there is no valid range to sum: a count column shows "0" and the rest stay
    // blank. The column test is repeated inside so that a bad index is never used on the list.
    if (column < 0 || column >= int(m_columns.size()) || filteredRowCount() == 0)
        return m_columns.empty() || column < 0 || column >= int(m_columns.size())
                || m_columns[size_t(column)].footerSummary != KzSummaryKind::Count
            ? QString()
            : QStringLiteral("0");
    return summaryText(column, m_columns[size_t(column)].footerSummary, 0, filteredRowCount() - 1);
}

QString KzGridModel::groupFooterText(int group, int column) const
{
    if (group < 0 || group >= int(m_groups.size()) || column < 0 || column >= int(m_columns.size()))
        return QString();
    const KzGridGroup &g = m_groups[size_t(group)];
    return summaryText(column, m_columns[size_t(column)].groupSummary, g.first, g.last);
}

QString KzGridModel::groupText(int group) const
{
    const KzGridGroup &g = m_groups[size_t(group)];
    const QList<int> cols = groupColumns();
    QString caption;
    // The group state of the columns may have changed since the groups were built, so the level is
    // checked before use.
    if (g.level < cols.size()) {
        const Column &c = m_columns[size_t(cols[g.level])];
        caption = c.caption.isEmpty() ? c.fieldName : c.caption;
    }
    // A group of positions 4 to 6 in column City reads "City : Oslo (3)"; the number covers all
    // rows of the group, those of nested groups included.
    QString text =
        caption + QStringLiteral(" : ") + g.text + QStringLiteral(" (") + QString::number(g.last - g.first + 1) + u')';
    return text;
}

// ------------------------------------------------------------------ cells

QVariant KzGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= int(m_columns.size()))
        return {};
    const KzGridRow row = rowAt(index.row());
    const Column &c = m_columns[size_t(index.column())];
    // These roles describe the row itself and are answered for every kind of row, before the
    // special rows return below. A footer reports its group's level; data and new-item rows report
    // -1.
    switch (role) {
    case RowKindRole: return int(row.kind);
    case GroupLevelRole:
        return row.kind == KzGridRowKind::Data
            ? -1
            : (row.kind == KzGridRowKind::NewItem ? -1 : m_groups[size_t(row.index)].level);
    case ExpandedRole: return row.kind == KzGridRowKind::Group && m_groups[size_t(row.index)].expanded;
    default: break;
    }
    if (row.kind == KzGridRowKind::NewItem) {
        if (role == Qt::DisplayRole)
            return newItemRowText;
        if (role == Qt::ForegroundRole)
            return QBrush(Qt::red);
        return {};
    }
    if (row.kind == KzGridRowKind::Group) {
        // The heading is the same in every column of the row.
        if (role == Qt::DisplayRole)
            return groupText(row.index);
        return {};
    }
    if (row.kind == KzGridRowKind::GroupFooter) {
        if (role == Qt::DisplayRole)
            return groupFooterText(row.index, index.column());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // Only data rows get this far, so row.index is a dataset row from here on. For the other kinds
    // it is a group number or -1.
    const KzDataSet *ds = dataSet();
    if (!ds || c.field < 0)
        return {};
    const KzFieldType type = ds->FieldDefs()[c.field].type;
    const QVariant &v = ds->valueAt(row.index, c.field);
    switch (role) {
    case Qt::DisplayRole:
        // A check column shows its state through the check role alone; a text would appear beside
        // the mark.
        if (c.editor == KzGridEditor::Check || type == KzFieldType::Blob)
            return {};
        return cellText(row.index, index.column());
    case Qt::ToolTipRole:
        if (!m_cellHints || c.editor == KzGridEditor::Check)
            return {};
        return cellText(row.index, index.column());
    case RawValueRole:
    case Qt::EditRole: return v;
    case Qt::CheckStateRole:
        // A null counts as unchecked.
        if (c.editor == KzGridEditor::Check)
            return (!kzIsNull(v) && v.toBool()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (c.editor == KzGridEditor::ImageCombo)
            for (const KzGridImageItem &item : c.imageItems)
                if (item.value == v || item.value.toString() == v.toString())
                    return item.icon;
        return {};
    case Qt::TextAlignmentRole:
        // An image combo shows a text even when the field stores a number, so it keeps the default
        // alignment.
        if (isNumericType(type) && c.editor != KzGridEditor::ImageCombo)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

bool KzGridModel::writeValue(int dataRow, int column, const QVariant &value, bool append)
{
    // Puts a value into the dataset's current record and leaves that record unposted. With append
    // set, dataRow is not used.
    KzDataSet *ds = dataSet();
    const Column &c = m_columns[size_t(column)];
    if (!ds || c.field < 0)
        return false;
    bool startedEdit = false;
    try {
        if (append) {
            ds->Append();
            // Set after Append has succeeded, so a refused Append does not lead to cancelling an
            // edit that was not begun here.
            startedEdit = true;
        } else {
            // RecNo counts from 1, so dataset row 0 is record 1. The record is left alone when it
            // is already current.
            if (ds->RecNo() != dataRow + 1)
                ds->setRecNo(dataRow + 1);
            // If an edit is already under way, the value simply joins it.
            if (ds->State() == KzDataSetState::Browse) {
                ds->Edit();
                startedEdit = true;
            }
        }
        KzField &field = ds->Fields(c.field);
        field.setValue(value);
    } catch (const KzError &e) {
        // The field refused the value: the row stays as it was.
        if (startedEdit && !ds->Modified() && ds->State() != KzDataSetState::Browse) {
            try {
                // Cancels only an edit that was begun here and has changed nothing yet, so values
                // entered earlier in the same record are kept. A failure to cancel is swallowed,
                // leaving the first error as the one reported.
                ds->Cancel();
            } catch (const KzError &) {
            }
        }
        Q_EMIT errorOccurred(e.message());
        return false;
    }
    if (OnEditValueChanged)
        OnEditValueChanged(c, value);
    return true;
}

bool KzGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    const KzGridRow row = rowAt(index.row());
    const Column &c = m_columns[size_t(index.column())];
    if (c.readOnly)
        return false;
    QVariant v = value;
    // The view sends a check state as a number; the field needs a Boolean, and a partial check
    // counts as false.
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    if (row.kind == KzGridRowKind::Data)
        return writeValue(row.index, index.column(), v, false);
    // Entering a value in the new-item row is what creates the record; the value goes into its
    // first edited field.
    if (row.kind == KzGridRowKind::NewItem)
        return writeValue(-1, index.column(), v, true);
    return false;
}

Qt::ItemFlags KzGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= int(m_columns.size()))
        return Qt::NoItemFlags;
    const KzGridRow row = rowAt(index.row());
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Headings and footers can be selected but not edited.
    if (row.kind == KzGridRowKind::Group || row.kind == KzGridRowKind::GroupFooter)
        return f;
    const KzDataSet *ds = dataSet();
    const Column &c = m_columns[size_t(index.column())];
    if (!ds || c.field < 0)
        return f;
    // Any one of the column, the dataset, the field or a blob type is enough to block editing.
    // New-item rows pass the same test as data rows.
    const bool writable = !c.readOnly && !ds->ReadOnly() && !ds->Fields(c.field).ReadOnly()
        && ds->FieldDefs()[c.field].type != KzFieldType::Blob;
    if (!writable)
        return f;
    // A check column is toggled directly and not marked editable, so no text editor opens over it.
    if (c.editor == KzGridEditor::Check)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant KzGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    const Column &c = m_columns[size_t(section)];
    if (role == Qt::DisplayRole)
        return c.caption.isEmpty() ? c.fieldName : c.caption;
    // Just the caption, without the fallback to the field name that the header text has.
    if (role == Qt::ToolTipRole)
        return c.caption;
    return {};
}

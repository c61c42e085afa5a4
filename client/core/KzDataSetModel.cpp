/*
 * Presents a data source's dataset as a Qt table and writes edits, row moves and sorting back to
 * it. The source's signals drive the model: inserted, removed and moved rows are reported one by
 * one, while a replaced or changed dataset resets it. Row and column counts are cached for the
 * views, but cell values are read from the dataset on demand. followCurrent() ties a view's
 * current row to the dataset's in both directions. A KzError raised by an edit, a move or a sort
 * is passed on as errorOccurred.
 */
#include "client/core/KzDataSetModel.h"

#include <QItemSelectionModel>

#include "client/core/KzDataSource.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzFieldValue.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {
bool isNumeric(KzFieldType t)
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
} // namespace

// The signals report later changes only, so the closing reset() picks up a dataset the source
// already has.
KzDataSetModel::KzDataSetModel(KzDataSource *source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source)
{
    connect(source, &KzDataSource::dataSetReplaced, this, &KzDataSetModel::reset);
    connect(source, &KzDataSource::dataSetChanged, this, &KzDataSetModel::reset);
    connect(source, &KzDataSource::rowInserted, this, [this](int row) {
        beginInsertRows(QModelIndex(), row, row);
        // The count changes between the begin and end calls, because views ask for rowCount()
        // again as soon as the end call signals them.
        ++m_rows;
        endInsertRows();
    });
    connect(source, &KzDataSource::rowRemoved, this, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
        --m_rows;
        endRemoveRows();
    });
    connect(source, &KzDataSource::rowMoved, this, [this](int from, int to) {
        if (from == to)
            return;
        // Qt wants the row before which the moved one lands, counted before the move: from 2 to 5
        // passes 6, from 5 to 2 passes 2. If Qt refuses the move, a full reset brings the view
        // back in step.
        if (beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to))
            endMoveRows();
        else
            reset();
    });
    connect(source, &KzDataSource::recordChanged, this, [this](int row) {
        if (row < 0 || row >= m_rows || m_columns == 0)
            return;
        Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
        // The vertical header carries the row marker, which dataChanged does not repaint.
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    });
    connect(source, &KzDataSource::currentChanged, this, &KzDataSetModel::onCurrentChanged);
    connect(source, &KzDataSource::stateChanged, this, [this] {
        // Starting or ending an edit alters the marker of the current row, so that one header is
        // enough.
        if (m_current >= 0 && m_current < m_rows)
            Q_EMIT headerDataChanged(Qt::Vertical, m_current, m_current);
    });
    reset();
}

KzDataSet *KzDataSetModel::dataSet() const { return m_source ? m_source->DataSet() : nullptr; }

void KzDataSetModel::reset()
{
    beginResetModel();
    const KzDataSet *ds = dataSet();
    const bool active = ds && ds->Active();
    m_rows = active ? ds->RecordCount() : 0;
    // A closed dataset still reports its fields here, so the columns and their headers can show
    // without rows.
    m_columns = ds ? ds->FieldCount() : 0;
    endResetModel();
    // The old row number belongs to the former data, so it is dropped before onCurrentChanged()
    // could repaint it. This follows endResetModel() because a view answering the signal needs the
    // new rows in place.
    m_current = -1;
    onCurrentChanged(active ? ds->currentRow() : -1);
}

void KzDataSetModel::onCurrentChanged(int row)
{
    const int old = m_current;
    m_current = row;
    if (old >= 0 && old < m_rows)
        Q_EMIT headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < m_rows)
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    // Sent even when the row is the same as before: after a reset the view has lost its selection
    // and needs the row again.
    Q_EMIT currentRowChanged(row);
}

int KzDataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }
int KzDataSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns; }

QString KzDataSetModel::fieldName(int column) const
{
    const KzDataSet *ds = dataSet();
    return ds && column >= 0 && column < ds->FieldCount() ? ds->FieldDefs()[column].name : QString();
}

int KzDataSetModel::columnOfField(const QString &fieldName) const
{
    const KzDataSet *ds = dataSet();
    return ds ? ds->fieldIndex(fieldName) : -1;
}

QVariant KzDataSetModel::data(const QModelIndex &index, int role) const
{
    const KzDataSet *ds = dataSet();
    if (!ds || !index.isValid() || index.row() >= m_rows || index.column() >= ds->FieldCount())
        return {};
    const KzFieldType type = ds->FieldDefs()[index.column()].type;
    const QVariant &v = ds->valueAt(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A Boolean is drawn as a check box through CheckStateRole, so text beside it would show
        // the value twice.
        if (type == KzFieldType::Boolean || type == KzFieldType::Blob)
            return {};
        return kzFieldValueText(type, v);
    case Qt::EditRole:
        if (kzIsNull(v))
            return {};
        // These two are edited as text; other types keep their own variant type, from which Qt's
        // standard delegate picks an editor.
        if (type == KzFieldType::Currency || type == KzFieldType::Blob)
            return kzFieldValueText(type, v);
        return v;
    case Qt::CheckStateRole:
        // A null Boolean shows as unchecked; there is no third state.
        if (type == KzFieldType::Boolean)
            return (!kzIsNull(v) && v.toBool()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (isNumeric(type))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool KzDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    KzDataSet *ds = dataSet();
    if (!ds || !index.isValid() || index.row() >= m_rows || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    try {
        // RecNo counts from 1 and model rows from 0, so row 4 is RecNo 5. The move comes before
        // the write because fields belong to the current record; if it raises a KzError, nothing
        // is written.
        if (ds->RecNo() != index.row() + 1)
            ds->setRecNo(index.row() + 1);
        KzField &field = ds->Fields(index.column());
        // A row already being edited or inserted takes the value as it is; calling Edit() is for
        // Browse alone.
        if (ds->State() == KzDataSetState::Browse)
            ds->Edit();
        if (role == Qt::CheckStateRole)
            field.setAsBoolean(value.toInt() == Qt::Checked);
        else
            field.setValue(value);
        // No dataChanged is sent from here; the cell is repainted when the source reports
        // recordChanged.
        return true;
    } catch (const KzError &e) {
        Q_EMIT errorOccurred(e.message());
        return false;
    }
}

Qt::ItemFlags KzDataSetModel::flags(const QModelIndex &index) const
{
    const KzDataSet *ds = dataSet();
    if (!ds || !index.isValid() || index.column() >= ds->FieldCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const KzField &field = ds->Fields(index.column());
    const bool writable = !ds->ReadOnly() && !field.ReadOnly();
    if (field.DataType() == KzFieldType::Boolean) {
        // The check box is the Boolean's editor, so the cell does not become editable as text.
        if (writable)
            f |= Qt::ItemIsUserCheckable;
    } else if (writable && field.DataType() != KzFieldType::Blob) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant KzDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        const QString name = fieldName(section);
        return m_captions.value(name.toLower(), name);
    }
    // The row marker of a grid: the current row, and whether it is being edited or inserted.
    const KzDataSet *ds = dataSet();
    // Rows other than the current one get an empty text, so at most one row carries a marker.
    if (!ds || section != m_current)
        return QString();
    switch (ds->State()) {
    case KzDataSetState::Edit: return QStringLiteral("✎");
    case KzDataSetState::Insert: return QStringLiteral("*");
    default: return QStringLiteral("▶");
    }
}

bool KzDataSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    const QString name = fieldName(section);
    if (name.isEmpty())
        return false;
    // Kept by field name, not by section, so a caption stays with its field when a reset brings
    // the columns in another order.
    m_captions.insert(name.toLower(), value.toString());
    Q_EMIT headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

void KzDataSetModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0) { // no sorted column: the dataset's own order
        setSortColumns({});
        return;
    }
    const QString name = fieldName(column);
    if (name.isEmpty())
        return;
    setSortColumns({KzSortField{name, order == Qt::DescendingOrder}});
}

void KzDataSetModel::setSortColumns(const QList<KzSortField> &columns)
{
    // Remembered even without a dataset; sortColumns() returns the order last asked for, not one
    // read back from the dataset.
    m_sortColumns = columns;
    if (KzDataSet *ds = dataSet()) {
        try {
            ds->setIndex(QString(), columns);
        } catch (const KzError &e) {
            Q_EMIT errorOccurred(e.message());
        }
    }
}

void KzDataSetModel::followCurrent(QItemSelectionModel *selection)
{
    // Guarded because the queued call below may run after the selection model is gone.
    QPointer<QItemSelectionModel> sel(selection);
    auto showCurrent = [this, sel](int row) {
        // The test for an equal row ends the echo: when the user picks row 7, the dataset moves
        // there and reports 7, and the view is already on it.
        if (!sel || row < 0 || row >= m_rows || sel->currentIndex().row() == row)
            return;
        // Keeps the user's column; without a current index the column is -1 and becomes 0.
        const int column = qMax(0, sel->currentIndex().column());
        sel->setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    connect(this, &KzDataSetModel::currentRowChanged, selection, showCurrent);
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this, showCurrent](const QModelIndex &current, const QModelIndex &) {
                KzDataSet *ds = dataSet();
                // The other half of the echo guard: a row the dataset itself announced needs no
                // move.
                if (!ds || !ds->Active() || !current.isValid() || ds->currentRow() == current.row())
                    return;
                try {
                    ds->setRecNo(current.row() + 1);
                } catch (const KzError &e) {
                    Q_EMIT errorOccurred(e.message());
                    // The dataset stayed where it was (a check refused the post): so does the view.
                    const int row = ds->currentRow();
                    // Queued because the selection model is still announcing its own change; the
                    // view is set back once that has finished.
                    QMetaObject::invokeMethod(this, [showCurrent, row] { showCurrent(row); }, Qt::QueuedConnection);
                }
            });
    // The signal for the present row was sent before this connection existed, so the view is
    // brought there by hand.
    showCurrent(m_current);
}

void SortLikeGridView(KzDataSet &dataSet, const KzDataSetModel &view)
{
    // Resolves to the overload that takes the list of sort fields, not to this function.
    SortLikeGridView(dataSet, view.sortColumns());
}

#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>

#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QItemSelectionModel;

// Shows the dataset of a data source in a Qt item view: one column per field,
// one row per row the dataset shows, in its order. Cells are read in place
// (no row is copied), so a view over 100,000 rows stays quick. Edits in the
// view put the dataset into edit on that row and write the field; moving to
// another row posts, as a grid does. Sorting by a column orders the dataset.
class KzDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit KzDataSetModel(KzDataSource *source, QObject *parent = nullptr);

    KzDataSource *dataSource() const { return m_source; }
    KzDataSet *dataSet() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Column captions by field name (horizontal header, display role).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QString fieldName(int column) const;
    int columnOfField(const QString &fieldName) const; // ignoring case; -1 when absent

    // The grid's sort state: the sorted columns' fields in sort order.
    const QList<KzSortField> &sortColumns() const { return m_sortColumns; }
    void setSortColumns(const QList<KzSortField> &columns);

    // Keeps the view's current row and the dataset's current row together.
    void followCurrent(QItemSelectionModel *selection);

Q_SIGNALS:
    void currentRowChanged(int row);
    // A change the dataset refused (a failed check while posting, a bad value).
    void errorOccurred(const QString &message);

private:
    void reset();
    void onCurrentChanged(int row);

    KzDataSource *m_source;
    int m_rows = 0;
    int m_columns = 0;
    int m_current = -1;
    QHash<QString, QString> m_captions; // lower-cased field name -> caption
    QList<KzSortField> m_sortColumns;
};

// Orders a dataset like the grid shows its rows (print modules order their
// copies of a document's lines this way). A grid without sorted columns
// changes nothing.
void SortLikeGridView(KzDataSet &dataSet, const KzDataSetModel &view);

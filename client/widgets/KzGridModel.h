#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

#include "client/widgets/KzGridColumn.h"
#include "common/dataset/KzDataSet.h"

#include "client/core/KzDataSource.h"

// What a row of a grid shows.
enum class KzGridRowKind : quint8 { Data, Group, GroupFooter, NewItem };

struct KzGridRow
{
    KzGridRowKind kind = KzGridRowKind::Data;
    int index = 0; // the dataset row (Data) or the group (Group, GroupFooter)
};

struct KzGridGroup
{
    int level = 0;
    int first = 0; // positions in the filtered row list
    int last = 0;
    int parent = -1;
    QString path; // the group values from the top level down, for the expanded state
    QString text; // the value shown
    std::vector<int> children;
    bool expanded = false;
};

// A column's filter: a list of the values (as shown) that pass, or one
// condition. An inactive filter lets every row pass.
struct KzGridColumnFilter
{
    enum Op { None, Values, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains };
    Op op = None;
    QSet<QString> values;
    QString operand;
    bool active() const { return op != None; }
};

// The rows of a grid over a data source's dataset: the dataset's rows in its
// own order (the grid sorts by giving the dataset an index), narrowed by the
// grid's filter, in groups with group rows and group footers, and the
// new-item row on top. Rows are kept as index arrays into the dataset; cells
// are read in place. With no filter and no groups no array is kept at all.
class KzGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role { RowKindRole = Qt::UserRole + 1, GroupLevelRole, ExpandedRole, RawValueRole };

    explicit KzGridModel(QObject *parent = nullptr);
    ~KzGridModel() override;

    void setDataSource(KzDataSource *source);
    KzDataSource *dataSource() const { return m_source; }
    KzDataSet *dataSet() const;

    // ---- columns
    int addColumn(const KzGridColumn &column);
    void removeColumn(int column);
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    KzGridColumn &column(int column) { return m_columns[size_t(column)]; }
    const KzGridColumn &column(int column) const { return m_columns[size_t(column)]; }
    int columnByName(const QString &name) const;   // ignoring case; -1 when absent
    int columnByField(const QString &field) const; // the first bound to it; -1 when absent
    // The dataset field of a column; -1 when the dataset lacks it.
    int fieldOf(int column) const;
    void columnChanged(int column); // repaint after a change of a column's settings

    // ---- order and groups (the columns' sortIndex / groupIndex)
    // Gives the dataset an index over the grouped columns, then the sorted ones.
    void applyOrder();
    QList<KzSortField> orderFields() const;
    QList<int> groupColumns() const; // by group index
    QList<int> sortColumns() const;  // by sort index

    // ---- filter
    void setColumnFilter(int column, const KzGridColumnFilter &filter);
    const KzGridColumnFilter &columnFilter(int column) const { return m_columns[size_t(column)].filter; }
    void clearFilter();
    bool filtered() const;
    // The distinct shown values of a column over the dataset's rows, sorted.
    QStringList distinctValues(int column, int limit = 1000) const;
    QString filterDescription() const;

    // ---- rows
    void setNewItemRowVisible(bool visible);
    bool newItemRowVisible() const { return m_newItemRow; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    KzGridRow rowAt(int row) const;
    int dataRowOf(int row) const;        // -1 for rows that show no dataset row
    int rowOfDataRow(int dataRow) const; // -1 when filtered out or in a collapsed group
    int filteredRowCount() const;
    int filteredDataRow(int position) const;
    const std::vector<KzGridGroup> &groups() const { return m_groups; }
    void setGroupExpanded(int group, bool expanded);
    void fullExpand();
    void fullCollapse();
    // Every row as if every group were expanded (printing and export).
    std::vector<KzGridRow> expandedRows() const;

    // ---- texts and summaries
    QString cellText(int dataRow, int column) const;
    // The cell's text before OnGetDisplayText has its say.
    QString valueText(int dataRow, int column) const;
    QString groupText(int group) const;
    QVariant summaryValue(int column, KzSummaryKind kind, int first, int last) const;
    QString summaryText(int column, KzSummaryKind kind, int first, int last) const;
    QString footerText(int column) const;
    QString footerTextNow(int column) const;
    QString groupFooterText(int group, int column) const;
    bool hasGroupSummaries() const;

    // Display-text hook: may change the text shown for a cell.
    std::function<void(int dataRow, const KzGridColumn &column, QString &text)> OnGetDisplayText;
    // After a value was written through the grid.
    std::function<void(const KzGridColumn &column, const QVariant &value)> OnEditValueChanged;
    QString newItemRowText;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setCellHints(bool on) { m_cellHints = on; }
    bool cellHints() const { return m_cellHints; }

    // Rebuilds the rows (after a change of filter, groups or data).
    void rebuild();

Q_SIGNALS:
    void errorOccurred(const QString &message);
    void rowsRebuilt();
    void summariesChanged();
    void currentDataRowChanged(int dataRow);

private:
    struct Column : KzGridColumn
    {
        KzGridColumnFilter filter;
        int field = -1;
    };
    void resolveFields();
    void resolveField(Column &column) const;
    bool passesFilter(int dataRow) const;
    void buildGroups(const QList<int> &groupCols, int level, int first, int last, int parent, const QString &path);
    void emitGroup(int group, std::vector<KzGridRow> &rows, bool allExpanded) const;
    void emitRows();
    void onRecordChanged(int row);
    void onStateChanged();
    bool writeValue(int dataRow, int column, const QVariant &value, bool append);

    QPointer<KzDataSource> m_source;
    std::vector<Column> m_columns;
    bool m_newItemRow = false;
    bool m_cellHints = true;
    bool m_identity = true;      // rows = dataset rows (after the new-item row)
    std::vector<int> m_filtered; // dataset rows that pass the filter (when filtered)
    bool m_useFiltered = false;
    std::vector<KzGridGroup> m_groups;
    std::vector<int> m_rootGroups;
    std::vector<KzGridRow> m_rows;
    std::vector<int> m_rowOfData;
    QHash<QString, bool> m_expandState;
    mutable QHash<int, QString> m_footerCache; // column -> footer text, until the rows or values change
    bool m_defaultExpanded = false;
    bool m_rebuildOnBrowse = false;
    int m_dataRows = 0;
};

#pragma once

#include <QFontMetrics>
#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <functional>

#include "client/core/DM_ClientGridUI.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/KzGridModel.h"

class KzDataSource;
class KzGridFooter;
class KzGridHeader;
class KzGridNavigator;
class QLabel;
class QToolButton;

// The table part of a grid: group rows painted across the row, Ctrl+C held
// back while copying is restricted.
class KzGridTableView : public QTableView
{
    Q_OBJECT
public:
    explicit KzGridTableView(QWidget *parent = nullptr);
    bool canCopy = true;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void updateGeometries() override;
};

// The client's grid: one table view over a data source's dataset (cells read
// in place), with columns bound to fields, in-place editors, sorting on
// several columns, groups with group rows and footers, a footer of
// summaries, a filter with a button on every column, a new-item row and a
// navigator. Rows are never deleted through the grid.
//
// A window declares one with a few lines:
//   KzGrid1 = new TKzGrid(this);  KzGrid1->setObjectName("KzGrid1");
//   KzGrid1->addColumn("Cust_Name", kzUiText("CustomerForm_CustName")).footerSummary = KzSummaryKind::Count;
//   KzGrid1->setDataSource(DM->CustomerDataSource);
class TKzGrid : public QWidget, public IKzGridLayoutView, public IKzFormControl
{
    Q_OBJECT
public:
    explicit TKzGrid(QWidget *parent = nullptr);
    ~TKzGrid() override;

    // ---- data
    // Binds the grid (a different source only) and applies the defaults:
    // cell and navigator hints, insert and edit buttons shown, delete hidden
    // and disabled, the new-item row's text red, filter buttons always shown.
    void setDataSource(KzDataSource *source);
    KzDataSource *DataSource() const;
    KzDataSet *dataSet() const;
    KzGridModel *model() const { return m_model; }
    KzGridTableView *view() const { return m_view; }

    // ---- columns (by component name, ignoring case)
    // Adds a column on a field; its name defaults to "Column_" + the field.
    KzGridColumn &addColumn(const QString &fieldName, const QString &caption = QString(),
                            KzGridEditor editor = KzGridEditor::Text, const QString &name = QString());
    void removeColumn(const QString &name);
    KzGridColumn *column(const QString &name);
    KzGridColumn *columnByField(const QString &fieldName);
    int columnCount() const;
    KzGridColumn &columnAt(int index); // in creation order
    // Call after changing a column's settings directly.
    void columnChanged(const QString &name);
    // Names in the order the user sees them (hidden ones included).
    QStringList columnOrder() const;
    void setColumnOrder(const QStringList &names);
    bool columnVisible(const QString &name) const;
    void setColumnVisible(const QString &name, bool visible);
    int columnWidth(const QString &name) const;
    void setColumnWidth(const QString &name, int width);
    void setColumnCaption(const QString &name, const QString &caption);
    void setColumnReadOnly(const QString &name, bool readOnly);
    // Every column read-only (true) or editable (false).
    void setAllReadOnly(bool readOnly);

    // ---- sorting and grouping
    // Sorted columns in sort order, each with its direction (true: descending).
    void setSorting(const QList<QPair<QString, bool>> &columns);
    void clearSorting();
    // The fields the rows are ordered by (grouped columns first): what
    // SortLikeGridView reads.
    QList<KzSortField> sortFields() const;
    void setGroupColumns(const QStringList &names);
    QStringList groupColumns() const;
    void FullExpand();
    void FullCollapse();

    // ---- summaries
    void setFooterVisible(bool visible);
    bool footerVisible() const;
    void setFooterSummary(const QString &name, KzSummaryKind kind);
    void setGroupSummary(const QString &name, KzSummaryKind kind);
    QString footerText(const QString &name) const;

    // ---- filter
    void setFilterValues(const QString &name, const QStringList &values);
    void setFilterCondition(const QString &name, KzGridColumnFilter::Op op, const QString &operand);
    void clearFilter();
    bool filtered() const;
    // The header's filter drop-downs on (the default) or off for the whole
    // view; a column turns its own off through KzGridColumn::filterDropDown.
    // Filters set otherwise (the dialog, the find command) still apply.
    void setFilterDropDowns(bool on);
    bool filterDropDowns() const;
    // The filter dialog for a column (the focused one when empty).
    void ShowFilterDialog(const QString &name = QString());

    // ---- rows, selection
    void setNewItemRowVisible(bool visible);
    bool newItemRowVisible() const;
    void setCellSelect(bool on); // cells (true) or whole rows (false)
    bool cellSelect() const { return m_cellSelect; }
    void setMultiSelect(bool on);
    // Dataset rows of the selected rows, in the order the grid shows them.
    QList<int> selectedDataRows() const;
    QVariantList selectedValues(const QString &fieldName) const;
    // The dataset row the grid's focused row shows; -1 on other rows.
    int focusedDataRow() const;
    bool focusedOnNewItemRow() const;
    void focusDataRow(int dataRow);
    int visibleRowCount() const;

    // ---- navigator
    KzGridNavigator *navigator() const { return m_navigator; }
    void setNavigatorVisible(bool visible);
    bool navigatorVisible() const;

    // ---- copy restriction and money
    void setCanCopy(bool canCopy);
    bool canCopy() const { return m_view->canCopy; }
    // Decimals and formats of the money formatter on every money column,
    // except percentages ("0.0000%") and customer points (Cust_Integral).
    void applyMoneyFormats();

    // ---- the window bases' walks over a form
    void ApplyMoneyFormat(int decimals, const QString &editFormat, const QString &displayFormat) override;
    void RestrictCopy() override { setCanCopy(false); }
    void SetColumnsReadOnly(bool readOnly) override { setAllReadOnly(readOnly); }

    // ---- hooks
    std::function<void(int dataRow, const KzGridColumn &column, QString &text)> &OnGetDisplayText();
    std::function<void(const KzGridColumn &column, const QVariant &value)> &OnEditValueChanged();
    std::function<void(KzGridColumn &column, QWidget *editor)> OnInitEdit;

    // ---- layouts
    // The view's name in layouts (the object name unless set).
    QString viewName() const;
    void setViewName(const QString &name) { m_viewName = name; }
    QString layoutName() const override;
    // The window (or MDI child form) the grid belongs to.
    QWidget *ownerForm() const;
    QByteArray StoreLayout() const override;
    void RestoreLayout(const QByteArray &bytes) override;

    // Batch update: one repaint at the end.
    void BeginUpdate() override;
    void EndUpdate() override;

Q_SIGNALS:
    void doubleClicked();
    void focusedRecordChanged(int dataRow);
    // The focus moved onto (true) or off (false) the new-item row.
    void newItemRowFocused(bool onNewItemRow);
    void refreshRequested();
    void errorOccurred(const QString &message);

private:
    int indexOf(const QString &name) const;
    void onHeaderClicked(int logical);
    void makeView();
    void makeFilterBar();
    void connectHeader();
    void sortByHeader(int logical, bool add);
    void showHeaderMenu(const QPoint &pos);
    void showFilterMenu(int logical);
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void syncToDataSet();
    void updateFilterBar();
    void applyColumnToView(int column);

    KzGridModel *m_model;
    KzGridTableView *m_view;
    KzGridHeader *m_header;
    KzGridFooter *m_footer;
    KzGridNavigator *m_navigator;
    QWidget *m_filterBar;
    QLabel *m_filterText;
    QString m_viewName;
    bool m_cellSelect = true;
    bool m_onNewItemRow = false;
    bool m_syncing = false;
    int m_updateDepth = 0;
};

// Orders a dataset as the grid shows its rows.
void SortLikeGridView(KzDataSet &dataSet, const TKzGrid &view);

// The widest a value's item in a column's filter drop-down may be.
inline constexpr int kzFilterItemMaxWidth = 360;
// A value as an item of the filter drop-down: cut with "…" to `maxWidth`
// pixels of `metrics`, "&" shown as itself rather than as a mnemonic.
QString kzFilterItemText(const QString &value, const QFontMetrics &metrics, int maxWidth = kzFilterItemMaxWidth);

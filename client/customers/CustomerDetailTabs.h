#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVariant>

#include "client/core/KzRights.h"
#include "client/customers/CustomerTabSheetType.h"
#include "client/widgets/KzDetailTabs.h"

class KzDataSet;
class KzDataSource;
class TCustomerManagerDMForm;
class TKzGrid;

// The detail columns are the columns every module window describes.
using KzDetailColumnKind = KzColumnKind;
using KzDetailColumnRow = KzColumnRow;

// One detail tab: its name, type, caption, data source, image, the right
// that shows it, the rights that open its new-item row, and its columns.
using KzDetailTabSpec = KzDetailTabRow<TCustomerManagerDMForm, TCustomerTabSheetType>;

// The sixteen tabs in display order.
const QList<KzDetailTabSpec> &kzCustomerDetailTabSpecs();
// Marks read-only what no right opens on a tab's grid: the columns the tab
// marks read-only (all of a read-only tab) and the activities' owner.
void kzKeepDetailColumnsReadOnly(TKzGrid *grid, TCustomerTabSheetType type);

// The forecast amounts after one of quantity, price or sum was edited (the
// dataset in edit or insert state, the field holding the new value); money
// has four decimals.
void kzSalesForecastEdited(KzDataSet &ds, const QString &fieldName, const QVariant &value);

// The tabs below the customer list: one grid per kind of record that belongs
// to the current customer, over the data module's detail datasets.
class TCustomerDetailTabs : public QTabWidget
{
    Q_OBJECT
public:
    TCustomerDetailTabs(TCustomerManagerDMForm &dm, QWidget *parent = nullptr);
    ~TCustomerDetailTabs() override;

    // Captions from UI texts; without money types the money-type columns go.
    void InitUI();
    // The tab steps of the window's rights: tabs whose class lacks read go
    // (the contact tab comes back with its right), new-item rows and insert
    // buttons follow the insert rights, and the current tab's columns the
    // edit rights (the insert right only on its new-item row); false when
    // no tab is left.
    bool ApplyRight();
    // The type of the active tab (ctsNull without one, ctsShare for an unknown name).
    TCustomerTabSheetType GetTabSheetType() const;
    // Makes the activity tab current when it is shown.
    void showActivityTab();
    // Makes the contact tab current when it is shown.
    void showContactTab();

    // The tab grids in display order, for storing and restoring their layouts.
    QList<TKzGrid *> Views() const;
    // The grid of a tab by its name ("TabDetailContact"); null when unknown.
    TKzGrid *View(const QString &tabName) const;
    // The page of a tab by its name.
    QWidget *Page(const QString &tabName) const;
    bool TabShown(const QString &tabName) const;

Q_SIGNALS:
    // The active tab changed and its detail was loaded; the window applies
    // its rights then.
    void TabSheetChanged(TCustomerTabSheetType type);
    // ---- tab menus: a right click and a double click on a tab's grid
    void GridContextMenuRequested(TCustomerTabSheetType type, const QPoint &globalPos);
    void GridDoubleClicked(TCustomerTabSheetType type);
    // ---- end of tab menus

private:
    void buildTab(const KzDetailTabSpec &spec);
    // The window's part of the columns: lookup buttons and the contact names.
    KzColumnHandlers columnHandlers();
    void onCurrentChanged(int index);
    void onNewItemRowFocused(const KzDetailTabSpec &tab, bool onNewItemRow);
    bool readAllowed(const KzDetailTabSpec &tab) const;
    bool insertAllowed(const KzDetailTabSpec &tab) const;
    // The new-item row and the insert button of a tab by its insert right.
    void applyInsertRightToRows(const KzDetailTabSpec &tab);
    // The columns by the insert right, for the new-item row.
    void applyInsertRightToColumns(const KzDetailTabSpec &tab);
    // The current tab's columns: the insert right while its new-item row
    // has the focus, else the module's edit rights.
    void applyCurrentColumnRights();
    const KzDetailTabSpec *specOf(const QWidget *page) const;

    TCustomerManagerDMForm &m_dm;
    // The module may go first (a new login frees it).
    QPointer<QObject> m_dmAlive;
    QList<TKzGrid *> m_grids; // display order, as the specs
    QList<QWidget *> m_pages;
    int m_lastIndex = -1;
    bool m_reverting = false;
};

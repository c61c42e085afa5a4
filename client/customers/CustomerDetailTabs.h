#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVariant>

#include "client/core/KzRights.h"
#include "client/customers/CustomerTabSheetType.h"
#include "client/kit/KzDetailTabPages.h"

class KzDataSet;
class KzDataSource;
class TCustomerManagerDMForm;
class TKzGrid;

// One detail tab of the customer window.
using CustomerDetailTabRow = KzDetailTabRow<TCustomerManagerDMForm, TCustomerTabSheetType>;

// The sixteen tabs in display order.
const QList<CustomerDetailTabRow> &kzCustomerDetailTabRows();
// Marks read-only what no right opens on a tab's grid: the columns the tab
// marks read-only (all of a read-only tab) and the activities' owner.
void kzKeepDetailColumnsReadOnly(TKzGrid *grid, TCustomerTabSheetType type);

// The tabs below the customer list: one grid per kind of record that belongs
// to the current customer, over the data module's detail datasets. What
// differs from the kit's tabs: the contact columns follow two field groups,
// the data module keeps marks of a focused new-item row, and its own
// loading and posting run on a tab switch.
class TCustomerDetailTabs : public KzDetailTabs<TCustomerManagerDMForm, TCustomerTabSheetType>
{
    Q_OBJECT
public:
    TCustomerDetailTabs(TCustomerManagerDMForm &dm, QWidget *parent = nullptr);
    ~TCustomerDetailTabs() override;

    // The type of the active tab (ctsNull without one, ctsShare for an unknown name).
    TCustomerTabSheetType GetTabSheetType() const;
    // Makes the activity tab current when it is shown.
    void showActivityTab();
    // Makes the contact tab current when it is shown.
    void showContactTab();

Q_SIGNALS:
    // The active tab changed and its detail was loaded; the window applies
    // its rights then.
    void TabSheetChanged(TCustomerTabSheetType type);
    // ---- tab menus: a right click and a double click on a tab's grid
    void GridContextMenuRequested(TCustomerTabSheetType type, const QPoint &globalPos);
    void GridDoubleClicked(TCustomerTabSheetType type);
    // ---- end of tab menus

protected:
    void gridBuilt(int index, TKzGrid *grid) override;
    void postPending() override;
    void loadRow(int row) override;
    void applyInsertRightToColumns(const Row &row, TKzGrid *grid) override;
    void applyEditRights() override;
    void markNewItemRow(const Row *row, bool onNewItemRow, bool alone) override;

private:
    // The window's part of the columns: lookup buttons and the contact names.
    static KzColumnHandlers columnHandlers(TCustomerManagerDMForm *dm);

    TCustomerManagerDMForm &m_dm;
    // The module may go first (a new login frees it).
    QPointer<QObject> m_dmAlive;
};

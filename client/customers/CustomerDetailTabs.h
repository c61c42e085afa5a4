#pragma once

#include <QList>
#include <QTabWidget>

class TCustomerManagerDMForm;
class TKzGrid;

// The kind of the active detail tab; other modules compare the ordinals.
enum TCustomerTabSheetType {
    ctsContact = 0,
    ctsActive = 1,
    ctsActived = 2,
    ctsSale = 3,
    ctsChange = 4,
    ctsProject = 5,
    ctsAfterSale = 6,
    ctsProduct = 7,
    ctsDocument = 8,
    ctsShare = 9,
    ctsMove = 10,
    ctsContract = 11,
    ctsExpense = 12,
    ctsQuote = 13,
    ctsConsignment = 14,
    ctsSaleback = 15,
    ctsNull = 16,
};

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
    // (the contact tab comes back with its right); false when none is left.
    bool ApplyRight();
    // The type of the active tab (ctsNull without one, ctsShare for an unknown name).
    TCustomerTabSheetType GetTabSheetType() const;
    // Makes the activity tab current when it is shown.
    void ShowActivityTab();
    // Makes the contact tab current when it is shown.
    void ShowContactTab();

    // The tab grids in display order, for storing and restoring their layouts.
    QList<TKzGrid *> Views() const;

private:
    TCustomerManagerDMForm &m_dm;
};

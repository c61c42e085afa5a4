#pragma once

#include <QPointer>

#include "client/widgets/TSetForm.h"

class QListWidget;
class QPushButton;
class TKzGrid;

// The column chooser: one check item per column of a grid, ticked when the
// column is shown. Key columns (customer, contact, supplier, channel,
// product and customer-activity keys) are never listed.
class TSetGridForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSetGridForm(QWidget *parent = nullptr);

    TKzGrid *TableView() const { return FTableView; }
    void setTableView(TKzGrid *view);
    // Shows exactly the ticked columns, in one update of the grid.
    void DoAction() override;

    QListWidget *CheckListBox() const { return m_list; }
    QPushButton *KzButton1 = nullptr; // cancel
    QPushButton *KzButton2 = nullptr; // OK
    QPushButton *KzButton3 = nullptr; // none
    QPushButton *KzButton4 = nullptr; // all

private:
    void setAll(bool checked);
    QPointer<TKzGrid> FTableView;
    QListWidget *m_list;
};

// The column chooser for a grid; afterwards the rights of the grid's window
// are applied again (its ApplyRight), so columns the user may not see stay
// hidden.
void SetGridUI(TKzGrid *grid);
void FullExpandGrid(TKzGrid *grid);
void FullCollapseGrid(TKzGrid *grid);

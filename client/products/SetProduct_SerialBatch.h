#pragma once

#include <QString>

#include "client/kit/KzModuleCommands.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QAction;
class QMenu;
class QPushButton;
class TKzGrid;

// Serials held in a warehouse, ticked from a list into the caller's list.
class TSetProduct_SerialBatchForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSetProduct_SerialBatchForm(QWidget *AOwner = nullptr);

    // The caller's serial list, written on OK.
    KzDataSet *SerialList = nullptr;
    QString Storage_ID;
    bool IsUsed = false;
    KzDataSet BatchSerialDataSet;

    // Fills the tick list; SerialList and Storage_ID are set first.
    void SetProductID(const QString &Product_ID);

    // Ticks (true) or unticks every row of the list (the context menu).
    void TickAll(bool ticked);

    void InitUI() override;
    // Writes the ticked rows into SerialList, each with the count to take.
    void DoAction() override;

    TKzGrid *KzGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Menu_SelectAll = nullptr;
    QAction *Menu_UnSelectAll = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

private:
    KzModuleCommands m_commands; // the grid menu's items
    KzDataSource *BatchSerialSource = nullptr;
};

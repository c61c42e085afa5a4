#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/kit/KzDocumentListWindow.h"
#include "client/products/StockManagerDM.h"

// The purchase-order window (command 53): a filter bar, the order list with
// the lines of the current order below, and the menu from which orders are
// made, copied, edited, deleted, reviewed in batches and unreviewed, and the
// supplier and the quotation reached. The worktable's GetWorktableData and
// the supplier window's Search are the shared list window's.
class TStockManagerForm : public KzDocumentListWindow<TStockManagerForm, TStockManagerDMForm>
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Stock";

    explicit TStockManagerForm(QWidget *AOwner = nullptr);

    // Opens the window through the main window's command, when the user has
    // it, and searches the number; nothing otherwise.
    static void GetDataBySerialNO(const QString &SerialNO);

    // The window's shape: its texts, columns and menus as data.
    static const KzDocumentListShape &shape();
};

#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/kit/KzDocumentListWindow.h"
#include "client/products/StockbackManagerDM.h"

// The purchase-return window (command 58): a filter bar, the return list with
// the lines of the current return below, and the menu from which returns are
// made, edited, deleted, reviewed in batches, unreviewed and shipped, and the
// supplier reached. The worktable's GetWorktableData and the supplier
// window's Search are the shared list window's.
class TStockbackManagerform : public KzDocumentListWindow<TStockbackManagerform, TStockbackManagerDMForm>
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Stockback";

    explicit TStockbackManagerform(QWidget *AOwner = nullptr);

    // Opens the window through the main window's command, when the user has
    // it, and searches the number; nothing otherwise.
    static void GetDataBySerialNO(const QString &SerialNO);

    // ---- the return menu's command of its own (new, edit and delete are
    // the data module's)
    void NewConsignmentClick();

    // The window's shape: its texts, columns and menus as data.
    static const KzDocumentListShape &shape();
};

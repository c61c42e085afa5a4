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
    // The open window of the registered data module, null when none is open.
    static TStockbackManagerform *openWindow();

    // ---- the return menu's commands
    void MenuNewStockClick();
    void MenuEditStockClick();
    void MenuDeleteStockClick();
    void NewConsignmentClick();
    void ViewProvideClick();

    // The window's shape: its texts, columns and menus as data.
    static const KzDocumentListShape &shape();

protected:
    void runSearch(const KzDocumentFilter &filter) override;
    bool reviewCurrent(bool review) override;
};

#pragma once

#include <QPointer>
#include <QString>

#include "client/kit/KzDocumentListWindow.h"
#include "client/orders/SalesManagerDM.h"

// The sale-order window (command 36): a filter bar, the order list with the
// lines of the current order below, and the menu from which orders are made,
// copied, edited, deleted, reviewed in batches and unreviewed, and the
// related records reached. The worktable's GetWorktableData is the shared
// list window's.
class TSalesManagerForm : public KzDocumentListWindow<TSalesManagerForm, TSalesManagerDMForm>
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Sales";

    explicit TSalesManagerForm(QWidget *AOwner = nullptr);

    // ---- entry points of other modules
    // The orders of a source (0 customers, 1 channels) matching a text over
    // every date and state.
    void Search(int AType, const QString &str);
    // Opens the window through the main window's command, when the user has
    // it, and searches the number; nothing otherwise.
    static void GetDataBySerialNO(int AType, const QString &SerialNO);

    // ---- the order menu's commands of its own (new, copy, edit, delete
    // and the expenses are the data module's)
    void MenuContractClick();
    void MenuConsignmentClick();
    void ViewCustomerClick();
    void AddSchedulerEventClick();

    // The window's shape: its texts, columns and menus as data.
    static const KzDocumentListShape &shape();

protected:
    // The review of an order may ask the stock question: done only when it
    // went through.
    bool reviewCurrent(bool review) override;
};

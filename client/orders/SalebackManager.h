#pragma once

#include <QPointer>
#include <QString>

#include "client/kit/KzDocumentListWindow.h"
#include "client/orders/SalebackManagerDM.h"

// The sales-return window (command 57): a filter bar with the source
// (customers' or channels' returns), the return list with the lines of the
// current return below, and the menu from which returns are made, edited,
// deleted, reviewed in batches and unreviewed, and the party reached. The
// worktable's GetWorktableData is the shared list window's.
class TSalebackManagerForm : public KzDocumentListWindow<TSalebackManagerForm, TSalebackManagerDMForm>
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Saleback";

    explicit TSalebackManagerForm(QWidget *AOwner = nullptr);

    // Opens the window through the main window's command, when the user has
    // it, and shows the return numbered SerialNO: the customers' returns
    // first, the channels' when none of them has it. Nothing otherwise.
    static void GetDataBySerialNO(const QString &SerialNO);

    // ---- the return menu's command of its own (new, edit and delete are
    // the data module's)
    void ViewCustomerClick();

    // The window's shape: its texts, columns and menus as data.
    static const KzDocumentListShape &shape();

private:
    // Every date and state, the source given, the number as keyword.
    void searchNumber(int sourceIndex, const QString &SerialNO);
};

// The window and its editor as the document steps of a scripted run find
// them (added when the orders module registers).
void kzAddSalebackDocumentRow();

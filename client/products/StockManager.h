#pragma once

#include <QString>

#include "client/widgets/TMDIForm.h"

class TStockManagerDMForm;

// The purchase-order window (command 53): a filter bar, the order list with
// the lines of the current order below, and the menu from which orders are
// made, copied, edited, deleted, reviewed in batches and unreviewed.
class TStockManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Stock";

    explicit TStockManagerForm(QWidget *AOwner = nullptr);

    TStockManagerDMForm *DM() const;

    // The worktable: orders of every state, today's (or, with IsReview, every
    // date's unreviewed ones), only the user's own unless IsSystem.
    void GetWorktableData(bool IsSystem, bool IsReview);
    // The orders matching a text over every date and state.
    void Search(const QString &str);
    // Opens the window through the main window's command, when the user has
    // it, and searches the number; nothing otherwise.
    static void GetDataBySerialNO(const QString &SerialNO);
};

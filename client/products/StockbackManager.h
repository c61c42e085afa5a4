#pragma once

#include <QString>

#include "client/widgets/TMDIForm.h"

class TStockbackManagerDMForm;

// The purchase-return window (command 58): a filter bar, the return list with
// the lines of the current return below, and the menu from which returns are
// made, edited, deleted, reviewed in batches, unreviewed and shipped.
class TStockbackManagerform : public TMDIForm
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Stockback";

    explicit TStockbackManagerform(QWidget *AOwner = nullptr);

    TStockbackManagerDMForm *DM() const;

    // The worktable: returns of every state, today's (or, with IsReview,
    // every date's unreviewed ones), only the user's own unless IsSystem.
    void GetWorktableData(bool IsSystem, bool IsReview);
    // The returns matching a text over every date and state.
    void Search(const QString &str);
    // Opens the window through the main window's command, when the user has
    // it, and searches the number; nothing otherwise.
    static void GetDataBySerialNO(const QString &SerialNO);
};

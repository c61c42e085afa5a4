#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/kit/KzDocumentListForm.h"

class TStockManagerDMForm;

// The purchase-order window (command 53): a filter bar, the order list with
// the lines of the current order below, and the menu from which orders are
// made, copied, edited, deleted, reviewed in batches and unreviewed, and the
// supplier and the quotation reached. The worktable's GetWorktableData and
// the supplier window's Search are the shared list window's.
class TStockManagerForm : public KzDocumentListForm
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Stock";

    explicit TStockManagerForm(QWidget *AOwner = nullptr);

    TStockManagerDMForm *DM() const;

    void InitData() override;
    void RefreshData() override;
    void FormDestroy(QObject *Sender) override;

    // Opens the window through the main window's command, when the user has
    // it, and searches the number; nothing otherwise.
    static void GetDataBySerialNO(const QString &SerialNO);
    // The open window of the registered data module, null when none is open.
    static TStockManagerForm *openWindow();

    // ---- the order menu's commands
    void MenuNewStockClick();
    void MenuReNewStockClick();
    void MenuEditStockClick();
    void MenuDeleteStockClick();
    void ViewQuoteClick();
    void ViewProvideClick();

    // The window's shape: its texts, columns and menus as data.
    static const KzDocumentListShape &shape();

protected:
    KzDataSet *listDataSet() const override;
    void runSearch(const KzDocumentFilter &filter) override;
    bool reviewCurrent(bool review) override;

private:
    QPointer<TStockManagerDMForm> m_dm;
};

#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/kit/KzDocumentListForm.h"

class TStockbackManagerDMForm;

// The purchase-return window (command 58): a filter bar, the return list with
// the lines of the current return below, and the menu from which returns are
// made, edited, deleted, reviewed in batches, unreviewed and shipped, and the
// supplier reached. The worktable's GetWorktableData and the supplier
// window's Search are the shared list window's.
class TStockbackManagerform : public KzDocumentListForm
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Stockback";

    explicit TStockbackManagerform(QWidget *AOwner = nullptr);

    TStockbackManagerDMForm *DM() const;

    void InitData() override;
    void RefreshData() override;
    void FormDestroy(QObject *Sender) override;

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
    KzDataSet *listDataSet() const override;
    void runSearch(const KzDocumentFilter &filter) override;
    bool reviewCurrent(bool review) override;

private:
    QPointer<TStockbackManagerDMForm> m_dm;
};

#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzDocumentReview.h"
#include "client/kit/KzDocumentListData.h"
#include "client/kit/KzModuleCommands.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"

class KzDataSource;
class QAction;
class QTimer;
class TProduct_RedressalManagerForm;

// The transfer editor asked for (kzModuleDialogs().ask), on the list's row
// being inserted or edited, which the editor leaves saved or cancelled.
struct KzProduct_RedressalEditing
{
    KzDataSet &list;
};

// The storage transfers' data module: the list of the transfer window with
// the lines of its current transfer, and the five actions on the current
// transfer: new, edit, delete, and the review that moves the stock from the
// source warehouse to the destination and its unreview. Each review and
// unreview is one unit of work of its own (docs/stock-services.md,
// "Reviews").
class TProduct_RedressalManagerDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "Product_RedressalManagerDMForm";
    static constexpr int Timer1DelayMs = 100;

    explicit TProduct_RedressalManagerDMForm(QObject *owner = nullptr);
    ~TProduct_RedressalManagerDMForm() override;

    // The registered module, made on first use (null before a login).
    static TProduct_RedressalManagerDMForm *instance() { return kzDataModule<TProduct_RedressalManagerDMForm>(); }

    KzDataSource *MainDataSource = nullptr;
    KzDataSet MainDataSet;
    KzDataSource *DetailDataSource = nullptr;
    KzDataSet DetailDataSet;
    QTimer *Timer1 = nullptr;

    // The actions the window's menu items are linked to.
    QAction *New = nullptr;
    QAction *Edit = nullptr;
    QAction *Delete = nullptr;
    QAction *Review = nullptr;
    QAction *UnReview = nullptr;

    // Both lists with their columns and no rows.
    void InitData() override;
    // The list by the window's filter; the state box: 0 unreviewed,
    // 1 reviewed, 2 all.
    void Search(const KzDocumentFilter &filter);
    // The stored lines of the current transfer into DetailDataSet.
    void LoadDetail();

    // The operations on the current transfer. Each raises KzError with the
    // user's message on a refusal or failure; nothing of the transfer is
    // then saved and the lists show the stored state again.
    void NewExecute();
    void EditExecute();
    void DeleteExecute();
    KzReviewOutcome ReviewExecute();
    void UnReviewExecute();

    // The filter of the last Search.
    const KzDocumentFilter &CurrentFilter() const { return m_list.filter(); }

    // The open window the list belongs to (set by the window).
    QPointer<TProduct_RedressalManagerForm> Window;

    // Asks the stock question of a review (tests stand in); empty: the
    // Yes/No box "SalesManagerForm_StorageWarning".
    std::function<bool(const QString &productName)> StockQuestion;

    const KzModuleCommands &Commands() const { return m_commands; }

private:
    KzModuleCommands m_commands;
    bool askStockShortage(const QString &productName) const;

    KzDocumentListData m_list;
};

#pragma once

#include <QPointer>
#include <QString>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzDocumentReview.h"
#include "client/faces/KzProductsServices.h"
#include "client/kit/KzDocumentListData.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"

class KzDataSource;
class QTimer;
class TStockManagerForm;

// The purchase orders' data module: the list of the purchase-order window
// with the lines of its current order, and everything that changes an order
// as a whole: new, copy, edit, delete, and the review that makes an order
// take effect (stock in, serials recorded, average costs, the amounts posted
// to the supplier's payment account) and its unreview. Each review and
// unreview is one unit of work of its own (docs/stock-services.md,
// "Reviews").
class TStockManagerDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "StockManagerDMForm";
    static constexpr int Timer1DelayMs = 200;

    explicit TStockManagerDMForm(QObject *owner = nullptr);
    ~TStockManagerDMForm() override;

    // The registered module, made on first use (null before a login).
    static TStockManagerDMForm *instance() { return kzDataModule<TStockManagerDMForm>(); }

    KzDataSource *Stock_OrderDataSource = nullptr;
    KzDataSet Stock_OrderDataSet;
    KzDataSource *Stock_Order_DetailDataSource = nullptr;
    KzDataSet Stock_Order_DetailDataSet;
    QTimer *Timer1 = nullptr;

    // Both lists with their columns and no rows.
    void InitData() override;
    // The list by the window's filter; the state box: 0 all, 1 unreviewed,
    // 2 reviewed.
    void GetData(const KzDocumentFilter &filter);
    // The stored lines of the current order into Stock_Order_DetailDataSet.
    void LoadDetail();

    // The actions on the current order. Each raises KzError with the user's
    // message on a refusal or failure; nothing of the order is then saved and
    // the lists show the stored state again (the payment module reloads its
    // own lists).
    void NewStock();
    void ReNewStock();
    void EditStock();
    void DeleteStock();
    // Need the system operation of "rcStockReview".
    void Review();
    void UnReview();

    // The stored order's flag, read afresh (locked when a unit is open):
    // "StockManagerForm_OrderIsNotExisted" when it is gone,
    // "StockManagerForm_OrderIsReviewed" / "…_OrderIsNotReviewed" when it is
    // in the other state. Needs no instance.
    static void CheckReviewState(const QString &AID);
    static void CheckUnReviewState(const QString &AID);

    // The products face's ConvertToStock: a new order made from a reviewed
    // supplier quotation, appended to StockDataSet (given the list's columns
    // when closed) and entered in the editor, which copies the quotation's
    // lines; true when it was saved. Needs no instance.
    static bool ConvertToStock(KzDataSet &StockDataSet, const QString &QuoteID);

    // The filter of the last GetData.
    const KzDocumentFilter &CurrentFilter() const { return m_list.filter(); }

    // The open window the list belongs to (set by the window).
    QPointer<TStockManagerForm> Window;

    // The listed order's row as the database holds it now: refreshed in the
    // list, or dropped when it is gone; its lines reloaded when current.
    void RefreshOrder(const QString &Stock_ID);

private:
    void runReview(bool review);
    bool showEditor(TStock_OrderType type, const QString &reNewID);

    KzDocumentListData m_list;
};

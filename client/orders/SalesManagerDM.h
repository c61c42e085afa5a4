#pragma once

#include <QDate>
#include <QPointer>
#include <QString>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzDocumentReview.h"
#include "client/faces/ISyncActive.h"
#include "client/faces/KzSalesServices.h"
#include "client/kit/KzDocumentListData.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"

class KzDataSource;
class QTimer;
class TSalesManagerForm;

// What the sale-order window's filter bar asks the list for; the state box:
// 0 all, 1 unreviewed, 2 reviewed.
using KzSaleOrderFilter = KzDocumentFilter;

// The sale orders' data module: the list of the sale-order window with the
// lines of its current order, and everything that changes an order as a
// whole: new, copy, edit, delete, and the review that makes an order take
// effect (stock out, serials written off, costs frozen, points earned,
// amounts posted to the party's payment account) and its unreview. Each
// review and unreview is one unit of work of its own (see the "Reviews"
// section of docs/stock-services.md).
class TSalesManagerDMForm : public TDM_RootForm, public ISalesManagerDM, public ISyncActive
{
    Q_OBJECT
public:
    static constexpr int Timer1DelayMs = 200;
    // The contract module whose open sales list follows a review (declared
    // at registration, checked at the start).
    static constexpr const char *ContractModuleName = "ContractManagerDMForm";

    explicit TSalesManagerDMForm(QObject *owner = nullptr);
    ~TSalesManagerDMForm() override;

    // The registered module, made on first use (null before a login).
    static TSalesManagerDMForm *instance() { return kzDataModule<TSalesManagerDMForm>(); }

    KzDataSource *Sale_OrderDataSource = nullptr;
    KzDataSet Sale_OrderDataSet;
    KzDataSource *Sale_Order_DetailDataSource = nullptr;
    KzDataSet Sale_Order_DetailDataSet;
    QTimer *Timer1 = nullptr;
    QString CurrentSale_Order_ID;
    // The source of the list now loaded.
    TSale_OrderType CurrentType = SOTCustomer;

    // Both lists with their columns and no rows.
    void InitData() override;
    // The list of the source by the filter; CurrentType takes the source.
    void GetData(TSale_OrderType SourceType, const KzSaleOrderFilter &filter);
    // The stored lines of the current order into Sale_Order_DetailDataSet.
    void LoadDetail();

    // The current order. Each raises KzError with the user's message on a
    // refusal or failure; nothing of the order is then saved and the lists
    // show the stored state again.
    KzReviewOutcome ReviewSale_Order();
    KzReviewOutcome UnReviewSale_Order();

    void NewSale();
    void ReNewSale();
    void EditSale();
    void DeleteSale();
    void AddExpense();
    void ViewExpense();

    // The stored order's flag, read afresh (locked when a unit is open):
    // "SalesManagerForm_OrderIsNotExisted" when it is gone,
    // "SalesManagerForm_OrderIsReviewed" / "…_OrderIsNotReviewed" when it is
    // in the other state. Needs no instance.
    static void CheckReviewState(const QString &Sale_Order_ID);
    static void CheckUnReviewState(const QString &Sale_Order_ID);

    // ISalesManagerDM: drops the order from the list; nothing is saved.
    void DeleteBySale_Order_ID(const QString &Sale_Order_ID) override;

    // "Sale_OrderDataSet" (other modules mirror into it).
    KzDataSet *FindDataSet(const QString &Name) override;
    void BeginSyncActive() override;
    void EndSyncActive() override;

    // The open window the list belongs to (set by the window).
    QPointer<TSalesManagerForm> Window;

    // Asks the stock question of a review (tests stand in); empty: the
    // Yes/No box "SalesManagerForm_StorageWarning".
    std::function<bool(const QString &productName)> StockQuestion;

    // The list query of a source.
    static QString ListQuery(TSale_OrderType SourceType);
    // The filter of the last GetData.
    const KzSaleOrderFilter &CurrentFilter() const { return m_list.filter(); }

private:
    // The stock question of the review, asked outside any unit of work.
    bool askStockShortage(const QString &productName) const;
    // Mirrors a reviewed or unreviewed order into the other open modules.
    void mirrorReview(const QString &Sale_Order_ID, const QString &Cust_ID, bool pointsApplied,
                      const QVariant &Cust_Integral);
    KzReviewOutcome runReview(bool review);
    void showEditor(TSale_OrderEditType editType, const QString &reNewID);

    KzDocumentListData m_list;
};

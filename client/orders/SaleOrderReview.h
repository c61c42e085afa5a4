#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

#include "client/core/KzDocumentReview.h"
#include "client/faces/KzSalesServices.h"
#include "client/orders/SalesManagerDM.h"
#include "common/dataset/KzDataSet.h"

class IKzStockClient;
class IKzStockData;
class KzStockServices;

// What a sale-order review runs on: one session's data calls and stock
// services, the payment accounts it posts to, the data scope of the order
// lists (values of &User_ID, &Right_Module_ID) and the stock question.
struct KzSaleOrderReviewContext
{
    IKzStockData &data;
    IKzStockClient &client;
    KzStockServices &stock;
    IPriorGatheringManagerDM &accounts;
    QVariantList dataScope;
    // Asked once per line whose product the order would take below zero,
    // never inside a unit of work: true goes on.
    std::function<bool(const QString &productName)> askStockShortage;
};

// The review and unreview of one sale order, each one unit of work of its own
// that refuses to join a caller's. The stock question is asked on a first
// read before the unit; under the locks (the order's row, its products, the
// customer when points move, the account) everything is read again, and a
// line now short that was not asked about rolls the unit back and is asked
// about once more; a second such shortage fails (docs/stock-services.md,
// "Reviews").
class KzSaleOrderReview
{
public:
    struct Result
    {
        KzReviewOutcome Outcome = KzReviewOutcome::Done;
        QString Cust_ID;
        // The customer's points moved (the customer's row was written).
        bool PointsApplied = false;
        QVariant Cust_Integral;
    };

    explicit KzSaleOrderReview(KzSaleOrderReviewContext context);

    Result Review(const QString &Sale_Order_ID, TSale_OrderType type);
    Result UnReview(const QString &Sale_Order_ID, TSale_OrderType type);

    // The stored flag of the order, read afresh; inside a unit of work the
    // order's row is locked first ("DM_Client_LockOrder"). Raises
    // "SalesManagerForm_OrderIsNotExisted" when it is gone, else
    // "SalesManagerForm_OrderIsReviewed" when reviewed is true and it is, or
    // "SalesManagerForm_OrderIsNotReviewed" when reviewed is false and it is
    // not.
    static void CheckState(IKzStockData &data, const QString &Sale_Order_ID, bool refuseReviewed);

    // The sale order as a reviewed document.
    static const KzReviewedDocument &Document();

private:
    struct Order;
    void readOrder(Order &order, const QString &id, TSale_OrderType type, bool lock);
    void readStock(const Order &order, KzDataSet &stockRows);
    void lockAll(const Order &order, bool points);
    bool pointsApply(const Order &order) const;
    QVariant movePoints(const Order &order, KzDataSet &customer, int sign);
    KzDocumentPostings postings(const Order &order) const;
    // `journal` receives the lines the stock rows took, as the journal
    // records them.
    QList<KzShortLine> takeStock(Order &order, KzDataSet &stockRows, int sign, bool apply,
                                 KzDataSet *journal = nullptr) const;
    void runReviewUnit(const QString &id, TSale_OrderType type, const KzStockQuestion &question, Result &result);
    void runUnReviewUnit(const QString &id, TSale_OrderType type, Result &result);

    KzSaleOrderReviewContext m_ctx;
};

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

#include "client/core/KzDocumentReviewBase.h"
#include "client/faces/KzSalesServices.h"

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

// The review and unreview of one sale order on the review base
// (docs/stock-services.md, "Reviews"): goods out of the order's warehouse
// after the stock question, the lines' costs frozen at the products'
// averages, the customer's points where they apply (the customer's row is
// locked after the products), the amount owed and the amount received on
// the party's account.
class KzSaleOrderReview : private KzDocumentReviewBase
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

    // The sale order as a reviewed document, and as a kind of review.
    static const KzReviewedDocument &Document();
    static const KzReviewKind &Kind();

private:
    Result run(const QString &id, bool review, TSale_OrderType type);
    void afterRead(KzReviewedRows &order) override;
    void lockParty(KzReviewedRows &order) override;
    void afterStockMove(KzReviewedRows &order, bool review) override;
    void writeParty(KzReviewedRows &order, bool review) override;
    void rateParty(KzReviewedRows &order) override;
    void finished(const KzReviewedRows &order) override;

    Result m_result;
};

#pragma once

#include <QString>
#include <QVariant>

#include "client/core/KzDocumentReviewBase.h"
#include "client/faces/KzSalesServices.h"

// What a sale-order review runs on: the data scope of the order lists
// (values of &User_ID, &Right_Module_ID) and the stock question, asked once
// per line whose product the order would take below zero.
using KzSaleOrderReviewContext = KzPostingReviewContext;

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

    // The sale order as a kind of review (its Document: table Sale_Order,
    // its flag and the "SalesManagerForm_OrderIs…" refusals).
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

#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

#include "client/core/KzDocumentReviewBase.h"

class IKzStockClient;
class IKzStockData;
class KzStockServices;

// What a transfer review runs on: one session's data calls and stock
// services, the data scope of the transfer list (values of &UserID,
// &Right_Module_ID) and the stock question.
struct KzProduct_RedressalReviewContext
{
    IKzStockData &data;
    IKzStockClient &client;
    KzStockServices &stock;
    QVariantList dataScope;
    // Asked once per line that would take its source stock row below zero,
    // never inside a unit of work: true goes on.
    std::function<bool(const QString &productName)> askStockShortage;
};

// The review and unreview of one storage transfer on the review base
// (docs/stock-services.md, "Reviews"). A review takes the lines' quantities
// out of the source warehouse's stock rows (after the stock question) and
// puts them into the destination's (rows made where missing), moves the
// serial numbers and writes the journal; no party, no account, no cost.
// Under the locks (the transfer's row, then its products) everything is
// read again.
class KzProduct_RedressalReview : private KzDocumentReviewBase
{
public:
    explicit KzProduct_RedressalReview(KzProduct_RedressalReviewContext context);

    KzReviewOutcome Review(const QString &Product_Redressal_ID);
    void UnReview(const QString &Product_Redressal_ID);

    // The kind of review (its Document: table Product_Redressal, its key,
    // flag, state query and the messages "Product_RedressalManagerForm_
    // IsNotExisted", "…_IsReviewed", "…_IsNOTReviewed").
    static const KzReviewKind &Kind();

private:
    // The warehouses, kept by name.
    void afterRead(KzReviewedRows &transfer) override;
    // The destination's stock rows and serials.
    void otherWarehouse(KzReviewedRows &transfer, bool review) override;
    // What each warehouse's rows took, out of the source and into the
    // destination on review, back on unreview.
    void journal(KzReviewedRows &transfer, bool review) override;
};

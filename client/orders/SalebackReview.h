#pragma once

#include <QString>

#include "client/core/KzDocumentReviewBase.h"
#include "client/faces/KzSalesServices.h"

// What a sales-return review runs on: the data scope of the return lists
// (values of &User_ID, &Right_Module_ID); no stock question.
using KzSalebackReviewContext = KzPostingReviewContext;

// The review and unreview of one sales return on the review base
// (docs/stock-services.md, "Reviews"). A return brings goods back into its
// warehouse and asks no stock question. Under the locks (the return's row,
// its products, the party's account; no party row: returns move no points)
// the return is read again and checked: the serial numbers first, then the
// stored flag.
class KzSalebackReview : private KzDocumentReviewBase
{
public:
    // The kind of review (its Document: table Saleback_Order, its key, flag,
    // state query and refusals).
    static const KzReviewKind &Kind();

    explicit KzSalebackReview(KzSalebackReviewContext context);

    // Stock rows of the warehouse += the stock-kept lines (rows that exist
    // only), serials added back, the amount received and the refund paid out
    // on the party's account, the journal at the product's current cost (the
    // lines carry no cost: the average stays), the flag.
    void Review(const QString &Saleback_Order_ID, TSale_OrderType type);
    // Everything back: stock and serials down, the correction posted and then
    // the return's lines on the party's account in its currency deleted, the
    // flag, the older arrears records, the negated journal; the cost stays.
    void UnReview(const QString &Saleback_Order_ID, TSale_OrderType type);
};

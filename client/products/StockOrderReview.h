#pragma once

#include <QString>

#include "client/core/KzDocumentReviewBase.h"

// What a purchase-order review runs on: the data scope of the order list
// (values of &User_ID, &Right_Module_ID); no stock question.
using KzStockOrderReviewContext = KzPostingReviewContext;

// The review and unreview of one purchase order on the review base
// (docs/stock-services.md, "Reviews"). Under the locks (the order's row, its
// products, the supplier's account) the order, its lines and the stock rows
// are read again and the checks run on them. Goods come in, so there is no
// stock question.
class KzStockOrderReview : private KzDocumentReviewBase
{
public:
    explicit KzStockOrderReview(KzStockOrderReviewContext context);

    // Stock in (rows made where missing), serials recorded, the order's
    // amount received and its paid amount paid on the supplier's account,
    // the average costs taken while the stored stock does not yet hold the
    // goods, the journal.
    void Review(const QString &Stock_ID);
    // Stock and serials back, the correction and then only this order's
    // lines on the supplier's account in its currency deleted, the older
    // arrears rows deleted, the journal negated; costs are left.
    void UnReview(const QString &Stock_ID);

    // The purchase order as a kind of review (its Document: table Stock, its
    // key, flag, state query and refusals).
    static const KzReviewKind &Kind();
};

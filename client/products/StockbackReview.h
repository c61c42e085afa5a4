#pragma once

#include <QString>

#include "client/core/KzDocumentReviewBase.h"

// What a purchase-return review runs on: the data scope of the return list
// (values of &User_ID, &Right_Module_ID); no stock question.
using KzStockbackReviewContext = KzPostingReviewContext;

// The review and unreview of one purchase return on the review base
// (docs/stock-services.md, "Reviews"). A return takes goods out of its
// warehouse but asks no stock question: the stock rows may go below zero.
// Under the locks (the return's row, its products, the supplier's account)
// the return is read again and checked: the serial numbers first, then the
// stored flag.
class KzStockbackReview : private KzDocumentReviewBase
{
public:
    // The kind of review (its Document: table Stockback, its key, flag, state
    // query and refusals).
    static const KzReviewKind &Kind();

    explicit KzStockbackReview(KzStockbackReviewContext context);

    // Stock rows of the warehouse −= the stock-kept lines (rows that exist
    // only), serials written off, the amount paid out and the refund
    // received on the supplier's account, the flag, the negated journal; the
    // cost stays.
    void Review(const QString &Stockback_ID);
    // Everything back; the goods come back at the line price, averaged into
    // the cost before the stock rows are saved.
    void UnReview(const QString &Stockback_ID);
};

#pragma once

#include <QDate>
#include <QString>

// What the filter bar of a document window (sale orders, purchase orders,
// returns, transfers) asks its list for.
struct KzDocumentFilter
{
    // The state box's index; each list says what its indexes mean.
    int State = 0;
    // Both set: documents of those days; otherwise every date.
    QDate From;
    QDate To;
    // Searched in the document's and its lines' texts (a `like` keyword).
    QString Keyword;
};

// How a review or unreview ended when it raised nothing: done, or the user
// answered No to the stock question and nothing was saved.
enum class KzReviewOutcome { Done, Declined };

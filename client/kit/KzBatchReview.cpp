#include "client/kit/KzBatchReview.h"

#include <QRegularExpression>

#include <exception>
#include <memory>

#include "client/core/KzClientMessages.h"
#include "client/core/KzCommand.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzProgressPopup.h"

namespace {

// The progress formats carry their two counts as "%u" (or "%d"), the total
// first, then the position.
QString fillCounts(QString pattern, int total, int position)
{
    static const QRegularExpression kCount(QStringLiteral("%[ud]"));
    for (const int value : {total, position}) {
        const QRegularExpressionMatch match = kCount.match(pattern);
        if (!match.hasMatch())
            break;
        pattern.replace(match.capturedStart(), match.capturedLength(), QString::number(value));
    }
    return pattern;
}

} // namespace

KzBatchReview::Result KzBatchReview::run(const Request &request)
{
    Result result;
    QList<Document> qualifying;
    for (const Document &document : request.Selected)
        if (document.Reviewed != request.Review)
            qualifying << document;
    if (qualifying.isEmpty())
        return result;
    for (const Document &document : qualifying)
        result.Outcomes << qMakePair(document.Id, Outcome::NotRun);

    if (KzClientMessages::ask(kzUiText(request.QuestionKey), kzUiText(QStringLiteral("RootForm_QueryMessageCaption")))
        != KzClientMessages::Yes)
        return result;

    const QString hint = kzUiText(request.HintKey);
    const int total = int(qualifying.size());
    auto progress = std::make_unique<KzProgressPopup>(fillCounts(hint, total, 1), request.Parent);
    progress->setRange(total);
    progress->popup();

    QString failedNumber;
    std::exception_ptr failure;
    for (int i = 0; i < total && !failure; ++i) {
        const Document &document = qualifying.at(i);
        // A question of the previous document's review made it step aside.
        if (!progress->isVisible())
            progress->popup();
        progress->setText(fillCounts(hint, total, i + 1));
        progress->setPosition(i);
        Outcome &outcome = result.Outcomes[i].second;
        try {
            // The list may have been reloaded by the previous document's
            // review: the row is found again by its key each time.
            if (!request.Locate(document.Id)) {
                outcome = Outcome::Missing;
                continue;
            }
            // Each call runs its own unit of work, so a later failure leaves
            // the documents done before it as they are.
            outcome = request.RunCurrent() ? Outcome::Done : Outcome::Declined;
        } catch (...) {
            outcome = Outcome::Failed;
            failure = std::current_exception();
            failedNumber = document.Number;
        }
    }
    // Closed before any message, which it would otherwise sit over.
    progress.reset();

    if (failure) {
        const QString text = kzFailureText(failure);
        // A silent failure already told the user why.
        if (!text.isEmpty()) {
            result.FailureMessage = kzFormatS(kzUiText(QStringLiteral("KzBatchReview_Failed")), {failedNumber, text});
            KzClientMessages::showError(result.FailureMessage);
        }
    }
    return result;
}

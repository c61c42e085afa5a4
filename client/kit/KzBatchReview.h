#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QWidget;

// Reviews (or unreviews) the selected documents of a window one by one: the
// rows already in the wanted state are passed over, one question is asked
// (none when nothing qualifies), progress shows "total, position" in the
// module's format, each document runs in its own unit of work (the ones done
// stay done), and the first failure ends the batch with its message and the
// document's number. Documents are found again by id, never by number, so
// two documents sharing a number cannot stand in for each other.
class KzBatchReview
{
public:
    struct Document
    {
        QString Id;
        QString Number;
        // The document's review flag as the list shows it.
        bool Reviewed = false;
    };

    enum class Outcome { NotRun, Done, Declined, Failed, Missing };

    struct Request
    {
        QList<Document> Selected;
        // true: review the unreviewed ones; false: unreview the reviewed ones.
        bool Review = true;
        // UI-text keys of the question and of the progress format (total,
        // then position).
        QString QuestionKey;
        QString HintKey;
        QWidget *Parent = nullptr;
        // Puts the list on the document; false when it is no longer listed.
        std::function<bool(const QString &id)> Locate;
        // Runs the module's review (or unreview) on the current document;
        // returns false when the user declined, raises on a failure.
        std::function<bool()> RunCurrent;
    };

    struct Result
    {
        // Per qualifying document, in the order run.
        QList<QPair<QString, Outcome>> Outcomes;
        // The failure's message as shown, empty when none.
        QString FailureMessage;
    };

    static Result run(const Request &request);
};

#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

#include "client/core/KzDocumentReviewBase.h"
#include "common/packet/DataPacket.h"

class KzDataSet;
class KzDataSource;
class QTimer;
class TDM_RootForm;

// What sets one document list's data module apart: the kind of document it
// lists and reviews (list and lines queries, key, flag: KzReviewKind), the
// names of its two datasets, the date its filter narrows, and how the lines
// follow the current document.
struct KzDocumentListRows
{
    const KzReviewKind *Kind = nullptr;
    // The datasets are "<ListName>DataSet" and "<LinesName>DataSet", their
    // sources "…DataSource" (stored layouts and scripts know them so).
    QString ListName;
    QString LinesName;
    // The documents' date, narrowed by the filter's From and To.
    QString DateField;
    // The state box's indexes that list the unreviewed and the reviewed
    // documents (any other index lists both).
    int UnreviewedState = 1;
    int ReviewedState = 2;
    // The lines are loaded this long after the last move in the list.
    int LinesDelayMs = 200;
    // true: each move starts the wait anew; false: a running wait is left to
    // end (the lines are read at most once per wait, those of the document
    // current then).
    bool RestartOnScroll = true;
    // Without a current document the lines are closed (false: loaded empty).
    bool CloseLinesWithoutCurrent = false;
};

// The documents of `kind` listed from `source` by where parameters, in the
// user's data scope, with the keyword: what a list holds.
KzDataPacket kzFetchListed(const KzReviewKind &kind, const QVariantList &params, const QVariantList &values,
                           const QString &keyword, TSale_OrderType source = SOTCustomer);

// The data side of a document list window, as each document module's data
// module holds it: the documents in the user's data scope by the window's
// filter, the current document's lines a moment after the last move, the
// listed row read again after a review or a refused action, the review of
// the current document under its right, and the delete. The module keeps
// its own datasets and public names; it owns this beside them.
class KzDocumentListData
{
public:
    // `loadLines` is the module's loader of the current document's lines
    // (the timer and the refreshes run it); the sources and the timer are
    // children of `owner`, which asks the questions.
    KzDocumentListData(TDM_RootForm &owner, KzDataSet &list, KzDataSet &lines, const KzDocumentListRows &rows,
                       std::function<void()> loadLines);

    KzDataSource *ListSource = nullptr;
    KzDataSource *LinesSource = nullptr;
    QTimer *Timer = nullptr;

    const KzReviewKind &kind() const { return *m_rows.Kind; }
    const QString &keyField() const { return m_rows.Kind->Document.KeyField; }

    // The list query of `source` by where parameters, in the user's data
    // scope, with the keyword.
    KzDataPacket fetch(const QVariantList &params, const QVariantList &values, const QString &keyword,
                       TSale_OrderType source = SOTCustomer) const;
    // Both datasets with their columns and no rows.
    void clear(TSale_OrderType source = SOTCustomer);
    // The list of `source` by the filter; the lines follow after the wait.
    void search(const KzDocumentFilter &filter, TSale_OrderType source = SOTCustomer,
                const QString &keyword = QString());
    const KzDocumentFilter &filter() const { return m_filter; }
    // The stored lines of the current document (none without one).
    void loadLines();
    // The current document's key; empty when the list has none.
    QString currentID() const;
    // The listed document's row as the database holds it now (dropped when
    // it is gone or out of the user's sight); the lines loaded again when
    // it was current or left the list.
    void refresh(const QString &id, TSale_OrderType source = SOTCustomer);
    // The document out of the list without saving (another module deleted
    // it); nothing when it is not listed.
    void drop(const QString &id);

    // How the review (or unreview) of the current document is started:
    // refused without the review right of RightClass, whichever way it is
    // reached; a document the list shows with the flag LeaveListedAs is left
    // alone (one changed elsewhere meanwhile is refused by the stored flag);
    // the question QuestionKey, where given, is asked first and No leaves it.
    struct ReviewStart
    {
        QString RightClass;
        std::optional<bool> LeaveListedAs = std::nullopt;
        QString QuestionKey = QString();
    };
    // Runs `run` on the current document's key as `start` says. The listed
    // row is read again whether it saved or not, before any error is shown.
    // False when nothing ran.
    bool reviewCurrent(const ReviewStart &start, const std::function<void(const QString &id)> &run,
                       TSale_OrderType source = SOTCustomer);
    // The listed flag of the current document.
    bool currentReviewed() const;

    // A new document appended to the list: the fields of `carried` taken
    // from the document current before (null without one), then `values`.
    void appendNew(const QStringList &carried, const QList<QPair<QString, QVariant>> &values);
    // A copy of the current document appended to the list under a new key,
    // then `values`; returns the copied document's key.
    QString appendCopy(const QList<QPair<QString, QVariant>> &values);

    // Deletes the current document after the question `questionKey`:
    // refused with `listedReviewedKey` (where given) when the list shows it
    // reviewed; then, in one unit, the stored flag checked under the row's
    // lock ("DM_ClientForm_CheckOrderStateError" when reviewed meanwhile)
    // and `deleteStored` on the key. A failure reads the listed row again; a
    // deletion drops it and loads the lines. Returns the key deleted, empty
    // when nothing was (no current document, or No).
    QString deleteCurrent(const QString &questionKey, const std::function<void(const QString &id)> &deleteStored,
                          TSale_OrderType source = SOTCustomer, const QString &listedReviewedKey = QString());

private:
    void restartTimer();

    TDM_RootForm &m_owner;
    KzDataSet &m_list;
    KzDataSet &m_lines;
    KzDocumentListRows m_rows;
    std::function<void()> m_loadLines;
    KzDocumentFilter m_filter;
};

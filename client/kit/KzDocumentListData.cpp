/*
 * Keeps a list of documents and the lines of its current one in step. A scroll or a search starts
 * a single-shot timer, and when it runs out the caller's callback loads the lines; refresh and
 * deleteCurrent call that callback at once. reviewCurrent and deleteCurrent run the caller's
 * stored change between their own checks and the update of what is listed. Field names, queries
 * and delays come from the description given to the constructor.
 */
#include "client/kit/KzDocumentListData.h"

#include <QObject>
#include <QScopeGuard>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/DM_Root.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzListedRow.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

// The sources and the timer belong to `owner`, but both handlers capture `this`, so this object
// must stay alive as long as the list can scroll or the timer can fire.
KzDocumentListData::KzDocumentListData(TDM_RootForm &owner, KzDataSet &list, KzDataSet &lines,
                                       const KzDocumentListRows &rows, std::function<void()> loadLines)
    : m_owner(owner), m_list(list), m_lines(lines), m_rows(rows), m_loadLines(std::move(loadLines))
{
    m_list.setName(m_rows.ListName + QStringLiteral("DataSet"));
    m_lines.setName(m_rows.LinesName + QStringLiteral("DataSet"));
    ListSource = new KzDataSource(&m_list, &owner);
    ListSource->setObjectName(m_rows.ListName + QStringLiteral("DataSource"));
    LinesSource = new KzDataSource(&m_lines, &owner);
    LinesSource->setObjectName(m_rows.LinesName + QStringLiteral("DataSource"));
    Timer = new QTimer(&owner);
    Timer->setObjectName(QStringLiteral("Timer1"));
    Timer->setInterval(m_rows.LinesDelayMs);
    Timer->setSingleShot(true);
    m_list.AfterScroll = [this](KzDataSet &) { restartTimer(); };
    QObject::connect(Timer, &QTimer::timeout, &owner, [this] {
        Timer->stop();
        m_loadLines();
    });
}

void KzDocumentListData::restartTimer()
{
    // Scrolling loads the lines once, a moment after the last move (or, with
    // a wait left to end, of the document current when it ends).
    if (m_rows.RestartOnScroll)
        Timer->stop();
    // With a delay of 300 ms and moves at 0 and 200, restarting loads once at 500; without
    // RestartOnScroll the running wait is not extended and the load comes at 300, for the row
    // current then.
    if (!Timer->isActive())
        Timer->start();
}

KzDataPacket kzFetchListed(const KzReviewKind &kind, const QVariantList &params, const QVariantList &values,
                           const QString &keyword, TSale_OrderType source)
{
    QVariantList custom = DM_ClientForm->DataScopeValues();
    // The keyword goes last, after the data scope values; the list query gets them in this order.
    custom << keyword;
    return DM_DataAccessForm->GetData(kind.listQuery(source), params, values, kind.ListParams, custom);
}

KzDataPacket KzDocumentListData::fetch(const QVariantList &params, const QVariantList &values, const QString &keyword,
                                       TSale_OrderType source) const
{
    return kzFetchListed(kind(), params, values, keyword, source);
}

void KzDocumentListData::clear(TSale_OrderType source)
{
    // A key no document has: both datasets get their columns and no rows.
    m_list.setData(fetch({keyField()}, {NewGUIDText()}, QString(), source));
    m_lines.setData(DM_DataAccessForm->GetData(kind().LinesQuery, {keyField()}, {NewGUIDText()}));
}

void KzDocumentListData::search(const KzDocumentFilter &filter, TSale_OrderType source, const QString &keyword)
{
    QVariantList params;
    QVariantList values;
    // Both dates are needed: with only one valid, the search has no date limit at all. Both ends
    // are included.
    if (filter.From.isValid() && filter.To.isValid()) {
        params << m_rows.DateField + QStringLiteral(">=") << m_rows.DateField + QStringLiteral("<=");
        values << DM_ClientForm->GetKzDate(filter.From) << DM_ClientForm->GetKzDate(filter.To);
    }
    // A state that is neither of the two adds no condition, so reviewed and unreviewed documents
    // are both listed.
    if (filter.State == m_rows.UnreviewedState || filter.State == m_rows.ReviewedState) {
        params << kind().Document.ReviewField;
        values << (filter.State == m_rows.ReviewedState);
    }
    // Null and empty differ here: a null keyword falls back to the filter's, an empty one replaces
    // it. The rows are fetched before the list is touched, so a failing query leaves the old list
    // and m_filter as they were.
    const KzDataPacket rows = fetch(params, values, keyword.isNull() ? filter.Keyword : keyword, source);
    m_list.DisableControls();
    {
        // Enables the controls again also when setData throws.
        const auto enable = qScopeGuard([this] { m_list.EnableControls(); });
        m_list.setData(rows);
    }
    m_filter = filter;
    restartTimer();
}

QString KzDocumentListData::currentID() const
{
    return kzHasRows(m_list) ? kzFieldText(m_list, keyField()) : QString();
}

void KzDocumentListData::loadLines()
{
    // Without a current document no lines show, also not lines stored with
    // an empty key.
    const QString id = currentID();
    if (id.isEmpty() && m_rows.CloseLinesWithoutCurrent) {
        m_lines.Close();
        return;
    }
    // With an empty id the new key matches no document, so the lines keep their columns and show
    // no rows.
    m_lines.setData(DM_DataAccessForm->GetData(kind().LinesQuery, {keyField()}, {id.isEmpty() ? NewGUIDText() : id}));
}

void KzDocumentListData::refresh(const QString &id, TSale_OrderType source)
{
    if (!m_list.Active())
        return;
    // Fetches by key alone, without the last search's dates, state or keyword, so a document that
    // no longer fits that search is still found. The lines are loaded only when the row helper
    // reports true.
    if (kzRefreshListedRow(m_list, keyField(), id, fetch({keyField()}, {id}, QString(), source)))
        m_loadLines();
}

// Takes the row out of the list only; deleteCurrent deletes the stored document before it calls
// this.
void KzDocumentListData::drop(const QString &id)
{
    if (!m_list.Active())
        return;
    m_list.DisableControls();
    const auto enable = qScopeGuard([this] { m_list.EnableControls(); });
    m_list.DeleteUnloggedByKey(keyField(), id);
}

bool KzDocumentListData::currentReviewed() const
{
    return kzFieldValue(m_list, kind().Document.ReviewField).toBool();
}

bool KzDocumentListData::reviewCurrent(const ReviewStart &start, const std::function<void(const QString &id)> &run,
                                       TSale_OrderType source)
{
    kzCheckReviewRight(start.RightClass);
    const QString id = currentID();
    // With LeaveListedAs set to true, a document already listed as reviewed ends here. False tells
    // the caller that `run` was not called.
    if (id.isEmpty() || (start.LeaveListedAs && currentReviewed() == *start.LeaveListedAs))
        return false;
    if (!start.QuestionKey.isEmpty() && m_owner.QueryMessage(kzUiText(start.QuestionKey)) != KzClientMessages::Yes)
        return false;
    {
        // Stands in a block of its own so that the row is read again before the method returns
        // true.
        const KzRestoreOnExit onExit([&] {
            // Nothing of the document was saved: the list and the lines show
            // what the database holds before the error is shown.
            refresh(id, source);
        });
        run(id);
    }
    return true;
}

void KzDocumentListData::appendNew(const QStringList &carried, const QList<QPair<QString, QVariant>> &values)
{
    // A new document starts with the party of the one that was current.
    QVariantList kept;
    // Read before Append, which moves to the new row. Without a current row a null is kept for
    // each field, so `kept` and `carried` match by index.
    for (const QString &field : carried)
        kept << (kzHasRows(m_list) ? kzFieldValue(m_list, field) : QVariant());
    m_list.Append();
    m_list.FieldByName(keyField()).setAsString(NewGUIDText());
    for (int i = 0; i < carried.size(); ++i)
        m_list.FieldByName(carried.at(i)).setValue(kept.at(i));
    // Set last, so a value given here wins over a carried one. The row is not posted here.
    for (const auto &[field, value] : values)
        m_list.FieldByName(field).setValue(value);
}

QString KzDocumentListData::appendCopy(const QList<QPair<QString, QVariant>> &values)
{
    const QString oldID = currentID();
    // Taken before Append, while the row to copy is still current.
    const QVariantMap copy = m_list.CurrentValues();
    m_list.Append();
    for (auto it = copy.cbegin(); it != copy.cend(); ++it) {
        if (KzField *field = m_list.FindField(it.key()))
            field->setValue(it.value());
    }
    // Must follow the loop, which has just copied the old document's key into the new row.
    m_list.FieldByName(keyField()).setAsString(NewGUIDText());
    for (const auto &[field, value] : values)
        m_list.FieldByName(field).setValue(value);
    // The copied document's key: currentID() now gives the new one.
    return oldID;
}

QString KzDocumentListData::deleteCurrent(const QString &questionKey,
                                          const std::function<void(const QString &id)> &deleteStored,
                                          TSale_OrderType source, const QString &listedReviewedKey)
{
    const QString id = currentID();
    if (id.isEmpty() || m_owner.QueryMessage(kzUiText(questionKey)) != KzClientMessages::Yes)
        return QString();
    // Judges by the listed state, which may be out of date; the check inside the unit below asks
    // the database. An empty key skips only this early test.
    if (!listedReviewedKey.isEmpty() && currentReviewed())
        throw KzError(kzUiText(listedReviewedKey));
    {
        // Declared before `work`, so on a failure the unit ends first and the refresh reads the
        // row after that.
        const KzRestoreOnFailure onFailure([&] {
            // The list shows what is stored: a refused document now reviewed
            // shows so.
            refresh(id, source);
        });
        // The check and the deletion in one unit: the document cannot be
        // reviewed between them, and a failing statement deletes nothing.
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_ClientForm->StockServices().CheckOrderReviewState(kind().Document.ReviewField, kind().Document.Table,
                                                             keyField(), id);
        deleteStored(id);
        work.commit();
    }
    // Reached only after the commit, so a failed deletion leaves the row listed. The lines are
    // then loaded at once for whichever document is now current.
    drop(id);
    m_loadLines();
    return id;
}

/*
 * Runs the review or unreview of one kind of document, driven by a KzReviewKind that names the
 * queries, fields, step order and datasets to save. Run refuses to start inside an open unit,
 * settles questions and early refusals on unlocked reads, and then hands over to runUnit. There
 * the document is read again with its row locked, the other locks are taken, the checks are
 * repeated and the kind's steps run in order. The steps pass their results on through one
 * KzReviewedRows, built anew for each unit, so the rows read before the locks are not the ones
 * saved.
 */
#include "client/core/KzDocumentReviewBase.h"

#include <QDateTime>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzFieldValues.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// The arrears records of a document, by its key (named Stock_ID whatever
// the kind).
const QString kDropArrearsQuery = QStringLiteral("StockManagerDMForm_UnReview");

// Where each saved dataset goes: the table and its key.
struct SavedTable
{
    QString table;
    QString key;
};

} // namespace

KzDocumentReviewBase::KzDocumentReviewBase(KzReviewSession session, const KzReviewKind &kind)
    : m_session(std::move(session)), m_kind(kind)
{
}

// The session keeps only the address of the accounts, so they must outlive this object.
KzDocumentReviewBase::KzDocumentReviewBase(KzPostingReviewContext context, const KzReviewKind &kind)
    : KzDocumentReviewBase({context.data, context.client, context.stock, &context.accounts,
                            std::move(context.dataScope), std::move(context.askStockShortage)},
                           kind)
{
}

// A review that asks about stock goes through KzStockQuestion::run, which may run the unit a
// second time or end as Declined. The other paths run it once and end as Done or by raising.
KzReviewOutcome KzDocumentReviewBase::Run(const QString &id, bool review, TSale_OrderType source)
{
    kzRefuseInsideUnit(m_session.data);
    if (review && m_kind.AsksStock) {
        KzStockQuestion question(m_session.askStockShortage);
        return question.run([&] { return firstRead(id, source); },
                            [&](const KzStockQuestion &asked) { runUnit(id, review, source, &asked); });
    }
    if (!review && m_kind.UnReviewFirst != KzUnReviewFirst::Nothing) {
        // The refusals before the unit, as the user would hear them anyway.
        if (m_kind.UnReviewFirst == KzUnReviewFirst::ReadAndState) {
            // The rows are thrown away; what counts is that a document gone or outside the user's
            // scope raises before a lock is taken.
            KzReviewedRows doc;
            read(doc, id, source, false);
        }
        kzCheckReviewState(m_session.data, m_kind.Document, id, false);
    }
    runUnit(id, review, source, nullptr);
    return KzReviewOutcome::Done;
}

void KzDocumentReviewBase::read(KzReviewedRows &doc, const QString &id, TSale_OrderType source, bool locked)
{
    const KzReviewedDocument &document = m_kind.Document;
    // The document's row is the unit's first lock.
    if (locked)
        kzLockDocumentRow(m_session.data, document, id);
    // These values pair with the names in ListParams by position, so a change to the length or
    // order of dataScope has to be matched there.
    QVariantList custom = m_session.dataScope;
    custom << QString();
    doc.Head.setData(
        m_session.data.GetData(m_kind.listQuery(source), {document.KeyField}, {id}, m_kind.ListParams, custom));
    // Gone, or no longer the user's to see.
    if (doc.Head.IsEmpty())
        throw KzError(kzUiText(document.NotExistedKey));
    doc.ID = id;
    doc.Source = source;
    // Taken once for the unit: the postings and the review date both use it, so they agree even if
    // midnight passes meanwhile.
    doc.Date = m_session.client.GetDate();
    if (!m_kind.StorageField.isEmpty())
        doc.Storage = kzFieldAsString(doc.Head, m_kind.StorageField);
    // A kind without a PartyField leaves Postings at its defaults, and lockAll then takes no
    // account lock.
    if (!m_kind.PartyField.isEmpty()) {
        KzDocumentPostings &p = doc.Postings;
        // A channel document posts to a channel account, whatever PartyKind says.
        p.Kind = source == SOTChannel ? pgtChannel : m_kind.PartyKind;
        p.AmountSide = m_kind.AmountSide;
        p.Party = kzFieldAsString(doc.Head, m_kind.PartyField);
        p.Currency = kzFieldAsString(doc.Head, m_kind.CurrencyField);
        p.SerialNO = kzFieldAsString(doc.Head, m_kind.SerialNOField);
        p.Money = kzFieldAsMoney(doc.Head, m_kind.MoneyField);
        // Unreviewed: as entered; reviewed: what was booked against the
        // number on the party's accounts (the list's value).
        p.PayMoney = kzFieldAsMoney(doc.Head, m_kind.PayMoneyField);
        p.Date = doc.Date;
    }
    doc.Lines.setData(m_session.data.GetData(m_kind.LinesQuery, {document.KeyField}, {id}, QString(), {}));
    afterRead(doc);
}

// Units that share rows must take them in the same order, so that one waits for the other instead
// of both blocking. A new lock needs a fixed place in this order.
void KzDocumentReviewBase::lockAll(KzReviewedRows &doc)
{
    // One order over the whole unit: the document's row (read), every
    // product at once, the party's row where it is written, the account.
    const QStringList products = kzDistinctProducts(doc.Lines);
    if (!products.isEmpty())
        m_session.stock.LockProducts(products);
    // WritesParty has to be settled by the end of read: it decides here whether the party is
    // locked, and in runStep whether it is written and rated.
    if (doc.WritesParty)
        lockParty(doc);
    if (m_session.accounts && !m_kind.PartyField.isEmpty())
        m_session.accounts->LockAccounts({{doc.Postings.Party, doc.Postings.Currency}});
}

void KzDocumentReviewBase::checkSerials(const KzReviewedRows &doc)
{
    if (m_kind.SerialCheck == KzSerialCheck::Counts)
        m_session.stock.CheckProduct_Serial(doc.Lines);
    else
        m_session.stock.CheckProduct_SerialA(doc.Lines, doc.Storage);
}

// The review argument doubles as refuseReviewed: a review refuses a reviewed document, an unreview
// one that is not. When both the state and the serials would fail, SerialsBeforeState decides
// which message the user gets.
void KzDocumentReviewBase::check(KzReviewedRows &doc, bool review)
{
    const bool serials = review || m_kind.SerialsOnUnReview;
    if (serials && m_kind.SerialsBeforeState)
        checkSerials(doc);
    kzCheckReviewState(m_session.data, m_kind.Document, doc.ID, review);
    if (serials && !m_kind.SerialsBeforeState)
        checkSerials(doc);
}

void KzDocumentReviewBase::readStock(const KzReviewedRows &doc, const QString &storage, KzDataSet &rows)
{
    rows.setData(m_session.data.GetData(m_kind.StockQuery, {m_kind.Document.KeyField}, {doc.ID},
                                        QStringLiteral("&Product_Storage_ID"), {kzQuotedLiteral(storage)}));
}

// AppendMissing and Marks stay at their defaults, so the dry runs pass over a product without a
// stock row instead of reporting it short. moveStock sets both for the applied pass.
KzStockMove KzDocumentReviewBase::stockMove(int sign, const QString &storage, bool apply) const
{
    KzStockMove move;
    move.Sign = sign;
    move.LineKey = m_kind.LineKeyField;
    move.StorageID = storage;
    move.Apply = apply;
    return move;
}

// Only the short lines leave this read; the unit starts again from the stored rows.
QList<KzShortLine> KzDocumentReviewBase::firstRead(const QString &id, TSale_OrderType source)
{
    // Outside any unit: the refusals and the questions, in the order the
    // unit checks them again.
    KzReviewedRows doc;
    read(doc, id, source, false);
    check(doc, true);
    readStock(doc, doc.Storage, doc.Stock);
    return kzMoveStock(doc.Lines, doc.Stock, stockMove(signOf(true), doc.Storage, false));
}

void KzDocumentReviewBase::runUnit(const QString &id, bool review, TSale_OrderType source,
                                   const KzStockQuestion *question)
{
    m_session.data.RunInWork([&] {
        KzReviewedRows doc;
        read(doc, id, source, true);
        lockAll(doc);
        check(doc, review);
        // MoveStock and Flag edit the rows held in doc, so a Save placed after them is what stores
        // their result. Post, Journal and DropArrears call their services directly, and their
        // place in the list decides what is already stored by then.
        for (KzReviewStep step : review ? m_kind.ReviewSteps : m_kind.UnReviewSteps)
            runStep(step, doc, review, question);
        finished(doc);
    });
}

void KzDocumentReviewBase::runStep(KzReviewStep step, KzReviewedRows &doc, bool review, const KzStockQuestion *question)
{
    switch (step) {
    case KzReviewStep::MoveStock: moveStock(doc, review, question); break;
    // With SerialsByStockRows this step needs the rows that MoveStock reads into doc.Stock, so
    // MoveStock has to come earlier.
    case KzReviewStep::Serials:
        m_session.stock.ReviewProduct_Serial(doc.Lines, doc.Serials, m_kind.SerialsByStockRows ? &doc.Stock : nullptr,
                                             signOf(review) > 0, doc.Storage);
        break;
    case KzReviewStep::OtherWarehouse: otherWarehouse(doc, review); break;
    case KzReviewStep::Flag: setFlag(doc, review); break;
    case KzReviewStep::Party:
        if (doc.WritesParty)
            writeParty(doc, review);
        break;
    // Only a kind whose session carries accounts may list this step.
    case KzReviewStep::Post:
        if (review)
            doc.Postings.postReview(*m_session.accounts);
        else
            doc.Postings.postUnReview(*m_session.accounts);
        break;
    case KzReviewStep::Save: save(doc); break;
    case KzReviewStep::PartyRating:
        if (doc.WritesParty)
            rateParty(doc);
        break;
    case KzReviewStep::DropArrears:
        m_session.data.ExecSQL(kDropArrearsQuery, {QStringLiteral("Stock_ID")}, {doc.ID}, QString(), {},
                               m_kind.LogName);
        break;
    case KzReviewStep::Journal: journal(doc, review); break;
    }
}

// With a question, the lines are walked twice: a dry pass that can throw before a row is edited,
// then the applied pass. Without one, as in an unreview, stock may go below zero with no refusal.
void KzDocumentReviewBase::moveStock(KzReviewedRows &doc, bool review, const KzStockQuestion *question)
{
    const int sign = signOf(review);
    // Read now that the products are locked, since the amounts firstRead saw may have changed.
    readStock(doc, doc.Storage, doc.Stock);
    // Under the locks: a line now short that the user was not asked about
    // rolls the unit back and is asked about outside it.
    if (question)
        question->refuseUnasked(kzMoveStock(doc.Lines, doc.Stock, stockMove(sign, doc.Storage, false)));
    KzStockMove move = stockMove(sign, doc.Storage, true);
    move.AppendMissing = review && m_kind.AppendsMissing;
    // The review marks the lines it passes over; the unreview passes the
    // same lines over.
    if (m_kind.MarksPassedOver)
        move.Marks = review ? KzStockMove::Skips::Mark : KzStockMove::Skips::Follow;
    doc.Moved.clear();
    // The returned short lines are dropped: either the user accepted them or this move does not
    // ask.
    kzMoveStock(doc.Lines, doc.Stock, move, &doc.Moved);
    if (m_kind.MarksPassedOver)
        kzMovedLines(doc.Lines, m_kind.LineKeyField, doc.Moved, doc.Journal);
    afterStockMove(doc, review);
}

// With MarksPassedOver the lines come from doc.Journal, which moveStock fills, so such a kind
// needs MoveStock before Journal.
void KzDocumentReviewBase::journal(KzReviewedRows &doc, bool review)
{
    // Incoming goods are averaged while the stored stock does not hold them
    // yet, or after it does: each kind's step order says which. Goods going
    // out never average.
    const bool incoming = signOf(review) > 0;
    m_session.stock.SaveChangeStorage(doc.Storage, m_kind.MarksPassedOver ? doc.Journal : doc.Lines, incoming,
                                      m_kind.InPrice);
}

void KzDocumentReviewBase::setFlag(KzReviewedRows &doc, bool review)
{
    doc.Head.Edit();
    doc.Head.FieldByName(m_kind.Document.ReviewField).setAsBoolean(review);
    if (review) {
        doc.Head.FieldByName(m_kind.ReviewUserField).setAsString(m_session.client.UserName());
        // A valid date with an invalid QTime gives midnight, so the field holds the day alone.
        doc.Head.FieldByName(m_kind.ReviewDateField).setAsDateTime(QDateTime(doc.Date, QTime()));
    } else {
        doc.Head.FieldByName(m_kind.ReviewUserField).Clear();
        doc.Head.FieldByName(m_kind.ReviewDateField).Clear();
    }
    doc.Head.Post();
}

// Builds three parallel lists in the order of Saves and sends them in one call; position alone
// ties a table to its key and dataset. Stock and Serials give "Product_Num,Product_Serial" and
// "Product_Num_ID,Product_Serial_ID".
void KzDocumentReviewBase::save(KzReviewedRows &doc)
{
    const auto target = [&](KzReviewRows rows) -> std::pair<SavedTable, KzDataSet *> {
        switch (rows) {
        case KzReviewRows::Head: return {{m_kind.Document.Table, m_kind.Document.KeyField}, &doc.Head};
        case KzReviewRows::Lines: return {{m_kind.LinesTable, m_kind.LineKeyField}, &doc.Lines};
        case KzReviewRows::Stock:
            return {{QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID")}, &doc.Stock};
        case KzReviewRows::Serials:
            return {{QStringLiteral("Product_Serial"), QStringLiteral("Product_Serial_ID")}, &doc.Serials};
        case KzReviewRows::Party:
            // The one party row a review writes: a customer's points.
            return {{QStringLiteral("Customers"), QStringLiteral("Cust_ID")}, &doc.Party};
        // The same table as Stock but a dataset of its own, so one save can carry both.
        case KzReviewRows::OtherStock:
            return {{QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID")}, &doc.OtherStock};
        case KzReviewRows::OtherSerials:
            return {{QStringLiteral("Product_Serial"), QStringLiteral("Product_Serial_ID")}, &doc.OtherSerials};
        }
        // A value without a case would give empty names and a null dataset, so each new
        // KzReviewRows value needs a case above.
        return {};
    };
    QStringList tables;
    QStringList keys;
    QList<KzDataSet *> sets;
    for (KzReviewRows rows : m_kind.Saves) {
        const auto [saved, set] = target(rows);
        tables << saved.table;
        keys << saved.key;
        sets << set;
    }
    m_session.data.UpdateData(tables.join(QLatin1Char(',')), keys.join(QLatin1Char(',')), sets, m_kind.LogName);
}

// For callers with no IKzStockData at hand; DM_DataAccessForm must exist by then. The row is
// locked only if that data object reports an open unit.
void kzCheckStoredReviewState(const KzReviewedDocument &document, const QString &id, bool refuseReviewed)
{
    KzDataAccessStockData data(*DM_DataAccessForm);
    kzCheckReviewState(data, document, id, refuseReviewed);
}

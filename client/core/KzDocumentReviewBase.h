#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzDocumentReview.h"
#include "client/faces/KzSalesServices.h"
#include "common/dataset/KzDataSet.h"

// ---------------------------------------------------------------------------
// The one base every review and unreview of a document that moves stock or
// money runs on (docs/stock-services.md, "Reviews"). The base runs the steps
// every kind shares, in the one order the protocol fixes: refuse inside a
// caller's unit; ask the stock question on a first read outside any unit
// (kinds that take goods out and ask); then, in a unit of its own, lock and
// read the document row, lock all its products in one LockProducts, the
// party's row where the kind writes it and the account; check the stored
// flag and the serial numbers on the locked rows; and then write in the
// kind's own order. A kind gives its row (KzReviewKind) and overrides only
// the steps that truly differ.

// The writing steps of a review or an unreview, each once, in the order the
// kind lists them. The order is the kind's and must stay as it is: the
// journal averages incoming goods against the stock stored before it, so it
// runs before or after the save as the kind's cost rule needs.
enum class KzReviewStep {
    // The stock rows of the document's warehouse read and moved by the lines
    // (out on a review of goods going out); a shortage the user was not
    // asked about rolls the unit back first.
    MoveStock,
    // The serial rows of that warehouse follow the lines.
    Serials,
    // The kind's second warehouse (a transfer's destination).
    OtherWarehouse,
    // The flag set (with reviewer and date) or cleared.
    Flag,
    // The party's row (a customer's points), where the kind writes it.
    Party,
    // The amount and the paid amount on the party's account; an unreview's
    // correction and the removal of the number's lines.
    Post,
    // The rows of KzReviewKind::Saves in one UpdateData.
    Save,
    // After the save: what follows from the party's row (a rating).
    PartyRating,
    // The document's arrears records removed (an unreview).
    DropArrears,
    // The stock journal of what moved; incoming goods are averaged into the
    // cost first, against the stock stored at that moment.
    Journal,
};

// The datasets a review saves, named in the order of its one UpdateData.
enum class KzReviewRows { Head, Lines, Stock, Serials, Party, OtherStock, OtherSerials };

// Which serial check runs on the locked lines.
enum class KzSerialCheck {
    Counts, // each serial-tracked line's numbers against its quantity
    InStock // that, and every number in stock in the document's warehouse
};

// What an unreview checks before its unit, outside any lock.
enum class KzUnReviewFirst {
    Nothing,
    State,       // the stored flag
    ReadAndState // the document as the list reads it, then the stored flag
};

// A kind of reviewed document, as named fields.
struct KzReviewKind
{
    // Table, key, flag, state query and the messages of the state check.
    KzReviewedDocument Document;

    // The list's query, read by the key in the user's data scope (its
    // custom placeholders: the scope's values, then an empty keyword), and
    // the query of the channels' documents where the kind has one.
    QString ListQuery;
    QString ChannelListQuery = QString();
    QString ListParams;
    // The lines (where: the document's key), their table and key.
    QString LinesQuery;
    QString LinesTable;
    QString LineKeyField;
    // The stock rows of the lines' products in one warehouse (where: the
    // document's key; &Product_Storage_ID).
    QString StockQuery;
    // The head's warehouse field; empty: the kind finds it (afterRead).
    QString StorageField = QString();
    QString ReviewUserField;
    QString ReviewDateField;
    // The system-log name of the saves.
    QString LogName;

    // The party's account; an empty PartyField: the kind posts nothing.
    QString PartyField = QString();
    QString SerialNOField = QString();
    QString MoneyField = QString();
    QString PayMoneyField = QString();
    QString CurrencyField = QStringLiteral("CurrencyFormat");
    // The account's kind; a channel's document posts to a channel's account.
    TPriorGatheringType PartyKind = pgtCustomer;
    KzDocumentPostings::Side AmountSide = KzDocumentPostings::Side::Out;

    // The serial check under the locks: which, before or after the state
    // check, and on an unreview too.
    KzSerialCheck SerialCheck = KzSerialCheck::InStock;
    bool SerialsBeforeState = false;
    bool SerialsOnUnReview = false;
    KzUnReviewFirst UnReviewFirst = KzUnReviewFirst::Nothing;

    // -1: a review takes the goods out of the warehouse; +1: it brings them
    // in. The unreview moves them the other way.
    int ReviewSign = -1;
    // Taking goods out asks the stock question first.
    bool AsksStock = false;
    // A review makes the stock rows its products lack.
    bool AppendsMissing = false;
    // Lines passed over for want of a stock row are marked (kzStockSkippedField)
    // and the journal holds only what moved; otherwise it holds every line.
    bool MarksPassedOver = true;
    // The serial rows made link to the stock rows just moved.
    bool SerialsByStockRows = false;
    // The in-price of goods coming in.
    KzStockServices::InPrice InPrice = KzStockServices::InPrice::LineCost;

    QList<KzReviewStep> ReviewSteps;
    QList<KzReviewStep> UnReviewSteps;
    QList<KzReviewRows> Saves;

    // The list query of the source.
    const QString &listQuery(TSale_OrderType source) const
    {
        return source == SOTChannel && !ChannelListQuery.isEmpty() ? ChannelListQuery : ListQuery;
    }
};

// What a review runs on: one session's data calls and stock services, the
// payment accounts (null: the kind posts nothing), the data scope of the
// lists (values of the scope's placeholders) and the stock question (asked
// never inside a unit of work: true goes on).
struct KzReviewSession
{
    IKzStockData &data;
    IKzStockClient &client;
    KzStockServices &stock;
    IPriorGatheringManagerDM *accounts = nullptr;
    QVariantList dataScope;
    std::function<bool(const QString &productName)> askStockShortage;
};

// What a review that posts to its party's account runs on (the session's
// parts as above; the stock question only where the kind asks it).
struct KzPostingReviewContext
{
    IKzStockData &data;
    IKzStockClient &client;
    KzStockServices &stock;
    IPriorGatheringManagerDM &accounts;
    QVariantList dataScope;
    std::function<bool(const QString &productName)> askStockShortage = {};
};

// The document as one unit reads and writes it.
struct KzReviewedRows
{
    QString ID;
    TSale_OrderType Source = SOTCustomer;
    // The server's date of the unit: the review date and the postings'.
    QDate Date;
    KzDataSet Head;
    KzDataSet Lines;
    QString Storage;
    KzDataSet Stock;
    KzDataSet Serials;
    // The keys of the lines the stock rows took, and those lines.
    QStringList Moved;
    KzDataSet Journal;
    // The second warehouse of a kind that has one.
    QString OtherStorage;
    KzDataSet OtherStock;
    KzDataSet OtherSerials;
    QStringList OtherMoved;
    // The party's row, where the kind writes it.
    bool WritesParty = false;
    KzDataSet Party;
    KzDocumentPostings Postings;
};

class KzDocumentReviewBase
{
public:
    KzDocumentReviewBase(KzReviewSession session, const KzReviewKind &kind);
    KzDocumentReviewBase(KzPostingReviewContext context, const KzReviewKind &kind);
    virtual ~KzDocumentReviewBase() = default;

    // The review (or unreview) of document `id` of `source`, one unit of its
    // own; Declined when the user answered No to the stock question.
    KzReviewOutcome Run(const QString &id, bool review, TSale_OrderType source = SOTCustomer);

protected:
    // The kind's own reads after the head and lines (a transfer's
    // warehouses, found by name); sets WritesParty where the kind writes
    // its party's row.
    virtual void afterRead(KzReviewedRows &) {}
    // Locks the party's row (only when WritesParty).
    virtual void lockParty(KzReviewedRows &) {}
    // After the stock rows took the lines (a sale's costs frozen).
    virtual void afterStockMove(KzReviewedRows &, bool) {}
    virtual void otherWarehouse(KzReviewedRows &, bool) {}
    virtual void writeParty(KzReviewedRows &, bool) {}
    virtual void rateParty(KzReviewedRows &) {}
    // The journal of the movement; the base writes one warehouse's.
    virtual void journal(KzReviewedRows &doc, bool review);
    // The unit's last step, before it commits.
    virtual void finished(const KzReviewedRows &) {}

    // The stock rows of the document's products in `storage`.
    void readStock(const KzReviewedRows &doc, const QString &storage, KzDataSet &rows);
    // The move of the stock rows of `storage` by the lines, sign -1 out.
    KzStockMove stockMove(int sign, const QString &storage, bool apply) const;
    // Sign of the goods' movement: +1 they come in.
    int signOf(bool review) const { return review ? m_kind.ReviewSign : -m_kind.ReviewSign; }

    const KzReviewKind &kind() const { return m_kind; }
    KzReviewSession m_session;

private:
    void read(KzReviewedRows &doc, const QString &id, TSale_OrderType source, bool locked);
    void lockAll(KzReviewedRows &doc);
    void check(KzReviewedRows &doc, bool review);
    void checkSerials(const KzReviewedRows &doc);
    QList<KzShortLine> firstRead(const QString &id, TSale_OrderType source);
    void runUnit(const QString &id, bool review, TSale_OrderType source, const KzStockQuestion *question);
    void runStep(KzReviewStep step, KzReviewedRows &doc, bool review, const KzStockQuestion *question);
    void moveStock(KzReviewedRows &doc, bool review, const KzStockQuestion *question);
    void setFlag(KzReviewedRows &doc, bool review);
    void save(KzReviewedRows &doc);

    const KzReviewKind &m_kind;
};

// The stored flag of the document through the client's data-access module
// (kzCheckReviewState): what a data module's static checks and the other
// modules' faces ask.
void kzCheckStoredReviewState(const KzReviewedDocument &document, const QString &id, bool refuseReviewed);

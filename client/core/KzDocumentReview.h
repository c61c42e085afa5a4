#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/faces/KzSalesServices.h"
#include "common/types/KzMoney.h"

class IKzStockData;
class KzDataSet;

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

// ---------------------------------------------------------------------------
// The pieces every review of a document that moves stock or money is built
// from (docs/stock-services.md, "Reviews"): sale orders, purchase orders,
// purchase returns, transfers.

// A kind of reviewed document: its table, key, flag, the query that reads the
// stored flag (where: the key) and the messages of its state check.
struct KzReviewedDocument
{
    QString Table;
    QString KeyField;
    QString ReviewField;
    QString StateQuery;
    QString NotExistedKey;
    QString ReviewedKey;
    QString NotReviewedKey;
};

// The payment-account module of the login, made on first use by the maker
// the orders module installs (modules that cannot link it reach it so).
IPriorGatheringManagerDM &kzPaymentAccounts();

// A review or unreview is a unit of its own: its all-or-nothing must not
// become a caller's, and no question may be shown while a unit holds locks.
// Raises "SalesManagerDM_InsideUnit" when a unit is open.
void kzRefuseInsideUnit(const IKzStockData &data);

// The review right of the document's kind, checked by the data module
// whichever way the command is reached ("MainForm_NotRight" without it).
void kzCheckReviewRight(const QString &rightClass);

// Locks the document's row until the open unit ends ("DM_Client_LockOrder"):
// the first lock of every review, so that units over the same document run
// one after the other.
void kzLockDocumentRow(IKzStockData &data, const KzReviewedDocument &kind, const QString &id);

// The stored flag of the document, read afresh; inside a unit the row is
// locked first. Raises the kind's NotExistedKey when it is gone, else its
// ReviewedKey when refuseReviewed and it is reviewed, or its NotReviewedKey
// when !refuseReviewed and it is not.
void kzCheckReviewState(IKzStockData &data, const KzReviewedDocument &kind, const QString &id, bool refuseReviewed);

// The distinct non-empty products of the lines (case ignored), for the one
// LockProducts call a review makes before any stock service runs.
QStringList kzDistinctProducts(const KzDataSet &lines, const QString &productField = QStringLiteral("Product_ID"));

// A line whose product the movement takes below zero in its warehouse.
struct KzShortLine
{
    QString LineID;
    QString ProductName;
};

// The line field in which a review marks a stock-kept line it passed over
// (no stock row in the warehouse): its unreview passes the same line over,
// whatever rows exist by then, so that goods that arrived meanwhile are not
// taken (or stock made from nothing). A line without the mark, as every line
// reviewed before the mark was kept, counts as moved.
extern const QString kzStockSkippedField;

// How the stock rows of one warehouse take the lines of a document.
struct KzStockMove
{
    // What the move does with the lines' marks of passed-over lines (only
    // when applied, and only where the lines carry the field).
    enum class Skips {
        Ignore, // neither read nor written
        Mark,   // a review: set on each line passed over, cleared on the others
        Follow  // an unreview: a marked line is passed over, its mark cleared
    };

    // -1: the goods go out; +1: they come in.
    int Sign = -1;
    // The field that names a line in the short lines.
    QString LineKey;
    // A product without a stock row in the warehouse gets one (new key, the
    // product, StorageID, the quantity); otherwise its lines are passed over.
    bool AppendMissing = false;
    QString StorageID;
    // false: only tells which lines would be short.
    bool Apply = false;
    Skips Marks = Skips::Ignore;
};

// Moves the stock-kept lines (Product_IsStorage) through the stock rows
// (Product_Num_ID, Product_ID, Product_Num_Amount), first line to last; a
// second line of a product finds what the first one left. Returns the lines
// left short (going out, below zero; with four decimals, stock within a
// millionth of zero is empty). A row whose amount is empty counts as 0.
// The lines' cursor is left past the last line. `moved` receives the
// LineKey of every line the rows took.
QList<KzShortLine> kzMoveStock(KzDataSet &lines, KzDataSet &stockRows, const KzStockMove &move,
                               QStringList *moved = nullptr);

// The lines whose LineKey is in `moved`, as loaded (no change log): what a
// movement's journal records, so that it shows only what moved.
void kzMovedLines(const KzDataSet &lines, const QString &lineKey, const QStringList &moved, KzDataSet &out);

// The stock question of a review that takes goods out: asked on a first read
// outside any unit, once per short line; under the locks a line now short
// that was not asked about rolls the unit back (refuseUnasked throws) and is
// asked about once more outside it; a second such shortage fails with
// "SalesManagerDM_StockChanged".
class KzStockQuestion
{
public:
    explicit KzStockQuestion(std::function<bool(const QString &productName)> ask) : m_ask(std::move(ask)) {}

    // Asks about each line not accepted yet; false as soon as one is answered No.
    bool askAbout(const QList<KzShortLine> &shortLines);
    // Inside the unit: rolls it back for a short line the user did not accept.
    void refuseUnasked(const QList<KzShortLine> &shortLines) const;
    const QSet<QString> &accepted() const { return m_accepted; }

    // firstRead (outside any unit) gives the short lines; runUnit runs the
    // unit, calling refuseUnasked on what it reads under the locks.
    KzReviewOutcome run(const std::function<QList<KzShortLine>()> &firstRead,
                        const std::function<void(const KzStockQuestion &)> &runUnit);

private:
    std::function<bool(const QString &)> m_ask;
    QSet<QString> m_accepted;
};

// The money of a reviewed document on its party's account: the document's
// amount goes to one side (a sale's is a payment line, a purchase's a
// receipt), the amount paid with it to the other.
struct KzDocumentPostings
{
    enum class Side { In, Out };

    TPriorGatheringType Kind = pgtCustomer;
    Side AmountSide = Side::Out;
    QString Party;
    QString Currency;
    QString SerialNO;
    KzMoney Money;
    KzMoney PayMoney;
    QDate Date;

    // The review: the amount, also when 0, then the paid amount when not 0.
    void postReview(IPriorGatheringManagerDM &accounts) const;
    // The unreview: the correction d = Money − PayMoney (PayMoney: what was
    // booked against the number) on the paid side when d ≥ 0.01, on the
    // amount's side when d ≤ −0.01, nothing in between; then only this
    // number's lines on this party's account in this currency go, since every
    // kind numbers its documents from its own counter.
    void postUnReview(IPriorGatheringManagerDM &accounts) const;

private:
    void post(IPriorGatheringManagerDM &accounts, Side side, KzMoney value) const;
};

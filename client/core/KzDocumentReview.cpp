/*
 * Supplies the shared steps of reviewing and unreviewing a document: right and state checks,
 * moving stock rows, asking about shortages, and posting money. The same stock walk can run dry,
 * only telling which lines fall short, or applied, writing the rows. KzStockQuestion links the
 * two: its accepted line keys carry the user's answers from outside the unit to the check under
 * the locks, where an exception local to this code unwinds the unit so that the question can be
 * asked again.
 */
#include "client/core/KzDocumentReview.h"

#include <QHash>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kProductID = QStringLiteral("Product_ID");
const QString kNumID = QStringLiteral("Product_Num_ID");
const QString kAmount = QStringLiteral("Product_Num_Amount");

// Money corrections below a cent are not posted.
const KzMoney kCent = KzMoney::fromUnits(100);

// The unit saw a line short that the user was not asked about: the unit
// rolls back and the question is asked outside it.
struct KzNewShortage
{
};

// Sets the line's mark of a passed-over line, writing only a change.
void setSkipped(KzDataSet &lines, KzField *mark, bool skipped)
{
    // A null mark stands for lines without the field, or for a move that ignores marks.
    if (!mark || mark->AsBoolean() == skipped)
        return;
    lines.Edit();
    mark->setAsBoolean(skipped);
    lines.Post();
}

} // namespace

const QString kzStockSkippedField = QStringLiteral("Product_StockSkipped");

IPriorGatheringManagerDM &kzPaymentAccounts()
{
    // The lookup by registry name comes first, so the maker runs only while no module is
    // registered. A module that is absent and one of another type both end as null after the cast
    // and raise the same error.
    const QString name = QString::fromLatin1(IPriorGatheringManagerDM::RegistryName);
    TDM_RootForm *module = DM_ClientForm ? DM_ClientForm->GetDataModule(name) : nullptr;
    if (!module && DM_ClientForm && KzPriorGatheringServices::makeDataModule())
        module = DM_ClientForm->GetDataModule(name, KzPriorGatheringServices::makeDataModule());
    auto *accounts = dynamic_cast<IPriorGatheringManagerDM *>(module);
    if (!accounts)
        throw KzError(
            QStringLiteral("PriorGatheringManagerDMForm is not available: the orders module is not registered"));
    return *accounts;
}

void kzRefuseInsideUnit(const IKzStockData &data)
{
    if (data.InWork())
        throw KzError(kzUiText(QStringLiteral("SalesManagerDM_InsideUnit")));
}

void kzCheckReviewRight(const QString &rightClass)
{
    // Hiding the menu items is not the guard: the command can be reached by
    // a script step, a batch or another module.
    if (!DM_ClientForm || !DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly))
        throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
}

void kzLockDocumentRow(IKzStockData &data, const KzReviewedDocument &kind, const QString &id)
{
    data.GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                 QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                 {kind.Table, kind.KeyField, kzQuotedLiteral(id)});
}

void kzCheckReviewState(IKzStockData &data, const KzReviewedDocument &kind, const QString &id, bool refuseReviewed)
{
    // Locked before it is read: otherwise another unit could change the flag between this read and
    // the save. Outside a unit the answer is provisional and has to be checked again under the
    // lock.
    if (data.InWork())
        kzLockDocumentRow(data, kind, id);
    KzDataSet stored;
    stored.setData(data.GetData(kind.StateQuery, {kind.KeyField}, {id}, QString(), {}));
    if (stored.IsEmpty())
        throw KzError(kzUiText(kind.NotExistedKey));
    const bool reviewed = stored.FieldByName(kind.ReviewField).AsBoolean();
    if (refuseReviewed && reviewed)
        throw KzError(kzUiText(kind.ReviewedKey));
    if (!refuseReviewed && !reviewed)
        throw KzError(kzUiText(kind.NotReviewedKey));
}

QStringList kzDistinctProducts(const KzDataSet &lines, const QString &productField)
{
    QStringList products;
    const int field = lines.fieldIndex(productField);
    if (field < 0)
        return products;
    for (int r = 0; r < lines.RecordCount(); ++r) {
        const QString id = lines.valueAt(r, field).toString();
        // The first spelling met is kept: lines with "a1", "B2" and "A1" give "a1" and "B2".
        if (!id.isEmpty() && !products.contains(id, Qt::CaseInsensitive))
            products << id;
    }
    return products;
}

// Walks the lines once with a running quantity per product, so that a dry run and an applied one
// find the same shortages. Going out from a stock of 10, two lines of 6 leave 4 and then -2: only
// the second line is returned as short. A shortage does not stop the walk, and an applied move
// writes the -2, so refusing is up to the caller.
QList<KzShortLine> kzMoveStock(KzDataSet &lines, KzDataSet &stockRows, const KzStockMove &move, QStringList *moved)
{
    QList<KzShortLine> shortLines;
    // What the earlier lines left, by product, when nothing is applied (and
    // for products whose row is still to be appended).
    QHash<QString, KzMoney> left;
    KzField *mark = move.Marks == KzStockMove::Skips::Ignore ? nullptr : lines.FindField(kzStockSkippedField);
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (!lines.FieldByName(QStringLiteral("Product_IsStorage")).AsBoolean()) {
            // A line that keeps no stock was not passed over for want of a row, so a mark left on
            // it is cleared.
            if (move.Apply && move.Marks == KzStockMove::Skips::Mark)
                setSkipped(lines, mark, false);
            continue;
        }
        if (move.Marks == KzStockMove::Skips::Follow && mark && mark->AsBoolean()) {
            // The review moved nothing for this line: neither does this.
            if (move.Apply)
                setSkipped(lines, mark, false);
            continue;
        }
        const QString product = lines.FieldByName(kProductID).AsString();
        // Lower case matches the case-insensitive Locate below, so "AB" and "ab" draw on one
        // running quantity.
        const QString key = product.toLower();
        const bool hasRow = stockRows.Locate(kProductID, product, loCaseInsensitive);
        const bool passedOver = !hasRow && !move.AppendMissing && !left.contains(key);
        if (move.Apply && move.Marks == KzStockMove::Skips::Mark)
            setSkipped(lines, mark, passedOver);
        if (passedOver)
            continue; // no stock row in this warehouse
        // An empty amount is no stock: a second row for the product would
        // break the one-row-per-warehouse rule.
        const KzMoney before = left.contains(key) ? left.value(key)
            : hasRow                              ? stockRows.FieldByName(kAmount).AsCurrency()
                                                  : KzMoney();
        const KzMoney num = lines.FieldByName(QStringLiteral("Product_Num")).AsCurrency();
        const KzMoney after = move.Sign < 0 ? before - num : before + num;
        left.insert(key, after);
        if (move.Sign < 0 && after < KzMoney()) {
            shortLines.append({lines.FieldByName(move.LineKey).AsString(),
                               lines.FieldByName(QStringLiteral("Product_Name")).AsString()});
        }
        // Short lines are listed too, and a dry run fills the list as well; only lines that were
        // skipped are missing from it.
        if (moved)
            moved->append(lines.FieldByName(move.LineKey).AsString());
        if (!move.Apply)
            continue;
        if (hasRow) {
            stockRows.Edit();
        } else {
            // Reached only with AppendMissing. The product's next line locates this new row and
            // edits it, so the product still ends up with one row.
            stockRows.Append();
            stockRows.FieldByName(kNumID).setAsString(NewGUIDText());
            stockRows.FieldByName(kProductID).setAsString(product);
            stockRows.FieldByName(QStringLiteral("Product_Storage_ID")).setAsString(move.StorageID);
        }
        stockRows.FieldByName(kAmount).setAsCurrency(after);
        stockRows.Post();
    }
    return shortLines;
}

void kzMovedLines(const KzDataSet &lines, const QString &lineKey, const QStringList &moved, KzDataSet &out)
{
    out.CopyFrom(lines, false);
    const int key = out.fieldIndex(lineKey);
    // Keys are gathered first and deleted afterwards, because deleting during the walk would shift
    // the rows still to be visited.
    QStringList dropped;
    for (int r = 0; r < out.RecordCount(); ++r) {
        const QString id = out.valueAt(r, key).toString();
        if (!moved.contains(id))
            dropped << id;
    }
    for (const QString &id : std::as_const(dropped))
        out.DeleteUnloggedByKey(lineKey, id);
}

// Answers are kept by line, not by product: two short lines of one product are two questions with
// the same name. Lines accepted before a No stay accepted.
bool KzStockQuestion::askAbout(const QList<KzShortLine> &shortLines)
{
    for (const KzShortLine &line : shortLines) {
        if (m_accepted.contains(line.LineID))
            continue;
        if (!m_ask(line.ProductName))
            return false;
        m_accepted.insert(line.LineID);
    }
    return true;
}

// Compares line keys, not quantities: a line accepted when it was short by 1 still passes when it
// is short by 5. The exception must leave the unit uncaught, since run() waits for it.
void KzStockQuestion::refuseUnasked(const QList<KzShortLine> &shortLines) const
{
    for (const KzShortLine &line : shortLines) {
        if (!m_accepted.contains(line.LineID))
            throw KzNewShortage{};
    }
}

// Makes at most two passes. The second reads afresh and asks only about lines not accepted yet.
// With no short lines nothing is asked and the unit starts at once; an exception other than the
// new shortage goes straight to the caller.
KzReviewOutcome KzStockQuestion::run(const std::function<QList<KzShortLine>()> &firstRead,
                                     const std::function<void(const KzStockQuestion &)> &runUnit)
{
    for (int attempt = 0;; ++attempt) {
        if (!askAbout(firstRead()))
            return KzReviewOutcome::Declined;
        try {
            runUnit(*this);
            return KzReviewOutcome::Done;
        } catch (const KzNewShortage &) {
            // The unit rolled back; once more the user decides, then a
            // stock that keeps moving is someone else's work in progress.
            if (attempt > 0)
                throw KzError(kzUiText(QStringLiteral("SalesManagerDM_StockChanged")));
        }
    }
}

void KzDocumentPostings::post(IPriorGatheringManagerDM &accounts, Side side, KzMoney value) const
{
    if (side == Side::In)
        accounts.MoneyIn(Kind, value, QString(), Party, Currency, SerialNO, QString(), Date);
    else
        accounts.MoneyOut(Kind, value, QString(), Party, Currency, SerialNO, QString(), Date);
}

// With AmountSide Out, Money 100 and PayMoney 30 post 100 out and 30 in.
void KzDocumentPostings::postReview(IPriorGatheringManagerDM &accounts) const
{
    const Side paidSide = AmountSide == Side::In ? Side::Out : Side::In;
    post(accounts, AmountSide, Money);
    if (PayMoney != KzMoney())
        post(accounts, paidSide, PayMoney);
}

// Money 100 and PayMoney 30 post 70 on the paid side; Money 30 and PayMoney 100 post -70, sign
// kept, on the amount's side. A difference of 0.005 posts nothing.
void KzDocumentPostings::postUnReview(IPriorGatheringManagerDM &accounts) const
{
    const Side paidSide = AmountSide == Side::In ? Side::Out : Side::In;
    const KzMoney diff = Money - PayMoney;
    if (diff >= kCent)
        post(accounts, paidSide, diff);
    else if (diff <= -kCent)
        post(accounts, AmountSide, diff);
    // Another party's document, or another kind's, may carry the same
    // number: only this number's lines on this party's account in this
    // currency go.
    accounts.DeleteBySerialNo(SerialNO, Party, Currency);
}

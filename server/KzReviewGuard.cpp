/*
 * Checks deltas against the stored review state before they are written. Each table is looked up
 * in kDocuments, first as a document and then as a line table; a table found in neither passes.
 * For a match, the stored rows are read and compared with what the delta writes, and a change that
 * touches a review calls ReviewRight::require, which throws unless the session's group holds the
 * right. Nothing is kept between calls, so each check sees the rows as stored at that moment.
 */
#include "server/KzReviewGuard.h"

#include "common/packet/DataPacket.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "server/KzGroupRights.h"
#include "server/KzGuardRows.h"
#include "server/KzSessionIdentity.h"

namespace {

// Ties a document table to its key, the column holding its review flag and the class whose System
// right governs it. A null lineTable means this guard knows no lines for the document.
struct ReviewedDocument
{
    const char *table;
    const char *key;
    const char *flag;
    const char *reviewClass;
    const char *lineTable = nullptr; // lines keyed to the document by `key`
};

// The flag names are not uniform (Sale_Order_Review, but Contract_Reviewed), so they are spelled
// out and not built from the table name. WorkPlan and WorkPlanProgress share one review class.
const ReviewedDocument kDocuments[] = {
    {"Sale_Order", "Sale_Order_ID", "Sale_Order_Review", "rcSalesReview", "Sale_Order_Detail"},
    {"Saleback_Order", "Saleback_Order_ID", "Saleback_Order_Review", "rcSalebackReview", "Saleback_Order_Detail"},
    {"Stock", "Stock_ID", "Stock_Review", "rcStockReview", "Stock_Detail"},
    {"Stockback", "Stockback_ID", "Stockback_Review", "rcStockbackReview", "Stockback_Detail"},
    {"Product_Redressal", "Product_Redressal_ID", "Product_Redressal_Review", "rcRedressalReview",
     "Product_Redressal_Detail"},
    {"Quote", "Quote_ID", "Quote_Review", "rcQuoteReview", "Quote_Detail"},
    {"Contract", "Contract_ID", "Contract_Reviewed", "rcContractReview"},
    {"Expense", "Expense_ID", "Expense_Reviewed", "rcExpenseReview"},
    {"WorkPlan", "WorkPlan_ID", "WorkPlan_Review", "rcWorkPlanReview"},
    {"WorkPlanProgress", "WorkPlanProgress_ID", "WorkPlanProgress_Review", "rcWorkPlanReview"},
};

bool sameTableName(const QString &a, const char *b)
{
    // The null test comes first because documents without lines pass a null lineTable here.
    return b && a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

const ReviewedDocument *documentOf(const QString &table)
{
    for (const ReviewedDocument &d : kDocuments)
        if (sameTableName(table, d.table))
            return &d;
    return nullptr;
}

const ReviewedDocument *documentOfLines(const QString &table)
{
    for (const ReviewedDocument &d : kDocuments)
        if (sameTableName(table, d.lineTable))
            return &d;
    return nullptr;
}

// A missing or null flag counts as not reviewed, so a document that was never reviewed and one
// whose review was cleared are treated alike.
bool truthy(const QVariant &v)
{
    return v.isValid() && !kzIsNull(v) && v.toBool();
}

// Brings keys and names to one trimmed form; invalid and null both become empty, which the callers
// read as "nobody" or "no document".
QString reviewText(const QVariant &v)
{
    return !v.isValid() || kzIsNull(v) ? QString() : v.toString().trimmed();
}

// What a review fixes: the state and its reviewer, the amounts, and the
// rows the document points at (its party, warehouse, account).
bool isFixedByReview(const KzColumnDef &column)
{
    switch (column.type) {
    case KzFieldType::Currency:
    case KzFieldType::Float:
    case KzFieldType::Smallint:
    case KzFieldType::Integer:
    case KzFieldType::Largeint:
    case KzFieldType::Boolean: return true;
    default: break;
    }
    // Text columns are fixed only by name: a reviewer name or a key ending in _ID is, a memo is
    // not. Dates fall under the same name test.
    return column.name.contains(QLatin1String("Review"), Qt::CaseInsensitive)
        || column.name.endsWith(QLatin1String("_ID"), Qt::CaseInsensitive);
}

// Whether an update writes a column of the table that the review fixes.
bool writesFixedColumn(const KzDeltaPacket &delta, const KzDeltaChange &change, const QString &table)
{
    const KzTableDef *def = KzSchema::builtIn().table(table);
    for (const KzFieldDef &field : delta.fields) {
        // A field the schema does not know, or any field of an unknown table, counts as fixed, so
        // a gap in the schema asks for the right and does not let the change through.
        const KzColumnDef *column = def ? def->column(field.name) : nullptr;
        if ((!column || isFixedByReview(*column)) && kzWrittenValue(delta, change, field.name).isValid())
            return true;
    }
    return false;
}

// Looks up the review right of one document type at the first change that needs it and remembers
// the answer, so a delta with many reviewed rows costs one lookup and a delta that touches no
// review costs none.
class ReviewRight
{
public:
    ReviewRight(TKzRemoteObject &ro, const KzSessionIdentity &who, const ReviewedDocument &doc)
        : m_ro(ro), m_who(who), m_doc(doc)
    {
    }
    void require()
    {
        // -1 means not asked yet. A session that is not verified gets 0 without its group being
        // looked up.
        if (m_held < 0)
            m_held = m_who.verified
                    && KzGroupRights::holds(m_ro, m_who.groupId, QLatin1String(m_doc.reviewClass),
                                            KzGroupRights::System)
                ? 1
                : 0;
        if (m_held == 0)
            throw KzError(KzReviewGuard::reviewedMessage());
    }

private:
    TKzRemoteObject &m_ro;
    const KzSessionIdentity &m_who;
    const ReviewedDocument &m_doc;
    int m_held = -1;
};

// A review is signed with the reviewer's own name: the session's user, or
// nobody (an unreview clears it).
void checkReviewer(const KzSessionIdentity &who, const KzDeltaPacket &delta, const KzDeltaChange &change)
{
    for (const KzFieldDef &field : delta.fields) {
        if (!field.name.contains(QLatin1String("ReviewUserName"), Qt::CaseInsensitive))
            continue;
        const QString name = reviewText(kzWrittenValue(delta, change, field.name));
        // The comparison is case-sensitive. A field the delta does not write comes out empty and
        // passes like a cleared one, and the review right does not excuse another user's name.
        if (!name.isEmpty() && name != who.userName.trimmed())
            throw KzError(KzReviewGuard::reviewerMessage());
    }
}

void checkDocuments(TKzRemoteObject &ro, const KzSessionIdentity &who, const ReviewedDocument &doc, ReviewRight &right,
                    const QString &key, const KzDeltaPacket &delta)
{
    const QString flag = QLatin1String(doc.flag);
    const QList<KzDeltaChange> changes = kzDeltaChanges(delta, key);
    QVariantList reached;
    // Inserts have no stored row to compare with, so only the keys of updates and deletes are
    // read, in one call for the whole delta.
    for (const KzDeltaChange &c : changes)
        if (c.kind != KzDeltaChange::Insert)
            reached.append(c.key);
    const auto stored = kzStoredRows(ro, QLatin1String(doc.table), key, reached, {flag});
    for (const KzDeltaChange &c : changes) {
        if (c.kind != KzDeltaChange::Delete)
            checkReviewer(who, delta, c);
        const QVariant written = kzWrittenValue(delta, c, flag);
        // A new document may be saved unreviewed by anyone this guard sees; only one that arrives
        // already reviewed needs the right.
        if (c.kind == KzDeltaChange::Insert) {
            if (truthy(written))
                right.require();
            continue;
        }
        for (const QVariantList &row : stored.value(reviewText(c.key))) {
            // Stored 0 and written 1 is a review, stored 1 and written 0 an unreview: both need
            // the right. Stored 1 with only a memo written passes, while stored 1 with an amount
            // written needs it even if the flag itself is not in the delta.
            const bool reviewed = truthy(row.value(0));
            if (c.kind == KzDeltaChange::Delete) {
                if (reviewed)
                    right.require();
            } else if ((written.isValid() && truthy(written) != reviewed)
                       || (reviewed && writesFixedColumn(delta, c, QLatin1String(doc.table)))) {
                right.require();
            }
        }
    }
}

// Lines carry no review flag of their own, so the check goes through the documents they hang on.
void checkLines(TKzRemoteObject &ro, const ReviewedDocument &doc, ReviewRight &right, const QString &lineTable,
                const QString &key, const KzDeltaPacket &delta)
{
    const QString parent = QLatin1String(doc.key);
    const QList<KzDeltaChange> changes = kzDeltaChanges(delta, key);
    QVariantList reached;
    for (const KzDeltaChange &c : changes)
        if (c.kind != KzDeltaChange::Insert)
            reached.append(c.key);
    const auto stored = kzStoredRows(ro, lineTable, key, reached, {parent});
    // Every document the lines belong to, as stored and as written.
    QStringList documents;
    // A line moved from document A to document B counts for both: A loses it and B gains it, so a
    // review on either one asks for the right. Inserts know only the written parent, and a delete
    // still finds its parent in the stored row.
    for (const KzDeltaChange &c : changes) {
        const QString written = reviewText(kzWrittenValue(delta, c, parent));
        if (!written.isEmpty())
            documents << written;
        if (c.kind != KzDeltaChange::Insert)
            for (const QVariantList &row : stored.value(reviewText(c.key)))
                documents << reviewText(row.value(0));
    }
    // Many lines usually share one document; without this its flag would be read once for each
    // line.
    documents.removeDuplicates();
    for (const QString &id : std::as_const(documents))
        if (KzReviewGuard::isReviewed(ro, QLatin1String(doc.table), id))
            right.require();
}

} // namespace

const QString &KzReviewGuard::reviewedMessage()
{
    static const QString text = QString::fromUtf8("该单据已审核，只有具有审核权限的用户才能修改！");
    return text;
}

const QString &KzReviewGuard::reviewerMessage()
{
    static const QString text = QString::fromUtf8("审核人只能是当前用户！");
    return text;
}

// The document table is tried first and the line table second, so Sale_Order and Sale_Order_Detail
// both give rcSalesReview.
QString KzReviewGuard::reviewClassOf(const QString &table)
{
    const ReviewedDocument *doc = documentOf(table);
    if (!doc)
        doc = documentOfLines(table);
    return doc ? QLatin1String(doc->reviewClass) : QString();
}

// Takes only a document table: a line table, an unknown table or an empty id gives false without a
// read.
bool KzReviewGuard::isReviewed(TKzRemoteObject &ro, const QString &table, const QString &id)
{
    const ReviewedDocument *doc = documentOf(table);
    if (!doc || id.isEmpty())
        return false;
    const auto stored =
        kzStoredRows(ro, QLatin1String(doc->table), QLatin1String(doc->key), {id}, {QLatin1String(doc->flag)});
    for (const QVariantList &row : stored.value(id))
        if (truthy(row.value(0)))
            return true;
    return false;
}

void KzReviewGuard::checkDeltas(TKzRemoteObject &ro, const KzSessionIdentity &who, const QStringList &tables,
                                const QStringList &keys, const QList<KzDeltaPacket> &deltas)
{
    const qsizetype n = std::min(tables.size(), deltas.size());
    for (qsizetype i = 0; i < n; ++i) {
        const KzDeltaPacket &delta = deltas.at(i);
        if (delta.isEmpty())
            continue;
        const QString table = tables.at(i).trimmed();
        const QString key = keys.value(i).trimmed();
        if (const ReviewedDocument *doc = documentOf(table)) {
            // The right belongs to one review class, so each table gets its own ReviewRight and an
            // answer for quotes is not reused for contracts.
            ReviewRight right(ro, who, *doc);
            checkDocuments(ro, who, *doc, right, key, delta);
        } else if (const ReviewedDocument *owner = documentOfLines(table)) {
            ReviewRight right(ro, who, *owner);
            checkLines(ro, *owner, right, table, key, delta);
        }
    }
}

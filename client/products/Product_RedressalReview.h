#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>

#include "client/core/KzDocumentReview.h"
#include "common/dataset/KzDataSet.h"

class IKzStockClient;
class IKzStockData;
class KzStockServices;

// What a transfer review runs on: one session's data calls and stock
// services, the data scope of the transfer list (values of &UserID,
// &Right_Module_ID) and the stock question.
struct KzProduct_RedressalReviewContext
{
    IKzStockData &data;
    IKzStockClient &client;
    KzStockServices &stock;
    QVariantList dataScope;
    // Asked once per line that would take its source stock row below zero,
    // never inside a unit of work: true goes on.
    std::function<bool(const QString &productName)> askStockShortage;
};

// The review and unreview of one storage transfer, each one unit of work of
// its own that refuses to join a caller's. A review takes the lines'
// quantities out of the source warehouse's stock rows and puts them into the
// destination's (rows made where missing), moves the serial numbers and
// writes the journal; no party, no account, no cost. The stock question is
// asked on a first read before the unit; under the locks (the transfer's
// row, then its products) everything is read again, and a line now short
// that was not asked about rolls the unit back and is asked about once more;
// a second such shortage fails (docs/stock-services.md, "Reviews").
class KzProduct_RedressalReview
{
public:
    explicit KzProduct_RedressalReview(KzProduct_RedressalReviewContext context);

    KzReviewOutcome Review(const QString &Product_Redressal_ID);
    void UnReview(const QString &Product_Redressal_ID);

    // The stored flag of the transfer, read afresh; inside a unit of work
    // the transfer's row is locked first ("DM_Client_LockOrder"). Raises
    // "Product_RedressalManagerForm_IsNotExisted" when it is gone, else
    // "Product_RedressalManagerForm_IsReviewed" when refuseReviewed and it
    // is, or "Product_RedressalManagerForm_IsNOTReviewed" when not
    // refuseReviewed and it is not.
    static void CheckState(IKzStockData &data, const QString &Product_Redressal_ID, bool refuseReviewed);

    // Moves the stock-kept lines' quantities into the stock rows (sign -1
    // out, +1 in); lines whose product has no row are passed over. Returns
    // the lines left short (below zero; with four decimals a millionth is no
    // shortage), earlier lines of the same product counted. Without `apply`
    // nothing changes.
    struct ShortLine
    {
        QString LineID;
        QString ProductName;
    };
    static QList<ShortLine> MoveStock(KzDataSet &lines, KzDataSet &stockRows, int sign, bool apply);

private:
    struct Transfer;
    void read(Transfer &transfer, const QString &id, bool lock);
    void readStock(const Transfer &transfer, const QString &storageID, KzDataSet &stockRows);
    void lockProducts(const Transfer &transfer);
    void runReviewUnit(const QString &id, const QSet<QString> &accepted);
    void runUnReviewUnit(const QString &id);
    void refuseInsideUnit() const;

    KzProduct_RedressalReviewContext m_ctx;
};

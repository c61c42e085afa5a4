#pragma once

#include <QList>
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

    // The kind's table, key, flag, state query and state messages
    // ("Product_RedressalManagerForm_IsNotExisted", "…_IsReviewed",
    // "…_IsNOTReviewed").
    static const KzReviewedDocument &Kind();

private:
    struct Transfer;
    void read(Transfer &transfer, const QString &id, bool lock);
    void readStock(const Transfer &transfer, const QString &storageID, KzDataSet &stockRows);
    void lockProducts(const Transfer &transfer);
    // How the stock rows of a warehouse take the lines: sign -1 out, +1 in.
    static KzStockMove move(int sign, bool apply);
    void runReviewUnit(const QString &id, const KzStockQuestion &question);
    // The short lines of the source on a read outside any unit.
    QList<KzShortLine> firstRead(const QString &id);
    void runUnReviewUnit(const QString &id);
    // The stock rows, serial rows, header and lines (their marks) in one save.
    void save(Transfer &transfer, KzDataSet &source, KzDataSet &destination, KzDataSet &sourceSerials,
              KzDataSet &destinationSerials);
    // The journal of the lines each warehouse's rows took (by line key), out
    // of the source and into the destination on review, back on unreview.
    void journal(const Transfer &transfer, const QStringList &sourceMoved, const QStringList &destinationMoved,
                 bool review);

    KzProduct_RedressalReviewContext m_ctx;
};

// A supplier's or channel's deletion racing the review of one of its
// documents in a second session of its own: every review first locks the
// document's row and reads its stored state under the lock. Whichever comes
// first, the other waits for it: the deletion then finds the document
// reviewed and is refused, or the review finds it gone and fails. Never do
// both succeed.
#include <QElapsedTimer>
#include <QThread>

#include <future>
#include <thread>

#include "PartnersFixture.h"
#include "StockTestSupport.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/KzDocumentReview.h"
#include "client/core/KzUnitOfWork.h"
#include "client/partners/PartnersServices.h"
#include "common/types/KzError.h"

namespace {

// How long the first of the two holds its unit open while the other waits.
constexpr int kRaceHoldMs = 300;

struct RaceKind
{
    const char *what;
    KzPartnerKind party;
    const char *partyTable, *partyKey, *partyName;
    // The document's table, key, flag and the state query and messages its
    // review uses.
    KzReviewedDocument document;
    const char *partyColumn; // the document's column naming the party
    const char *refusal;     // the deletion's message for a reviewed document
};

const RaceKind kRaceKinds[] = {
    {"a supplier's purchase order",
     KzPartnerKind::Provide,
     "Provide",
     "Provide_ID",
     "Provide_Name",
     {QStringLiteral("Stock"), QStringLiteral("Stock_ID"), QStringLiteral("Stock_Review"),
      QStringLiteral("StockManagerDMForm_GetStockByID"), QStringLiteral("StockManagerForm_OrderIsNotExisted"),
      QStringLiteral("StockManagerForm_OrderIsReviewed"), QStringLiteral("StockManagerForm_OrderIsNotReviewed")},
     "Provide_ID",
     "该供应商有已审核的采购单、退货单或合同，不能删除！"},
    {"a supplier's purchase return",
     KzPartnerKind::Provide,
     "Provide",
     "Provide_ID",
     "Provide_Name",
     {QStringLiteral("Stockback"), QStringLiteral("Stockback_ID"), QStringLiteral("Stockback_Review"),
      QStringLiteral("StockbackManager_GetStockbackByOrder_ID"),
      QStringLiteral("StockbackManagerForm_OrderIsNotExisted"), QStringLiteral("StockbackManagerForm_OrderIsReviewed"),
      QStringLiteral("StockbackManagerForm_OrderIsNotReviewed")},
     "Provide_ID",
     "该供应商有已审核的采购单、退货单或合同，不能删除！"},
    {"a channel's sale order",
     KzPartnerKind::Channel,
     "Channel",
     "Channel_ID",
     "Channel_Name",
     {QStringLiteral("Sale_Order"), QStringLiteral("Sale_Order_ID"), QStringLiteral("Sale_Order_Review"),
      QStringLiteral("SalesManager_GetSale_OrderByID"), QStringLiteral("SalesManagerForm_OrderIsNotExisted"),
      QStringLiteral("SalesManagerForm_OrderIsReviewed"), QStringLiteral("SalesManagerForm_OrderIsNotReviewed")},
     "Cust_ID",
     "该渠道有已审核的订单、退货单或合同，不能删除！"},
    {"a channel's sale return",
     KzPartnerKind::Channel,
     "Channel",
     "Channel_ID",
     "Channel_Name",
     {QStringLiteral("Saleback_Order"), QStringLiteral("Saleback_Order_ID"), QStringLiteral("Saleback_Order_Review"),
      QStringLiteral("SalebackManager_GetSaleback_OrderByID"), QStringLiteral("SalebackManagerForm_OrderIsNotExisted"),
      QStringLiteral("SalebackManagerForm_OrderIsReviewed"), QStringLiteral("SalebackManagerForm_OrderIsNotReviewed")},
     "Cust_ID",
     "该渠道有已审核的订单、退货单或合同，不能删除！"},
};

// The review's own steps in its session's unit, as every review takes them:
// the document's row locked and its stored state read under the lock
// (refused when gone or reviewed), then its flag set. `held` runs inside the
// unit once the flag is set, before the commit.
void raceReviewInSession(IKzStockData &data, const KzReviewedDocument &kind, const QString &id,
                         const std::function<void()> &held)
{
    data.RunInWork([&] {
        kzCheckReviewState(data, kind, id, true);
        KzDataSet row;
        row.CreateDataSet({{kind.KeyField, KzFieldType::String, 36}, {kind.ReviewField, KzFieldType::Boolean, 0}});
        row.Append();
        row.FieldByName(kind.KeyField).setValue(id);
        row.FieldByName(kind.ReviewField).setValue(false);
        row.Post();
        row.MergeChangeLog();
        row.Edit();
        row.FieldByName(kind.ReviewField).setValue(true);
        row.Post();
        data.UpdateData(kind.Table, kind.KeyField, {&row}, QString());
        held();
    });
}

class PartyDeleteRaceTest : public PartnersFixture
{
protected:
    // The party and its unreviewed document.
    void addPartyWithDocument(const RaceKind &k, const QString &party, const QString &document)
    {
        kzInsertRow(db(), QString::fromLatin1(k.partyTable),
                    {{QString::fromLatin1(k.partyKey), party},
                     {QStringLiteral("User_ID"), me()},
                     {QString::fromLatin1(k.partyName), QStringLiteral("竞争的") + party}});
        kzInsertRow(db(), k.document.Table,
                    {{k.document.KeyField, document},
                     {QString::fromLatin1(k.partyColumn), party},
                     {k.document.ReviewField, 0}});
    }
    qint64 rowsOf(const QString &table, const QString &key, const QString &id)
    {
        return count(QStringLiteral("select count(*) from %1 where %2 = %3").arg(table, key, db().p(1)), {id});
    }
    // The review in the second session, on a thread of its own; its error,
    // empty when it succeeded. The session is opened before (opening one
    // reads the database, which a unit held open would keep waiting).
    std::future<QString> reviewElsewhere(std::shared_ptr<StockSession> session, const RaceKind &k, const QString &id,
                                         std::promise<void> &ready, bool readyWhenHeld)
    {
        return std::async(std::launch::async, [session, &k, id, &ready, readyWhenHeld] {
            bool told = false;
            const auto tell = [&] {
                if (!told)
                    ready.set_value();
                told = true;
            };
            QString error;
            try {
                if (!readyWhenHeld)
                    tell();
                raceReviewInSession(*session->data, k.document, id, [&] {
                    if (readyWhenHeld) {
                        tell();
                        QThread::msleep(kRaceHoldMs);
                    }
                });
            } catch (const KzError &e) {
                error = e.message();
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
            tell();
            return error;
        });
    }
};

// The review holds the document first: the deletion waits for its commit,
// then finds the document reviewed and keeps everything.
TEST_P(PartyDeleteRaceTest, AReviewHoldingTheDocumentFirstRefusesTheDeletion)
{
    KzPartnersModuleServices services;
    for (const RaceKind &k : kRaceKinds) {
        SCOPED_TRACE(k.what);
        const QString party = QStringLiteral("RP-") + k.document.Table;
        const QString document = QStringLiteral("RD-") + k.document.Table;
        addPartyWithDocument(k, party, document);
        std::promise<void> held;
        std::future<QString> review = reviewElsewhere(StockSession::local(db()), k, document, held, true);
        held.get_future().wait();
        QElapsedTimer waited;
        waited.start();
        const QString deletion = errorOf([&] { services.DeletePartyByID(k.party, party); });
        EXPECT_EQ(review.get().toStdString(), "");
        // The deletion waited for the review's unit (it could not see the
        // flag before the review committed).
        EXPECT_GE(waited.elapsed(), kRaceHoldMs / 2);
        EXPECT_EQ(deletion.toStdString(), k.refusal);
        EXPECT_EQ(rowsOf(QString::fromLatin1(k.partyTable), QString::fromLatin1(k.partyKey), party), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2 = %3 and %4 <> 0")
                            .arg(k.document.Table, k.document.KeyField, db().p(1), k.document.ReviewField),
                        {document}),
                  1);
    }
}

// The deletion holds the party's documents first (its unit still open): the
// review waits for it, then finds the document gone and fails.
TEST_P(PartyDeleteRaceTest, ADeletionHoldingTheDocumentFirstFailsTheReview)
{
    KzPartnersModuleServices services;
    for (const RaceKind &k : kRaceKinds) {
        SCOPED_TRACE(k.what);
        const QString party = QStringLiteral("RP-") + k.document.Table;
        const QString document = QStringLiteral("RD-") + k.document.Table;
        addPartyWithDocument(k, party, document);
        std::future<QString> review;
        std::promise<void> started;
        std::shared_ptr<StockSession> second = StockSession::local(db());
        const QString deletion = errorOf([&] {
            // The deletion's unit inside one the test holds open a moment.
            KzUnitOfWork outer(*DM_DataAccessForm);
            services.DeletePartyByID(k.party, party);
            review = reviewElsewhere(second, k, document, started, false);
            started.get_future().wait();
            QThread::msleep(kRaceHoldMs);
            outer.commit();
        });
        EXPECT_EQ(deletion.toStdString(), "");
        ASSERT_TRUE(review.valid());
        EXPECT_EQ(review.get(), kzDefaultUiText(k.document.NotExistedKey));
        EXPECT_EQ(rowsOf(QString::fromLatin1(k.partyTable), QString::fromLatin1(k.partyKey), party), 0);
        EXPECT_EQ(rowsOf(k.document.Table, k.document.KeyField, document), 0);
    }
}

KZ_PARTNERS_ROADS(PartyDeleteRaceTest);

} // namespace

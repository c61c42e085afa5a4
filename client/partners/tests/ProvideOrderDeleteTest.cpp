// Deleting a purchase order or return from the supplier's tabs: an
// unreviewed one goes with its lines after the question; one the list shows
// reviewed is kept without a question; one another user reviewed after the
// list was read is refused and stays listed.
#include "PartnersFixture.h"

namespace {

// Runs one delete scenario after another for purchase orders and returns through the data module,
// without a window. Each pass inserts a document with one line, loads the matching tab, may review
// the document behind the list's back, and then deletes. Error text, number of questions, rows
// left in the tables and the state of the list are compared with the case. Order matters: the
// review has to come after LoadTab, or the list would already know of it.
class ProvideOrderDeleteTest : public PartnersFixture
{
protected:
    void prepareSuite() override
    {
        addProvide(QStringLiteral("S-1"), me(), QStringLiteral("供应商一"));
        dm()->GetProvideList(1, {}, {});
    }
};

TEST_P(ProvideOrderDeleteTest, UnreviewedGoesReviewedStaysReviewedMeanwhileIsRefused)
{
    // A document the list shows reviewed is left alone with no error and no question. One reviewed
    // meanwhile costs a question first, so its refusal comes after the answer.
    const struct
    {
        const char *what;
        const char *stem;
        TProvideTabSheetType tab;
        bool reviewedBefore, reviewedMeanwhile;
        KzClientMessages::Answer answer;
        QString error;
        bool deleted;
        int questions;
    } cases[] = {
        {"an unreviewed order", "Stock", ptsStock, false, false, KzClientMessages::Yes, QString(), true, 1},
        {"No to the question", "Stock", ptsStock, false, false, KzClientMessages::No, QString(), false, 1},
        {"an order the list shows reviewed", "Stock", ptsStock, true, false, KzClientMessages::Yes, QString(), false,
         0},
        {"an order reviewed meanwhile", "Stock", ptsStock, false, true, KzClientMessages::Yes,
         QStringLiteral("该单据已被审核，不能编辑或删除！"), false, 1},
        {"an unreviewed return", "Stockback", ptsStockback, false, false, KzClientMessages::Yes, QString(), true, 1},
        {"a return reviewed meanwhile", "Stockback", ptsStockback, false, true, KzClientMessages::Yes,
         QStringLiteral("该单据已被审核，不能编辑或删除！"), false, 1},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString stem = QString::fromLatin1(c.stem);
        // A fresh id for each case, D-1, D-2 and so on, because documents kept by earlier cases
        // stay in the tables.
        const QString id = QStringLiteral("D-%1").arg(++n);
        // The stem names both table and columns: Stock gives Stock_ID and Stock_Detail.
        kzInsertRow(db(), stem,
                    {{stem + QStringLiteral("_ID"), id},
                     {QStringLiteral("Provide_ID"), QStringLiteral("S-1")},
                     {stem + QStringLiteral("_SerialNO"), id},
                     {stem + QStringLiteral("_Review"), c.reviewedBefore ? 1 : 0}});
        kzInsertRow(
            db(), stem + QStringLiteral("_Detail"),
            {{stem + QStringLiteral("_Detail_ID"), QStringLiteral("L-") + id}, {stem + QStringLiteral("_ID"), id}});
        dm()->LoadTab(c.tab, QStringLiteral("S-1"));
        KzDataSet &list = c.tab == ptsStock ? dm()->StockDataSet : dm()->StockbackDataSet;
        ASSERT_TRUE(list.Locate(stem + QStringLiteral("_ID"), id));
        if (c.reviewedMeanwhile)
            db().exec(QStringLiteral("update %1 set %1_Review=1 where %1_ID=%2").arg(stem, db().p(1)), {id});
        messages.answer = c.answer;
        // Questions pile up across cases, so they are cleared to count this delete alone.
        messages.questions.clear();
        const QString error = errorOf([&] {
            if (c.tab == ptsStock)
                dm()->DeleteStock();
            else
                dm()->DeleteStockback();
        });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(messages.questions.size(), c.questions);
        const qint64 left = count(QStringLiteral("select count(*) from %1 where %1_ID=%2").arg(stem, db().p(1)), {id})
            + count(QStringLiteral("select count(*) from %1_Detail where %1_ID=%2").arg(stem, db().p(1)), {id});
        // Head and line are counted together: 1 + 1 = 2 when kept, 0 when deleted. A line left
        // without its head would give 1 and fail.
        EXPECT_EQ(left, c.deleted ? 0 : 2);
        EXPECT_EQ(list.Locate(stem + QStringLiteral("_ID"), id), !c.deleted);
        // A refused or declined delete must not leave a pending change in the list either.
        EXPECT_EQ(list.ChangeCount(), 0);
    }
}

KZ_PARTNERS_ROADS(ProvideOrderDeleteTest);

} // namespace

// The storage transfers' data module on a local SQLite file and on the
// throwaway PostgreSQL: the list, review and unreview there and back, the
// stock question's cases of stock, the renamed warehouse and the delete of a
// transfer reviewed meanwhile. The review protocol (locks, rights, refusals
// and failures, the stock question's loop) is the shared suite's
// (ProductsReviewProtocolTest).
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "Product_RedressalFixture.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzWidgetServices.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

class Product_RedressalTest : public Product_RedressalFixture
{
protected:
    // T1 from W1 to W2: 4 of PA (no row in W2), serial S1 of PB (no row in
    // W2), 1 of PC (a row in W2) and 2 of PN (not kept in stock).
    void addFourLineTransfer()
    {
        addTransfer(QStringLiteral("T1"), QStringLiteral("DB0001"));
        addLine(QStringLiteral("T1"), QStringLiteral("L1"), QStringLiteral("PA"), "4");
        addLine(QStringLiteral("T1"), QStringLiteral("L2"), QStringLiteral("PB"), "1", QStringLiteral("S1"));
        addLine(QStringLiteral("T1"), QStringLiteral("L3"), QStringLiteral("PC"), "1");
        addLine(QStringLiteral("T1"), QStringLiteral("L4"), QStringLiteral("PN"), "2");
    }
    QStringList listedIds()
    {
        QStringList ids;
        KzDataSet &list = dm->MainDataSet;
        for (list.First(); !list.Eof(); list.Next())
            ids << list.FieldByName(QStringLiteral("Product_Redressal_ID")).AsString();
        ids.sort();
        return ids;
    }
    QString errorOfReview()
    {
        return errorOf([this] { dm->ReviewExecute(); });
    }
};

TEST_P(Product_RedressalTest, TheListFollowsStateDatesKeywordAndTheUsersScope)
{
    addTransfer(QStringLiteral("T1"), QStringLiteral("DB0001"), QStringLiteral("一号仓"), QStringLiteral("二号仓"),
                QString(), QStringLiteral("O'Brien 的单"));
    addTransfer(QStringLiteral("T2"), QStringLiteral("DB0002"));
    addLine(QStringLiteral("T2"), QStringLiteral("L1"), QStringLiteral("PC"), "1", QStringLiteral("X_9"));
    exec(QStringLiteral("update Product_Redressal set Product_Redressal_Review = 1 where Product_Redressal_ID = 'T2'"));
    // Made by a user outside the system group's data scope.
    addTransfer(QStringLiteral("T3"), QStringLiteral("DB0003"), QStringLiteral("一号仓"), QStringLiteral("二号仓"),
                QStringLiteral("U-OTHER"));
    module();

    struct Case
    {
        int state;
        const char *keyword;
        QStringList ids;
    };
    const QList<Case> cases = {
        {0, "", {"T1"}},
        {1, "", {"T2"}},
        {2, "", {"T1", "T2"}},
        // A quote is data; % and _ stay wildcards; the lines' texts count.
        {2, "O'Brien", {"T1"}},
        {2, "DB%2", {"T2"}},
        {2, "X_9", {"T2"}},
        {2, "  二号仓 ", {"T1", "T2"}},
        {2, "nothing", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " state " + std::to_string(c.state));
        KzDocumentFilter filter;
        filter.State = c.state;
        filter.Keyword = QString::fromUtf8(c.keyword);
        dm->Search(filter);
        EXPECT_EQ(listedIds(), c.ids);
    }
    KzDocumentFilter otherDays;
    otherDays.State = 2;
    otherDays.From = today().addDays(1);
    otherDays.To = today().addDays(2);
    dm->Search(otherDays);
    EXPECT_EQ(listedIds(), QStringList());
}

// Review moves stock, serials and journal from source to destination
// (rows made there, new serial rows linked to them) and changes no cost;
// unreview takes everything back.
TEST_P(Product_RedressalTest, AReviewMovesTheStockAndItsUnreviewTakesItBack)
{
    addFourLineTransfer();
    const QStringList before = state();
    ASSERT_EQ(module(QStringLiteral("T1")).ReviewExecute(), KzReviewOutcome::Done);
    EXPECT_EQ(asked, QStringList());
    EXPECT_EQ(stockOf("PA", "W1"), money("6"));
    EXPECT_EQ(stockOf("PA", "W2"), money("4"));
    EXPECT_EQ(stockOf("PB", "W1"), money("2"));
    EXPECT_EQ(stockOf("PB", "W2"), money("1"));
    EXPECT_EQ(stockOf("PC", "W1"), money("4"));
    EXPECT_EQ(stockOf("PC", "W2"), money("3"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Num where Product_ID = 'PN'")), KzMoney());
    // S1 left W1 and lies in W2, on W2's new PB row.
    EXPECT_EQ(figure(QStringLiteral("select Product_Serial_Num from Product_Serial s join Product_Num n on "
                                    "n.Product_Num_ID = s.Product_Num_ID where s.Product_Serial_Name = 'S1' "
                                    "and n.Product_Storage_ID = 'W1'")),
              KzMoney());
    EXPECT_EQ(figure(QStringLiteral("select Product_Serial_Num from Product_Serial s join Product_Num n on "
                                    "n.Product_Num_ID = s.Product_Num_ID where s.Product_Serial_Name = 'S1' "
                                    "and n.Product_Storage_ID = 'W2' and n.Product_ID = 'PB'")),
              money("1"));
    // One journal row per stock-kept line and warehouse, netting to 0 per
    // product.
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_ChangeStorage")), money("6"));
    EXPECT_EQ(figure(QStringLiteral("select Product_Num from Product_ChangeStorage where Product_ID = 'PA' and "
                                    "Product_Storage_ID = 'W1'")),
              money("-4"));
    EXPECT_EQ(figure(QStringLiteral("select Product_Num from Product_ChangeStorage where Product_ID = 'PA' and "
                                    "Product_Storage_ID = 'W2'")),
              money("4"));
    for (const char *product : {"PA", "PB", "PC"})
        EXPECT_EQ(figure(QStringLiteral("select sum(Product_Num) from Product_ChangeStorage where Product_ID = '%1'")
                             .arg(QLatin1String(product))),
                  KzMoney())
            << product;
    EXPECT_EQ(costOf(db(), QStringLiteral("PA")), money("10"));
    EXPECT_EQ(costOf(db(), QStringLiteral("PB")), money("20"));
    EXPECT_EQ(listed(QStringLiteral("T1"), "Product_Redressal_Review"), QStringLiteral("True"));
    EXPECT_EQ(listed(QStringLiteral("T1"), "Product_Redressal_ReviewUser"), client->User_Name());
    // The review date is stored with the flag (the snapshot shows it cleared
    // again by the unreview).
    EXPECT_FALSE(
        db().value(QStringLiteral(
                       "select Product_Redressal_ReviewDate from Product_Redressal where Product_Redressal_ID = 'T1'"))
            .toString()
            .isEmpty());

    dm->UnReviewExecute();
    EXPECT_EQ(listed(QStringLiteral("T1"), "Product_Redressal_Review"), QStringLiteral("False"));
    EXPECT_EQ(listed(QStringLiteral("T1"), "Product_Redressal_ReviewUser"), QString());
    EXPECT_EQ(stockOf("PA", "W1"), money("10"));
    EXPECT_EQ(stockOf("PA", "W2"), KzMoney());
    EXPECT_EQ(stockOf("PB", "W1"), money("3"));
    EXPECT_EQ(stockOf("PC", "W2"), money("2"));
    // The journal nets to 0 per product and warehouse.
    const KzDataPacket nets = queryDb(db(),
                                      QStringLiteral("select Product_ID, Product_Storage_ID, sum(Product_Num) "
                                                     "from Product_ChangeStorage group by Product_ID, "
                                                     "Product_Storage_ID"));
    EXPECT_EQ(nets.rows.size(), 6);
    for (int r = 0; r < nets.rows.size(); ++r)
        EXPECT_EQ(moneyAt(nets, r, 2), KzMoney()) << nets.rows[r].value(0).toString().toStdString();
    // Stock and serials as they were, but for the rows made in W2 (now 0).
    QStringList after = state();
    QStringList expected = before;
    EXPECT_EQ(after[2], expected[2]); // costs
    EXPECT_EQ(after[3], expected[3]); // transfers: flag, reviewer and review date cleared
    EXPECT_EQ(figure(QStringLiteral("select Product_Serial_Num from Product_Serial s join Product_Num n on "
                                    "n.Product_Num_ID = s.Product_Num_ID where s.Product_Serial_Name = 'S1' "
                                    "and n.Product_Storage_ID = 'W1'")),
              money("1"));
}

// The stock question: asked per line that would take the source below zero
// (earlier lines of the product counted), not for an amount that ends at 0
// or for a product without a source row; Yes lets the source go negative.
TEST_P(Product_RedressalTest, TheStockQuestionIsAskedPerShortLineAndYesGoesBelowZero)
{
    addTransfer(QStringLiteral("T1"), QStringLiteral("DB0001"));
    addLine(QStringLiteral("T1"), QStringLiteral("L1"), QStringLiteral("PA"), "6");
    addLine(QStringLiteral("T1"), QStringLiteral("L2"), QStringLiteral("PA"), "5");
    addLine(QStringLiteral("T1"), QStringLiteral("L3"), QStringLiteral("PC"), "5");
    // PD (the standard stock's) has no stock row in W1.
    addLine(QStringLiteral("T1"), QStringLiteral("L4"), QStringLiteral("PD"), "2");
    onAsk = [](const QString &productName) {
        // The question as the client's question boxes show it, with Qt's
        // Chinese button texts as the program installs them.
        kzInstallChineseLocale();
        QMessageBox box(
            QMessageBox::Question, kzUiText(QStringLiteral("RootForm_QueryMessageCaption")),
            kzUiText(QStringLiteral("SalesManagerForm_StorageWarning")).replace(QStringLiteral("%s"), productName),
            QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        kzGrabWidget(&box, QStringLiteral("Product_RedressalManagerForm-stock-question"));
    };
    ASSERT_EQ(module(QStringLiteral("T1")).ReviewExecute(), KzReviewOutcome::Done);
    EXPECT_EQ(asked, QStringList{QStringLiteral("PA")});
    EXPECT_EQ(stockOf("PA", "W1"), money("-1"));
    EXPECT_EQ(stockOf("PA", "W2"), money("11"));
    EXPECT_EQ(stockOf("PC", "W1"), KzMoney());
    EXPECT_EQ(stockOf("PD", "W2"), money("2"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Num where Product_ID = 'PD' and "
                                    "Product_Storage_ID = 'W1'")),
              KzMoney());
}

// The warehouses are kept by name: one renamed since the transfer was
// written refuses the review (or unreview) with its name, leaves every
// figure as it was and the list showing what is stored. (The protocol's
// other refusals and failures are the shared suite's.)
TEST_P(Product_RedressalTest, ARenamedWarehouseRefusesAndLeavesTheDatabaseAsItWas)
{
    struct Case
    {
        const char *name;
        bool review;
        std::function<void()> arrange;
        const char *error;
        const char *listedReview;
    };
    const QList<Case> cases = {
        {"destination renamed", true,
         [&] {
             exec(QStringLiteral(
                 "update Product_Storage set Product_Storage_Name = '三号仓' where Product_Storage_ID = 'W2'"));
         },
         "仓库二号仓不存在，请检查！", "False"},
        {"source renamed at unreview", false,
         [&] {
             exec(QStringLiteral(
                 "update Product_Redressal set Product_Redressal_Review = 1 where Product_Redressal_ID = 'T1'"));
             exec(QStringLiteral(
                 "update Product_Storage set Product_Storage_Name = '三号仓' where Product_Storage_ID = 'W1'"));
         },
         "仓库一号仓不存在，请检查！", "True"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        addFourLineTransfer();
        module(QStringLiteral("T1"));
        c.arrange();
        baseline = state();
        EXPECT_EQ(errorOf([&] { c.review ? void(dm->ReviewExecute()) : dm->UnReviewExecute(); }),
                  QString::fromUtf8(c.error));
        EXPECT_EQ(state(), baseline);
        EXPECT_EQ(listed(QStringLiteral("T1"), "Product_Redressal_Review"), QString::fromLatin1(c.listedReview));
        EXPECT_EQ(dm->MainDataSet.ChangeCount(), 0);
        exec(QStringLiteral("delete from Product_Redressal"));
        exec(QStringLiteral("delete from Product_Redressal_Detail"));
        exec(QStringLiteral(
            "update Product_Storage set Product_Storage_Name = '一号仓' where Product_Storage_ID = 'W1'"));
        exec(QStringLiteral(
            "update Product_Storage set Product_Storage_Name = '二号仓' where Product_Storage_ID = 'W2'"));
    }
}

// Delete: the listed flag refuses first; a transfer another user reviewed
// since it was listed is refused by the stored flag and stays with its
// stock moves.
TEST_P(Product_RedressalTest, DeleteRemovesTheTransferWithItsLinesButNeverAReviewedOne)
{
    addFourLineTransfer();
    module(QStringLiteral("T1"));
    exec(QStringLiteral("update Product_Redressal set Product_Redressal_Review = 1 where Product_Redressal_ID = 'T1'"));
    EXPECT_EQ(errorOf([this] { dm->DeleteExecute(); }), QStringLiteral("该单据已被审核，不能编辑或删除！"));
    EXPECT_EQ(listed(QStringLiteral("T1"), "Product_Redressal_Review"), QStringLiteral("True"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Redressal_Detail")), money("4"));
    EXPECT_EQ(errorOf([this] { dm->DeleteExecute(); }), QStringLiteral("该单据已经审核！不能删除！"));

    exec(QStringLiteral("update Product_Redressal set Product_Redressal_Review = 0"));
    module(QStringLiteral("T1"));
    messages.answer = KzClientMessages::No;
    dm->DeleteExecute();
    EXPECT_EQ(listed(QStringLiteral("T1"), "Product_Redressal_ID"), QStringLiteral("T1"));
    messages.answer = KzClientMessages::Yes;
    dm->DeleteExecute();
    EXPECT_EQ(listed(QStringLiteral("T1"), "Product_Redressal_ID"), QStringLiteral("<not listed>"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Redressal")), KzMoney());
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Redressal_Detail")), KzMoney());
}

INSTANTIATE_TEST_SUITE_P(Roads, Product_RedressalTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace

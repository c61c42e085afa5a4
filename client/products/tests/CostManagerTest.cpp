// The purchase and sales summary: the data module's search on both
// databases (with and without a warehouse, sums, averages, balance, profit,
// the day bounds around midnight, the currency), the rows it computes, the
// period box, and the window over the module.
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/KzSystemOptions.h"
#include "client/kit/KzGridCommands.h"
#include "client/products/CostManager.h"
#include "client/products/CostManagerDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/TRootForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

namespace {

KzMoney m(const char *text)
{
    KzMoney out;
    EXPECT_TRUE(KzMoney::fromString(QString::fromLatin1(text), &out)) << text;
    return out;
}

// A document kind as its tables name it.
struct DocKind
{
    const char *head;
    const char *detail;
    const char *prefix; // Stock, Sale_Order, Saleback_Order, Stockback
};
const DocKind kPurchase{"Stock", "Stock_Detail", "Stock"};
const DocKind kSale{"Sale_Order", "Sale_Order_Detail", "Sale_Order"};
const DocKind kSaleReturn{"Saleback_Order", "Saleback_Order_Detail", "Saleback_Order"};
const DocKind kPurchaseReturn{"Stockback", "Stockback_Detail", "Stockback"};

struct DocLine
{
    QString product;
    QString name;
    const char *num;
    const char *total;
};

// Reviewed and unreviewed documents of the four kinds in two warehouses:
//   手机 (P-A) keeps stock: 6 in 总仓, 4 in 二号仓; bought in both.
//   耳机 (P-B) keeps stock: 3 in 总仓; bought and partly sent back.
//   服务 (P-C) keeps no stock: sold, never bought.
//   样品 (P-D) has lines only in an unreviewed order.
// Dates around midnight: a purchase at 11-30 23:59:59 (last month), one at
// 12-10 23:59:59, a sale at 12-11 00:00:00. The purchase in 二号仓 is in USD,
// the rest in RMB.
class CostManagerTest : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }

    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        addStorage(db(), QStringLiteral("W2"), QStringLiteral("二号仓"));
        addProduct(db(), QStringLiteral("P-A"), QStringLiteral("手机"), m("50"));
        addProduct(db(), QStringLiteral("P-B"), QStringLiteral("耳机"), m("20"));
        addProduct(db(), QStringLiteral("P-C"), QStringLiteral("服务"), m("0"), false);
        addProduct(db(), QStringLiteral("P-D"), QStringLiteral("样品"), m("1"));
        addStock(db(), QStringLiteral("N-A1"), QStringLiteral("P-A"), QStringLiteral("1"), m("6"));
        addStock(db(), QStringLiteral("N-A2"), QStringLiteral("P-A"), QStringLiteral("W2"), m("4"));
        addStock(db(), QStringLiteral("N-B1"), QStringLiteral("P-B"), QStringLiteral("1"), m("3"));
        addStock(db(), QStringLiteral("N-D1"), QStringLiteral("P-D"), QStringLiteral("1"), m("7"));

        const QString phone = QStringLiteral("手机");
        add(kPurchase, "S0", at(2026, 11, 30, 23, 59, 59), "1", true, "RMB", {{"P-A", phone, "2", "90"}});
        add(kPurchase, "S1", at(2026, 12, 1, 10, 0, 0), "1", true, "RMB",
            {{"P-A", phone, "10", "500"}, {"P-B", QStringLiteral("耳机"), "5", "100"}});
        add(kPurchase, "S2", at(2026, 12, 10, 23, 59, 59), "W2", true, "USD", {{"P-A", phone, "4", "240"}});
        add(kSale, "O1", at(2026, 12, 11, 0, 0, 0), "1", true, "RMB",
            {{"P-A", phone, "4", "320"}, {"P-C", QStringLiteral("服务"), "2", "60"}});
        add(kSale, "O2", at(2026, 12, 12, 9, 0, 0), "1", false, "RMB", {{"P-D", QStringLiteral("样品"), "1", "10"}});
        add(kPurchaseReturn, "B1", at(2026, 12, 5, 9, 0, 0), "1", true, "RMB",
            {{"P-B", QStringLiteral("耳机"), "1", "20"}});
        add(kSaleReturn, "R1", at(2026, 12, 13, 9, 0, 0), "1", true, "RMB", {{"P-A", phone, "1", "80"}});
    }
    void TearDown() override
    {
        dm.reset();
        client.reset();
        access.reset();
    }

    static QDateTime at(int y, int mo, int d, int h, int mi, int s)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    }

    void add(const DocKind &kind, const char *id, const QDateTime &date, const char *storage, bool reviewed,
             const char *currency, const QList<DocLine> &lines)
    {
        const QString head = QLatin1String(kind.head);
        const QString prefix = QLatin1String(kind.prefix);
        const QString key = head + QLatin1String("_ID");
        kzInsertRow(db(), head,
                    {{key, QString::fromLatin1(id)},
                     {prefix + QLatin1String("_Date"), date},
                     {prefix + QLatin1String("_Review"), reviewed ? 1 : 0},
                     {QStringLiteral("Product_Storage_ID"), QString::fromLatin1(storage)},
                     {QStringLiteral("CurrencyFormat"), QString::fromLatin1(currency)}});
        int n = 0;
        for (const DocLine &line : lines)
            kzInsertRow(db(), QLatin1String(kind.detail),
                        {{QLatin1String(kind.detail) + QLatin1String("_ID"),
                          QStringLiteral("%1-%2").arg(QLatin1String(id)).arg(++n)},
                         {key, QString::fromLatin1(id)},
                         {QStringLiteral("Product_ID"), line.product},
                         {QStringLiteral("Product_Name"), line.name},
                         {QStringLiteral("Product_Num"), QVariant::fromValue(m(line.num))},
                         {QStringLiteral("Product_Total"), QVariant::fromValue(m(line.total))}});
    }

    TCostManagerDMForm &module()
    {
        if (!dm)
            dm = std::make_unique<TCostManagerDMForm>();
        return *dm;
    }

    // Each listed product as
    // "name stock:num/money sale:… stockback:… saleback:… storage balance profit", sorted.
    static QStringList rowsOf(const KzDataSet &rows)
    {
        const auto text = [&rows](int r, const char *field) {
            const QVariant v = rows.valueAt(r, rows.fieldIndex(QString::fromLatin1(field)));
            return kzIsNull(v) ? QStringLiteral("-") : v.value<KzMoney>().toString();
        };
        QStringList out;
        for (int r = 0; r < rows.RecordCount(); ++r) {
            QString line = rows.valueAt(r, rows.fieldIndex(QStringLiteral("Product_Name"))).toString();
            for (const char *kind : {"Stock", "Sale", "Stockback", "Saleback"})
                line += QStringLiteral(" %1:%2/%3")
                            .arg(QString::fromLatin1(kind).toLower(), text(r, (QByteArray(kind) + "_Num").constData()),
                                 text(r, (QByteArray(kind) + "_Money").constData()));
            line += QLatin1Char(' ') + text(r, "Product_Storage") + QLatin1Char(' ') + text(r, "Period_Balance")
                + QLatin1Char(' ') + text(r, "Gross_Profit");
            out << line;
        }
        out.sort();
        return out;
    }

    std::unique_ptr<TCostManagerDMForm> dm;
};

struct SearchCase
{
    const char *name;
    QDate from;
    QDate to;
    QString product;
    QString currency;
    QString storage;
    QStringList rows;
};

TEST_P(CostManagerTest, SearchesListEachProductWithItsSums)
{
    const QDate dec1(2026, 12, 1);
    const QDate dec31(2026, 12, 31);
    const QString phoneDecember = QStringLiteral("手机 stock:14/740 sale:4/320 stockback:-/- saleback:1/80");
    // clang-format off
    const SearchCase cases[] = {
        // Without a warehouse every product is listed once (手机 has lines
        // in two warehouses) with the stock of all its rows; a product sold
        // but never bought shows a negative balance and its sales money as
        // profit; lines of unreviewed documents count for nothing.
        {"no warehouse", dec1, dec31, {}, {}, {},
         {phoneDecember + QStringLiteral(" 10 11 -500"),
          QStringLiteral("服务 stock:-/- sale:2/60 stockback:-/- saleback:-/- - -2 60"),
          QStringLiteral("耳机 stock:5/100 sale:-/- stockback:1/20 saleback:-/- 3 4 -80")}},
        // A warehouse chooses the stock-keeping products with lines there and
        // their stock row in it; the sums stay those of every warehouse.
        {"main warehouse", dec1, dec31, {}, {}, QStringLiteral("总仓"),
         {phoneDecember + QStringLiteral(" 6 11 -500"),
          QStringLiteral("耳机 stock:5/100 sale:-/- stockback:1/20 saleback:-/- 3 4 -80")}},
        {"second warehouse", dec1, dec31, {}, {}, QStringLiteral("二号仓"),
         {phoneDecember + QStringLiteral(" 4 11 -500")}},
        {"a warehouse no one has", dec1, dec31, {}, {}, QStringLiteral("三号仓"), {}},
        // Days are compared whole: 23:59:59 is on its day, 00:00:00 on the next.
        {"last second of a day", QDate(2026, 12, 10), QDate(2026, 12, 10), {}, {}, {},
         {QStringLiteral("手机 stock:4/240 sale:-/- stockback:-/- saleback:-/- 10 4 -240")}},
        {"first second of a day", QDate(2026, 12, 11), QDate(2026, 12, 11), {}, {}, {},
         {QStringLiteral("手机 stock:-/- sale:4/320 stockback:-/- saleback:-/- 10 -4 320"),
          QStringLiteral("服务 stock:-/- sale:2/60 stockback:-/- saleback:-/- - -2 60")}},
        {"last day of the month before", QDate(2026, 11, 30), QDate(2026, 11, 30), {}, {}, {},
         {QStringLiteral("手机 stock:2/90 sale:-/- stockback:-/- saleback:-/- 10 2 -90")}},
        {"part of the name", dec1, dec31, QStringLiteral("耳"), {}, {},
         {QStringLiteral("耳机 stock:5/100 sale:-/- stockback:1/20 saleback:-/- 3 4 -80")}},
        {"one currency", dec1, dec31, {}, QStringLiteral("USD"), {},
         {QStringLiteral("手机 stock:4/240 sale:-/- stockback:-/- saleback:-/- 10 4 -240")}},
        {"one currency in a warehouse", dec1, dec31, {}, QStringLiteral("RMB"), QStringLiteral("总仓"),
         {QStringLiteral("手机 stock:10/500 sale:4/320 stockback:-/- saleback:1/80 6 7 -260"),
          QStringLiteral("耳机 stock:5/100 sale:-/- stockback:1/20 saleback:-/- 3 4 -80")}},
    };
    // clang-format on
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.name);
        module().Search(c.from, c.to, c.product, c.currency, c.storage);
        EXPECT_EQ(rowsOf(module().ClientDataSet1), c.rows);
    }
}

TEST_P(CostManagerTest, SumsAndAveragesAreMoneyOnBothDatabases)
{
    module().Search(QDate(2026, 12, 1), QDate(2026, 12, 31), QStringLiteral("手机"), {}, {});
    KzDataSet &rows = module().ClientDataSet1;
    ASSERT_EQ(rows.RecordCount(), 1);
    for (const char *field : {"Stock_Num", "Stock_Money", "Product_Storage", "Stock_AvgPrice", "Gross_Profit"})
        EXPECT_EQ(rows.FieldByName(QString::fromLatin1(field)).DataType(), KzFieldType::Currency) << field;
    // 740 / 14 rounded at the fourth decimal; 320 / 4 exactly.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("Stock_AvgPrice")).AsCurrency(), m("52.8571"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("Sale_AvgPrice")).AsCurrency(), m("80"));
    EXPECT_TRUE(rows.FieldByName(QStringLiteral("Stockback_AvgPrice")).IsNull());
    EXPECT_EQ(rows.FieldByName(QStringLiteral("Product_SerialNO")).AsString(), QStringLiteral("NO-手机"));
}

INSTANTIATE_TEST_SUITE_P(Roads, CostManagerTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

// The computed columns of rows the query gave: averages only where a
// quantity is there and not 0, absent sums counted as 0.
TEST(CostManagerRows, ComputedColumnsCountAbsentSumsAsZero)
{
    KzDataPacket result;
    result.fields << KzFieldDef{QStringLiteral("Product_Name"), KzFieldType::String, 20};
    for (const char *name : {"Stock_Num", "Stock_Money", "Sale_Num", "Sale_Money", "Saleback_Num", "Saleback_Money",
                             "Stockback_Num", "Stockback_Money"})
        result.fields << KzFieldDef{QString::fromLatin1(name), KzFieldType::Float};
    const QVariant none;
    // SQLite gives sums as floats: they become money.
    result.rows.append({QStringLiteral("a"), 3.0, 2.0, 0.0, 5.0, none, none, none, none});
    result.rows.append({QStringLiteral("b"), none, none, 2.0, -1.0, 1.0, 0.5, 4.0, 9.0});
    const KzDataPacket rows = kzCostSummaryRows(result);
    const auto cell = [&rows](int r, const char *field) {
        const QVariant v = rows.rows.cell(r, rows.fieldIndex(QString::fromLatin1(field)));
        return kzIsNull(v) ? QStringLiteral("-") : v.value<KzMoney>().toString();
    };
    // 2 / 3 rounds up at the fourth decimal; a quantity of 0 has no average.
    EXPECT_EQ(cell(0, "Stock_AvgPrice"), QStringLiteral("0.6667"));
    EXPECT_EQ(cell(0, "Sale_AvgPrice"), QStringLiteral("-"));
    EXPECT_EQ(cell(0, "Saleback_AvgPrice"), QStringLiteral("-"));
    EXPECT_EQ(cell(0, "Period_Balance"), QStringLiteral("3"));
    EXPECT_EQ(cell(0, "Gross_Profit"), QStringLiteral("3"));
    // -1 / 2 rounds away from zero; balance 0 - 2 - 4 + 1, profit -1 - 0 + 9 - 0.5.
    EXPECT_EQ(cell(1, "Sale_AvgPrice"), QStringLiteral("-0.5"));
    EXPECT_EQ(cell(1, "Period_Balance"), QStringLiteral("-5"));
    EXPECT_EQ(cell(1, "Gross_Profit"), QStringLiteral("7.5"));
    EXPECT_EQ(rows.fields.at(rows.fieldIndex(QStringLiteral("Sale_Num"))).type, KzFieldType::Currency);
}

// The period box from Monday 2026-12-14: weeks Monday to Sunday, quarters
// of three months.
TEST(CostManagerPeriods, EachItemSetsItsDays)
{
    struct Case
    {
        TCostManagerForm::Period period;
        QDate from;
        QDate to;
    };
    const Case cases[] = {
        {TCostManagerForm::All, {}, {}},
        {TCostManagerForm::Today, {2026, 12, 14}, {2026, 12, 14}},
        {TCostManagerForm::Week, {2026, 12, 14}, {2026, 12, 20}},
        {TCostManagerForm::Month, {2026, 12, 1}, {2026, 12, 31}},
        {TCostManagerForm::Quarter, {2026, 10, 1}, {2026, 12, 31}},
        {TCostManagerForm::Year, {2026, 1, 1}, {2026, 12, 31}},
        {TCostManagerForm::PriorWeek, {2026, 12, 7}, {2026, 12, 13}},
        {TCostManagerForm::PriorMonth, {2026, 11, 1}, {2026, 11, 30}},
        {TCostManagerForm::PriorQuarter, {2026, 7, 1}, {2026, 9, 30}},
        {TCostManagerForm::PriorYear, {2025, 1, 1}, {2025, 12, 31}},
    };
    for (const Case &c : cases) {
        QDate from(2000, 1, 1);
        QDate to(2000, 1, 1);
        TCostManagerForm::PeriodRange(c.period, QDate(2026, 12, 14), from, to);
        EXPECT_EQ(from, c.from) << int(c.period);
        EXPECT_EQ(to, c.to) << int(c.period);
    }
}

// The window over the module: its boxes as it opens, a search over every
// date, the footers, and what a user without print and export rights sees.
class CostManagerWindowTest : public CostManagerTest
{
protected:
    void TearDown() override
    {
        if (window) {
            window->deleteLater();
            QCoreApplication::sendPostedEvents(window, QEvent::DeferredDelete);
            window = nullptr;
        }
        CostManagerTest::TearDown();
    }
    TCostManagerForm *open()
    {
        window = CreateForm<TCostManagerForm>();
        window->resize(1280, 800);
        return window;
    }
    TCostManagerForm *window = nullptr;
};

TEST_P(CostManagerWindowTest, OpensOnThisMonthAndSearchesEveryDate)
{
    TCostManagerForm *w = open();
    ASSERT_TRUE(w->DM());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("成本分析"));
    ASSERT_EQ(w->Combo_Period->count(), TCostManagerForm::PeriodCount);
    EXPECT_EQ(w->Combo_Period->itemText(0), QStringLiteral("全部"));
    EXPECT_EQ(w->Combo_Period->currentIndex(), TCostManagerForm::Month);
    EXPECT_EQ(w->Edit_From->date(), QDate(2026, 12, 1));
    EXPECT_EQ(w->Edit_To->date(), QDate(2026, 12, 31));
    EXPECT_EQ(w->Combo_Storage->itemText(0), QString());
    EXPECT_GE(w->Combo_Storage->findText(QStringLiteral("二号仓")), 1);
    EXPECT_FALSE(w->Combo_Currency->isVisibleTo(w));

    // "All" clears the dates; the search then reaches every date.
    w->Combo_Period->setCurrentIndex(TCostManagerForm::All);
    w->Combo_PeriodChange();
    EXPECT_TRUE(w->Edit_From->isNull());
    EXPECT_TRUE(w->Edit_To->isNull());
    w->Button_Search->click();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    TKzGrid *grid = w->KzGrid1;
    EXPECT_EQ(grid->visibleRowCount(), 3);
    // Footers: the products counted, the profit summed (sales − purchases +
    // purchase returns − sales returns: 380 − 930 + 20 − 80).
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("Product_Name"))->name), QStringLiteral("3"));
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("Stock_Num"))->name), QStringLiteral("21"));
    EXPECT_TRUE(
        grid->footerText(grid->columnByField(QStringLiteral("Gross_Profit"))->name).contains(QStringLiteral("-610")))
        << grid->footerText(grid->columnByField(QStringLiteral("Gross_Profit"))->name).toStdString();
    EXPECT_EQ(grid->columnByField(QStringLiteral("Gross_Profit"))->caption, QStringLiteral("毛利"));

    // The warehouse narrows the list.
    w->Combo_Storage->setCurrentIndex(w->Combo_Storage->findText(QStringLiteral("二号仓")));
    w->Button_Search->click();
    EXPECT_EQ(grid->visibleRowCount(), 1);
    w->Combo_Storage->setCurrentIndex(0);
    w->Button_Search->click();
    w->show();
    QApplication::processEvents();
    kzGrabWidget(w, QStringLiteral("CostManagerForm"));
    // The stock band at the right end, with its footers.
    grid->view()->horizontalScrollBar()->setValue(grid->view()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    kzGrabWidget(w, QStringLiteral("CostManagerForm-stock-band"));
}

TEST_P(CostManagerWindowTest, CurrenciesAndRightsShapeTheWindow)
{
    kzLoginLimitedGroup(db(), *client, QStringLiteral("0A0A0A0A-0000-0000-0000-0000000C0571"),
                        {{QStringLiteral("rcPrint"), 0}, {QStringLiteral("rcDataOut"), 0}});
    client->SystemOptions()->UseMoneyType = true;
    client->SystemOptions()->MoneyTypeList = QStringLiteral("RMB\nUSD");
    TCostManagerForm *w = open();
    EXPECT_TRUE(w->Combo_Currency->isVisibleTo(w));
    ASSERT_EQ(w->Combo_Currency->count(), 2);
    EXPECT_FALSE(w->GridCommands->action(KzGridCommands::Print)->isEnabled());
    EXPECT_FALSE(w->GridCommands->action(KzGridCommands::Export)->isEnabled());
    EXPECT_TRUE(w->GridCommands->action(KzGridCommands::Columns)->isEnabled());

    w->Combo_Currency->setCurrentIndex(1); // USD
    w->Button_Search->click();
    EXPECT_EQ(rowsOf(w->DM()->ClientDataSet1),
              QStringList{QStringLiteral("手机 stock:4/240 sale:-/- stockback:-/- saleback:-/- 10 4 -240")});
    w->show();
    QApplication::processEvents();
    kzGrabWidget(w, QStringLiteral("CostManagerForm-limited-user"));
}

INSTANTIATE_TEST_SUITE_P(Roads, CostManagerWindowTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace

// The customer window's sale-order, quote, contract, expense, consignment and
// sale-return commands on a local SQLite file and on the throwaway PostgreSQL:
// what the deletions remove, the refusals of reviewed records (read from the
// database, not from the list), failed deletions that keep the row with
// nothing pending, the quote conversion, the new rows the editors get, and
// the commands that open other windows only for users who have them.
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "FaceRecorders.h"
#include "client/core/DM_Root.h"
#include "client/customers/tests/CustomerDetailFixture.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/orders/OrdersServices.h"
#include "common/engine/TKzDataBase.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"

namespace {

// The orders and pipeline modules' data modules as they register: they keep
// what they were told.
class FakeOrdersModule : public TDM_RootForm, public ISalesManagerDM, public ISalebackManagerDM, public IQuoteManagerDM
{
public:
    // Keeps the id instead of deleting anything, so a test can compare the whole list afterwards:
    // an id told twice, or the id of a record that should stay, makes the list differ.
    void DeleteBySale_Order_ID(const QString &id) override { removedOrders << id; }
    void DeleteSaleback(const QString &id) override { removedReturns << id; }
    // Hands out a live data set rather than a log of ids. The deletion test fills it with a copy
    // of the quote list and then looks whether the deleted quote is gone from it as well.
    KzDataSet &QuoteDataSet() override { return quotes; }

    QStringList removedOrders;
    QStringList removedReturns;
    KzDataSet quotes;
};

// Drives the customer window's data module against real rows and watches both ends. Rows go in and
// are counted through a separate connection, while the editors and windows of other modules are
// replaced by recorders that keep each call as one line of text. Most deletion tests loop over the
// table that kinds() builds: fixture rows first, then module(), then GetDetailData for the tab,
// then the command, and last the checks of database, list and pending changes.
class CustomerOrderCommandsTest : public CustomerDetailTest
{
protected:
    // The base set-up has to run first, because the client, the folder with its database and the
    // message recorder come from it. If it leaves no client, the rest is skipped and db stays
    // null, so insert(), exec() and count() cannot be used then.
    void SetUp() override
    {
        CustomerDetailTest::SetUp();
        if (!client)
            return;
        // Deletions are confirmed unless a test says otherwise, either by changing this answer or
        // by setting a question hook.
        messages.answer = KzClientMessages::Yes;
        // One connection for the fixture rows and the checks.
        db = std::make_unique<TKzDataBase>(folder.db->type() == TKzDBType::ADO ? KzDialect::PostgreSQL
                                                                               : KzDialect::SQLite);
        // Connects with the folder's own connection string, so rows written here are the ones the
        // commands find, and what the commands remove is missing from the counts taken here.
        db->ConnectDB(folder.db->connStr());
        // The one customer that the fixture rows belong to. It has to be there before module()
        // looks it up by this id.
        customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
        // The orders module answers the checks of stored orders and returns
        // and deletes returns; its editors and windows are only recorded.
        sales.recorder.stored = &orders;
        // Both hooks capture this fixture, which is why TearDown takes them out again. With
        // shownCommands empty, as it is at the start, the user has none of the other windows.
        KzMainWindowServices::setCommandClick([this](int tag) { clicked << tag; });
        KzMainWindowServices::setCommandShown([this](int tag) { return shownCommands.contains(tag); });
    }
    // The hooks go first because they point into this object and would otherwise outlive it. The
    // reset of db also works after a set-up that ended early, when the pointer is still null.
    void TearDown() override
    {
        KzMainWindowServices::setCommandClick({});
        KzMainWindowServices::setCommandShown({});
        CustomerDetailTest::TearDown();
        db.reset();
    }

    void exec(const QString &sql, const QVariantList &binds = {}) { db->exec(sql, binds); }
    // Builds the statement from the map. keys() and values() of a QVariantMap both run in
    // ascending key order, so column, mark and value with the same index belong together whatever
    // order the caller wrote. An expense given as Expense_ID, Cust_ID, Expense_Reviewed becomes
    // columns Cust_ID, Expense_ID, Expense_Reviewed with marks p(1) to p(3). The map needs at
    // least one column to give a valid statement.
    void insert(const QString &table, const QVariantMap &row)
    {
        QStringList marks;
        for (int i = 1; i <= row.size(); ++i)
            marks << p(i);
        exec(QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(table, row.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             row.values());
    }

    // Opens the data module and makes C-ONE its current customer, which the commands work on. It
    // uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns a pointer.
    TCustomerManagerDMForm *module()
    {
        TCustomerManagerDMForm *dm = openModule();
        EXPECT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")));
        return dm;
    }
    // The condition is pasted into the statement as it is, so callers quote their own literals.
    // count(*) yields one row even for an empty table, which gives first() a row to read.
    qint64 count(const QString &table, const QString &where = QString())
    {
        const KzDataPacket rows = db->query(QStringLiteral("select count(*) from ") + table
                                            + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
        return rows.rows.first().value(0).toLongLong();
    }
    // Text that does not parse fails the test but still returns a value, since ASSERT is not
    // possible in a function with a result.
    static KzMoney amount(const char *text)
    {
        KzMoney m;
        EXPECT_TRUE(KzMoney::fromString(QLatin1String(text), &m));
        return m;
    }
    // Wraps the amount as a KzMoney variant, so that it is bound as money and not as text or a
    // double.
    static QVariant money(const char *text) { return QVariant::fromValue(amount(text)); }
    // Locate also moves the cursor when it finds the row. A true result therefore makes that
    // record the current one, and this is how the deletion test selects GO before it runs the
    // command.
    static bool listed(KzDataSet &ds, const QString &key, const QString &id) { return ds.Locate(key, id); }

    // ---- fixtures: the records of C-ONE (and one of another customer)
    void saleOrder(const QString &id, bool reviewed)
    {
        // Writes six rows that hang together through the id. For GO these are the order GO, the
        // lines GO-L1 and GO-L2, the arrearage GO-A, its detail GO-AD and the contract link GO-CS.
        insert(QStringLiteral("Sale_Order"),
               {{QStringLiteral("Sale_Order_ID"), id},
                {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("XS-") + id},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("Sale_Order_Review"), reviewed ? 1 : 0}});
        insert(QStringLiteral("Sale_Order_Detail"),
               {{QStringLiteral("Sale_Order_Detail_ID"), id + QStringLiteral("-L1")},
                {QStringLiteral("Sale_Order_ID"), id}});
        insert(QStringLiteral("Sale_Order_Detail"),
               {{QStringLiteral("Sale_Order_Detail_ID"), id + QStringLiteral("-L2")},
                {QStringLiteral("Sale_Order_ID"), id}});
        insert(
            QStringLiteral("Sale_Arrearage"),
            {{QStringLiteral("Sale_Arrearage_ID"), id + QStringLiteral("-A")}, {QStringLiteral("Sale_Order_ID"), id}});
        // This row carries no order id. It is tied to the order through the arrearage id alone, so
        // a deletion has to go through Sale_Arrearage to find it.
        insert(QStringLiteral("Sale_Arrearage_Detail"),
               {{QStringLiteral("Sale_Arrearage_Detail_ID"), id + QStringLiteral("-AD")},
                {QStringLiteral("Sale_Arrearage_ID"), id + QStringLiteral("-A")}});
        // The link names a contract that no fixture adds, so deleting a contract by its id does
        // not remove it. The links written by contract() in turn leave Sale_Order_ID unset, which
        // keeps the two sets of rows apart when they are counted.
        insert(QStringLiteral("Contract_SalesList"),
               {{QStringLiteral("Contract_SalesList_ID"), id + QStringLiteral("-CS")},
                {QStringLiteral("Contract_ID"), QStringLiteral("K-OTHER")},
                {QStringLiteral("Sale_Order_ID"), id}});
    }
    // Adds up what is left of one order in five tables: 1 order + 2 lines + 1 arrearage + 1 detail
    // + 1 contract link = 6 right after saleOrder(). Zero means that none of the tables kept a
    // row.
    qint64 saleRows(const QString &id)
    {
        const QString is = QStringLiteral("'") + id + QStringLiteral("'");
        return count(QStringLiteral("Sale_Order"), QStringLiteral("Sale_Order_ID = ") + is)
            + count(QStringLiteral("Sale_Order_Detail"), QStringLiteral("Sale_Order_ID = ") + is)
            + count(QStringLiteral("Sale_Arrearage"), QStringLiteral("Sale_Order_ID = ") + is)
            + count(QStringLiteral("Sale_Arrearage_Detail"),
                    QStringLiteral("Sale_Arrearage_ID = '") + id + QStringLiteral("-A'"))
            + count(QStringLiteral("Contract_SalesList"), QStringLiteral("Sale_Order_ID = ") + is);
    }
    void contract(const QString &id, bool reviewed)
    {
        insert(QStringLiteral("Contract"),
               {{QStringLiteral("Contract_ID"), id},
                {QStringLiteral("Contract_SerialNO"), QStringLiteral("HT-") + id},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("Contract_Reviewed"), reviewed ? 1 : 0}});
        // One row for each of the four tables below the contract. The key column is derived from
        // the table name: for contract GO, Contract_Signatory gets Contract_Signatory_ID =
        // GOContract_Signatory.
        for (const char *link :
             {"Contract_DocumentList", "Contract_SalesList", "Contract_Signatory", "Contract_ActiveList"})
            insert(QLatin1String(link),
                   {{QLatin1String(link) + QStringLiteral("_ID"), id + QLatin1String(link)},
                    {QStringLiteral("Contract_ID"), id}});
    }
    // Gives 5 for a contract as contract() writes it, the contract itself and one row in each of
    // the four tables under it.
    qint64 contractRows(const QString &id)
    {
        qint64 n = 0;
        for (const char *table :
             {"Contract", "Contract_DocumentList", "Contract_SalesList", "Contract_Signatory", "Contract_ActiveList"})
            n += count(QLatin1String(table), QStringLiteral("Contract_ID = '") + id + QStringLiteral("'"));
        return n;
    }
    // Besides the fields the deletions need, the quote carries an amount, a currency, a memo and a
    // warehouse. The conversion test expects these values again in the new sale order and in the
    // call of its editor, so a change here has to be made there too.
    void quote(const QString &id, bool reviewed)
    {
        insert(QStringLiteral("Quote"),
               {{QStringLiteral("Quote_ID"), id},
                {QStringLiteral("Quote_SerialNO"), QStringLiteral("BJ-") + id},
                {QStringLiteral("Quote_CustID"), QStringLiteral("C-ONE")},
                {QStringLiteral("Quote_Customer"), QStringLiteral("甲公司")},
                {QStringLiteral("Quote_Review"), reviewed ? 1 : 0},
                {QStringLiteral("Quote_Money"), money("1234.5")},
                {QStringLiteral("CurrencyFormat"), QStringLiteral("USD")},
                {QStringLiteral("Quote_Memo"), QStringLiteral("报价备注")},
                {QStringLiteral("Product_Storage_ID"), QStringLiteral("W-2")}});
        for (int line = 1; line <= 2; ++line)
            insert(QStringLiteral("Quote_Detail"),
                   {{QStringLiteral("Quote_Detail_ID"), id + QStringLiteral("-L%1").arg(line)},
                    {QStringLiteral("Quote_ID"), id}});
    }
    // Gives 3 for a quote as quote() writes it: the quote and its two lines.
    qint64 quoteRows(const QString &id)
    {
        return count(QStringLiteral("Quote"), QStringLiteral("Quote_ID = '") + id + QStringLiteral("'"))
            + count(QStringLiteral("Quote_Detail"), QStringLiteral("Quote_ID = '") + id + QStringLiteral("'"));
    }
    void expense(const QString &id, bool reviewed)
    {
        insert(QStringLiteral("Expense"),
               {{QStringLiteral("Expense_ID"), id},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("Expense_Reviewed"), reviewed ? 1 : 0}});
    }
    void saleback(const QString &id, bool reviewed)
    {
        insert(QStringLiteral("Saleback_Order"),
               {{QStringLiteral("Saleback_Order_ID"), id},
                {QStringLiteral("Saleback_Order_SerialNO"), QStringLiteral("TH-") + id},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("Saleback_Order_Review"), reviewed ? 1 : 0}});
        insert(QStringLiteral("Saleback_Order_Detail"),
               {{QStringLiteral("Saleback_Order_Detail_ID"), id + QStringLiteral("-L1")},
                {QStringLiteral("Saleback_Order_ID"), id}});
    }
    // Gives 2 for a return as saleback() writes it: the return and its single line.
    qint64 salebackRows(const QString &id)
    {
        return count(QStringLiteral("Saleback_Order"),
                     QStringLiteral("Saleback_Order_ID = '") + id + QStringLiteral("'"))
            + count(QStringLiteral("Saleback_Order_Detail"),
                    QStringLiteral("Saleback_Order_ID = '") + id + QStringLiteral("'"));
    }
    // Has no reviewed flag, unlike the other fixtures. Consignments are therefore missing from the
    // tables of the two review tests, and their entry in kinds() ignores the flag.
    void consignment(const QString &id)
    {
        insert(QStringLiteral("Consignment"),
               {{QStringLiteral("Consignment_ID"), id},
                {QStringLiteral("Expressage_ID"), QStringLiteral("E-1")},
                {QStringLiteral("Consignment_Cust_ID"), QStringLiteral("C-ONE")}});
    }

    // One kind of record as the deletion tests see it.
    struct Kind
    {
        // Appears in the failure trace and is the text that the cases of the review tests name in
        // their kind field, so both have to be spelled alike.
        const char *name;
        TCustomerTabSheetType tab;
        const char *key;
        // std::function takes a member function pointer with the object as its first argument, so
        // the fixture methods and the lambdas of kinds() can be stored and called in the same way.
        std::function<void(CustomerOrderCommandsTest &, const QString &id, bool reviewed)> add;
        // Counts the record together with its dependent rows, so a test can tell a complete
        // deletion (0) from an untouched record (the same number as before).
        std::function<qint64(CustomerOrderCommandsTest &, const QString &id)> rows;
        // The command itself, called as (dm->*k.remove)(). It takes no id: the record is the
        // current one of the tab's list.
        void (TCustomerManagerDMForm::*remove)();
        const char *failTable; // a statement on it fails the deletion
        const char *failOperation;
    };
    // The one table behind the deletion tests. A new kind of record added here is at once covered
    // by the removal, the answer No and the failed deletion. The review tests keep case tables of
    // their own and need an entry there.
    static QList<Kind> kinds()
    {
        using T = CustomerOrderCommandsTest;
        // For the sale order, the quote and the return, the failing table is not the main one but
        // one below it. If the other statements were kept when that one fails, the count of rows
        // would drop and give it away.
        return {
            {"sale order", ctsSale, "Sale_Order_ID", &T::saleOrder, &T::saleRows, &TCustomerManagerDMForm::DeleteSale,
             "Sale_Arrearage", "delete"},
            {"contract", ctsContract, "Contract_ID", &T::contract, &T::contractRows,
             &TCustomerManagerDMForm::DeleteContract, "Contract", "delete"},
            {"quote", ctsQuote, "Quote_ID", &T::quote, &T::quoteRows, &TCustomerManagerDMForm::DeleteQuote,
             "Quote_Detail", "delete"},
            {"expense", ctsExpense, "Expense_ID", &T::expense,
             [](T &t, const QString &id) {
                 return t.count(QStringLiteral("Expense"), QStringLiteral("Expense_ID = '") + id + QStringLiteral("'"));
             },
             &TCustomerManagerDMForm::DeleteExpense, "Expense", "delete"},
            {"sale return", ctsSaleback, "Saleback_Order_ID", &T::saleback, &T::salebackRows,
             &TCustomerManagerDMForm::DeleteSaleback, "Saleback_Order_Detail", "delete"},
            {"consignment", ctsConsignment, "Consignment_ID", [](T &t, const QString &id, bool) { t.consignment(id); },
             [](T &t, const QString &id) {
                 return t.count(QStringLiteral("Consignment"),
                                QStringLiteral("Consignment_ID = '") + id + QStringLiteral("'"));
             },
             &TCustomerManagerDMForm::DeleteConsignment, "Consignment", "delete"},
        };
    }

    // Held by pointer because the dialect is known only once the base set-up has prepared the
    // folder's database.
    std::unique_ptr<TKzDataBase> db;
    QList<int> clicked;
    // The command tags the main window is taken to show. The hook reads the list at the time of
    // the call, so a test can change it between two commands.
    QList<int> shownCommands;
    KzOrdersSalesServices orders;
    KzSalesRecording sales;
    KzQuoteContractRecording quotes;
};

TEST_P(CustomerOrderCommandsTest, EachDeletionRemovesTheRecordWithItsLinesAndKeepsTheOthers)
{
    // Two records of each kind: one to delete and one that must survive. Without KEEP, a deletion
    // that forgot its condition and emptied the table would pass unnoticed.
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        k.add(*this, QStringLiteral("GO"), false);
        k.add(*this, QStringLiteral("KEEP"), false);
    }
    TCustomerManagerDMForm *dm = module();
    auto *partner = new FakeOrdersModule;
    // The three names lead to the same object, so what the commands tell the order, return and
    // quote modules can be read from one place after the loop.
    client->GetDataModule(QStringLiteral("SalesManagerDMForm"), [partner] { return partner; });
    client->GetDataModule(QStringLiteral("SalebackManagerDMForm"), [partner] { return partner; });
    client->GetDataModule(QStringLiteral("QuoteManagerDMForm"), [partner] { return partner; });
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        dm->GetDetailData(k.tab);
        KzDataSet &ds = *dm->DetailDataSet(k.tab);
        const QString key = QString::fromLatin1(k.key);
        // The copy is made before the deletion and thus holds GO and KEEP. That GO is missing from
        // it later can then come only from the command.
        if (k.tab == ctsQuote)
            partner->quotes.CopyFrom(ds, false);
        ASSERT_TRUE(listed(ds, key, QStringLiteral("GO")));
        // Cleared for each kind, so that the count below is the questions of this one command and
        // not the sum so far.
        messages.questions.clear();

        EXPECT_EQ(errorOf([&] { (dm->*k.remove)(); }), QString());
        EXPECT_EQ(messages.questions.size(), 1) << "asked once";
        EXPECT_EQ(k.rows(*this, QStringLiteral("GO")), 0);
        EXPECT_GT(k.rows(*this, QStringLiteral("KEEP")), 0);
        EXPECT_FALSE(listed(ds, key, QStringLiteral("GO")));
        EXPECT_TRUE(listed(ds, key, QStringLiteral("KEEP")));
        // The row has to leave the list without staying behind as a pending deletion, which a
        // later save would send to the database once more.
        EXPECT_EQ(ds.ChangeCount(), 0) << "nothing left to save";
    }
    // The open modules dropped theirs too.
    EXPECT_EQ(partner->removedOrders, QStringList{QStringLiteral("GO")});
    // The comparison with a list of one id also shows that the other kinds of deletion did not
    // report to this module.
    EXPECT_EQ(partner->removedReturns, QStringList{QStringLiteral("GO")});
    EXPECT_FALSE(listed(partner->quotes, QStringLiteral("Quote_ID"), QStringLiteral("GO")));
    EXPECT_TRUE(listed(partner->quotes, QStringLiteral("Quote_ID"), QStringLiteral("KEEP")));
    // The links of the kept contract's sale order are its own.
    EXPECT_EQ(count(QStringLiteral("Contract_SalesList"), QStringLiteral("Sale_Order_ID = 'KEEP'")), 1);
}

TEST_P(CustomerOrderCommandsTest, AnAnswerOfNoDeletesNothing)
{
    for (const Kind &k : kinds())
        k.add(*this, QStringLiteral("GO"), false);
    TCustomerManagerDMForm *dm = module();
    // Overrides the Yes from SetUp before the first command runs. Declining is no error, so
    // errorOf is expected to return empty text.
    messages.answer = KzClientMessages::No;
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        dm->GetDetailData(k.tab);
        KzDataSet &ds = *dm->DetailDataSet(k.tab);
        EXPECT_EQ(errorOf([&] { (dm->*k.remove)(); }), QString());
        EXPECT_GT(k.rows(*this, QStringLiteral("GO")), 0);
        EXPECT_TRUE(listed(ds, QString::fromLatin1(k.key), QStringLiteral("GO")));
        EXPECT_EQ(ds.ChangeCount(), 0);
    }
}

// The list still shows each record unreviewed; the database has it reviewed
// (by another user meanwhile).
TEST_P(CustomerOrderCommandsTest, ReviewedRecordsAreRefusedByWhatTheDatabaseHolds)
{
    // A refusal shows in one of two ways: as a raised error, which errorOf returns, or as a
    // message in messages.errors. Where both columns are null, the record is kept silently, and
    // the unchanged rows are the only sign of the refusal.
    const struct
    {
        const char *kind;
        const char *error;       // raised, no question asked
        const char *information; // shown instead
    } cases[] = {
        {"sale order", "该单据已经被审核，不能重复审核！", nullptr},
        {"sale return", "该单据已经处于审核状态,不能重复审核!", nullptr},
        {"contract", "该合同已经审核，不能删除！", nullptr},
        {"quote", nullptr, "该单据已审核，不能删除！"},
        {"expense", nullptr, nullptr}, // kept without a word
    };
    for (const Kind &k : kinds())
        k.add(*this, QStringLiteral("R"), false);
    TCustomerManagerDMForm *dm = module();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const Kind *k = nullptr;
        for (const Kind &each : kinds())
            if (QLatin1String(each.name) == QLatin1String(c.kind))
                k = &each;
        ASSERT_TRUE(k);
        dm->GetDetailData(k->tab);
        KzDataSet &ds = *dm->DetailDataSet(k->tab);
        const QString table = k->tab == ctsSale ? QStringLiteral("Sale_Order")
            : k->tab == ctsSaleback             ? QStringLiteral("Saleback_Order")
            : k->tab == ctsContract             ? QStringLiteral("Contract")
            : k->tab == ctsQuote                ? QStringLiteral("Quote")
                                                : QStringLiteral("Expense");
        const QString reviewField = k->tab == ctsSale ? QStringLiteral("Sale_Order_Review")
            : k->tab == ctsSaleback                   ? QStringLiteral("Saleback_Order_Review")
            : k->tab == ctsContract                   ? QStringLiteral("Contract_Reviewed")
            : k->tab == ctsQuote                      ? QStringLiteral("Quote_Review")
                                                      : QStringLiteral("Expense_Reviewed");
        // Has to come after GetDetailData. The list has then been loaded with 0 while the table
        // holds 1, so a refusal can come only from a fresh look at the database. No condition is
        // needed because R is the only record in the table.
        exec(QStringLiteral("update %1 set %2 = 1").arg(table, reviewField));
        const qint64 before = k->rows(*this, QStringLiteral("R"));
        messages.errors.clear();
        messages.questions.clear();

        const QString error = errorOf([&] { (dm->*k->remove)(); });
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
        EXPECT_EQ(messages.errors, c.information ? QStringList{QString::fromUtf8(c.information)} : QStringList());
        // The sale order and return are checked after the question, as
        // their modules do; the others before it.
        const bool askedFirst = k->tab == ctsSale || k->tab == ctsSaleback;
        EXPECT_EQ(messages.questions.size(), askedFirst ? 1 : 0);
        // The number of rows is compared with the one taken before the command, so a refusal that
        // had already removed some lines would show as well.
        EXPECT_EQ(k->rows(*this, QStringLiteral("R")), before);
        EXPECT_TRUE(listed(ds, QString::fromLatin1(k->key), QStringLiteral("R")));
        EXPECT_EQ(ds.ChangeCount(), 0);
    }
}

// Reviewed by another user while the question was open: the answer Yes
// deletes nothing.
TEST_P(CustomerOrderCommandsTest, ARecordReviewedWhileTheQuestionIsOpenStays)
{
    const struct
    {
        const char *kind;
        const char *table;
        const char *reviewField;
        const char *error;
        const char *information;
    } cases[] = {
        {"sale order", "Sale_Order", "Sale_Order_Review", "该单据已经被审核，不能重复审核！", nullptr},
        {"sale return", "Saleback_Order", "Saleback_Order_Review", "该单据已经处于审核状态,不能重复审核!", nullptr},
        {"contract", "Contract", "Contract_Reviewed", "该合同已经审核，不能删除！", nullptr},
        {"quote", "Quote", "Quote_Review", nullptr, "该单据已审核，不能删除！"},
        {"expense", "Expense", "Expense_Reviewed", nullptr, nullptr},
    };
    for (const Kind &k : kinds())
        k.add(*this, QStringLiteral("R"), false);
    TCustomerManagerDMForm *dm = module();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const Kind *k = nullptr;
        for (const Kind &each : kinds())
            if (QLatin1String(each.name) == QLatin1String(c.kind))
                k = &each;
        ASSERT_TRUE(k);
        dm->GetDetailData(k->tab);
        KzDataSet &ds = *dm->DetailDataSet(k->tab);
        const qint64 before = k->rows(*this, QStringLiteral("R"));
        // The hook sets the review flag inside the question and then answers Yes. The record is
        // thus unreviewed when the command starts and reviewed when the answer comes back, so a
        // check made before the question is not enough; the command has to look again before it
        // deletes.
        KzClientMessages::setQuestionHook([&](const QString &, const QString &) {
            exec(QStringLiteral("update %1 set %2 = 1").arg(QLatin1String(c.table), QLatin1String(c.reviewField)));
            return KzClientMessages::Yes;
        });
        messages.errors.clear();

        const QString error = errorOf([&] { (dm->*k->remove)(); });
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
        EXPECT_EQ(messages.errors, c.information ? QStringList{QString::fromUtf8(c.information)} : QStringList());
        EXPECT_EQ(k->rows(*this, QStringLiteral("R")), before);
        EXPECT_TRUE(listed(ds, QString::fromLatin1(k->key), QStringLiteral("R")));
        EXPECT_EQ(ds.ChangeCount(), 0);
    }
}

TEST_P(CustomerOrderCommandsTest, AnOrderOrReturnDeletedMeanwhileIsReported)
{
    saleOrder(QStringLiteral("GONE"), false);
    saleback(QStringLiteral("GONE"), false);
    TCustomerManagerDMForm *dm = module();
    // Both lists are loaded while the records exist. The statements below then remove the main
    // rows behind the module's back, so the list still offers a record that the database no longer
    // has.
    dm->GetDetailData(ctsSale);
    dm->GetDetailData(ctsSaleback);
    exec(QStringLiteral("delete from Sale_Order"));
    exec(QStringLiteral("delete from Saleback_Order"));
    EXPECT_EQ(errorOf([&] { dm->DeleteSale(); }), QStringLiteral("该单据已经被删除，不能进行审核！"));
    EXPECT_EQ(errorOf([&] { dm->DeleteSaleback(); }), QStringLiteral("该单据已经被删除，不能进行审核！"));
    // The 2 are GONE-L1 and GONE-L2. The raw deletion took away the order row only, and the
    // refused command must not go on to clear the lines.
    EXPECT_EQ(count(QStringLiteral("Sale_Order_Detail")), 2) << "the lines are not touched";
}

TEST_P(CustomerOrderCommandsTest, AFailedDeletionKeepsTheRowWithNothingPending)
{
    for (const Kind &k : kinds())
        k.add(*this, QStringLiteral("F"), false);
    TCustomerManagerDMForm *dm = module();
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        // Makes the named operation on that table fail before the command runs, so the deletion
        // breaks off with an error from the database side and not through a refusal of its own.
        failOn(QLatin1String(k.failTable), QLatin1String(k.failOperation));
        dm->GetDetailData(k.tab);
        KzDataSet &ds = *dm->DetailDataSet(k.tab);
        const qint64 before = k.rows(*this, QStringLiteral("F"));
        // A deletion that did not happen must not be logged, so the number of log rows is taken
        // before the command and compared after it.
        const qint64 logged = count(QStringLiteral("SystemLog"));

        // Asks only for some error text and not for its wording, because the failure is raised on
        // two different database systems.
        EXPECT_NE(errorOf([&] { (dm->*k.remove)(); }), QString());
        EXPECT_EQ(k.rows(*this, QStringLiteral("F")), before) << "all or nothing";
        EXPECT_EQ(count(QStringLiteral("SystemLog")), logged);
        EXPECT_TRUE(listed(ds, QString::fromLatin1(k.key), QStringLiteral("F")));
        EXPECT_EQ(ds.ChangeCount(), 0) << "no deletion waits for a later save";
    }
}

TEST_P(CustomerOrderCommandsTest, AConvertedQuoteFillsTheNewSaleOrder)
{
    // The quote is already reviewed, which stops its deletion but must not stop its conversion.
    quote(QStringLiteral("Q1"), true);
    TCustomerManagerDMForm *dm = module();
    dm->GetDetailData(ctsQuote);
    // The sale tab has not been opened in this test, so the conversion has to open the sale data
    // set by itself before it can add a row.
    ASSERT_FALSE(dm->SaleDataSet.Active());
    QVariantMap seen;
    // Runs at the point where the editor would be on screen. The new row exists only during this
    // call, so its values are copied here and checked after the command has returned.
    sales.recorder.presenter = [&](const QString &className) {
        EXPECT_EQ(className, QStringLiteral("TSetSale_OrderForm"));
        EXPECT_EQ(dm->SaleDataSet.State(), KzDataSetState::Insert);
        seen = dm->SaleDataSet.CurrentValues();
    };

    dm->ConvertSale();
    EXPECT_EQ(sales.recorder.calls, QStringList{QStringLiteral("ShowSale_OrderEditor 0 customers_sale 0 Q1 W-2")})
        << "new order, the log name, customer orders, the quote and its warehouse";
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.value(QStringLiteral("Sale_Order_Money")).value<KzMoney>(), amount("1234.5"));
    EXPECT_EQ(seen.value(QStringLiteral("CurrencyFormat")).toString(), QStringLiteral("USD"));
    EXPECT_EQ(seen.value(QStringLiteral("Sale_Order_Memo")).toString(), QStringLiteral("报价备注"));
    // The order keeps the quote's serial number, BJ- plus the id, and not the id Q1 that the
    // editor call receives.
    EXPECT_EQ(seen.value(QStringLiteral("Quote_Order_ID")).toString(), QStringLiteral("BJ-Q1"));
    EXPECT_EQ(seen.value(QStringLiteral("Sale_Order_PayMoney")).value<KzMoney>(), KzMoney());
    EXPECT_EQ(seen.value(QStringLiteral("Cust_ID")).toString(), QStringLiteral("C-ONE"));
    EXPECT_EQ(seen.value(QStringLiteral("Cust_Name")).toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(seen.value(QStringLiteral("User_Name")).toString(), QStringLiteral("admin"));
    EXPECT_FALSE(seen.value(QStringLiteral("Sale_Order_Review")).toBool());
    // The length of a GUID written without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(seen.value(QStringLiteral("Sale_Order_ID")).toString().size(), 36);
    // The placeholder editor saved nothing and left nothing behind.
    EXPECT_EQ(dm->SaleDataSet.State(), KzDataSetState::Browse);
    EXPECT_EQ(dm->SaleDataSet.ChangeCount(), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_Order")), 0);

    // The channel module's conversion passes its own kind and log name.
    sales.recorder.calls.clear();
    // The presenter is still set, so its checks of the editor's name and of the insert state run
    // for this conversion too.
    dm->ConvertSaleByQuoteID(QStringLiteral("Q1"), QStringLiteral("channel_sale"), 1);
    EXPECT_EQ(sales.recorder.calls, QStringList{QStringLiteral("ShowSale_OrderEditor 0 channel_sale 1 Q1 W-2")});
    // A quote deleted meanwhile makes no order.
    sales.recorder.calls.clear();
    dm->ConvertSaleByQuoteID(QStringLiteral("NO-SUCH"), QStringLiteral("customers_sale"), 0);
    EXPECT_TRUE(sales.recorder.calls.isEmpty());
}

// What each editor is opened on: the new row's defaults, the mode and the
// log name; the placeholder leaves no row behind.
TEST_P(CustomerOrderCommandsTest, NewRecordsGetTheirDefaultsAndOpenTheirEditors)
{
    const struct
    {
        const char *what;
        TCustomerTabSheetType tab;
        void (TCustomerManagerDMForm::*command)();
        // The recorded call, compared character by character. The two blanks in the sale order's
        // line enclose an empty quote id, and the dash stands where a converted quote shows its
        // warehouse, as in "0 Q1 W-2".
        const char *call;
        QVariantMap values;
    } cases[] = {
        {"sale order",
         ctsSale,
         &TCustomerManagerDMForm::NewSale,
         "ShowSale_OrderEditor 0 customers_sale 0  -",
         {{"Cust_ID", "C-ONE"}, {"Cust_Name", "甲公司"}, {"User_Name", "admin"}, {"Sale_Order_Review", false}}},
        {"quote",
         ctsQuote,
         &TCustomerManagerDMForm::NewQuote,
         "ShowQuoteEditor 0 customers_quote",
         {{"Quote_CustID", "C-ONE"},
          {"Quote_Customer", "甲公司"},
          {"Quote_UserName", "admin"},
          {"Quote_Review", false},
          {"Quote_Type", 0},
          {"Quote_Date", QDateTime(QDate(2024, 3, 31), QTime(0, 0))}}},
        {"contract",
         ctsContract,
         &TCustomerManagerDMForm::NewContract,
         "ShowContractEditor 0 0 customers_contract",
         {{"Cust_ID", "C-ONE"},
          {"Contract_Cust_Name", "甲公司"},
          {"User_Name", "admin"},
          {"Contract_Reviewed", false},
          {"Contract_SType", 0}}},
        {"expense",
         ctsExpense,
         &TCustomerManagerDMForm::NewExpense,
         "ShowExpenseEditor 0 customers_expense",
         {{"Cust_ID", "C-ONE"},
          {"Cust_Name", "甲公司"},
          {"User_ID", QString(kzSystemUserId)},
          {"Expense_Reviewed", false},
          {"Expense_Date", QDateTime(QDate(2024, 3, 31), QTime(0, 0))}}},
        {"sale return",
         ctsSaleback,
         &TCustomerManagerDMForm::NewSaleback,
         "ShowSaleback_OrderEditor 0 0",
         {{"Cust_ID", "C-ONE"}, {"User_Name", "admin"}, {"Saleback_Order_Review", false}}},
    };
    TCustomerManagerDMForm *dm = module();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dm->GetDetailData(c.tab);
        KzDataSet &ds = *dm->DetailDataSet(c.tab);
        QVariantMap seen;
        // Both recorders get the same presenter, so the row is captured whichever of them stands
        // in for the editor.
        const auto look = [&](const QString &) { seen = ds.CurrentValues(); };
        sales.recorder.presenter = look;
        quotes.recorder.presenter = look;
        sales.recorder.calls.clear();
        quotes.recorder.calls.clear();

        (dm->*c.command)();
        // Joining the two lists checks two things at once: the expected editor was opened, and no
        // second one was opened through the other recorder.
        EXPECT_EQ(sales.recorder.calls + quotes.recorder.calls, QStringList{QString::fromUtf8(c.call)});
        for (auto it = c.values.begin(); it != c.values.end(); ++it) {
            const QVariant v = seen.value(it.key());
            // Compares by type because the text forms can differ for the same value: a flag held
            // as the number 0 reads "0", while the expected false reads "false". For dates the
            // time of day is left out.
            if (it.value().typeId() == QMetaType::Bool)
                EXPECT_EQ(v.toBool(), it.value().toBool()) << it.key().toStdString();
            else if (it.value().typeId() == QMetaType::QDateTime)
                EXPECT_EQ(v.toDateTime().date(), it.value().toDateTime().date()) << it.key().toStdString();
            else
                EXPECT_EQ(v.toString(), it.value().toString()) << it.key().toStdString();
        }
        // The test adds no records of its own, so an empty list proves that the row shown to the
        // editor was dropped again.
        EXPECT_TRUE(ds.IsEmpty());
        EXPECT_EQ(ds.ChangeCount(), 0);
    }
}

// The windows of other modules open only for users who have them (the main
// window shows their items), and then search the current record's number.
TEST_P(CustomerOrderCommandsTest, ToCommandsOpenOnlyTheWindowsTheUserHas)
{
    saleOrder(QStringLiteral("S1"), false);
    quote(QStringLiteral("Q1"), false);
    contract(QStringLiteral("K1"), false);
    saleback(QStringLiteral("B1"), false);
    TCustomerManagerDMForm *dm = module();
    for (const TCustomerTabSheetType tab : {ctsSale, ctsQuote, ctsContract, ctsSaleback})
        dm->GetDetailData(tab);
    // window is the command tag that has to be shown and is then clicked. search holds the
    // record's serial number, which the fixtures build from a prefix and the id, as in XS- and S1.
    const struct
    {
        void (TCustomerManagerDMForm::*command)();
        int window;
        const char *search;
    } cases[] = {
        {&TCustomerManagerDMForm::ToSale, 36, "SearchSales 0 XS-S1"},
        {&TCustomerManagerDMForm::ToQuote, 51, "SearchQuotes 0 BJ-Q1"},
        {&TCustomerManagerDMForm::ToContract, 38, "SearchContracts HT-K1"},
        {&TCustomerManagerDMForm::ToSaleback, 57, "GetSalebackDataBySerialNO TH-B1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search);
        // Each command runs twice. ToSale without the window leaves clicked and the calls empty;
        // with it, clicked is {36} and the call is "SearchSales 0 XS-S1". ToSaleback gives the
        // same result both times: no click and one call.
        for (const bool has : {false, true}) {
            shownCommands = has ? QList<int>{c.window} : QList<int>{};
            clicked.clear();
            sales.recorder.calls.clear();
            quotes.recorder.calls.clear();
            (dm->*c.command)();
            // The returns module opens its own window (the recorder stands
            // for it here).
            const bool opensItself = c.window == 57;
            EXPECT_EQ(clicked, has && !opensItself ? QList<int>{c.window} : QList<int>{});
            const QStringList calls = sales.recorder.calls + quotes.recorder.calls;
            // The returns module decides itself (the call is always made).
            const bool searched = has || opensItself;
            EXPECT_EQ(calls, searched ? QStringList{QString::fromLatin1(c.search)} : QStringList());
        }
    }
}

TEST_P(CustomerOrderCommandsTest, ConsignmentsGoThroughTheCarrierModule)
{
    saleOrder(QStringLiteral("S1"), false);
    consignment(QStringLiteral("N1"));
    TCustomerManagerDMForm *dm = module();
    dm->GetDetailData(ctsSale);
    dm->GetDetailData(ctsConsignment);
    // Stopped by hand, since loading the details may have left it running. That it is active
    // further down is then the work of the consignment commands.
    dm->CustomerTimer->stop();

    dm->NewConsignment();
    dm->NewConsignment_1();
    EXPECT_TRUE(dm->CustomerTimer->isActive()) << "the detail reloads";
    dm->EditConsignment();
    // The first call carries the current sale order's number XS-S1, while the second has no order
    // and starts from the customer. The last one takes E-1 and N1 from the current consignment.
    // The log names differ, customers_consignment in the first and customer_consignment in the
    // others, and are compared as they are.
    EXPECT_EQ(sales.recorder.calls,
              (QStringList{QStringLiteral("NewConsignment_1 XS-S1 甲公司 customers_consignment C-ONE 0"),
                           QStringLiteral("NewConsignment_2 C-ONE 甲公司 customer_consignment 0"),
                           QStringLiteral("EditConsignment_1 E-1 N1 customer_consignment")}));

    // ConvertContract hands the order to the contract module.
    exec(QStringLiteral("update Sale_Order set Sale_Order_User = '王五', Quote_Order_ID = 'BJ-9', "
                        "Sale_Order_Money = 880.25"));
    // Loads the list again after the direct update. The contract call below expects the user, the
    // quote number and the amount that the update has just written.
    dm->GetDetailData(ctsSale);
    dm->ConvertContract();
    EXPECT_EQ(quotes.recorder.calls,
              QStringList{QStringLiteral("NewContractbyCustomer C-ONE 甲公司 王五 S1 customers_contract BJ-9 880.25")});
}

// Runs every test of the suite once on SQLite and once on PostgreSQL, so the statements in the
// fixtures have to be valid for both.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerOrderCommandsTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace

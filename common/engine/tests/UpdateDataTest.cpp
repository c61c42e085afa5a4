/*
 * Runs delta packets through UpdateData against a real test database and reads the tables back to
 * see what was stored. Each test builds its packets with DeltaBuilder, passes them with matching
 * lists of table names and key fields, and then compares rows, traced statements or the KzError
 * message with what is expected. Two properties recur: a call either applies completely or leaves
 * nothing behind, and rows written in bulk end up the same as rows written singly. The tests share
 * the rows stored by the fixture's SetUp, so a test that loops over several cases has to restore
 * them between rounds.
 */
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "DeltaBuilder.h"
#include "EngineTestDb.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

// Fixture whose starting state the tests count on: customers A, B and C, and one contact K1
// belonging to A. Checks such as "count(*) from Contact is 1" or "customers().size() is 3" depend
// on exactly these rows, so adding a seed row here means revisiting those numbers.
class UpdateDataTest : public FreshEngineTest
{
protected:
    void SetUp() override
    {
        FreshEngineTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so control comes back
        // here. Without this test the seeding below would go on in a test already marked as
        // skipped.
        if (IsSkipped())
            return;
        // The three arguments run in parallel: the first packet belongs to Customers with key
        // Cust_ID, the second to Contact with key Contact_ID. Customers comes first, so A is
        // written before the contact that refers to it.
        ro->UpdateData(QStringLiteral("Customers,Contact"), QStringLiteral("Cust_ID,Contact_ID"),
                       {DeltaBuilder({"Cust_ID", "Cust_Name", "Cust_Address", "Cust_Class"})
                            .insert({"A", "Alpha", "Road 1", 1})
                            .insert({"B", "Beta", "Road 2", 2})
                            .insert({"C", "Gamma", "Road 3", 3})
                            .packet(),
                        DeltaBuilder({"Contact_ID", "Cust_ID", "Contact_Name"}).insert({"K1", "A", "Kim"}).packet()},
                       QString());
    }

    // Customers as "ID:Name:Address:Class" lines, null shown as "~".
    QStringList customers()
    {
        QStringList out;
        // The order by matters because callers compare the whole list, position by position.
        // Customer A from SetUp comes out as "A:Alpha:Road 1:1".
        const KzDataPacket p = ro->GetData(
            QStringLiteral("select Cust_ID, Cust_Name, Cust_Address, Cust_Class from Customers order by Cust_ID"));
        for (const KzRow &row : p.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (kzIsNull(v) ? QStringLiteral("~") : v.toString());
            out << cells.join(u':');
        }
        return out;
    }
};

TEST_P(UpdateDataTest, UpdatesExactlyTheChangedFields)
{
    // Cleared field -> null, untouched field unchanged, a field that is no
    // column of the table is dropped.
    DeltaBuilder d({"Cust_ID", "Cust_Name", "Cust_Address", "Cust_Class", "LookedUp_Name"});
    // modify takes the complete old row, in the order of the builder's fields, and then a map
    // holding just the fields that get a new value. Here the address is cleared and LookedUp_Name
    // changes too, yet the row must end as "A:Alpha:~:1".
    d.modify({"A", "Alpha", "Road 1", 1, "x"}, {{"Cust_Address", kzNull()}, {"LookedUp_Name", "y"}});
    d.modify({"B", "Beta", "Road 2", 2, "x"}, {{"Cust_Name", "Beta 2"}, {"Cust_Class", 20}});
    ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {d.packet()}, QString());
    EXPECT_EQ(customers(), (QStringList{"A:Alpha:~:1", "B:Beta 2:Road 2:20", "C:Gamma:Road 3:3"}));
}

// A table's columns are read once per connection and kept. A column added
// since (here by another connection) is still written; one this connection
// dropped is left out like any field that is no column, instead of failing
// the call.
TEST_P(UpdateDataTest, ColumnsAddedOrDroppedSinceAnEarlierWriteAreSeen)
{
    // Sends the same three fields each time, so the packet itself doesn't change between the two
    // uses. What differs is whether Extra_Column exists in the table at that moment.
    const auto write = [&](const char *id, const QVariant &extra) {
        ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                       {DeltaBuilder({"Cust_ID", "Cust_Name", "Extra_Column"}).insert({id, "n", extra}).packet()},
                       QString());
    };
    // Every field a column: the columns read here are kept.
    ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                   {DeltaBuilder({"Cust_ID", "Cust_Name"}).insert({"E0", "n"}).packet()}, QString());
    // Goes through db rather than ro, so the connection under test isn't the one that changes the
    // table. It must notice the new column although it has already written to Customers with the
    // earlier set of columns.
    db->exec(QStringLiteral("alter table Customers add column Extra_Column int"));
    write("E1", 1);
    // The query selects the column itself, so the 1 compared here is the stored value and not a
    // number of rows. It shows that the new field was written rather than dropped as unknown.
    EXPECT_EQ(db->count(QStringLiteral("select Extra_Column from Customers where Cust_ID='E1'")), 1);
    ro->ExecSQL(QStringLiteral("alter table Customers drop column Extra_Column\r\ngo"));
    write("E2", 2);
    // E2 was sent with a value for the dropped column. The row must still be stored without it,
    // which makes three rows together with E0 and E1.
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Customers where Cust_ID in ('E0','E1','E2')")), 3);
}

TEST_P(UpdateDataTest, AClearedBooleanIsStoredAsFalse)
{
    // Sets the flag to true first, so that the false found at the end can only come from the
    // clearing call and not from the value the row started with.
    ro->UpdateData(
        QStringLiteral("Contact"), QStringLiteral("Contact_ID"),
        {DeltaBuilder({"Contact_ID", "Contact_IsMain"}).modify({"K1", false}, {{"Contact_IsMain", true}}).packet()},
        QString());
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Contact where Contact_IsMain<>0")), 1);
    ro->UpdateData(
        QStringLiteral("Contact"), QStringLiteral("Contact_ID"),
        {DeltaBuilder({"Contact_ID", "Contact_IsMain"}).modify({"K1", true}, {{"Contact_IsMain", kzNull()}}).packet()},
        QString());
    const KzDataPacket p = ro->GetData(QStringLiteral("select Contact_IsMain from Contact where Contact_ID='K1'"));
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.rows.at(0).at(0), QVariant(false));
    // In SQL a null is not equal to 0, so this count would be 0 if the cleared flag had been
    // stored as null. Together with the value read above it shows that a real false is in the
    // column.
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Contact where Contact_IsMain=0")), 1);
}

TEST_P(UpdateDataTest, RowsWithoutAnyTableChangeProduceNoStatement)
{
    QStringList statements;
    // Installed after SetUp has run, so the seeding inserts aren't collected. Other statements,
    // such as queries the engine needs for itself, may show up in the list; the loop below objects
    // only to those beginning with update or insert.
    ro->database().setTrace([&](const QString &sql) { statements << sql; });
    DeltaBuilder d({"Cust_ID", "Cust_Name", "Calc_Field"});
    d.modify({"A", "Alpha", 1}, {{"Calc_Field", 2}}); // only a non-column changed
    // With no field set there is nothing to insert, not even a key. The row has to be passed over
    // silently: a KzError would escape the test body and fail it.
    d.insert({QVariant(), QVariant(), QVariant()});   // every field null
    ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {d.packet()}, QString());
    for (const QString &s : statements)
        EXPECT_FALSE(s.trimmed().startsWith(QLatin1String("update")) || s.trimmed().startsWith(QLatin1String("insert")))
            << s.toStdString();
    EXPECT_EQ(customers().size(), 3);
}

TEST_P(UpdateDataTest, RunsInsertUpdateDeleteInPacketOrderOverSeveralTables)
{
    QStringList statements;
    ro->database().setTrace([&](const QString &sql) {
        // Reduces a statement to its verb and table, so the expectation doesn't depend on column
        // lists or parameters. "insert into Customers ..." is captured as "insert into" and
        // "Customers"; section keeps the first word, which gives "insert Customers". Statements of
        // other kinds don't match and are left out.
        static const QRegularExpression dml(QStringLiteral("^(insert into|update|delete from) (\\w+)"));
        const auto m = dml.match(sql.trimmed());
        if (m.hasMatch())
            statements << m.captured(1).section(u' ', 0, 0) + u' ' + m.captured(2);
    });
    DeltaBuilder cust({"Cust_ID", "Cust_Name"});
    // The three changes touch different rows, so the final contents alone wouldn't reveal a
    // changed order. That is why the traced statements are compared as well.
    cust.insert({"D", "Delta"}).modify({"B", "Beta"}, {{"Cust_Name", "Beta 2"}}).remove({"C", "Gamma"});
    DeltaBuilder contact({"Contact_ID", "Contact_Name"});
    contact.modify({"K1", "Kim"}, {{"Contact_Name", "Kim 2"}});
    // A null element for the second table: the first and third apply. The
    // key list has blanks around its names.
    ro->UpdateData(QStringLiteral("Customers,Cust_Move,Contact"),
                   QStringLiteral("Cust_ID , Cust_Move_ID,  Contact_ID "),
                   QVariantList{kzEncodeDelta(cust), QVariant(), kzEncodeDelta(contact)}, QString());
    // Cust_Move is absent because its element was null, and Contact still gets its own packet and
    // key. A null element therefore keeps its place in the lists and does not shift the ones after
    // it.
    EXPECT_EQ(statements, (QStringList{"insert Customers", "update Customers", "delete Customers", "update Contact"}));
    EXPECT_EQ(customers(), (QStringList{"A:Alpha:Road 1:1", "B:Beta 2:Road 2:2", "D:Delta:~:~"}));
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Contact where Contact_Name='Kim 2'")), 1);
}

TEST_P(UpdateDataTest, AFailingCallLeavesNothing)
{
    const QStringList before = customers();
    // A valid packet used as the first part of the failing calls. It inserts N and renames A, so
    // if a later table fails and the earlier work isn't undone, customers() differs from the list
    // taken before.
    const KzDeltaPacket good =
        DeltaBuilder({"Cust_ID", "Cust_Name"}).insert({"N", "New"}).modify({"A", "Alpha"}, {{"Cust_Name", "Changed"}});
    // N2 is acceptable by itself and B already exists from SetUp. The failure thus comes after one
    // insert of the same packet has succeeded, and N2 must disappear with it.
    const KzDeltaPacket duplicate = DeltaBuilder({"Cust_ID", "Cust_Name"}).insert({"N2", "x"}).insert({"B", "dup key"});
    const KzDeltaPacket contactNoKey = DeltaBuilder({"Contact_Name"}).remove({"Kim"});
    const KzDeltaPacket contactNullKey = DeltaBuilder({"Contact_ID"}).remove({QVariant()});
    struct Case
    {
        const char *name;
        QString tables;
        QString keys;
        QList<KzDeltaPacket> packets;
        // The exact text expected from the KzError, or nullptr where any KzError will do. It is
        // UTF-8 and is converted with fromUtf8 before the comparison.
        const char *message;
    };
    // The entries holding SQL would do visible damage if names were pasted into statements
    // unchecked. "Contact;delete from Customers" would empty the table, and the key
    // "Cust_ID=Cust_ID or 1=1--" would turn the update of A into one that matches every customer.
    const QList<Case> cases = {
        {"unknown table", "Customers,NoSuchTable", "Cust_ID,X_ID", {good, good}, "表NoSuchTable不存在！"},
        {"table name with SQL", "Customers,Contact;delete from Customers", "Cust_ID,Contact_ID", {good, good}, nullptr},
        {"key that is no column", "Customers", "NoSuchKey", {good}, nullptr},
        {"key name with SQL", "Customers", "Cust_ID=Cust_ID or 1=1--", {good}, nullptr},
        {"fewer keys than tables", "Customers,Contact", "Cust_ID", {good, contactNoKey}, nullptr},
        {"fewer packets than tables", "Customers,Contact", "Cust_ID,Contact_ID", {good}, nullptr},
        {"duplicate key on the second insert", "Customers", "Cust_ID", {duplicate}, nullptr},
        {"delete without key field",
         "Customers,Contact",
         "Cust_ID,Contact_ID",
         {good, contactNoKey},
         "主键字段不能为空！"},
        {"delete with a null key",
         "Customers,Contact",
         "Cust_ID,Contact_ID",
         {good, contactNullKey},
         "主键字段不能为空！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ro->UpdateData(c.tables, c.keys, c.packets, QString());
            ADD_FAILURE() << "accepted";
        } catch (const KzError &e) {
            if (c.message) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            }
        }
        // Checked after every case, which also keeps the cases independent: each one starts from
        // the same three customers and one contact as the first.
        EXPECT_EQ(customers(), before);
        EXPECT_EQ(db->count(QStringLiteral("select count(*) from Contact")), 1);
    }
    // A failed insert names its statement after the database's message.
    try {
        ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {duplicate}, QString());
    } catch (const KzError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("\rinsert into Customers"))) << e.message().toStdString();
    }
}

// Long deltas go out without waiting for each statement (in batches on
// PostgreSQL): a failure anywhere, in any batch, still undoes the whole call,
// names its statement, and leaves the engine ready for the next call.
TEST_P(UpdateDataTest, ALongDeltaFailingAnywhereLeavesNothingAndTheEngineGoesOn)
{
    const QStringList before = customers();
    const int rows = 600;
    // -1 matches no index, so that round is the successful control. The others put the duplicate
    // at the second row, at the 256th and 257th, further on, and at the last row, index 599. They
    // cover failures with little, much and nearly all of the delta already sent.
    for (const int failAt : {-1, 1, 255, 256, 300, rows - 1}) {
        SCOPED_TRACE(failAt);
        DeltaBuilder d({"Cust_ID", "Cust_Name"});
        for (int i = 0; i < rows; ++i)
            d.insert({i == failAt ? QStringLiteral("B") : QStringLiteral("L%1").arg(i), QStringLiteral("n")});
        try {
            ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {d.packet()}, QString());
            // Reached only if nothing was thrown, which is right just for the control round. The
            // catch block holds the opposite check, so either wrong outcome is reported.
            EXPECT_EQ(failAt, -1) << "a duplicate key was accepted";
        } catch (const KzError &e) {
            EXPECT_NE(failAt, -1) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("\rinsert into Customers"))) << e.message().toStdString();
        }
        // The failing row carries the key B, so the L rows are exactly the ones that were good.
        // With failAt 300, rows L0 to L299 come before the failure and the count must still be 0.
        const int expected = failAt == -1 ? rows : 0;
        EXPECT_EQ(db->count(QStringLiteral("select count(*) from Customers where Cust_ID like 'L%'")), expected);
        // The engine answers the next call as usual.
        ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                       {DeltaBuilder({"Cust_ID"}).remove({QStringLiteral("L0")}).packet()}, QString());
        // The call above removes L0 in both outcomes: after a success the row exists, after a
        // failure the key matches nothing and that must not raise an error. After a success L1 to
        // L599 are still there, and they go here in one delta of 599 deletes, so the next round
        // starts clean.
        if (failAt == -1) {
            ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {[&] {
                               DeltaBuilder gone({"Cust_ID"});
                               for (int i = 1; i < rows; ++i)
                                   gone.remove({QStringLiteral("L%1").arg(i)});
                               return gone.packet();
                           }()},
                           QString());
        }
        EXPECT_EQ(customers(), before);
    }
}

TEST_P(UpdateDataTest, KeyValuesAreBoundNotPasted)
{
    // Pasted between quotes, this key would give a condition that is true for every row and the
    // delete would empty the table. Bound as a value, it is merely a key no customer has. The
    // update after it tests the same for a modified row, and neither call may throw.
    ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                   {DeltaBuilder({"Cust_ID"}).remove({"X' or '1'='1"}).packet()}, QString());
    ro->UpdateData(
        QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
        {DeltaBuilder({"Cust_ID", "Cust_Name"}).modify({"Z' or 'a'='a", "n"}, {{"Cust_Name", "hacked"}}).packet()},
        QString());
    EXPECT_EQ(customers(), (QStringList{"A:Alpha:Road 1:1", "B:Beta:Road 2:2", "C:Gamma:Road 3:3"}));
}

TEST_P(UpdateDataTest, GuardedRowsChangedByAnotherUserFailTheWholeCall)
{
    DeltaBuilder seed({"Product_Num_ID", "Product_ID", "Product_Storage_ID", "Product_Num_Amount"});
    // One whole unit of the amount is 10000 money units, so 100000 is 10 and 50000 is 5. The final
    // query of this test relies on the same scale when it looks for 6 after writing 60000.
    seed.insert({"N1", "P1", "1", QVariant::fromValue(KzMoney::fromUnits(100000))});
    seed.insert({"N2", "P2", "1", QVariant::fromValue(KzMoney::fromUnits(50000))});
    ro->UpdateData(QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID"), {seed.packet()}, QString());

    // A second connection to the same database, playing the other user. Its change must be stored
    // before the stale packet is sent.
    auto other = db->connect();
    // The other user takes 3 from N1 first.
    other->UpdateData(QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID"),
                      {DeltaBuilder({"Product_Num_ID", "Product_Num_Amount"})
                           .modify({"N1", QVariant::fromValue(KzMoney::fromUnits(100000))},
                                   {{"Product_Num_Amount", QVariant::fromValue(KzMoney::fromUnits(70000))}})
                           .packet()},
                      QString());
    // This user still holds the old 10 for N1; its change of N2 must not stay either.
    DeltaBuilder stale({"Product_Num_ID", "Product_Num_Amount"});
    // N2 is placed first on purpose: its old amount of 5 is still correct, so its update succeeds
    // before N1 is refused. Only in this order does the test show that an update already made is
    // taken back.
    stale.modify({"N2", QVariant::fromValue(KzMoney::fromUnits(50000))},
                 {{"Product_Num_Amount", QVariant::fromValue(KzMoney::fromUnits(40000))}});
    stale.modify({"N1", QVariant::fromValue(KzMoney::fromUnits(100000))},
                 {{"Product_Num_Amount", QVariant::fromValue(KzMoney::fromUnits(90000))}});
    try {
        ro->UpdateData(QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID"), {stale.packet()}, QString());
        ADD_FAILURE() << "a stale amount was accepted";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据已被其他用户修改，请刷新后重试！"));
    }
    const KzDataPacket p =
        ro->GetData(QStringLiteral("select Product_Num_Amount from Product_Num order by Product_Num_ID"));
    ASSERT_EQ(p.rows.size(), 2);
    // N1 keeps the other user's 7 and neither 10 nor 9, while N2 is back at 5 and not at the 4
    // sent in the refused call.
    EXPECT_EQ(p.rows.at(0).at(0).value<KzMoney>(), KzMoney::fromUnits(70000));
    EXPECT_EQ(p.rows.at(1).at(0).value<KzMoney>(), KzMoney::fromUnits(50000));

    // With the current amount the change goes through.
    ro->UpdateData(QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID"),
                   {DeltaBuilder({"Product_Num_ID", "Product_Num_Amount"})
                        .modify({"N1", QVariant::fromValue(KzMoney::fromUnits(70000))},
                                {{"Product_Num_Amount", QVariant::fromValue(KzMoney::fromUnits(60000))}})
                        .packet()},
                   QString());
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Product_Num where Product_Num_Amount=6")), 1);
}

// An amount that statements computed (stock postings add and subtract) is
// still recognised as the old value the client read, on both kinds.
TEST_P(UpdateDataTest, GuardedAmountsComputedByStatementsStillMatchWhatWasRead)
{
    ro->UpdateData(QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID"),
                   {DeltaBuilder({"Product_Num_ID", "Product_Num_Amount"})
                        .insert({"N1", QVariant::fromValue(KzMoney::fromUnits(1000))})
                        .packet()},
                   QString());
    // The amount starts at 1000 units, which is 0.1, and becomes 0.1 + 0.2 + 0.0004 = 0.3004, or
    // 3004 units. In binary floating point 0.1 + 0.2 is not exactly 0.3, so a stored sum can
    // differ in its last digits from the amount the client sends back as the old value.
    ro->ExecSQL(QStringLiteral(
        "update Product_Num set Product_Num_Amount=Product_Num_Amount+0.2 where Product_Num_ID='N1'\ngo\n"
        "update Product_Num set Product_Num_Amount=Product_Num_Amount+0.0004 where Product_Num_ID='N1'\ngo"));
    const KzDataPacket read =
        ro->GetData(QStringLiteral("select Product_Num_Amount from Product_Num where Product_Num_ID='N1'"));
    ASSERT_EQ(read.rows.size(), 1);
    const KzMoney old = read.rows.at(0).at(0).value<KzMoney>();
    EXPECT_EQ(old, KzMoney::fromUnits(3004));
    // Sends back precisely the value that was read. If the comparison with the stored sum failed,
    // the call would be refused as changed by someone else, and the KzError would end the test.
    ro->UpdateData(QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID"),
                   {DeltaBuilder({"Product_Num_ID", "Product_Num_Amount"})
                        .modify({"N1", QVariant::fromValue(old)},
                                {{"Product_Num_Amount", QVariant::fromValue(KzMoney::fromUnits(5000))}})
                        .packet()},
                   QString());
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Product_Num where Product_Num_Amount=0.5")), 1);
}

TEST_P(UpdateDataTest, PacketsThatCannotBeReadAreRefused)
{
    // Each inner list is one call with a single element for the single table, so the counts agree
    // and the refusal must come from the element itself: a number, bytes that don't decode, and a
    // plain string.
    const QList<QVariantList> bad = {{QVariant(42)}, {QByteArray("not a packet")}, {QStringLiteral("text")}};
    for (const QVariantList &tables : bad) {
        EXPECT_THROW(ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), tables, QString()),
                     KzError);
    }
    EXPECT_EQ(customers().size(), 3);
}

namespace {

// The order must match the values returned by wideRow, position by position. Cust_ID has to stay
// first, because the comparison of stored rows drops the first column and looks up names at f + 1.
const QStringList kWideFields{"Cust_ID",      "Cust_Name", "Cust_Class",         "Cust_Integral", "Cust_RegTime",
                              "Cust_Demand1", "Cust_Memo", "Cust_NumberCustom1", "Cust_Address"};

// A row of every kind of value a delta carries, the awkward texts included;
// `n` varies it (and leaves some fields null, which changes the fields an
// insert writes).
KzRow wideRow(const QString &id, int n)
{
    static const QStringList texts{"客户\t甲", "line\nbreak\r\nend", "back\\slash \\N", "\\.",
                                   "",         "'quoted' \"too\"",   "普通文本"};
    const QVariant text = texts.at(n % texts.size());
    // The divisors differ so that nulls fall in changing combinations: row 0 has no name, class or
    // time, row 5 lacks just the name, row 7 has none missing. Days stop at 28 and hours at 23, so
    // every n gives a valid date and time. The money value is negative up to n = 8 (-1239 units)
    // and positive from n = 9 (11106 units). The length 6 for the bytes takes in the literal's
    // closing NUL, so a zero byte is stored too.
    return {id,
            n % 5 == 0 ? kzNull() : text,
            n % 3 == 0 ? kzNull() : QVariant(n - 50),
            QVariant::fromValue(KzMoney::fromUnits(qint64(n) * 12345 - 99999)),
            n % 4 == 0 ? kzNull() : QVariant(QDateTime(QDate(2024, 1 + n % 12, 1 + n % 28), QTime(n % 24, 7, 9))),
            QVariant(n % 2 == 0),
            n % 6 == 0 ? QVariant(QByteArray("\x01\x02\\x\t", 6)) : text,
            QVariant(n / 7.0),
            QStringLiteral("地址 %1").arg(n)};
}

} // namespace

// A long run of inserts is written differently from a row alone on
// PostgreSQL; what is stored must not differ: each row of a long delta is
// compared with the same row written by a call of its own. Rows of the long
// delta deleted or changed later in the same delta show that its order holds.
TEST_P(UpdateDataTest, ALongRunOfInsertsStoresWhatRowsWrittenAloneStore)
{
    const int rows = 150;
    DeltaBuilder many(kWideFields);
    for (int i = 0; i < rows; ++i) {
        // The number is padded to three digits, so that ordering by the text key is also ordering
        // by i. Without it M10 would sort before M2 and the rows of the two sets would no longer
        // line up by index.
        many.insert(wideRow(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), i));
        // Removing M005 right after M040 interrupts the inserts, as does the change of M007 after
        // M090. Both rows were inserted earlier in this same delta, so if those inserts were still
        // held back, the delete would find nothing and M005 would survive.
        if (i == 40)
            many.remove({QStringLiteral("M005")});
        if (i == 90)
            many.modify(wideRow(QStringLiteral("M007"), 7), {{"Cust_Name", "changed"}});
    }
    ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {many.packet()}, QString());
    for (int i = 0; i < rows; ++i) {
        ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                       {DeltaBuilder(kWideFields)
                            .insert(wideRow(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), i))
                            .packet()},
                       QString());
    }
    // Returns the rows of one set without their key, since M and S keys differ by design and
    // everything after them must be equal. In the pattern, %2 is replaced by the prefix and the
    // percent sign behind it remains as the SQL wildcard, giving 'S%'.
    const auto stored = [&](const char *prefix) {
        const KzDataPacket p = ro->GetData(QStringLiteral("select %1 from Customers where Cust_ID like '%2%' order by "
                                                          "Cust_ID")
                                               .arg(kWideFields.join(u','), QLatin1String(prefix)));
        QList<KzRow> out;
        for (KzRow row : p.rows) {
            row.removeFirst();
            out.append(row);
        }
        return out;
    };
    const QList<KzRow> alone = stored("S");
    QList<KzRow> together = stored("M");
    ASSERT_EQ(alone.size(), rows);
    ASSERT_EQ(together.size(), rows - 1); // M005 was deleted
    // Puts the row written alone into the gap left by M005, so index i means the same n in both
    // lists again. Row 5 is then compared with itself and proves nothing; its absence was
    // established by the size check.
    together.insert(5, alone.at(5));
    EXPECT_EQ(together.at(7).at(0).toString(), QStringLiteral("changed"));
    // The changed name has just been verified, so it is replaced by the original one. The loop can
    // then still compare the other fields of row 7, which the modification was not meant to touch.
    together[7][0] = alone.at(7).at(0);
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE(i);
        for (qsizetype f = 0; f < alone.at(i).size(); ++f) {
            const QVariant &a = alone.at(i).at(f);
            const QVariant &t = together.at(i).at(f);
            // Nullness is compared separately from the value, so that a null stored in one way of
            // writing and an empty or zero value in the other is reported as a difference of its
            // own.
            EXPECT_EQ(kzIsNull(a), kzIsNull(t)) << kWideFields.at(f + 1).toStdString();
            EXPECT_TRUE(a == t) << kWideFields.at(f + 1).toStdString() << ": " << a.toString().toStdString() << " / "
                                << t.toString().toStdString();
        }
    }
}

// Wherever a row of a long run of inserts fails, the call fails with the
// message that row gives written alone (its statement after it), and nothing
// of the call stays, the other table's rows and the changes before the run
// included.
TEST_P(UpdateDataTest, ALongRunFailingAtOneRowFailsAsThatRowAlone)
{
    const int rows = 1000;
    struct Case
    {
        const char *name;
        int failAt;
        KzRow failing;       // the row written at failAt
        QList<KzRow> before; // rows the failing row needs written first when alone
    };
    // Apart from the row with key B, the failing rows use keys starting with L, so undo can remove
    // them on a database that accepts them. In the second case L0010 is first written at index 10
    // and again at 700; written alone it would be no duplicate, which is why its earlier row is
    // listed as needed beforehand. Index 999 is the last row of the run.
    const QList<Case> cases = {
        {"a key already stored", 500, wideRow("B", 500), {}},
        {"a key earlier in the same run", 700, wideRow("L0010", 700), {wideRow("L0010", 10)}},
        {"a text that is no number", 999, {"L0999", "x", "no number"}, {}},
        {"a text with a NUL character", 8, {"L0008", QStringLiteral("a%1b").arg(QChar(0))}, {}},
        {"a text longer than its column", 300, {"L0300", QString(300, u'长')}, {}},
    };
    // Gives the message of the failed call, or an empty string if it went through. Comparing the
    // results for the single row and the long run therefore also demands that both succeed or both
    // fail.
    const auto messageOf = [&](const QList<KzDeltaPacket> &packets, const QString &tables) {
        try {
            ro->UpdateData(tables, QStringLiteral("Contact_ID,Cust_ID"), packets, QString());
        } catch (const KzError &e) {
            return e.message();
        }
        return QString();
    };
    const QStringList before = customers();
    // What a call that did not fail (SQLite keeps longer texts) wrote goes
    // before the next call.
    const auto undo = [&] {
        // Covers everything the two calls of a case can write: the contact K2, the L rows and the
        // new name of A. After a failed call these statements have nothing to change, so undo can
        // run in either outcome.
        ro->ExecSQL(QStringLiteral("delete from Contact where Contact_ID='K2'\r\ngo"));
        ro->ExecSQL(QStringLiteral("delete from Customers where Cust_ID like 'L%'\r\ngo"));
        ro->ExecSQL(QStringLiteral("update Customers set Cust_Name='Alpha' where Cust_ID='A'\r\ngo"));
        ASSERT_EQ(customers(), before);
    };
    const KzDeltaPacket contact = DeltaBuilder({"Contact_ID", "Cust_ID", "Contact_Name"}).insert({"K2", "A", "Kay"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeltaBuilder alone(kWideFields);
        for (const KzRow &row : c.before)
            alone.insert(row);
        alone.insert(c.failing);
        // The database itself supplies the expected text, so the test needs no wording for each
        // kind of engine. The contact packet is sent along here too, to keep both calls alike in
        // their tables and keys.
        const QString expected = messageOf({contact, alone.packet()}, QStringLiteral("Contact,Customers"));
        undo();

        DeltaBuilder run(kWideFields);
        // A change ahead of the inserts, in the same packet. When the run fails, A must be called
        // Alpha again, which the comparison with before verifies.
        run.modify({"A", "Alpha"}, {{"Cust_Name", "changed first"}});
        for (int i = 0; i < rows; ++i)
            run.insert(i == c.failAt ? c.failing : wideRow(QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0')), i));
        EXPECT_EQ(messageOf({contact, run.packet()}, QStringLiteral("Contact,Customers")).toStdString(),
                  expected.toStdString());
        // An empty message means this engine accepted the row, as can happen with the overlong
        // text, and then the rows are rightly stored. The check that nothing stayed applies only
        // where the call failed.
        if (!expected.isEmpty()) {
            EXPECT_EQ(customers(), before);
            EXPECT_EQ(db->count(QStringLiteral("select count(*) from Contact")), 1);
        }
        undo();
    }
}

// Tests declared with TEST_P need the suite to be instantiated with parameters before they run, so
// this line has to name the same fixture as the tests above.
KZ_ENGINE_KINDS(UpdateDataTest);

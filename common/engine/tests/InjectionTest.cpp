/*
 * Sends requests with SQL hidden in their names and values to one engine, for either kind of
 * database. A table of payloads pairs each call with the outcome it must have, and a loop runs
 * them in order. After each call the rows of three tables are counted over the plain connection
 * and compared with counts taken beforehand. The payloads share one database, so rows lost to one
 * of them would fail the later ones too.
 */
#include <gtest/gtest.h>

#include "DeltaBuilder.h"
#include "EngineTestDb.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"

class InjectionTest : public EngineKindTest
{
};

namespace {

// The query has no condition of its own, so a filter that was dropped or widened would bring back
// the fixture rows.
const QString kQuery = QStringLiteral("select * from Saleback_Order_Detail @where");

struct Payload
{
    const char *name;
    // Returns normally, or throws KzError when the engine refuses and std::runtime_error when a
    // value matched rows.
    std::function<void(TKzRemoteObject &)> call;
    bool refused;  // an error is expected; otherwise the text is taken as a value
    int rows = -1; // for reads taken as values: the rows expected
};

} // namespace

// Attempts to smuggle SQL in through every part of a request: each is
// refused with an error or handled as a plain value, and nothing changes.
TEST_P(InjectionTest, RequestsCannotChangeTheSql)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect();
    ro->UpdateData(
        QStringLiteral("Saleback_Order_Detail"), QStringLiteral("Saleback_Order_Detail_ID"),
        {DeltaBuilder({"Saleback_Order_Detail_ID", "Product_ID"}).insert({"D1", "P1"}).insert({"D2", "P2"}).packet()},
        QString());
    // A query of the table that takes a custom placeholder the program does not know.
    db.exec(QStringLiteral("insert into SQLText (QueryName, SQLText, AccessText) values ('Hand_Query', "
                           "'select * from Saleback_Order_Detail where Product_ID=&Id', "
                           "'select * from Saleback_Order_Detail where Product_ID=&Id')"));
    // Connected again so that the engine under test starts with the Hand_Query row already stored.
    ro = db.connect();

    // The leading quote would close a text literal, and the trailing dashes would comment out
    // whatever follows.
    const QString drop = QStringLiteral("'; delete from Saleback_Order_Detail; --");
    const QString raw = QString::fromLatin1(RawValueMarker);
    // None of the values passed here is a stored Product_ID, so the right answer has no rows. If
    // P1' or '1'='1 were pasted in as text, the condition would be true for both D1 and D2.
    auto read = [](QVariantList params, QVariantList values) {
        return [=](TKzRemoteObject &r) {
            const KzDataPacket p = r.GetData(kQuery, params, values, QString(), QVariant());
            if (p.rows.size() > 0)
                throw std::runtime_error(std::to_string(p.rows.size()) + " rows");
        };
    };
    // Ignores the rows, as its payloads are all expected to raise an error.
    auto count = [](QVariantList params, QVariantList values) {
        return [=](TKzRemoteObject &r) { r.GetData(kQuery, params, values, QString(), QVariant()); };
    };
    // D1 exists, so a delete that went through would lower the count of details by one.
    auto update = [](QString tables, QString keys) {
        return [=](TKzRemoteObject &r) {
            r.UpdateData(tables, keys, {DeltaBuilder({"Saleback_Order_Detail_ID"}).remove({"D1"}).packet()}, QString());
        };
    };
    const QList<Payload> payloads = {
        {"parameter name with a condition", count({"Product_ID=Product_ID or 1=1 --"}, {"x"}), true},
        {"parameter name with a statement", count({"Product_ID; delete from Saleback_Order_Detail; --"}, {"x"}), true},
        {"parameter name with a bracket", count({"Product_ID) or (1=1"}, {"x"}), true},
        {"parameter name with a quote", count({"Product_ID'"}, {"x"}), true},
        {"value with a quote", read({"Product_ID"}, {"P1' or '1'='1"}), false},
        {"value with a statement", read({"Product_ID"}, {QVariant(drop)}), false},
        {"like value with wildcards and quotes", read({"%Product_ID%"}, {"' or ''='"}), false},
        {"in-list value with a statement", count({"Product_IDin"}, {"'P1'); delete from Saleback_Order_Detail; --"}),
         true},
        {"raw marker inside a value",
         read({"Product_ID"}, {QVariant(QStringLiteral("P1") + raw + QStringLiteral("1 or 1=1"))}), false},
        {"raw expression with a statement",
         count({"Product_ID"}, {QVariant(raw + QStringLiteral("1; delete from Saleback_Order_Detail"))}), true},
        {"undeclared custom placeholder",
         [](TKzRemoteObject &r) {
             // Pasted in for &Id, this value would make the condition Product_ID='P1' or 1=1,
             // which holds for every row.
             r.GetData(QStringLiteral("Hand_Query"), {}, {}, QStringLiteral("&Id"), QVariantList{"'P1' or 1=1"});
         },
         true},
        {"custom placeholder with a statement",
         [&](TKzRemoteObject &r) {
             r.GetData(QStringLiteral("Hand_Query"), {}, {}, QStringLiteral("&Id"), QVariantList{QVariant(drop)});
         },
         true},
        {"table name with a statement", update("Saleback_Order_Detail;delete from Lookup", "Saleback_Order_Detail_ID"),
         true},
        {"quoted table name", update("\"Saleback_Order_Detail\"", "Saleback_Order_Detail_ID"), true},
        {"table the database lacks", update("pg_class", "oid"), true},
        {"key name with a condition",
         update("Saleback_Order_Detail", "Saleback_Order_Detail_ID=Saleback_Order_Detail_ID or 1=1 --"), true},
        {"key name with a statement", update("Saleback_Order_Detail", "Saleback_Order_Detail_ID;delete from Lookup"),
         true},
        {"key that is another column", update("Saleback_Order_Detail", "No_Such_Column"), true},
    };
    // Taken after the fixtures are in, so the Hand_Query row belongs to the baseline.
    const qint64 details = db.count(QStringLiteral("select count(*) from Saleback_Order_Detail"));
    const qint64 lookups = db.count(QStringLiteral("select count(*) from Lookup"));
    const qint64 queries = db.count(QStringLiteral("select count(*) from SQLText"));
    for (const Payload &p : payloads) {
        SCOPED_TRACE(p.name);
        bool threw = false;
        try {
            // One engine serves the whole list, so a refusal must also leave it able to take the
            // next payload.
            p.call(*ro);
        } catch (const KzError &e) {
            threw = true;
            EXPECT_FALSE(e.message().isEmpty());
        } catch (const std::runtime_error &e) {
            ADD_FAILURE() << "the value changed the query: " << e.what();
        }
        // Checked both ways: a payload let through that should be refused fails, and so does a
        // plain value that raises an error.
        EXPECT_EQ(threw, p.refused);
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Saleback_Order_Detail")), details);
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Lookup")), lookups);
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from SQLText")), queries);
    }
}

KZ_ENGINE_KINDS(InjectionTest);

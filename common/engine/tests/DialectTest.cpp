/*
 * Runs the same requests on SQLite and PostgreSQL and expects the same answer, or the refusal
 * named for that database. The read test goes through the shared table in DialectCases.h, using a
 * query stored by name; the write test sends inserts through UpdateData and reads the amounts
 * back. A last test, outside the parameterized suite, checks the permissions of a new SQLite file.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "DeltaBuilder.h"
#include "DialectCases.h"
#include "EngineTestDb.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"

// The same request gives the same answer on SQLite and PostgreSQL (the
// server's tests run the same table over TCP).
class DialectTest : public EngineKindTest
{
};

TEST_P(DialectTest, SameRequestSameAnswer)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    // The same text goes into SQLText and AccessText, so whichever column the engine reads for a
    // database, it runs the same query.
    db.exec(QStringLiteral("insert into SQLText (QueryName, SQLText, AccessText) values ('%1', '%2', '%2')")
                .arg(dialectcases::kQueryName, dialectcases::kQueryText));
    for (const QString &sql : dialectcases::fixtureSql())
        db.exec(sql);
    auto ro = db.connect();
    for (const dialectcases::Case &c : dialectcases::cases()) {
        SCOPED_TRACE(c.name);
        const QString expectedError = GetParam() == TKzDBType::ADO ? c.pgError : c.liteError;
        QStringList ids;
        QString error;
        // An error is kept as text instead of ending the test, so the remaining cases still run
        // and an unexpected message is printed under the name of its case.
        try {
            const KzDataPacket p = ro->GetData(dialectcases::kQueryName, c.params, c.values, QString(), QVariant());
            for (const KzRow &row : p.rows)
                ids << row.at(0).toString();
        } catch (const KzError &e) {
            error = e.message();
        }
        if (expectedError.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            // The order counts too: the stored query sorts by Cust_ID, and the ids in the table
            // are written in that order.
            EXPECT_EQ(ids, c.ids);
        } else {
            EXPECT_TRUE(error.contains(expectedError)) << error.toStdString();
        }
    }
}

// Writes meet the same rules as reads: a cut text or lost cents never reach
// the database.
TEST_P(DialectTest, WritesRefuseCutTextsAndInexactMoney)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect();
    // Each call builds a new delta holding one inserted row, so a refused save leaves nothing
    // behind for the next one.
    auto save = [&](const QString &id, const QVariant &name, const QVariant &money) {
        DeltaBuilder delta({"Cust_ID", "Cust_Name", "Cust_Integral"});
        ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                       {delta.insert({id, name, money}).packet()}, QString());
    };
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_THROW(save(QStringLiteral("N1"), nul, QVariant()), KzError);
    const KzMoney huge = KzMoney::fromUnits(9007199254740993LL);
    // The amount is 900,719,925,474.0993. SQLite has to refuse it, while PostgreSQL has to store
    // it and return it to the last decimal.
    if (GetParam() == TKzDBType::Jet) {
        EXPECT_THROW(save(QStringLiteral("N2"), QStringLiteral("x"), QVariant::fromValue(huge)), KzError);
        // A thrown error alone would not prove that nothing was written, so the rows are counted
        // as well.
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_ID in ('N1','N2')")), 0);
    } else {
        save(QStringLiteral("N2"), QStringLiteral("x"), QVariant::fromValue(huge));
        const KzDataPacket p = ro->GetData(QStringLiteral("select Cust_Integral from Customers where Cust_ID='N2'"));
        EXPECT_EQ(p.rows.first().at(0).value<KzMoney>(), huge);
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_ID='N1'")), 0);
    }
    // The largest amounts a REAL holds exactly still go through.
    const KzMoney large = KzMoney::fromUnits(12345678901234LL); // 1,234,567,890.1234
    // These 14 significant digits are within the 15 that a double carries through unchanged, so
    // SQLite must return them exactly too.
    save(QStringLiteral("N3"), QStringLiteral("y"), QVariant::fromValue(large));
    const KzDataPacket p = ro->GetData(QStringLiteral("select Cust_Integral from Customers where Cust_ID='N3'"));
    EXPECT_EQ(p.rows.first().at(0).value<KzMoney>(), large);
}

KZ_ENGINE_KINDS(DialectTest);

// A single-user database file made by the creator is its owner's alone.
TEST(DatabaseFileTest, ANewSQLiteFileIsReadableByItsOwnerOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KzData.kz"));
    kzCreateDatabase(TKzDBType::Jet, file, QString());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions p = QFile::permissions(file);
    // Masking with the six group and other bits must leave nothing; a single one of them set fails
    // the test.
    EXPECT_EQ(p & others, QFile::Permissions());
    EXPECT_TRUE(p.testFlag(QFile::ReadOwner) && p.testFlag(QFile::WriteOwner));
}

#include <gtest/gtest.h>

#include "EngineTestDb.h"
#include "common/engine/TKzDataBase.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

// A read answered as packet bytes is written straight from the PostgreSQL
// result; its bytes must be exactly those of the columns the same read fills,
// encoded, for every kind of column and value.
class PacketStraightFromResultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        db = std::make_unique<EngineTestDb>(TKzDBType::ADO, EngineTestDb::Empty);
        db->exec(QStringLiteral(
            "create table Mixed (Id integer primary key, Small smallint, Big bigint, Flag boolean, Ratio float8, "
            "Amount numeric(19,4), Day date, Clock time, Stamp timestamp, Name varchar(20), Note text, "
            "Picture bytea, Secret varchar(40))"));
        db->exec(QStringLiteral(
            "insert into Mixed values "
            "(1, 7, 9000000000, true, 0.25, 12345.6789, '2010-08-25', '13:45:07', '2010-08-25 13:45:07.5', "
            "'张三', '备注 ''引号''', '\\x00ff10', 'pw1'),"
            // every column null but the key
            "(2, null, null, null, null, null, null, null, null, null, null, null, null),"
            // empty texts and blob, negative and tiny amounts, edge numbers
            "(3, -32768, -9223372036854775808, false, -1e300, -0.0001, '1899-12-30', '00:00:00', "
            "'1900-01-01 00:00:00', '', '', '\\x', ''),"
            // a date beyond the packet's range goes the long way
            "(4, 32767, 0, false, 0, 99999999999999.9999, '9999-12-31', '23:59:59.999', '0100-01-01 00:00:00', "
            "'x', repeat('长', 300), decode(repeat('ab', 200), 'hex'), null)"));
        base = std::make_unique<TKzDataBase>(KzDialect::PostgreSQL);
        base->ConnectDB(db->connStr());
    }

    std::unique_ptr<EngineTestDb> db;
    std::unique_ptr<TKzDataBase> base;
};

TEST_F(PacketStraightFromResultTest, BytesAreThoseOfTheColumnsEncoded)
{
    struct Case
    {
        const char *name;
        QString sql;
    };
    const QList<Case> cases{
        {"every column", QStringLiteral("select * from Mixed order by Id")},
        {"no rows", QStringLiteral("select * from Mixed where Id < 0")},
        {"texts cast", QStringLiteral("select Id, Amount::text as T, Day::text as D from Mixed order by Id")},
        {"two statements, the last answers", QStringLiteral("select 1; select Name, Note from Mixed order by Id")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray viaColumns = kzEncodePacket(base->query(c.sql));
        EXPECT_EQ(base->queryPacket(c.sql, {}, false), viaColumns);
        // A kept statement (prepared on the second run of the text) answers alike.
        for (int run = 0; run < 2; ++run)
            EXPECT_EQ(base->queryPacket(c.sql, {}, true), viaColumns) << "run " << run;
    }
}

TEST_F(PacketStraightFromResultTest, DroppedFieldsAreLeftOutAsIfRemovedFromTheColumns)
{
    const QString sql = QStringLiteral("select * from Mixed where Id > $1 order by Id");
    KzDataPacket p = base->query(sql, {1});
    const int secret = p.fieldIndex(QStringLiteral("Secret"));
    ASSERT_GE(secret, 0);
    p.fields.removeAt(secret);
    p.rows.removeColumn(secret);
    const auto dropSecret = [](const QString &name) {
        return name.compare(QLatin1String("secret"), Qt::CaseInsensitive) == 0;
    };
    EXPECT_EQ(base->queryPacket(sql, {1}, false, dropSecret), kzEncodePacket(p));
    const KzDataPacket back = kzDecodeDataPacket(base->queryPacket(sql, {1}, false, dropSecret));
    EXPECT_LT(back.fieldIndex(QStringLiteral("Secret")), 0);
    EXPECT_EQ(back.rows.size(), 3);
}

TEST_F(PacketStraightFromResultTest, AFailingReadRaisesTheDatabaseError)
{
    EXPECT_THROW(base->queryPacket(QStringLiteral("select * from NoSuchTable"), {}, false), KzError);
    // The connection stays usable.
    EXPECT_EQ(kzDecodeDataPacket(base->queryPacket(QStringLiteral("select Id from Mixed"), {}, false)).rows.size(), 4);
}

// A large answer is noted, so that the server keeps its memory warm for the
// next one; small answers are not.
TEST_F(PacketStraightFromResultTest, LargeAnswersAreNoted)
{
    const quint64 before = kzLargeAnswersNoted();
    EXPECT_EQ(kzDecodeDataPacket(base->queryPacket(QStringLiteral("select * from Mixed"), {}, false)).rows.size(), 4);
    EXPECT_EQ(kzLargeAnswersNoted(), before);
    const QString large =
        QStringLiteral("select repeat('x', %1) as Big, Id from Mixed where Id = 1").arg(kzLargeAnswerBytes);
    const QByteArray packet = base->queryPacket(large, {}, false);
    EXPECT_GE(packet.size(), kzLargeAnswerBytes);
    EXPECT_EQ(kzLargeAnswersNoted(), before + 1);
}

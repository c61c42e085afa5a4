#include <gtest/gtest.h>

#include <QDateTime>

#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzMoney.h"
#include "common/types/KzWallClock.h"

namespace {

// The value of row `row` of a column of `type`: texts repeat at first and are
// all distinct later, so a column holding texts once gives that up midway.
QVariant valueOf(KzFieldType type, int row)
{
    switch (type) {
    case KzFieldType::String:
        if (row % 11 == 0)
            return QStringLiteral("");
        return row < 3000 ? QStringLiteral("城市%1").arg(row % 5) : QStringLiteral("客户名称 %1 号").arg(row);
    case KzFieldType::Blob: return QByteArray(row % 9, char(row));
    case KzFieldType::Integer: return row % 2 ? row : -row;
    case KzFieldType::Largeint: return qint64(row) * 3000000000LL;
    case KzFieldType::Boolean: return row % 3 == 0;
    case KzFieldType::Float: return row * 0.25;
    case KzFieldType::Currency: return QVariant::fromValue(KzMoney::fromUnits(qint64(row) * 12345 - 7));
    default: return kzWallClock(QDate(2010, 1, 1).addDays(row % 4000), QTime(8, 0).addSecs(row % 3600));
    }
}

// Runs of nulls as long as the bitmap's bytes and the end offsets' blocks
// make interesting (within a byte, a whole byte, across one, across blocks),
// each followed by a few values.
struct Run
{
    int nulls;
    int values;
};
const std::vector<Run> kRuns = {{1, 1},     {7, 2}, {8, 1},    {9, 3},    {2, 0},     {15, 1},   {16, 5},
                                {17, 1},    {0, 7}, {255, 1},  {256, 2},  {257, 1},   {63, 300}, {1, 1},
                                {5000, 40}, {3, 2}, {1000, 1}, {0, 9000}, {70000, 1}, {12, 0}};

struct Filled
{
    KzDataPacket one;  // every null appended by itself
    KzDataPacket runs; // each run of nulls appended at once
};

Filled fill(KzFieldType type, qsizetype expectedRows)
{
    Filled f;
    KzFieldDef field;
    field.name = QStringLiteral("F");
    field.type = type;
    f.one.fields = f.runs.fields = {field};
    f.one.rows.beginColumns({type}, expectedRows);
    f.runs.rows.beginColumns({type}, expectedRows);
    KzRowColumn &one = f.one.rows.fill(0);
    KzRowColumn &runs = f.runs.rows.fill(0);
    int row = 0;
    for (const Run &run : kRuns) {
        for (int i = 0; i < run.nulls; ++i) {
            one.appendNull();
            f.one.rows.endRow();
            f.runs.rows.endRow();
        }
        runs.appendNulls(run.nulls);
        for (int i = 0; i < run.values; ++i, ++row) {
            const QVariant v = valueOf(type, row);
            one.appendVariant(v);
            runs.appendVariant(v);
            f.one.rows.endRow();
            f.runs.rows.endRow();
        }
    }
    return f;
}

} // namespace

// A column given its nulls a run at a time holds what it holds given them
// one by one: every cell reads back the same, and the packet's bytes agree.
TEST(KzRowColumnNullRun, RunsOfNullsLeaveTheColumnAsSingleNullsDo)
{
    const QList<KzFieldType> types = {KzFieldType::String,   KzFieldType::Blob,    KzFieldType::Integer,
                                      KzFieldType::Largeint, KzFieldType::Boolean, KzFieldType::Float,
                                      KzFieldType::Currency, KzFieldType::DateTime};
    for (const KzFieldType type : types) {
        for (const qsizetype expected : {qsizetype(0), qsizetype(100000)}) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << ", rows expected " << expected);
            const Filled f = fill(type, expected);
            const KzRowColumn *one = f.one.rows.column(0);
            const KzRowColumn *runs = f.runs.rows.column(0);
            ASSERT_TRUE(one && runs);
            ASSERT_EQ(runs->count, one->count);
            ASSERT_EQ(f.runs.rows.size(), f.one.rows.size());
            for (qsizetype r = 0; r < one->count; ++r) {
                ASSERT_EQ(runs->isNull(r), one->isNull(r)) << "row " << r;
                ASSERT_EQ(runs->value(r), one->value(r)) << "row " << r;
            }
            EXPECT_EQ(kzEncodePacket(f.runs), kzEncodePacket(f.one));
        }
    }
}

// A run of no nulls changes nothing.
TEST(KzRowColumnNullRun, AnEmptyRunAppendsNothing)
{
    KzDataPacket p;
    p.rows.beginColumns({KzFieldType::Integer});
    KzRowColumn &c = p.rows.fill(0);
    c.appendNulls(0);
    c.appendNulls(-3);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.nulls.size(), 0);
}

#include <gtest/gtest.h>

#include "common/dataset/tests/DataSetFixture.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzVariant.h"

namespace {

// The loaded rows are shared with the packet they came from: changes of the
// dataset (edits, inserts, deletes, mirrored changes, merges) never show in
// the packet, and the packet's bytes stay as they were.
TEST(KzDataSetStorage, ChangesNeverReachTheLoadedPacket)
{
    const KzDataPacket packet = kzDecodeDataPacket(kzEncodePacket(sampleCustomers()));
    const QByteArray before = kzEncodePacket(packet);
    KzDataSet ds;
    ds.setData(packet);
    ds.Edit();
    ds.FieldByName(QStringLiteral("Cust_Name")).setAsString(QStringLiteral("改名"));
    ds.Post();
    ds.Next();
    ds.Delete();
    ds.Append();
    ds.FieldByName(QStringLiteral("Cust_ID")).setAsString(QStringLiteral("E"));
    ds.Post();
    ds.First();
    ds.ModifyUnlogged({{QStringLiteral("Qty"), 99}});
    ds.MergeChangeLog();
    EXPECT_EQ(kzEncodePacket(packet), before);

    const KzDataPacket now = ds.data();
    ASSERT_EQ(now.rows.size(), 4);
    EXPECT_EQ(now.rows.cell(0, 1), QStringLiteral("改名"));
    EXPECT_EQ(now.rows.cell(0, 3), 99);
    EXPECT_EQ(now.rows.cell(1, 0), QStringLiteral("C"));
    EXPECT_EQ(now.rows.cell(3, 0), QStringLiteral("E"));
    EXPECT_TRUE(kzIsNull(now.rows.cell(3, 2)));
}

// A row read in place and a row with values of its own answer alike, through
// edits undone, a copy with the change log and a copy without.
TEST(KzDataSetStorage, RowsReadInPlaceAndChangedRowsAgree)
{
    KzDataSet ds;
    ds.setData(kzDecodeDataPacket(kzEncodePacket(sampleCustomers())));
    ds.Edit();
    ds.FieldByName(QStringLiteral("Qty")).setAsInteger(5);
    ds.Post();
    ds.Edit();
    ds.FieldByName(QStringLiteral("Qty")).setAsInteger(3); // back to the loaded value
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.Last();
    ds.Edit();
    ds.FieldByName(QStringLiteral("Amount")).Clear();
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Amount")).OldValue().value<KzMoney>(), KzMoney::fromUnits(-5000));

    KzDataSet withLog, plain;
    withLog.CopyFrom(ds, true);
    plain.CopyFrom(ds, false);
    EXPECT_EQ(kzEncodeDelta(withLog.Delta()), kzEncodeDelta(ds.Delta()));
    EXPECT_EQ(plain.ChangeCount(), 0);
    EXPECT_EQ(kzEncodePacket(plain.data()), kzEncodePacket(ds.data()));
    ds.CancelUpdates();
    EXPECT_EQ(kzEncodePacket(ds.data()), kzEncodePacket(kzDecodeDataPacket(kzEncodePacket(sampleCustomers()))));
    withLog.Last();
    EXPECT_TRUE(withLog.FieldByName(QStringLiteral("Amount")).IsNull());
}

} // namespace

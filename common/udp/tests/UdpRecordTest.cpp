/*
 * Pins down the byte formats beneath the UDP exchange: the datagram header, the 10-byte extended
 * numbers, the record stream with its packed form, and code page 936 text. Expected bytes are
 * assembled by hand from small helpers and compared with what the code writes, then read back to
 * check the other direction. Damaged or unsupported input must raise KzError, apart from short
 * datagrams and text decoded with an ok flag, which report failure through a bool.
 */
#include <gtest/gtest.h>

#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/udp/KzExtended.h"
#include "common/udp/KzUdpText.h"
#include "common/udp/TDBService.h"
#include "common/udp/TDataHead.h"

#include <QRandomGenerator>

namespace {

// Spaces in the text only group the bytes by field.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// One length byte followed by the characters, so it holds at most 255 of them.
QByteArray shortString(const QByteArray &s)
{
    return char(s.size()) + s;
}

// The tail every record ends with when its lists are empty and DBResult is empty.
QByteArray emptyTail()
{
    // In each list entry the second byte is the item count, here 0. The DBResult entry takes the
    // first 12 bytes (1 + 8 + 3); tests cut it off with mid(12) to put another value in its place.
    return shortString("DBResult") + hex("02ff 0d") + shortString("Params") + hex("0200") + shortString("ParamValues")
        + hex("0200") + shortString("CustomParamValues") + hex("0200") + shortString("DataTables") + hex("0200")
        + hex("0000");
}

// The signature, then the class name and an empty name, both with a length byte in front.
QByteArray head()
{
    return QByteArray("TPF0") + shortString("TDBService") + shortString("");
}

} // namespace

TEST(TDataHead, WritesElevenBytesAndTheData)
{
    TDataHead h;
    // Every byte of the multi-byte numbers differs, so a swapped order or shifted offset shows:
    // 0x0102 must come out as 02 01.
    h.PackCount = 0x0102;
    h.PackCurrentCount = 0x0304;
    h.ThreadID = 0xA1B2C3D4;
    h.Command = TDataHead::MiddleChunk;
    h.setPayload("xyz");
    EXPECT_EQ(h.GetBytes(), hex("0201 0300 0403 d4c3b2a1 05") + "xyz");

    TDataHead back;
    // The extra text lands in Data, but PackSize is 3, so payload() still returns just "xyz".
    ASSERT_TRUE(back.GetbyData(h.GetBytes() + "trailing"));
    EXPECT_EQ(back.PackCount, 0x0102);
    EXPECT_EQ(back.PackSize, 3);
    EXPECT_EQ(back.PackCurrentCount, 0x0304);
    EXPECT_EQ(back.ThreadID, 0xA1B2C3D4u);
    EXPECT_EQ(back.Command, TDataHead::MiddleChunk);
    EXPECT_EQ(back.payload(), "xyz");
    EXPECT_EQ(back.Data, "xyztrailing");
}

TEST(TDataHead, ShortDatagramsChangeNothingAndResetKeepsSessionAndCommand)
{
    TDataHead h;
    h.ThreadID = 7;
    h.Command = TDataHead::Hello;
    h.PackCount = 3;
    h.setPayload("ab");
    EXPECT_FALSE(h.GetbyData(QByteArray(10, '\x01')));
    EXPECT_EQ(h.PackCount, 3);
    // Eleven zero bytes are accepted and overwrite every field with 0, so the values are set again
    // before Reset is tried.
    EXPECT_TRUE(h.GetbyData(QByteArray(11, '\0') + "")); // exactly a header
    h.PackCount = 3;
    h.ThreadID = 7;
    h.Command = TDataHead::Hello;
    h.Reset();
    EXPECT_EQ(h.PackCount, 0);
    EXPECT_EQ(h.PackSize, 0);
    EXPECT_TRUE(h.Data.isEmpty());
    EXPECT_EQ(h.ThreadID, 7u);
    EXPECT_EQ(h.Command, TDataHead::Hello);
    // A PackSize beyond the bytes present, or beyond one chunk, is not sound.
    TDataHead lying;
    // PackSize claims 5 bytes while only the 2 of "ab" follow.
    lying.GetbyData(hex("0100 0500 0100 00000000 04") + "ab");
    EXPECT_FALSE(lying.sizeIsSound());
}

TEST(KzExtended, KnownBytesAndRoundTrips)
{
    // Eight bytes of mantissa with an explicit leading 1 bit, then sign and exponent, all
    // little-endian. 1.0 has exponent 0x3FFF, the bias itself; 2.69 is 1.345 * 2, so its exponent
    // is 0x4000.
    const KzExtendedBytes one = kzDoubleToExtended(1.0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(one.data()), 10), hex("0000000000000080 ff3f"));
    const KzExtendedBytes version = kzDoubleToExtended(2.69);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(version.data()), 10), hex("00285c8fc2f528ac 0040"));
    // 4.9e-324 and 1.5e-310 are subnormal doubles, which the wider exponent range stores as normal
    // numbers and which must shrink back exactly.
    for (double v : {0.0, -0.0, 2.69, -1e300, 4.9e-324, 1.5e-310, 45678.123456789, 1e308})
        EXPECT_EQ(kzExtendedToDouble(kzDoubleToExtended(v)), v) << v;
    EXPECT_TRUE(std::isinf(kzExtendedToDouble(kzDoubleToExtended(INFINITY))));
    // A value beyond the double range reads as infinity, never as garbage.
    KzExtendedBytes huge{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F};
    // Exponent 0x7FFE is still a finite extended number, but far above the largest double.
    EXPECT_TRUE(std::isinf(kzExtendedToDouble(huge)));
}

TEST(TDBService, GetDataRequestBytes)
{
    TDBService r;
    r.ProcName = KzUdpProc::GetData;
    r.QueryName = QStringLiteral("LoginDM_UserList");
    r.Params = {QStringLiteral("Dept_ID"), kzNull()};
    r.ParamValues = {QStringLiteral("中"), 300};
    // Empty text fields such as ClientID are not written, whereas DBResult and the four lists
    // appear even when empty. Lengths and numbers can be followed in the bytes: 0x10 is the 16
    // letters of LoginDM_UserList, 2c01 is 300, and 2d4e is the single character U+4E2D after its
    // count of 1.
    const QByteArray expected = head() + shortString("ProcName") + hex("06 07") + "GetData" + shortString("QueryName")
        + hex("06 10") + "LoginDM_UserList" + shortString("DBResult") + hex("02ff 0d") + shortString("Params")
        + hex("0202") + hex("02ff 06 07") + "Dept_ID" + hex("02fe") + shortString("ParamValues") + hex("0202")
        + hex("02ff 12 01000000 2d4e") + hex("02ff 03 2c01") + shortString("CustomParamValues") + hex("0200")
        + shortString("DataTables") + hex("0200") + hex("0000");
    // Comparing spaced hex makes a failure show which byte differs.
    EXPECT_EQ(r.streamBytes().toHex(' '), expected.toHex(' '));
    TDBService back;
    back.readStream(expected);
    EXPECT_EQ(back, r);
    // Null and unassigned are different values in the stream, so a null parameter must not come
    // back as an unassigned one.
    EXPECT_TRUE(kzIsNull(back.Params[1]) && !kzIsUnassigned(back.Params[1]));
}

TEST(TDBService, EveryProcNameRoundTrips)
{
    // The explicit length 4 is needed because the data contains a zero byte.
    const QByteArray packet = QByteArray::fromRawData("\x01\x02\x00\xff", 4);
    QList<TDBService> records;
    // Builds a record with the given ProcName, lets fill set the fields that operation uses, and
    // collects it for the loop below.
    const auto add = [&](const QString &proc, auto fill) {
        TDBService r;
        r.ProcName = proc;
        fill(r);
        records.append(r);
    };
    add(KzUdpProc::Login, [](TDBService &) {});
    add(KzUdpProc::GetData, [](TDBService &r) {
        r.QueryName = QStringLiteral("CustomerManagerDM_CustList");
        r.Params = {QStringLiteral("Cust_Name%")};
        r.ParamValues = {QStringLiteral("澄岚")};
        r.CustomParams = QStringLiteral("&Where");
        // Mixes value kinds in one list, including an empty variant and 2^40, which does not fit
        // in 32 bits.
        r.CustomParamValues = {QStringLiteral("x"), true, false, 2.5, QVariant(), qint64(1) << 40};
    });
    add(KzUdpProc::UpdateData, [&](TDBService &r) {
        r.TableNames = QStringLiteral("Customers,Contact");
        r.PrimaryKeys = QStringLiteral("Cust_ID,Contact_ID");
        r.DataTables = {packet, QByteArray()};
        r.LogTableName = QStringLiteral("InsertLog_Customer");
    });
    add(KzUdpProc::ExecSQL, [](TDBService &r) {
        r.QueryName = QStringLiteral("Q");
        r.Params = {QStringLiteral("a")};
        r.ParamValues = {QVariant::fromValue(KzMoney::fromUnits(123456)), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))};
        r.LogTableName = QStringLiteral("L");
    });
    add(KzUdpProc::GetDateTime, [](TDBService &r) { r.ServerDateTime = QDateTime(QDate(2026, 12, 14), QTime(9, 30)); });
    add(KzUdpProc::GetVersion, [](TDBService &r) {
        r.Param = 2.69;
        r.DBResult = 2;
    });
    add(KzUdpProc::ReSetCustomField, [](TDBService &) {});
    add(KzUdpProc::Logout, [](TDBService &r) { r.ClientID = QStringLiteral("C7E3EC18-F1C2-426C-BF6A-D73D3303D999"); });
    add(KzUdpProc::VerifyUser, [](TDBService &r) {
        r.Params = {QStringLiteral("U1"), QStringLiteral("密码 &+=")};
        r.DBResult = true;
    });
    add(KzUdpProc::BeginWork, [](TDBService &) {});
    add(KzUdpProc::CommitWork, [](TDBService &r) { r.EExceptionMsg = QStringLiteral("未能锁定远程数据模块!"); });
    // 300 characters do not fit a one-byte length, so this takes the long text form.
    add(KzUdpProc::RollbackWork, [](TDBService &r) { r.ASQLText = QString(300, QLatin1Char('s')); });
    for (const TDBService &r : records) {
        TDBService back;
        // Goes through the packed form, so compression is covered as well as the stream.
        UnpackService(PackService(r), back);
        EXPECT_EQ(back, r) << r.ProcName.toStdString();
    }
}

// Short ASCII text is type 6, and ASCII too long for a length byte is type 12. Other text is type
// 20 (UTF-8) only if that is shorter than two bytes per UTF-16 unit, otherwise 18.
TEST(TDBService, TextTypeRule)
{
    struct Case
    {
        QString text;
        quint8 type;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), 6},
        {QString(256, QLatin1Char('a')), 12},
        {QStringLiteral("abc中"), 20}, // UTF-8 6 bytes < 8
        {QStringLiteral("中文"), 18},  // UTF-8 6 bytes, not shorter than 4
        {QString(), 18},               // 0 is not shorter than 0
    };
    for (const Case &c : cases) {
        TDBService r;
        r.DBResult = c.text;
        const QByteArray bytes = r.streamBytes();
        // The type byte follows the 8 letters of the name and the 2 bytes that open a single
        // value.
        const qsizetype at = bytes.indexOf("DBResult") + 8 + 2;
        EXPECT_EQ(quint8(bytes[at]), c.type) << c.text.size();
        TDBService back;
        back.readStream(bytes);
        EXPECT_EQ(back.DBResult.toString(), c.text);
    }
}

TEST(TDBService, RefusesWhatItCannotCarryAndDamagedStreams)
{
    TDBService r;
    r.Params = {QVariantList{1, 2}};
    EXPECT_THROW(r.streamBytes(), KzError);
    r.Params = {QVariant::fromValue(QStringList{QStringLiteral("a")})};
    EXPECT_THROW(r.streamBytes(), KzError);

    TDBService good;
    good.ProcName = KzUdpProc::GetData;
    good.DBResult = QByteArray(100, 'x');
    const QByteArray bytes = good.streamBytes();
    // Every proper prefix must be refused, including one that lacks only the final byte.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        TDBService back;
        EXPECT_THROW(back.readStream(bytes.left(cut)), KzError) << cut;
    }
    // A list count far beyond the bytes present is refused before anything is allocated.
    const QByteArray hugeCount = head() + shortString("Params") + hex("04 ffffff7f") + hex("0000");
    TDBService back;
    EXPECT_THROW(back.readStream(hugeCount), KzError);
    // An array item longer than the stream.
    EXPECT_THROW(back.readStream(head() + shortString("DBResult") + hex("04 ffffff00") + hex("0000")), KzError);
    // An unknown field name is an error and is not skipped.
    EXPECT_THROW(back.readStream(head() + shortString("Unknown") + hex("02 01") + hex("0000")), KzError);
    // The prefix announces 16 bytes, but the 7 that follow are not a zlib stream.
    EXPECT_THROW(UnpackService(QByteArray("\x10\0\0\0garbage", 11), back), KzError);
    // A date far beyond the years a date can hold (found by fuzzing: it read, but could not be written back).
    EXPECT_THROW(
        back.readStream(head() + shortString("DBResult") + hex("02ff 11 00ba0000ff00bbff") + emptyTail().mid(12)),
        KzError);
    // Infinities and NaN (found by fuzzing: NaN never reads back equal).
    EXPECT_THROW(
        back.readStream(head() + shortString("DBResult") + hex("02ff 05 0000000000000080 ff7f") + emptyTail().mid(12)),
        KzError);
}

TEST(TDBService, AbsentFieldsKeepTheirValues)
{
    TDBService r;
    r.QueryName = QStringLiteral("kept");
    // This stream has no QueryName entry, so reading it must leave the earlier text alone.
    r.readStream(head() + emptyTail());
    EXPECT_EQ(r.QueryName, QStringLiteral("kept"));
}

TEST(KzUdpText, CodePage936)
{
    // Each Chinese character takes two bytes and each ASCII character one.
    EXPECT_EQ(kzUdpEncodeText(QStringLiteral("张三,abc")), hex("d5c5 c8fd") + ",abc");
    EXPECT_EQ(kzUdpDecodeText(hex("d5c5c8fd")), QStringLiteral("张三"));
    EXPECT_THROW(kzUdpEncodeText(QStringLiteral("한국어 😀")), KzError);
    // Starts as true, so the check proves that the call itself cleared it.
    bool ok = true;
    kzUdpDecodeText(hex("d5"), &ok); // half a character
    EXPECT_FALSE(ok);
}

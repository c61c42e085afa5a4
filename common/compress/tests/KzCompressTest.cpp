#include "common/compress/KzCompress.h"
#include "common/compress/KzDeflateMemo.h"
#include "common/compress/KzSmallDeflate.h"
#include "common/types/KzError.h"

#include <QBuffer>
#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray lengthField(qint32 length)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((quint32(length) >> (8 * i)) & 0xFF);
    return out;
}

QByteArray zlibOf(const QByteArray &data, int level = 9)
{
    QByteArray out(int(compressBound(uLong(data.size()))), '\0');
    uLongf size = uLongf(out.size());
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), level);
    out.resize(qsizetype(size));
    return out;
}

// A zlib stream written by zlib itself with the given settings, in pieces
// with a full flush between them when `pieces` > 1.
QByteArray zlibWith(const QByteArray &data, int level, int windowBits, int strategy, int pieces = 1)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, strategy);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 64 * pieces, '\0');
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const qsizetype step = data.size() / pieces + 1;
    for (qsizetype offset = 0; offset < data.size() || offset == 0; offset += step) {
        const qsizetype piece = std::min(step, data.size() - offset);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData() + offset));
        stream.avail_in = uInt(piece);
        const bool last = offset + piece >= data.size();
        deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
        if (last)
            break;
    }
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// What plain zlib inflates from a zlib stream; empty when it is not exactly
// one complete stream of `size` bytes.
QByteArray zlibInflate(const QByteArray &stream, qsizetype size)
{
    QByteArray out(size + 1, '\0');
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int code = inflate(&z, Z_FINISH);
    const bool whole = code == Z_STREAM_END && z.avail_in == 0 && qsizetype(z.total_out) == size;
    inflateEnd(&z);
    out.resize(size);
    return whole ? out : QByteArray();
}

// The data block CompressDataBlock makes of `data`, checked to carry its
// length, the level-9 header every block has, and a stream plain zlib reads.
QByteArray checkedBlockOf(const QByteArray &data, const char *what)
{
    QByteArray block = data;
    CompressDataBlock(block);
    EXPECT_EQ(block.left(4), lengthField(qint32(data.size()))) << what;
    EXPECT_EQ(block.mid(4, 2), QByteArray("\x78\xDA")) << what;
    EXPECT_EQ(zlibInflate(block.mid(4), data.size()), data) << what;
    return block;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(random.bounded(256));
    return out;
}

QByteArray samples(int which)
{
    switch (which) {
    case 0: return QByteArray(1, 'x');
    case 1: return QByteArray(100, 'A');
    case 2: return QByteArray("客户资料 customer data ").repeated(5000);
    case 3: return randomBytes(300000, 7); // incompressible, several buffers long
    default: return QByteArray(3 * 1024 * 1024, '\0');
    }
}

class KzCompressTest : public ::testing::Test
{
protected:
    void TearDown() override { KzCompressLimits::setMaxInflatedSize(256 * 1024 * 1024); }
};

void expectRefused(const std::function<void()> &call, const QString &prefix)
{
    try {
        call();
        ADD_FAILURE() << "damaged input was accepted";
    } catch (const KzError &error) {
        EXPECT_TRUE(error.message().startsWith(prefix)) << error.message().toStdString();
    }
}

} // namespace

TEST_F(KzCompressTest, HundredLettersBecomeALevelNineBlockAndComeBack)
{
    QByteArray block(100, 'A');
    CompressDataBlock(block);
    ASSERT_GT(block.size(), 6);
    EXPECT_EQ(block.left(4), QByteArray("\x64\x00\x00\x00", 4));
    EXPECT_EQ(block.mid(4, 2), QByteArray("\x78\xDA"));
    EXPECT_LT(block.size(), 30);
    DecompressDataBlock(block);
    EXPECT_EQ(block, QByteArray(100, 'A'));
}

TEST_F(KzCompressTest, BlocksAndStreamsRoundTripAndMatchZlib)
{
    for (int i = 0; i < 5; ++i) {
        const QByteArray data = samples(i);
        QByteArray block = data;
        CompressDataBlock(block);
        EXPECT_EQ(block.left(4), lengthField(qint32(data.size()))) << i;
        EXPECT_EQ(block.mid(4, 2), QByteArray("\x78\xDA")) << i;
        // About as small as zlib's own level 9.
        EXPECT_LE(block.size() - 4, zlibOf(data, 9).size() * 105 / 100 + 16) << i;
        DecompressDataBlock(block);
        EXPECT_EQ(block, data) << i;

        const QByteArray stream = CompressStream(data);
        EXPECT_EQ(stream.left(4), lengthField(qint32(data.size()))) << i;
        EXPECT_EQ(stream.mid(4, 2), QByteArray("\x78\x9C")) << i;
        EXPECT_EQ(stream.mid(4), zlibOf(data, Z_DEFAULT_COMPRESSION)) << i;
        EXPECT_EQ(DecompressStream(stream), data) << i;
    }
}

// Peers with plain zlib read our blocks, and we read theirs, whatever
// settings their deflate used.
TEST_F(KzCompressTest, PlainZlibAndOurBlocksReadEachOther)
{
    struct Writer
    {
        int level, windowBits, strategy, pieces;
    };
    const Writer writers[] = {
        {9, 15, Z_DEFAULT_STRATEGY, 1},
        {6, 15, Z_DEFAULT_STRATEGY, 1},
        {1, 15, Z_DEFAULT_STRATEGY, 1},
        {0, 15, Z_DEFAULT_STRATEGY, 1},
        {9, 9, Z_DEFAULT_STRATEGY, 1},
        {9, 12, Z_FILTERED, 1},
        {9, 15, Z_HUFFMAN_ONLY, 1},
        {9, 15, Z_RLE, 1},
        {9, 15, Z_FIXED, 1},
        {9, 15, Z_DEFAULT_STRATEGY, 7},
        {0, 15, Z_DEFAULT_STRATEGY, 3},
    };
    QList<QByteArray> inputs;
    for (int i = 0; i < 5; ++i)
        inputs.append(samples(i));
    inputs.append(QByteArray(70000, 'q') + randomBytes(70000, 3)); // a stored block beside long matches
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QByteArray &data = inputs.at(i);
        QByteArray ours = data;
        CompressDataBlock(ours);
        EXPECT_EQ(zlibInflate(ours.mid(4), data.size()), data) << "sample " << i;
        for (const Writer &w : writers) {
            QByteArray theirs =
                lengthField(qint32(data.size())) + zlibWith(data, w.level, w.windowBits, w.strategy, w.pieces);
            DecompressDataBlock(theirs);
            EXPECT_EQ(theirs, data) << "sample " << i << " level " << w.level << " window " << w.windowBits
                                    << " strategy " << w.strategy << " pieces " << w.pieces;
        }
    }
}

// Small blocks have a writer of their own; plain zlib must read every one of
// them, whatever repeats they hold, and they stay about as small as zlib's.
TEST_F(KzCompressTest, SmallBlocksAreZlibStreamsThatZlibReads)
{
    const QByteArray text = QByteArray("客户资料 Lookup_ID FieldName 销售部 ");
    struct Case
    {
        const char *what;
        QByteArray data;
    };
    const Case cases[] = {
        {"one byte", QByteArray(1, 'x')},
        {"two bytes", QByteArray("ab")},
        {"three equal bytes", QByteArray(3, 'q')},
        {"a run one longer than the longest match", QByteArray(259, 'z')},
        {"a run of the largest small size", QByteArray(qsizetype(kzSmallDeflateLimit), 'z')},
        {"repeats far back", randomBytes(200, 11) + randomBytes(100, 12) + randomBytes(200, 11)},
        {"text", text.repeated(40).left(qsizetype(kzSmallDeflateLimit))},
        {"incompressible: stored", randomBytes(qsizetype(kzSmallDeflateLimit), 5)},
        {"just above the small size", text.repeated(40).left(qsizetype(kzSmallDeflateLimit) + 1)},
        {"a long repeat after its first eight bytes differ only in the last",
         QByteArray("abcdefgh12345678") + QByteArray("abcdefgh1234567X") + QByteArray("abcdefgh12345678")},
        {"zero bytes", QByteArray(300, '\0')},
    };
    for (const Case &c : cases) {
        QByteArray block = checkedBlockOf(c.data, c.what);
        EXPECT_LE(block.size() - 4, c.data.size() + 11) << c.what;
        EXPECT_LE(block.size() - 4, zlibOf(c.data, 9).size() * 115 / 100 + 8) << c.what;
        DecompressDataBlock(block);
        EXPECT_EQ(block, c.data) << c.what;
    }
    // Every small size, over inputs with short and long repeats.
    QRandomGenerator random(42);
    for (int size = 1; size <= int(kzSmallDeflateLimit) + 8; ++size) {
        QByteArray data(size, Qt::Uninitialized);
        const int alphabet = 2 + int(random.bounded(30));
        for (char &ch : data)
            ch = char('a' + random.bounded(alphabet));
        if (size > 40)
            data.replace(int(random.bounded(size / 2)), 20, data.mid(size / 2, 20));
        QByteArray block = data;
        CompressDataBlock(block);
        ASSERT_EQ(zlibInflate(block.mid(4), size), data) << "size " << size;
    }
}

// The answer of a small read (a few rows, up to 4 KB) is written quickly,
// yet stays a zlib stream under the header every block carries, that plain
// zlib reads, and about as small as level 9 makes it.
TEST_F(KzCompressTest, BlocksOfAFewRowsKeepTheHeaderAndStaySmall)
{
    const QByteArray rows = QByteArray("B0AD5000-0000-4000-8000-00000000B002\x01\x00公告 3 admin 本周例会改到周五下午。"
                                       "\x02\x00\x00\x00 2026-01-05 09:00:00 Bulletin_Title ");
    struct Case
    {
        const char *what;
        QByteArray data;
        bool compressible;
    };
    const Case cases[] = {
        {"just above the smallest writer's size", rows.repeated(20).left(qsizetype(kzSmallDeflateLimit) + 1), true},
        {"a few rows", rows.repeated(20).left(1500), true},
        {"the largest quick size", rows.repeated(60).left(4096), true},
        {"just above the quick size", rows.repeated(60).left(4097), true},
        {"random, the largest quick size", randomBytes(4096, 31), false},
        {"random, a few rows' size", randomBytes(1000, 32), false},
    };
    for (const Case &c : cases) {
        QByteArray block = checkedBlockOf(c.data, c.what);
        if (c.compressible)
            EXPECT_LE(block.size() - 4, zlibOf(c.data, 9).size() * 110 / 100 + 8) << c.what;
        else
            EXPECT_LE(block.size() - 4, c.data.size() + 16) << c.what;
        DecompressDataBlock(block);
        EXPECT_EQ(block, c.data) << c.what;
    }
}

// A large payload that does not compress goes out as stored blocks (no
// level-9 time spent on it) that plain zlib reads; one that compresses
// anywhere the samples reach is still compressed.
TEST_F(KzCompressTest, LargePayloadsThatDoNotCompressAreStoredAndStillReadable)
{
    const QByteArray text = QByteArray("客户资料 Lookup_ID FieldName 销售部 ");
    struct Case
    {
        const char *what;
        QByteArray data;
        bool stored;
    };
    const Case cases[] = {
        {"random, 10 MB", randomBytes(10 * 1000 * 1000, 21), true},
        {"random, just at the sampled size", randomBytes(128 * 1024, 22), true},
        {"random, whole stored blocks", randomBytes(65535 * 3, 23), true},
        {"random, one byte over whole blocks", randomBytes(65535 * 3 + 1, 24), true},
        {"random below the sampled size: level 9 decides", randomBytes(128 * 1024 - 1, 25), false},
        {"text", text.repeated(40000), false},
        {"random with text behind it", randomBytes(600000, 26) + text.repeated(20000), false},
        {"text and random in turn", (text.repeated(500) + randomBytes(30000, 27)).repeated(20), false},
    };
    for (const Case &c : cases) {
        QByteArray block = c.data;
        CompressDataBlock(block);
        const qsizetype storedSize = 4 + 2 + 5 * ((c.data.size() + 65534) / 65535) + c.data.size() + 4;
        EXPECT_EQ(block.left(4), lengthField(qint32(c.data.size()))) << c.what;
        EXPECT_EQ(block.mid(4, 2), QByteArray("\x78\xDA")) << c.what;
        if (c.stored)
            EXPECT_EQ(block.size(), storedSize) << c.what;
        else
            EXPECT_LE(block.size() - 4, zlibOf(c.data, 9).size() * 105 / 100 + 16) << c.what;
        EXPECT_EQ(zlibInflate(block.mid(4), c.data.size()), c.data) << c.what;
        // What a sender writes piece by piece is the same form, byte for byte.
        KzStoredBlockForm form;
        EXPECT_EQ(kzStoredDataBlockForm(c.data.constData(), c.data.size(), form), c.stored) << c.what;
        if (c.stored) {
            QByteArray written;
            for (const KzStoredBlockForm::Piece &piece : form.pieces)
                written.append(piece.data, piece.size);
            EXPECT_EQ(form.size, written.size()) << c.what;
            EXPECT_TRUE(written == block) << c.what;
        }
        DecompressDataBlock(block);
        EXPECT_EQ(block, c.data) << c.what;
    }
}

// Stored blocks are read where they arrived; any other writer's stored
// stream reads the same, and a damaged one is refused as inflating refuses
// it, the block left as it came.
TEST_F(KzCompressTest, StoredBlocksAreReadInPlaceAndDamageIsStillRefused)
{
    const QByteArray data = randomBytes(300001, 31);
    QByteArray ours = data;
    CompressDataBlock(ours);
    const QByteArray plain = lengthField(qint32(data.size())) + zlibOf(data, 0);
    for (const QByteArray &good : {ours, plain, QByteArray(plain + "trailing bytes")}) {
        QByteArray block = good;
        block.detach();
        DecompressDataBlock(block);
        EXPECT_TRUE(block == data);
    }
    const auto changed = [&ours](qsizetype at, char bits) {
        QByteArray b = ours;
        b[at] = char(b.at(at) ^ bits);
        return b;
    };
    const QByteArray damaged[] = {
        changed(ours.size() / 2, 0x10),                     // a byte of the data: the checksum fails
        changed(ours.size() - 1, 0x01),                     // the checksum itself
        changed(4 + 2 + 1, 0x01),                           // a block's length no longer matches its complement
        changed(4 + 2 + 5 + 65535, 0x01),                   // the second block marked the last
        ours.left(ours.size() - 5),                         // cut short
        lengthField(qint32(data.size()) - 1) + ours.mid(4), // more bytes than declared
        lengthField(qint32(data.size()) + 1) + ours.mid(4), // fewer bytes than declared
    };
    for (const QByteArray &payload : damaged) {
        QByteArray block = payload;
        block.detach();
        expectRefused([&block] { DecompressDataBlock(block); }, QStringLiteral("数据块解压失败："));
        EXPECT_TRUE(block == payload);
    }
}

// Rows of a large list, each a little different from the last, as a list
// answer carries them.
QByteArray listRows(qsizetype size)
{
    QByteArray out;
    out.reserve(size + 200);
    for (int i = 0; out.size() < size; ++i)
        out += QStringLiteral("GYS%1 苏州%2氏电子供应有限公司%3 工业园区星湖街%4号 0512-6888%5;")
                   .arg(i, 8, 10, QLatin1Char('0'))
                   .arg(QStringLiteral("赵钱孙李周吴郑王").at(i % 8))
                   .arg(i)
                   .arg(i % 2000)
                   .arg(i % 10000)
                   .toUtf8();
    out.resize(size);
    return out;
}

// A large answer is deflated on several threads at once; what goes out is
// still one zlib stream of level-9 size that plain zlib and our reader
// inflate, also while other threads do the same.
TEST_F(KzCompressTest, LargeCompressibleBlocksAreOneStreamEveryReaderReads)
{
    struct Case
    {
        const char *what;
        QByteArray data;
    };
    const QByteArray unit = randomBytes(40000, 31); // repeats reach across any cut
    const Case cases[] = {
        {"rows just under a megabyte", listRows(1024 * 1024 - 1)},
        {"rows of exactly a megabyte", listRows(1024 * 1024)},
        {"rows of an odd length", listRows(3 * 1024 * 1024 + 7)},
        {"a random unit repeated", unit.repeated(60)},
        {"zeros", QByteArray(3 * 1024 * 1024 + 3, '\0')},
        {"rows with random stretches", (listRows(300000) + randomBytes(100000, 32)).repeated(4)},
    };
    // About as small as zlib's own level 9 over the whole payload.
    std::vector<qsizetype> largest;
    for (const Case &c : cases)
        largest.push_back(zlibOf(c.data, 9).size() * 102 / 100 + 64);
    std::atomic<int> failures{0};
    const auto check = [&cases, &largest, &failures](bool report) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case &c = cases[i];
            QByteArray block = c.data;
            CompressDataBlock(block);
            const bool framed =
                block.left(4) == lengthField(qint32(c.data.size())) && block.mid(4, 2) == QByteArray("\x78\xDA");
            const bool small = block.size() - 4 <= largest[i];
            const bool zlibReads = zlibInflate(block.mid(4), c.data.size()) == c.data;
            DecompressDataBlock(block);
            const bool weRead = block == c.data;
            if (!(framed && small && zlibReads && weRead))
                ++failures;
            if (report) {
                EXPECT_TRUE(framed) << c.what;
                EXPECT_TRUE(small) << c.what;
                EXPECT_TRUE(zlibReads) << c.what;
                EXPECT_TRUE(weRead) << c.what;
            }
        }
    };
    check(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&check] { check(false); });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(KzCompressTest, EmptyAndZeroLengthBlocksPassUnchanged)
{
    const QByteArray unchanged[] = {QByteArray(), QByteArray("\x01\x02", 2), QByteArray("abc"),
                                    QByteArray("\x00\x00\x00\x00", 4), QByteArray("\x00\x00\x00\x00garbage", 11)};
    for (const QByteArray &payload : unchanged) {
        QByteArray block = payload;
        DecompressDataBlock(block);
        EXPECT_EQ(block, payload);
    }
    QByteArray empty;
    CompressDataBlock(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(KzCompressTest, StreamPositionsFollowTheRules)
{
    QByteArray sourceBytes = samples(2);
    QBuffer source(&sourceBytes);
    source.open(QIODevice::ReadOnly);
    source.seek(100); // the whole source is compressed all the same

    QByteArray packed("HEAD");
    QBuffer destination(&packed);
    destination.open(QIODevice::ReadWrite);
    destination.seek(4); // written at the current position
    CompressStream(source, destination);
    EXPECT_EQ(source.pos(), 0);
    EXPECT_EQ(destination.pos(), 0);
    EXPECT_TRUE(packed.startsWith("HEAD"));
    EXPECT_EQ(packed.mid(4), CompressStream(sourceBytes));

    QByteArray compressed = packed.mid(4);
    QBuffer compressedSource(&compressed);
    compressedSource.open(QIODevice::ReadOnly);
    compressedSource.seek(7); // read from the start regardless
    QByteArray unpacked("PREFIX");
    QBuffer output(&unpacked);
    output.open(QIODevice::ReadWrite);
    output.seek(6);
    DecompressStream(compressedSource, output);
    EXPECT_EQ(output.pos(), 0);
    EXPECT_EQ(unpacked, QByteArray("PREFIX") + sourceBytes);
}

TEST_F(KzCompressTest, DamagedBlocksAreRefusedWithAClearError)
{
    const QByteArray data = samples(2);
    const QByteArray good = lengthField(qint32(data.size())) + zlibOf(data);
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped.at(flipped.size() / 2) ^ 0x55);
    QByteArray badChecksum = good;
    badChecksum[badChecksum.size() - 1] = char(badChecksum.at(badChecksum.size() - 1) ^ 1);

    const QByteArray cases[] = {
        lengthField(-1) + zlibOf(data),                      // negative length
        lengthField(qint32(data.size()) + 1) + zlibOf(data), // inflates to fewer bytes
        lengthField(qint32(data.size()) - 1) + zlibOf(data), // inflates to more bytes
        lengthField(10) + QByteArray("not zlib at all"),
        good.left(good.size() / 2), // truncated stream
        lengthField(5),             // no stream at all
        flipped,
        badChecksum,
        lengthField(0x7FFFFFFF) + zlibOf(data),          // above the limit
        lengthField(200 * 1024 * 1024) + zlibOf("tiny"), // more than the data can hold
    };
    for (const QByteArray &payload : cases) {
        QByteArray block = payload;
        expectRefused([&block] { DecompressDataBlock(block); }, QStringLiteral("数据块解压失败："));
        EXPECT_EQ(block, payload);
    }
}

TEST_F(KzCompressTest, DamagedStreamsAreRefusedWithAClearError)
{
    const QByteArray data = samples(2);
    const QByteArray good = CompressStream(data);
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\x05\x00", 2),
        lengthField(0) + zlibOf(data, 6), // a zero length is not valid
        lengthField(-5) + zlibOf(data, 6),
        lengthField(qint32(data.size()) + 1) + good.mid(4),
        lengthField(qint32(data.size()) - 1) + good.mid(4),
        good.left(good.size() - 10),
        lengthField(4) + QByteArray("\x78\x9C garbage"),
    };
    for (const QByteArray &payload : cases)
        expectRefused([&payload] { DecompressStream(payload); }, QStringLiteral("数据流解压失败："));
}

TEST_F(KzCompressTest, TheLimitIsCheckedBeforeInflating)
{
    const QByteArray data(4096, 'z');
    KzCompressLimits::setMaxInflatedSize(4095);
    EXPECT_EQ(KzCompressLimits::maxInflatedSize(), 4095);
    QByteArray block = data;
    CompressDataBlock(block);
    const QByteArray compressed = block;
    expectRefused([&block] { DecompressDataBlock(block); }, QStringLiteral("数据块解压失败："));
    EXPECT_EQ(block, compressed);
    expectRefused([&data] { DecompressStream(CompressStream(data)); }, QStringLiteral("数据流解压失败："));

    KzCompressLimits::setMaxInflatedSize(4096);
    DecompressDataBlock(block);
    EXPECT_EQ(block, data);
    EXPECT_EQ(DecompressStream(CompressStream(data)), data);
}

TEST_F(KzCompressTest, TrailingBytesAfterTheStreamAreIgnored)
{
    const QByteArray data("trailing bytes follow");
    QByteArray block = lengthField(qint32(data.size())) + zlibOf(data) + QByteArray("junk");
    DecompressDataBlock(block);
    EXPECT_EQ(block, data);
}

namespace {

// A destination that compresses other data while it is being written to, as a
// transport hook on the same thread might.
class CompressingDevice : public QBuffer
{
public:
    explicit CompressingDevice(QByteArray *bytes) : QBuffer(bytes) {}
    QList<QByteArray> nested;

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        const QByteArray piece(data, qsizetype(size));
        QByteArray block = piece;
        CompressDataBlock(block);
        nested.append(block);
        nested.append(CompressStream(piece));
        nested.append(DecompressStream(nested.last()));
        return QBuffer::writeData(data, size);
    }
};

} // namespace

TEST_F(KzCompressTest, AFailedCallLeavesNothingBehindForTheNextOne)
{
    const QByteArray data = samples(2);
    const QByteArray good = lengthField(qint32(data.size())) + zlibOf(data);
    const QByteArray goodStream = CompressStream(data);
    QByteArray firstBlock = data;
    CompressDataBlock(firstBlock);
    const QByteArray damagedBlocks[] = {good.left(good.size() / 2), lengthField(qint32(data.size()) - 1) + zlibOf(data),
                                        lengthField(10) + QByteArray("not zlib at all")};
    const QByteArray damagedStreams[] = {goodStream.left(goodStream.size() - 10),
                                         lengthField(4) + QByteArray("\x78\x9C garbage")};
    for (const QByteArray &damaged : damagedBlocks) {
        QByteArray block = damaged;
        expectRefused([&block] { DecompressDataBlock(block); }, QStringLiteral("数据块解压失败："));
        block = good;
        DecompressDataBlock(block);
        EXPECT_EQ(block, data);
    }
    for (const QByteArray &damaged : damagedStreams) {
        expectRefused([&damaged] { DecompressStream(damaged); }, QStringLiteral("数据流解压失败："));
        EXPECT_EQ(DecompressStream(goodStream), data);
    }
    // A stream abandoned half way (the destination fails) does not leak into the next one.
    QByteArray source = samples(3);
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QBuffer closed;
    expectRefused([&] { CompressStream(in, closed); }, QStringLiteral("数据压缩失败："));
    EXPECT_EQ(CompressStream(data), goodStream);
    QByteArray block = data;
    CompressDataBlock(block);
    EXPECT_EQ(block, firstBlock);
}

TEST_F(KzCompressTest, ThreadsCompressAtTheSameTimeWithZlibsBytes)
{
    QList<QByteArray> inputs;
    for (int i = 0; i < 4; ++i)
        inputs.append(samples(i));
    inputs.append(randomBytes(200, 11));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&inputs, &mismatches, t] {
            for (int round = 0; round < 20; ++round) {
                const QByteArray &data = inputs.at((t + round) % inputs.size());
                QByteArray block = data;
                CompressDataBlock(block);
                if (block.left(4) != lengthField(qint32(data.size())) || zlibInflate(block.mid(4), data.size()) != data)
                    ++mismatches;
                DecompressDataBlock(block);
                const QByteArray stream = CompressStream(data);
                if (block != data || stream.mid(4) != zlibOf(data, Z_DEFAULT_COMPRESSION)
                    || DecompressStream(stream) != data)
                    ++mismatches;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(KzCompressTest, CompressingAgainWhileWritingTheOutputGivesTheSameBytes)
{
    const QByteArray data = samples(3); // several output pieces, each compressed again
    QByteArray input = data;
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    QByteArray packed;
    CompressingDevice out(&packed);
    out.open(QIODevice::WriteOnly);
    CompressStream(in, out);
    EXPECT_EQ(packed, CompressStream(data));
    ASSERT_GE(out.nested.size(), 6);
    for (qsizetype i = 0; i + 2 < out.nested.size(); i += 3) {
        QByteArray block = out.nested.at(i);
        DecompressDataBlock(block);
        EXPECT_EQ(out.nested.at(i + 2), block);
        EXPECT_EQ(DecompressStream(out.nested.at(i + 1)), block);
    }

    // And while inflating into it.
    QByteArray compressed = packed;
    QBuffer compressedIn(&compressed);
    compressedIn.open(QIODevice::ReadOnly);
    QByteArray unpacked;
    CompressingDevice sink(&unpacked);
    sink.open(QIODevice::WriteOnly);
    DecompressStream(compressedIn, sink);
    EXPECT_EQ(unpacked, data);
    EXPECT_FALSE(sink.nested.isEmpty());
}

// The server sends the same large answer to client after client (the UI
// texts of every start) and deflates it once: a payload equal byte for byte
// gets the kept form, and only such a payload. A near-miss that took another
// payload's form would hand a client the wrong rows.
TEST_F(KzCompressTest, AnAnswerSentAgainKeepsItsFormAndNoOtherPayloadGetsIt)
{
    const QByteArray kept = QByteArray("客户资料 customer data 0123456789 ").repeated(6000);
    QByteArray first = kept;
    CompressDataBlock(first);
    QByteArray again = kept;
    CompressDataBlock(again);
    QByteArray third = kept;
    CompressDataBlock(third);
    EXPECT_EQ(again, first);
    EXPECT_EQ(third.constData(), again.constData()) << "the second deflate of the same bytes was not saved";

    // A sender writes its frame in front of the form it was given, and may
    // write into the form itself: the kept form stays as it was.
    again.prepend("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    for (qsizetype i = 8 + 6; i < again.size(); i += 997)
        again[i] = char(~again[i]);

    struct Case
    {
        const char *what;
        QByteArray data;
    };
    QByteArray lastDiffers = kept;
    lastDiffers[lastDiffers.size() - 1] = '!';
    QByteArray firstDiffers = kept;
    firstDiffers[0] = '!';
    QByteArray middleDiffers = kept;
    middleDiffers[kept.size() / 2] = '!';
    const Case cases[] = {
        {"the kept payload, after a sender wrote around its form", kept},
        {"the same length, the last byte changed", lastDiffers},
        {"the same length, the first byte changed", firstDiffers},
        {"the same length, a byte in the middle changed", middleDiffers},
        {"the kept payload but its last byte", kept.chopped(1)},
        {"the kept payload and one byte more", kept + 'x'},
        {"twice the kept payload", kept + kept},
    };
    for (const Case &c : cases) {
        const QByteArray block = checkedBlockOf(c.data, c.what);
        QByteArray inflated = block;
        DecompressDataBlock(inflated);
        EXPECT_EQ(inflated, c.data) << c.what;
        // And the same once more, now that it may be kept.
        QByteArray repeated = c.data;
        CompressDataBlock(repeated);
        DecompressDataBlock(repeated);
        EXPECT_EQ(repeated, c.data) << c.what << " (again)";
    }
}

// Answers of many different rows do not pile up in the memo, and threads
// that send large answers at once each get their own payload's form.
TEST_F(KzCompressTest, KeptFormsStayWithinTheirBudgetAndThreadsGetTheirOwn)
{
    const auto answer = [](int n) {
        return QByteArray::number(n).repeated(8) + QByteArray("订单明细 order line ").repeated(20000 + n * 97);
    };
    for (int n = 0; n < 40; ++n) {
        QByteArray block = answer(n);
        CompressDataBlock(block);
        EXPECT_LE(KzDeflateMemo::heldBytes(), KzDeflateMemo::HeldMax) << "after answer " << n;
    }
    EXPECT_GT(KzDeflateMemo::heldBytes(), 0);

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&answer, &failures, t] {
            for (int round = 0; round < 12; ++round) {
                const QByteArray data = answer((t + round) % 6);
                QByteArray block = data;
                CompressDataBlock(block);
                DecompressDataBlock(block);
                if (block != data)
                    ++failures;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LE(KzDeflateMemo::heldBytes(), KzDeflateMemo::HeldMax);
}

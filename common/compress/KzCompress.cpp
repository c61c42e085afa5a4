#include "common/compress/KzCompress.h"

#include "common/compress/KzDeflateMemo.h"
#include "common/compress/KzSmallDeflate.h"

#include "common/types/KzError.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QThread>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<qint64> g_maxInflatedSize{qint64(256) * 1024 * 1024};

constexpr qsizetype ChunkSize = 64 * 1024;
// zlib cannot expand data by more than this ratio (plus a small constant).
constexpr qint64 MaxDeflateRatio = 1032;

const QString BlockFailure = QStringLiteral("数据块解压失败：");
const QString StreamFailure = QStringLiteral("数据流解压失败：");
const QString CompressFailure = QStringLiteral("数据压缩失败：");

void writeLength(char *out, qint32 length)
{
    const auto value = static_cast<quint32>(length);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

qint32 readLength(const char *in)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value |= quint32(static_cast<unsigned char>(in[i])) << (8 * i);
    return static_cast<qint32>(value);
}

QString zlibReason(int code, const z_stream &stream)
{
    QString reason;
    switch (code) {
    case Z_DATA_ERROR: reason = QStringLiteral("数据已损坏"); break;
    case Z_MEM_ERROR: reason = QStringLiteral("内存不足"); break;
    case Z_BUF_ERROR: reason = QStringLiteral("数据不完整"); break;
    case Z_NEED_DICT: reason = QStringLiteral("数据需要预设字典"); break;
    default: reason = QStringLiteral("zlib 错误 %1").arg(code); break;
    }
    if (stream.msg)
        reason += QStringLiteral("（%1）").arg(QString::fromLatin1(stream.msg));
    return reason;
}

void checkDeclaredLength(qint64 length, const QString &failure)
{
    if (length < 0)
        throw KzError(failure + QStringLiteral("声明的长度 %1 为负数").arg(length));
    const qint64 limit = KzCompressLimits::maxInflatedSize();
    if (length > limit)
        throw KzError(failure + QStringLiteral("声明的长度 %1 超过上限 %2").arg(length).arg(limit));
}

qint32 checkedCompressLength(qint64 size)
{
    if (size > std::numeric_limits<qint32>::max())
        throw KzError(CompressFailure + QStringLiteral("数据长度 %1 超过 32 位长度字段").arg(size));
    return static_cast<qint32>(size);
}

// Whole data blocks go through libdeflate: the same zlib format (and the
// level-9 header 78 DA) in a third of zlib's time, and a one-pass inflate
// straight into the result. Each thread keeps its compressor and
// decompressor for its next call.
constexpr int BlockLevel = 9;
// Block payloads are made with a little unused room in front, where the
// transport puts the block's header without moving the payload (dropping
// bytes at the front of a QByteArray only moves its start).
constexpr qsizetype BlockHeadRoom = 16;

class DeflateTools
{
public:
    static libdeflate_compressor *compressor()
    {
        Tools &tools = perThread();
        if (!tools.compressor) {
            tools.compressor = libdeflate_alloc_compressor(BlockLevel);
            if (!tools.compressor)
                throw KzError(CompressFailure + QStringLiteral("内存不足"));
        }
        return tools.compressor;
    }
    // The fastest level: for trying samples of a large payload, and for
    // blocks of a few rows (see QuickDeflateLimit).
    static libdeflate_compressor *sampler()
    {
        Tools &tools = perThread();
        if (!tools.sampler) {
            tools.sampler = libdeflate_alloc_compressor(1);
            if (!tools.sampler)
                throw KzError(CompressFailure + QStringLiteral("内存不足"));
        }
        return tools.sampler;
    }
    static libdeflate_decompressor *decompressor()
    {
        Tools &tools = perThread();
        if (!tools.decompressor) {
            tools.decompressor = libdeflate_alloc_decompressor();
            if (!tools.decompressor)
                throw KzError(BlockFailure + QStringLiteral("内存不足"));
        }
        return tools.decompressor;
    }

private:
    struct Tools
    {
        libdeflate_compressor *compressor = nullptr;
        libdeflate_compressor *sampler = nullptr;
        libdeflate_decompressor *decompressor = nullptr;
        ~Tools()
        {
            libdeflate_free_compressor(compressor);
            libdeflate_free_compressor(sampler);
            libdeflate_free_decompressor(decompressor);
        }
    };
    static Tools &perThread()
    {
        thread_local Tools tools;
        return tools;
    }
};

// The answer of a small read (a few rows, up to some kilobytes) is written
// at the fastest level: level 9 spent twice its time there (half a megabyte
// of match tables cleared, then a deep search) for a few percent fewer bytes.
// The stream is the same zlib format under the header 78 DA every block
// carries (the header's level is a hint no reader acts on).
constexpr qsizetype QuickDeflateLimit = 4096;

// A large payload that does not compress (a picture, an archive, an office
// document: what the document store carries) cost level 9 its full time for
// nothing, on both sides of every call that carries it. Samples spread over
// the payload are tried at the fastest level first; when they do not shrink
// the payload goes out as stored deflate blocks. That is still the same zlib
// stream with the same header, so every reader, old peers included, inflates
// it (at the speed of a copy) without being told anything new.
constexpr qsizetype SampledFrom = 128 * 1024;
constexpr int SampleCount = 16;
constexpr qsizetype SampleBytes = 4096;
constexpr qsizetype StoredBlockMax = 65535;

// Whether fast deflate of the samples saves less than a sixteenth of them:
// then level 9 would not win enough of the payload to be worth its time.
bool looksIncompressible(const char *data, qsizetype size)
{
    libdeflate_compressor *sampler = DeflateTools::sampler();
    char out[SampleBytes + SampleBytes / 8 + 64];
    const qsizetype stride = (size - SampleBytes) / (SampleCount - 1);
    qsizetype packed = 0;
    for (int i = 0; i < SampleCount; ++i) {
        const char *at = data + i * stride;
        const size_t written = libdeflate_deflate_compress(sampler, at, size_t(SampleBytes), out, sizeof out);
        packed += written == 0 ? SampleBytes : qsizetype(written);
    }
    return packed * 16 >= qsizetype(SampleCount) * SampleBytes * 15;
}

// The bytes a zlib stream of stored blocks holding `size` bytes takes.
qsizetype storedStreamSize(qsizetype size)
{
    const qsizetype blocks = std::max<qsizetype>(1, (size + StoredBlockMax - 1) / StoredBlockMax);
    return 2 + blocks * 5 + size + 4;
}

// Writes `size` bytes as a zlib stream of stored blocks; returns the bytes
// written (storedStreamSize).
qsizetype writeStoredStream(const char *data, qsizetype size, char *out)
{
    char *p = out;
    *p++ = char(0x78); // deflate, 32 KB window
    *p++ = char(0xDA); // the header every block carries; the check bits make the pair a multiple of 31
    qsizetype done = 0;
    do {
        const qsizetype n = std::min(size - done, StoredBlockMax);
        const bool last = done + n == size;
        *p++ = char(last ? 0x01 : 0x00); // stored, last or not
        *p++ = char(n & 0xFF);
        *p++ = char((n >> 8) & 0xFF);
        *p++ = char(~n & 0xFF);
        *p++ = char((~n >> 8) & 0xFF);
        std::memcpy(p, data + done, size_t(n));
        p += n;
        done += n;
    } while (done < size);
    const quint32 check = libdeflate_adler32(1, data, size_t(size));
    for (int shift = 24; shift >= 0; shift -= 8)
        *p++ = char((check >> shift) & 0xFF);
    return p - out;
}

// A large compressible payload (a list of many thousand rows) is deflated in
// pieces on several threads at once, as pigz does: each piece at level 9 by
// zlib, primed with the 32 KB of payload before it, every piece but the last
// ending on a byte boundary with a sync flush. Laid end to end under the
// header 78 DA and the Adler-32 of the whole payload, the pieces are one
// ordinary zlib stream that every reader, an older peer included, inflates as
// before. One thread alone took most of the server's time for such an answer.
constexpr qsizetype PiecesFrom = 1024 * 1024;
constexpr qsizetype PieceMin = 512 * 1024;
constexpr int PiecesMax = 8;
constexpr qsizetype DictionaryBytes = 32 * 1024;

// Threads lent to piece compression in the whole process, so that many large
// answers at once do not start more helpers than there are cores.
std::atomic<int> g_pieceHelpers{0};

int claimPieceHelpers(int wanted)
{
    const int limit = std::max(0, QThread::idealThreadCount() - 1);
    int claimed = 0;
    int busy = g_pieceHelpers.load();
    while (claimed < wanted && busy < limit) {
        if (g_pieceHelpers.compare_exchange_weak(busy, busy + 1)) {
            ++claimed;
            ++busy;
        }
    }
    return claimed;
}

struct DeflatePiece
{
    const char *data = nullptr;
    qsizetype size = 0;
    qsizetype dictionary = 0; // bytes of payload just before data to prime with
    bool last = false;
    std::vector<char> out;
    qsizetype written = 0;
    uLong adler = 1;
    int failure = Z_OK;
};

void deflatePiece(DeflatePiece &piece)
{
    z_stream stream{};
    int code = deflateInit2(&stream, BlockLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (code != Z_OK) {
        piece.failure = code;
        return;
    }
    if (piece.dictionary > 0)
        code = deflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(piece.data - piece.dictionary),
                                    uInt(piece.dictionary));
    const int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
    if (code == Z_OK) {
        piece.out.resize(size_t(deflateBound(&stream, uLong(piece.size))) + 64);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data));
        stream.avail_in = uInt(piece.size);
        for (;;) {
            stream.next_out = reinterpret_cast<Bytef *>(piece.out.data() + piece.written);
            stream.avail_out = uInt(piece.out.size() - size_t(piece.written));
            code = deflate(&stream, flush);
            piece.written = qsizetype(piece.out.size()) - qsizetype(stream.avail_out);
            if (code == Z_STREAM_ERROR)
                break;
            const bool done = piece.last ? code == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0;
            if (done) {
                code = Z_OK;
                break;
            }
            piece.out.resize(piece.out.size() * 2); // never within the bound; kept safe all the same
        }
    }
    deflateEnd(&stream);
    piece.failure = code;
    piece.adler = adler32(1, reinterpret_cast<const Bytef *>(piece.data), uInt(piece.size));
}

// Writes the zlib stream of `size` bytes deflated in pieces after the
// length field at `headRoom`, into `result`; false when no thread could be
// lent (the caller deflates on its own thread then).
bool deflateInPieces(const char *data, qsizetype size, qsizetype headRoom, QByteArray &result)
{
    const int wanted = int(std::min<qsizetype>(PiecesMax, size / PieceMin));
    const int helpers = claimPieceHelpers(wanted - 1);
    if (helpers == 0)
        return false;
    const int count = helpers + 1;
    const qsizetype step = (size + count - 1) / count;
    std::vector<DeflatePiece> pieces(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        DeflatePiece &piece = pieces[size_t(i)];
        const qsizetype from = i * step;
        piece.data = data + from;
        piece.size = std::min(step, size - from);
        piece.dictionary = std::min(from, DictionaryBytes);
        piece.last = i == count - 1;
    }
    {
        std::vector<std::thread> threads;
        threads.reserve(size_t(helpers));
        std::vector<int> ownPieces{0};
        for (int i = 1; i < count; ++i) {
            try {
                threads.emplace_back([&pieces, i] {
                    deflatePiece(pieces[size_t(i)]);
                    g_pieceHelpers.fetch_sub(1);
                });
            } catch (const std::system_error &) {
                // No thread to be had: this one deflates the piece itself.
                g_pieceHelpers.fetch_sub(1);
                ownPieces.push_back(i);
            }
        }
        for (int i : ownPieces)
            deflatePiece(pieces[size_t(i)]);
        for (std::thread &thread : threads)
            thread.join();
    }
    qsizetype total = 2 + 4;
    uLong adler = 1;
    for (const DeflatePiece &piece : pieces) {
        if (piece.failure != Z_OK)
            throw KzError(CompressFailure + QStringLiteral("zlib 错误 %1").arg(piece.failure));
        total += piece.written;
        adler = adler32_combine(adler, piece.adler, z_off_t(piece.size));
    }
    result = QByteArray(headRoom + total, Qt::Uninitialized);
    char *p = result.data() + headRoom;
    *p++ = char(0x78);
    *p++ = char(0xDA); // level 9, as a whole-block deflate writes it
    for (const DeflatePiece &piece : pieces) {
        std::memcpy(p, piece.out.data(), size_t(piece.written));
        p += piece.written;
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        *p++ = char((adler >> shift) & 0xFF);
    return true;
}

// zlib states kept per thread and reused call after call (streams). A deflate
// state is some 270 KB; creating and ending one per call kept the server's
// threads busy in the kernel mapping and returning that memory. A reset
// state writes exactly what a fresh one would.
class ZlibLease
{
public:
    enum Kind { StreamDeflate, Inflate, KindCount };

    ZlibLease(Kind kind, const QString &failure) : m_kind(kind)
    {
        Slot &slot = threadSlots().entries[kind];
        if (slot.busy) {
            // Only when a sink compresses again on the same thread: use a
            // state of our own rather than disturb the one in use.
            m_stream = &m_own;
            init(failure);
            return;
        }
        m_stream = &slot.stream;
        if (slot.ready && !reset()) {
            end(m_kind, slot.stream);
            slot.stream = z_stream{};
            slot.ready = false;
        }
        if (!slot.ready) {
            init(failure);
            slot.ready = true;
        }
        slot.busy = true;
        m_slot = &slot;
    }
    ~ZlibLease()
    {
        if (m_slot) {
            // Drop the caller's buffers; the state itself is reset on next use.
            m_stream->next_in = nullptr;
            m_stream->avail_in = 0;
            m_stream->next_out = nullptr;
            m_stream->avail_out = 0;
            m_slot->busy = false;
        } else {
            end(m_kind, m_own);
        }
    }
    ZlibLease(const ZlibLease &) = delete;
    ZlibLease &operator=(const ZlibLease &) = delete;

    z_stream &stream() { return *m_stream; }

private:
    struct Slot
    {
        z_stream stream{};
        bool ready = false;
        bool busy = false;
    };
    struct Slots
    {
        Slot entries[KindCount];
        ~Slots()
        {
            for (int kind = 0; kind < KindCount; ++kind) {
                if (entries[kind].ready)
                    end(Kind(kind), entries[kind].stream);
            }
        }
    };

    static Slots &threadSlots()
    {
        thread_local Slots perThread;
        return perThread;
    }

    static void end(Kind kind, z_stream &stream)
    {
        if (kind == Inflate)
            inflateEnd(&stream);
        else
            deflateEnd(&stream);
    }

    void init(const QString &failure)
    {
        *m_stream = z_stream{};
        int code = Z_OK;
        if (m_kind == StreamDeflate)
            code = deflateInit(m_stream, Z_DEFAULT_COMPRESSION);
        else
            code = inflateInit(m_stream);
        if (code != Z_OK)
            throw KzError(failure + zlibReason(code == Z_STREAM_ERROR ? code : Z_MEM_ERROR, *m_stream));
    }

    bool reset() { return (m_kind == Inflate ? inflateReset(m_stream) : deflateReset(m_stream)) == Z_OK; }

    Kind m_kind;
    Slot *m_slot = nullptr;
    z_stream m_own{};
    z_stream *m_stream = nullptr;
};

// A deflate stream that hands each finished piece of output to `sink`.
class Deflater
{
public:
    Deflater() : m_lease(ZlibLease::StreamDeflate, CompressFailure), m_stream(m_lease.stream()) {}
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    template <typename Sink>
    void feed(const char *data, qsizetype size, bool finish, Sink &&sink)
    {
        char out[ChunkSize];
        qsizetype offset = 0;
        int flush = Z_NO_FLUSH;
        do {
            const auto piece = static_cast<uInt>(std::min<qsizetype>(size - offset, ChunkSize * 16));
            m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + offset));
            m_stream.avail_in = piece;
            offset += piece;
            flush = (finish && offset == size) ? Z_FINISH : Z_NO_FLUSH;
            int code = Z_OK;
            do {
                m_stream.next_out = reinterpret_cast<Bytef *>(out);
                m_stream.avail_out = sizeof out;
                code = deflate(&m_stream, flush);
                if (code == Z_STREAM_ERROR)
                    throw KzError(CompressFailure + zlibReason(code, m_stream));
                sink(out, qsizetype(sizeof out) - m_stream.avail_out);
            } while (m_stream.avail_out == 0);
            if (flush == Z_FINISH && code != Z_STREAM_END)
                throw KzError(CompressFailure + zlibReason(code, m_stream));
        } while (offset < size);
    }

private:
    ZlibLease m_lease;
    z_stream &m_stream;
};

// An inflate stream that must produce exactly `expected` bytes and end there.
class Inflater
{
public:
    Inflater(qint64 expected, const QString &failure)
        : m_lease(ZlibLease::Inflate, failure), m_stream(m_lease.stream()), m_expected(expected), m_failure(failure)
    {
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    bool finished() const { return m_finished; }

    // Inflates one piece of input; bytes after the end of the zlib stream are ignored.
    template <typename Sink>
    void feed(const char *data, qsizetype size, Sink &&sink)
    {
        char out[ChunkSize];
        qsizetype offset = 0;
        while (!m_finished && offset < size) {
            const auto piece = static_cast<uInt>(std::min<qsizetype>(size - offset, ChunkSize * 16));
            m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + offset));
            m_stream.avail_in = piece;
            do {
                m_stream.next_out = reinterpret_cast<Bytef *>(out);
                m_stream.avail_out = sizeof out;
                const int code = inflate(&m_stream, Z_NO_FLUSH);
                if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
                    throw KzError(m_failure + zlibReason(code, m_stream));
                const qsizetype produced = qsizetype(sizeof out) - m_stream.avail_out;
                m_produced += produced;
                if (m_produced > m_expected)
                    throw KzError(m_failure + QStringLiteral("解压后的数据多于声明的 %1 字节").arg(m_expected));
                sink(out, produced);
                if (code == Z_STREAM_END) {
                    m_finished = true;
                    break;
                }
                if (code == Z_BUF_ERROR) // no progress possible with this input
                    break;
            } while (m_stream.avail_in > 0 || m_stream.avail_out == 0);
            offset += piece - m_stream.avail_in;
            if (!m_finished && m_stream.avail_in != 0)
                offset = size; // never loop without progress
        }
    }

    void finish()
    {
        if (!m_finished)
            throw KzError(m_failure + QStringLiteral("压缩数据不完整"));
        if (m_produced != m_expected)
            throw KzError(m_failure
                          + QStringLiteral("解压后得到 %1 字节，少于声明的 %2 字节").arg(m_produced).arg(m_expected));
    }

private:
    ZlibLease m_lease;
    z_stream &m_stream;
    qint64 m_expected;
    qint64 m_produced = 0;
    bool m_finished = false;
    QString m_failure;
};

// Inflates a whole zlib stream into `out`, which must come out exactly full.
// Bytes after the end of the stream are ignored.
void inflateExactly(const char *in, qsizetype inSize, char *out, qint32 expected, const QString &failure)
{
    size_t consumed = 0;
    size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(DeflateTools::decompressor(), in, size_t(inSize),
                                                                   out, size_t(expected), &consumed, &produced);
    switch (result) {
    case LIBDEFLATE_SUCCESS:
        if (produced != size_t(expected))
            throw KzError(
                failure
                + QStringLiteral("解压后得到 %1 字节，少于声明的 %2 字节").arg(qulonglong(produced)).arg(expected));
        return;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
        throw KzError(failure + QStringLiteral("解压后的数据多于声明的 %1 字节").arg(expected));
    default:
        // libdeflate does not tell a damaged stream from a cut one.
        throw KzError(failure + QStringLiteral("数据已损坏或不完整"));
    }
}

// A block that is one zlib stream of stored blocks only (what a large
// payload that does not shrink travels as), whole and checked (lengths,
// Adler-32), is taken apart where it arrived: the blocks' bytes are moved
// together inside the same buffer, with no second buffer of the payload's
// size to be fetched from the system and filled. False, nothing changed,
// for any other block (inflated as before, and refused as before when
// damaged).
bool unstoreInPlace(QByteArray &payload, qint32 length)
{
    const qsizetype total = payload.size();
    if (total < 4 + 2 + 5 + 4 || !payload.isDetached())
        return false;
    const auto byte = [&payload](qsizetype at) { return uint(uchar(payload.constData()[at])); };
    const uint cmf = byte(4);
    const uint flg = byte(5);
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20) != 0)
        return false;
    const qsizetype trailer = total - 4;
    qsizetype at = 6;
    qint64 held = 0;
    quint32 adler = 1;
    for (bool last = false; !last;) {
        if (at + 5 > trailer || (byte(at) & 0x06) != 0) // cut short, or not a stored block
            return false;
        last = (byte(at) & 0x01) != 0;
        const uint n = byte(at + 1) | (byte(at + 2) << 8);
        if ((byte(at + 3) | (byte(at + 4) << 8)) != (n ^ 0xFFFF) || at + 5 + qsizetype(n) > trailer)
            return false;
        adler = libdeflate_adler32(adler, payload.constData() + at + 5, n);
        held += n;
        at += 5 + qsizetype(n);
    }
    const quint32 stored =
        (byte(trailer) << 24) | (byte(trailer + 1) << 16) | (byte(trailer + 2) << 8) | byte(trailer + 3);
    if (at != trailer || held != length || stored != adler)
        return false;
    // The bytes go to the front, after room for the transport's header
    // (the first block's bytes start 11 bytes in, so nothing is overtaken).
    constexpr qsizetype room = 11;
    char *base = payload.data();
    qsizetype to = room;
    at = 6;
    for (bool last = false; !last;) {
        last = (byte(at) & 0x01) != 0;
        const qsizetype n = qsizetype(byte(at + 1) | (byte(at + 2) << 8));
        std::memmove(base + to, base + at + 5, size_t(n));
        to += n;
        at += 5 + n;
    }
    payload.resize(room + length);
    payload.remove(0, room); // the room stays in front of the bytes
    return true;
}

} // namespace

qint64 KzCompressLimits::maxInflatedSize()
{
    return g_maxInflatedSize.load();
}

void KzCompressLimits::setMaxInflatedSize(qint64 bytes)
{
    g_maxInflatedSize.store(std::max<qint64>(0, bytes));
}

void CompressDataBlock(QByteArray &payload)
{
    if (payload.isEmpty())
        return;
    const qint32 length = checkedCompressLength(payload.size());
    if (size_t(length) <= kzSmallDeflateLimit) {
        QByteArray result(BlockHeadRoom + 4 + qsizetype(kzSmallDeflateBound(size_t(length))), Qt::Uninitialized);
        writeLength(result.data() + BlockHeadRoom, length);
        const size_t written =
            kzSmallDeflate(reinterpret_cast<const unsigned char *>(payload.constData()), size_t(length),
                           reinterpret_cast<unsigned char *>(result.data() + BlockHeadRoom + 4));
        result.resize(BlockHeadRoom + 4 + qsizetype(written));
        result.remove(0, BlockHeadRoom);
        payload = std::move(result);
        return;
    }
    if (length <= QuickDeflateLimit) {
        libdeflate_compressor *quick = DeflateTools::sampler();
        const size_t bound = libdeflate_zlib_compress_bound(quick, size_t(length));
        QByteArray result(BlockHeadRoom + 4 + qsizetype(bound), Qt::Uninitialized);
        writeLength(result.data() + BlockHeadRoom, length);
        char *stream = result.data() + BlockHeadRoom + 4;
        const size_t written = libdeflate_zlib_compress(quick, payload.constData(), size_t(length), stream, bound);
        if (written < 2 || stream[0] != char(0x78)) // cannot happen within the bound
            throw KzError(CompressFailure + QStringLiteral("输出缓冲区不足"));
        stream[1] = char(0xDA); // the header every block carries (the level it names is only a hint)
        result.resize(BlockHeadRoom + 4 + qsizetype(written));
        result.remove(0, BlockHeadRoom); // the room stays in front of the bytes
        payload = std::move(result);
        return;
    }
    // The same answer for the next client: its form from the last time.
    if (QByteArray kept = KzDeflateMemo::find(payload.constData(), length); !kept.isNull()) {
        payload = std::move(kept);
        return;
    }
    if (length >= SampledFrom && looksIncompressible(payload.constData(), length)) {
        QByteArray result(BlockHeadRoom + 4 + storedStreamSize(length), Qt::Uninitialized);
        writeLength(result.data() + BlockHeadRoom, length);
        const qsizetype written = writeStoredStream(payload.constData(), length, result.data() + BlockHeadRoom + 4);
        result.resize(BlockHeadRoom + 4 + written);
        result.remove(0, BlockHeadRoom); // the room stays in front of the bytes
        payload = std::move(result);
        return;
    }
    if (length >= PiecesFrom) {
        QByteArray result;
        if (deflateInPieces(payload.constData(), length, BlockHeadRoom + 4, result)) {
            writeLength(result.data() + BlockHeadRoom, length);
            result.remove(0, BlockHeadRoom); // the room stays in front of the bytes
            KzDeflateMemo::keep(payload.constData(), length, result);
            payload = std::move(result);
            return;
        }
    }
    libdeflate_compressor *compressor = DeflateTools::compressor();
    const size_t bound = libdeflate_zlib_compress_bound(compressor, size_t(length));
    QByteArray result(BlockHeadRoom + 4 + qsizetype(bound), Qt::Uninitialized);
    writeLength(result.data() + BlockHeadRoom, length);
    const size_t written = libdeflate_zlib_compress(compressor, payload.constData(), size_t(length),
                                                    result.data() + BlockHeadRoom + 4, bound);
    if (written == 0) // cannot happen within the bound
        throw KzError(CompressFailure + QStringLiteral("输出缓冲区不足"));
    result.resize(BlockHeadRoom + 4 + qsizetype(written));
    result.remove(0, BlockHeadRoom); // the room stays in front of the bytes
    KzDeflateMemo::keep(payload.constData(), length, result);
    payload = std::move(result);
}

bool kzStoredDataBlockForm(const char *data, qsizetype size, KzStoredBlockForm &form)
{
    if (size < SampledFrom || size_t(size) <= kzSmallDeflateLimit)
        return false;
    const qint32 length = checkedCompressLength(size);
    if (!looksIncompressible(data, length))
        return false;
    const qsizetype blocks = std::max<qsizetype>(1, (size + StoredBlockMax - 1) / StoredBlockMax);
    // The same bytes as writeStoredStream's, the payload's left where it is.
    KzStoredBlockForm made;
    made.heads = QByteArray(4 + 2 + blocks * 5 + 4, Qt::Uninitialized);
    char *head = made.heads.data();
    writeLength(head, length);
    head[4] = char(0x78);
    head[5] = char(0xDA);
    char *p = head + 6;
    made.pieces.reserve(size_t(blocks * 2 + 1));
    const char *pieceHead = head;
    qsizetype done = 0;
    do {
        const qsizetype n = std::min(size - done, StoredBlockMax);
        const bool last = done + n == size;
        *p++ = char(last ? 0x01 : 0x00);
        *p++ = char(n & 0xFF);
        *p++ = char((n >> 8) & 0xFF);
        *p++ = char(~n & 0xFF);
        *p++ = char((~n >> 8) & 0xFF);
        made.pieces.push_back({pieceHead, p - pieceHead});
        made.pieces.push_back({data + done, n});
        pieceHead = p;
        done += n;
    } while (done < size);
    const quint32 check = libdeflate_adler32(1, data, size_t(size));
    for (int shift = 24; shift >= 0; shift -= 8)
        *p++ = char((check >> shift) & 0xFF);
    made.pieces.push_back({pieceHead, p - pieceHead});
    made.size = made.heads.size() + size;
    form = std::move(made);
    return true;
}

void DecompressDataBlock(QByteArray &payload)
{
    if (payload.size() < 4)
        return;
    const qint32 length = readLength(payload.constData());
    if (length == 0)
        return;
    checkDeclaredLength(length, BlockFailure);
    const qsizetype compressedSize = payload.size() - 4;
    // No valid stream of this size inflates further, so a larger claim is damage.
    if (qint64(length) > compressedSize * MaxDeflateRatio + 64)
        throw KzError(BlockFailure + QStringLiteral("声明的长度 %1 与压缩数据不符").arg(length));

    if (unstoreInPlace(payload, length))
        return;
    // The declared length is bounded above, so the result is inflated in place.
    QByteArray result(BlockHeadRoom + qsizetype(length), Qt::Uninitialized);
    inflateExactly(payload.constData() + 4, compressedSize, result.data() + BlockHeadRoom, length, BlockFailure);
    result.remove(0, BlockHeadRoom); // the room stays in front of the bytes
    payload = std::move(result);
}

void CompressStream(QIODevice &source, QIODevice &destination)
{
    if (!source.seek(0))
        throw KzError(CompressFailure + QStringLiteral("无法定位源数据流"));
    const qint32 length = checkedCompressLength(source.size());
    char header[4];
    writeLength(header, length);
    const auto writeAll = [&destination](const char *data, qsizetype size) {
        if (size > 0 && destination.write(data, size) != size)
            throw KzError(CompressFailure + destination.errorString());
    };
    writeAll(header, 4);

    Deflater deflater;
    // Small requests are the rule: no more buffer than the source needs.
    QByteArray chunk(qsizetype(std::clamp<qint64>(length, 1, ChunkSize)), Qt::Uninitialized);
    qint64 remaining = length;
    while (remaining > 0) {
        const qint64 got = source.read(chunk.data(), std::min<qint64>(remaining, chunk.size()));
        if (got <= 0)
            throw KzError(CompressFailure + QStringLiteral("读取源数据流失败"));
        remaining -= got;
        deflater.feed(chunk.constData(), got, remaining == 0, writeAll);
    }
    if (length == 0)
        deflater.feed(nullptr, 0, true, writeAll);
    source.seek(0);
    destination.seek(0);
}

void DecompressStream(QIODevice &source, QIODevice &destination)
{
    if (!source.seek(0))
        throw KzError(StreamFailure + QStringLiteral("无法定位源数据流"));
    char header[4];
    if (source.read(header, 4) != 4)
        throw KzError(StreamFailure + QStringLiteral("数据流短于长度字段"));
    const qint32 length = readLength(header);
    if (length == 0)
        throw KzError(StreamFailure + QStringLiteral("声明的长度为 0"));
    checkDeclaredLength(length, StreamFailure);
    if (!source.isSequential() && qint64(length) > (source.size() - 4) * MaxDeflateRatio + 64)
        throw KzError(StreamFailure + QStringLiteral("声明的长度 %1 与压缩数据不符").arg(length));

    Inflater inflater(length, StreamFailure);
    const auto writeAll = [&destination](const char *data, qsizetype size) {
        if (size > 0 && destination.write(data, size) != size)
            throw KzError(StreamFailure + destination.errorString());
    };
    const qint64 available = source.isSequential() ? ChunkSize : source.size() - 4;
    QByteArray chunk(qsizetype(std::clamp<qint64>(available, 1, ChunkSize)), Qt::Uninitialized);
    while (!inflater.finished()) {
        const qint64 got = source.read(chunk.data(), chunk.size());
        if (got <= 0)
            break;
        inflater.feed(chunk.constData(), got, writeAll);
    }
    inflater.finish();
    destination.seek(0);
}

namespace {

// Runs a stream routine from a byte array into a new one.
QByteArray throughBuffers(const QByteArray &source, void (*routine)(QIODevice &, QIODevice &))
{
    QByteArray input = source;
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    QByteArray output;
    QBuffer out(&output);
    out.open(QIODevice::WriteOnly);
    routine(in, out);
    return output;
}

} // namespace

QByteArray CompressStream(const QByteArray &source)
{
    return throughBuffers(source, &CompressStream);
}

QByteArray DecompressStream(const QByteArray &source)
{
    return throughBuffers(source, &DecompressStream);
}

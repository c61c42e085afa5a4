// Reading and writing blocks on a real loopback connection.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/compress/KzCompress.h"
#include "common/protocol/DataBlock.h"
#include "common/protocol/SocketTransport.h"
#include "common/protocol/tests/ProtocolTestBytes.h"
#include "common/types/KzError.h"

namespace {

// Two connected ends of a TCP connection on 127.0.0.1.
struct LoopbackPair
{
    std::unique_ptr<TSocketTransport> near;
    int far = -1;

    LoopbackPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(listener, 1);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        near = std::make_unique<TSocketTransport>();
        near->connectTo(QStringLiteral("127.0.0.1"), ntohs(addr.sin_port));
        far = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~LoopbackPair()
    {
        if (far >= 0)
            ::close(far);
    }
    void write(const QByteArray &bytes)
    {
        ASSERT_EQ(::send(far, bytes.constData(), size_t(bytes.size()), 0), bytes.size());
    }
    QByteArray readAll(int expected)
    {
        QByteArray out;
        char buffer[65536];
        while (out.size() < expected) {
            const ssize_t n = ::recv(far, buffer, size_t(qMin<qsizetype>(sizeof buffer, expected - out.size())), 0);
            if (n <= 0)
                break;
            out.append(buffer, n);
        }
        return out;
    }
};

QString receiveError(LoopbackPair &pair)
{
    try {
        pair.near->Receive(true, 2000);
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(SocketTransport, DamagedOrCutBlocksFailWithTheirMessages)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool closeAfter;
        QString error;
    };
    const QList<Case> cases = {
        // Refused on the signature alone: the Size never arrives.
        {"bad signature", le32(0xDC02), false, QStringLiteral("Invalid data packet")},
        {"negative size", le32(0xDA02) + le32(0xFFFFFFFF), false, QStringLiteral("Invalid data packet")},
        {"size above the cap", le32(0xDB02) + le32(0x7FFFFFFF), false, QStringLiteral("Invalid data packet")},
        {"closed inside the signature", QByteArray("\x02\xda", 2), true, QStringLiteral("Error reading from socket")},
        {"closed inside the size", le32(0xDA02) + QByteArray("\x10", 1), true,
         QStringLiteral("Error reading from socket")},
        {"closed inside the payload", le32(0xDA02) + le32(100) + QByteArray(40, 'p'), true,
         QStringLiteral("Error reading from socket")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPair pair;
        pair.write(c.bytes);
        if (c.closeAfter)
            ::shutdown(pair.far, SHUT_WR);
        EXPECT_EQ(receiveError(pair), c.error);
        EXPECT_FALSE(pair.near->connected());
    }
}

TEST(SocketTransport, BlocksGoOutCompressedInOneFrameAndComeBackWhole)
{
    LoopbackPair pair;
    // An empty payload: Size 0 and no length prefix.
    TDataBlock empty(0xDA12);
    pair.near->Send(empty);
    EXPECT_EQ(pair.readAll(8), le32(0xDA12) + le32(0));

    TDataBlock block(0xDB02);
    block.writeVariant(QByteArray(100, 'A'));
    const QByteArray plain = block.payload();
    pair.near->Send(block);
    const QByteArray head = pair.readAll(8);
    const qint32 size = qFromLittleEndian<qint32>(head.constData() + 4);
    const QByteArray wire = pair.readAll(size);
    EXPECT_EQ(head.left(4), le32(0xDB02));
    EXPECT_EQ(wire.size(), size);
    EXPECT_EQ(wire.left(4), le32(quint32(plain.size())));
    EXPECT_EQ(wire.mid(4, 2), QByteArray("\x78\xda", 2));

    // The other way, and nothing readable means no block when not waiting.
    EXPECT_EQ(pair.near->Receive(false), nullptr);
    pair.write(head + wire);
    auto back = pair.near->Receive(true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->signature(), 0xDB02u);
    EXPECT_EQ(back->payload(), plain);
    // Bits 16-31 of the signature are ignored when read.
    pair.write(le32(0xABCDDA05) + le32(0));
    EXPECT_EQ(pair.near->Receive(true)->signature(), 0xDA05u);
}

// A large payload that does not shrink goes out from where the block holds
// it, in the very bytes the compressed block would have, larger than the
// socket takes at once; it comes back whole.
TEST(SocketTransport, LargeStoredBlocksGoOutAsTheCompressedBlockWouldAndComeBackWhole)
{
    LoopbackPair pair;
    QByteArray noise(6 * 1024 * 1024 + 77, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    TDataBlock block(0xDB02);
    block.writeVariant(noise);
    const QByteArray plain = block.payload();
    QByteArray compressed = plain;
    CompressDataBlock(compressed);
    std::thread sender([&pair, &block] { pair.near->Send(block); });
    const QByteArray frame = pair.readAll(int(8 + compressed.size()));
    sender.join();
    EXPECT_EQ(frame.size(), 8 + compressed.size());
    EXPECT_TRUE(frame == le32(0xDB02) + le32(quint32(compressed.size())) + compressed);

    std::thread writer([&pair, &frame] { pair.write(frame); });
    auto back = pair.near->Receive(true);
    writer.join();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->signature(), 0xDB02u);
    EXPECT_TRUE(back->payload() == plain);
    EXPECT_TRUE(back->readVariant().toByteArray() == noise);
}

namespace {

QString receiveError(LoopbackPair &pair, const KzReceiveLimits &limits)
{
    try {
        pair.near->Receive(true, limits);
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

// A call block whose payload declares `inflated` bytes and holds the zlib
// stream of that many zeros.
QByteArray zeroBomb(qint32 inflated)
{
    QByteArray payload = QByteArray(inflated, '\0');
    CompressDataBlock(payload);
    return le32(0xDA04) + le32(quint32(payload.size())) + payload;
}

} // namespace

// The limits a stranger is held to: how long a block may take, how large it
// may be on the wire and inflated, and how much memory all blocks together
// may hold.
TEST(SocketTransport, LimitsOfABlock)
{
    KzReceiveLimits small;
    small.maxBlockBytes = 64 * 1024;
    {
        LoopbackPair pair;
        pair.write(zeroBomb(50 * 1024 * 1024)); // ~50 KB on the wire, 50 MB inflated
        EXPECT_EQ(receiveError(pair, small), QStringLiteral("数据块解压后长度 52428800 字节超过上限 65536 字节"));
        EXPECT_FALSE(pair.near->connected());
    }
    {
        LoopbackPair pair;
        pair.write(le32(0xDA04) + le32(10 * 1024 * 1024));
        EXPECT_EQ(receiveError(pair, small), QStringLiteral("数据块长度 10485760 字节超过上限 65536 字节"));
    }
    {
        // The same blocks pass without the limit.
        LoopbackPair pair;
        pair.write(zeroBomb(1024 * 1024));
        EXPECT_EQ(receiveError(pair, KzReceiveLimits()), QString());
    }
    {
        // One header byte, then nothing: the block's time runs out.
        LoopbackPair pair;
        KzReceiveLimits timed;
        timed.blockTimeoutMs = 200;
        pair.write(QByteArray(1, '\x04'));
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(receiveError(pair, timed), QStringLiteral("Error reading from socket"));
        EXPECT_LT(t.elapsed(), 2000);
    }
    {
        // A dribbler that never pauses long still has to finish in time.
        LoopbackPair pair;
        KzReceiveLimits timed;
        timed.blockTimeoutMs = 300;
        timed.stallTimeoutMs = 200;
        const QByteArray frame = le32(0xDA04) + le32(64) + QByteArray(64, 'x');
        // Stopped and joined also when the receiving side fails and leaves early.
        std::jthread dribbler([&](std::stop_token stop) {
            for (int i = 0; i < frame.size() && !stop.stop_requested(); ++i) {
                ::send(pair.far, frame.constData() + i, 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        EXPECT_EQ(receiveError(pair, timed), QStringLiteral("Error reading from socket"));
        dribbler.request_stop();
        dribbler.join();
    }
}

TEST(SocketTransport, BlocksShareOneMemoryBudget)
{
    KzBlockBudget budget(4 * 1024 * 1024);
    KzReceiveLimits limits;
    limits.budget = &budget;
    limits.blockTimeoutMs = 300;
    {
        LoopbackPair pair;
        pair.write(zeroBomb(8 * 1024 * 1024)); // larger than the whole budget
        EXPECT_EQ(receiveError(pair, limits),
                  QStringLiteral("服务器接收数据的内存已满，数据块（解压后 8388608 字节）未能接收"));
        EXPECT_EQ(budget.inUse(), 0);
    }
    LoopbackPair first, second;
    first.write(zeroBomb(3 * 1024 * 1024));
    second.write(zeroBomb(3 * 1024 * 1024));
    auto held = first.near->Receive(true, limits);
    ASSERT_TRUE(held);
    EXPECT_GE(budget.inUse(), 3 * 1024 * 1024);
    // The second waits for the first; freed in time, it is read.
    std::jthread freeing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        held.reset();
        first.near->releaseReceived();
    });
    auto next = second.near->Receive(true, limits);
    freeing.join();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->size(), 3 * 1024 * 1024);
    second.near->releaseReceived();
    EXPECT_EQ(budget.inUse(), 0);
    EXPECT_LE(budget.peak(), budget.capacity());
}

// A peer that announces the largest block and sends it a few bytes at a time
// holds about what it sent, not what it announced.
TEST(SocketTransport, BudgetIsTakenAsTheBlockArrives)
{
    KzBlockBudget budget(512 * 1024 * 1024);
    KzReceiveLimits limits;
    limits.budget = &budget;
    LoopbackPair pair;
    pair.write(le32(0xDA04) + le32(268435392) + QByteArray(64, 'x'));
    std::atomic<bool> done{false};
    QString error;
    std::jthread receiver([&] {
        error = receiveError(pair, limits);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pair.write(QByteArray(64, 'y'));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done);
    EXPECT_GT(budget.inUse(), 0);
    EXPECT_LE(budget.inUse(), 64 * 1024);
    ::shutdown(pair.far, SHUT_RDWR); // the peer goes away mid-block
    receiver.join();
    EXPECT_EQ(error, QStringLiteral("Error reading from socket"));
    EXPECT_EQ(budget.inUse(), 0);
}

// However full the budget, a small block is read at once; a larger one still
// waits for room and ends its connection when none comes in time.
TEST(SocketTransport, SmallBlocksAreServedWhenTheBudgetIsFull)
{
    KzBlockBudget budget(4 * 1024 * 1024);
    ASSERT_TRUE(budget.acquire(budget.capacity(), 0)); // others hold everything
    KzReceiveLimits limits;
    limits.budget = &budget;
    limits.blockTimeoutMs = 300;
    struct Case
    {
        qint32 inflated;
        bool received;
    };
    for (const Case c : {Case{1000, true}, Case{60 * 1024, true}, Case{200 * 1024, false}}) {
        SCOPED_TRACE(c.inflated);
        LoopbackPair pair;
        pair.write(zeroBomb(c.inflated));
        QElapsedTimer t;
        t.start();
        const QString error = receiveError(pair, limits);
        EXPECT_EQ(error.isEmpty(), c.received) << qPrintable(error);
        EXPECT_LT(t.elapsed(), 2000);
    }
    EXPECT_EQ(budget.inUse(), budget.capacity());
}

// A lease takes from the user's share and from the whole budget alike; what
// does not fit in either is taken from neither.
TEST(SocketTransport, LeasesTakeFromTheUsersShareAndTheBudget)
{
    struct Case
    {
        const char *what;
        qint64 shareFree;
        qint64 budgetFree;
        bool fits;
    };
    for (const Case c : {Case{"both have room", 100, 100, true}, Case{"the share is full", 50, 100, false},
                         Case{"the budget is full", 100, 50, false}}) {
        SCOPED_TRACE(c.what);
        KzBlockBudget budget(1000), share(1000);
        ASSERT_TRUE(budget.acquire(1000 - c.budgetFree, 0));
        ASSERT_TRUE(share.acquire(1000 - c.shareFree, 0));
        {
            KzBudgetLease lease;
            EXPECT_EQ(lease.add(&budget, &share, 100, 20), c.fits);
            EXPECT_EQ(budget.inUse(), 1000 - c.budgetFree + (c.fits ? 100 : 0));
            EXPECT_EQ(share.inUse(), 1000 - c.shareFree + (c.fits ? 100 : 0));
        }
        EXPECT_EQ(budget.inUse(), 1000 - c.budgetFree);
        EXPECT_EQ(share.inUse(), 1000 - c.shareFree);
    }
}

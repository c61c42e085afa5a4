// Reading and writing blocks on a real loopback connection.
#include <gtest/gtest.h>

#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/compress/KzCompress.h"
#include "common/protocol/DataBlock.h"
#include "common/protocol/SocketTransport.h"
#include "common/types/KzError.h"

namespace {

QByteArray le32(quint32 v)
{
    v = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char *>(&v), 4);
}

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
    void write(const QByteArray &bytes) { ASSERT_EQ(::send(far, bytes.constData(), size_t(bytes.size()), 0), bytes.size()); }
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

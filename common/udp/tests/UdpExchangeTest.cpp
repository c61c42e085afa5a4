/*
 * Drives two KzUdpExchange ends over loopback sockets in one process and checks which datagrams
 * they send, what they accept and when they stop. Pair builds both ends on sockets that log
 * outgoing headers, optionally with a loss plan beneath. SendService waits for acknowledgements,
 * so the two ends of a conversation run on different threads. Some tests use only one exchange and
 * play the other end by hand through the raw socket, putting session 0x1234 into each header they
 * forge.
 */
#include <gtest/gtest.h>

#include "common/types/KzError.h"
#include "common/udp/KzDatagramSocket.h"
#include "common/udp/KzUdpExchange.h"
#include "common/udp/TDBService.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <future>
#include <mutex>

namespace {

// One logged header: Command, PackCurrentCount and PackSize. An acknowledgement of chunk 1
// therefore reads {7,1,0}, its size being 0 because it carries no data.
struct Sent
{
    int command;
    int chunk;
    int size;
    bool operator==(const Sent &o) const { return command == o.command && chunk == o.chunk && size == o.size; }
};

// Lets a failed comparison of sent lists print the headers in readable form.
std::ostream &operator<<(std::ostream &os, const Sent &s)
{
    return os << "{" << s.command << "," << s.chunk << "," << s.size << "}";
}

// Logs the header of every datagram a socket sends.
class RecordingSocket : public KzDatagramSocket
{
public:
    explicit RecordingSocket(std::unique_ptr<KzDatagramSocket> inner) : m_inner(std::move(inner)) {}
    bool bind(const QHostAddress &a, quint16 p) override { return m_inner->bind(a, p); }
    bool isBound() const override { return m_inner->isBound(); }
    quint16 localPort() const override { return m_inner->localPort(); }
    void close() override { m_inner->close(); }
    void interrupt() override { m_inner->interrupt(); }
    QString errorString() const override { return m_inner->errorString(); }
    bool receive(KzDatagram &d, int t) override { return m_inner->receive(d, t); }
    bool sendTo(const QByteArray &bytes, const QHostAddress &a, quint16 p) override
    {
        TDataHead h;
        h.GetbyData(bytes);
        {
            // An exchange may send from a std::async task while the test thread reads the log, so
            // both sides take the lock. It is released before the actual send.
            std::lock_guard lock(m_mutex);
            m_sent.push_back({h.Command, h.PackCurrentCount, h.PackSize});
        }
        return m_inner->sendTo(bytes, a, p);
    }
    // Returns a copy made under the lock, so the caller can examine it while sending goes on.
    std::vector<Sent> sent() const
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

private:
    std::unique_ptr<KzDatagramSocket> m_inner;
    mutable std::mutex m_mutex;
    std::vector<Sent> m_sent;
};

// Port 0 lets the system choose a free port, so tests do not collide; the real number is read
// later with localPort().
std::unique_ptr<KzDatagramSocket> boundSocket(std::unique_ptr<KzDatagramSocket> s)
{
    EXPECT_TRUE(s->bind(QHostAddress::LocalHost, 0));
    return s;
}

// The same seed gives the same bytes, so a failing case can be repeated.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(g.bounded(256));
    return b;
}

// A record whose packed form is exactly `packed` bytes (random content does not shrink).
TDBService recordOfPackedSize(qsizetype packed)
{
    // The packed size cannot be set directly, so lengths are tried until one fits: for 1439, n
    // runs from 1139 to 1438, and a new seed supplies other content if none matches. Callers pass
    // more than 300, which keeps n positive.
    for (quint32 seed = 1; seed < 50; ++seed) {
        const QByteArray pool = randomBytes(packed, seed);
        for (qsizetype n = packed - 300; n < packed; ++n) {
            TDBService r;
            r.DBResult = pool.left(n);
            if (PackService(r).size() == packed)
                return r;
        }
    }
    ADD_FAILURE() << "no record of packed size " << packed;
    return {};
}

KzUdpTiming fastTiming()
{
    KzUdpTiming t;
    t.waitMs = 50;
    t.initialRtoMs = 20;
    t.firstAckLimitMs = 3000;
    t.progressLimitMs = 3000;
    return t;
}

// For tests that read the exact datagrams sent: resends wait a second, so a
// loaded machine's scheduling delays cannot add one.
KzUdpTiming calmTiming()
{
    KzUdpTiming t = fastTiming();
    t.initialRtoMs = 1000;
    t.minRtoMs = 1000;
    return t;
}

// Two connected ends in the same session. aLog and bLog do not own anything: they point at the
// sockets held by a and b. The exchanges are built on those sockets and are declared after them,
// so they are destroyed first.
struct Pair
{
    RecordingSocket *aLog;
    RecordingSocket *bLog;
    std::unique_ptr<KzDatagramSocket> a, b;
    std::unique_ptr<KzUdpExchange> ea, eb;

    explicit Pair(KzUdpTiming timing = fastTiming(), const KzLossPlan *loss = nullptr)
    {
        // The loss plan goes inside the recording socket, so the log also counts datagrams that
        // are then dropped.
        auto wrap = [&](std::unique_ptr<KzDatagramSocket> s) {
            return loss ? kzNewLossySocket(std::move(s), *loss) : std::move(s);
        };
        auto ra = std::make_unique<RecordingSocket>(wrap(kzNewPlainDatagramSocket()));
        auto rb = std::make_unique<RecordingSocket>(wrap(kzNewPlainDatagramSocket()));
        // The pointer must be taken before the socket is moved away as its base type.
        aLog = ra.get();
        bLog = rb.get();
        a = boundSocket(std::move(ra));
        b = boundSocket(std::move(rb));
        ea = std::make_unique<KzUdpExchange>(*a, timing);
        eb = std::make_unique<KzUdpExchange>(*b, timing);
        // Each peer address needs the other socket's port, so both sockets are bound by now.
        ea->setPeer(QHostAddress::LocalHost, b->localPort());
        eb->setPeer(QHostAddress::LocalHost, a->localPort());
        ea->setSession(0x1234);
        eb->setSession(0x1234);
    }
};

} // namespace

// 1439 is MaxData, the most that fits in one chunk. The only chunk goes out as a 4, but because it
// is also the last one its answer is a 6 and not a 7.
TEST(UdpExchange, RecordOf1439PackedBytesIsOneChunkAnsweredBySix)
{
    const TDBService record = recordOfPackedSize(1439);
    Pair p(calmTiming());
    auto sending = std::async(std::launch::async, [&] { return p.ea->SendService(record); });
    TDBService received;
    ASSERT_TRUE(p.eb->ReceiveService(received));
    ASSERT_TRUE(sending.get());
    EXPECT_EQ(received, record);
    EXPECT_EQ(p.aLog->sent(), (std::vector<Sent>{{4, 1, 1439}}));
    EXPECT_EQ(p.bLog->sent(), (std::vector<Sent>{{6, 1, 0}}));
}

// One byte over the limit: chunk 1 carries 1439 bytes and chunk 2 the remaining one. Only the
// final chunk is answered by a 6.
TEST(UdpExchange, RecordOf1440PackedBytesIsTwoChunks)
{
    const TDBService record = recordOfPackedSize(1440);
    Pair p(calmTiming());
    auto sending = std::async(std::launch::async, [&] { return p.ea->SendService(record); });
    TDBService received;
    ASSERT_TRUE(p.eb->ReceiveService(received));
    ASSERT_TRUE(sending.get());
    EXPECT_EQ(received, record);
    EXPECT_EQ(p.aLog->sent(), (std::vector<Sent>{{4, 1, 1439}, {6, 2, 1}}));
    EXPECT_EQ(p.bLog->sent(), (std::vector<Sent>{{7, 1, 0}, {6, 2, 0}}));
}

// The receiver driven by hand: repeats and late chunks are answered again and never appended twice.
TEST(UdpExchange, RepeatedAndLateChunksAreAnsweredButNotAppended)
{
    TDBService record;
    // Random content hardly shrinks, so the packed form stays above 2878 bytes (two full chunks)
    // and needs a third.
    record.DBResult = randomBytes(3500, 7);
    const QByteArray packed = PackService(record);
    ASSERT_EQ(kzUdpChunkCount(packed.size()), 3);
    const auto chunk = [&](int k) {
        TDataHead h;
        h.PackCount = 3;
        h.PackCurrentCount = quint16(k);
        h.ThreadID = 0x1234;
        h.Command = k == 1 ? 4 : (k == 3 ? 6 : 5);
        // Chunk k starts at (k - 1) * 1439, so chunk 3 starts at 2878 and holds the shorter rest.
        h.setPayload(packed.mid((k - 1) * 1439, 1439));
        return h.GetBytes();
    };
    Pair p;
    auto receiving = std::async(std::launch::async, [&] {
        TDBService r;
        const bool ok = p.eb->ReceiveService(r);
        return std::make_pair(ok, r);
    });
    KzDatagram answer;
    // Sends chunk k from the plain socket and waits for its answer, returning the answer's command
    // and chunk number.
    const auto send = [&](int k) {
        p.a->sendTo(chunk(k), QHostAddress::LocalHost, p.b->localPort());
        EXPECT_TRUE(p.a->receive(answer, 2000));
        TDataHead h;
        h.GetbyData(answer.bytes);
        return std::make_pair(int(h.Command), int(h.PackCurrentCount));
    };
    EXPECT_EQ(send(1), std::make_pair(7, 1));
    EXPECT_EQ(send(2), std::make_pair(7, 2));
    EXPECT_EQ(send(2), std::make_pair(7, 2)); // its 7 was lost
    EXPECT_EQ(send(1), std::make_pair(7, 1)); // a late copy of an older chunk
    // Another record's chunk in a place already held is no repeat: not answered, not taken.
    TDataHead other;
    // The header stays that of chunk 2 and only one data byte differs, so the receiver can tell it
    // from a repeat only by its content.
    other.GetbyData(chunk(2));
    other.Data[0] = char(other.Data[0] ^ 1);
    p.a->sendTo(other.GetBytes(), QHostAddress::LocalHost, p.b->localPort());
    EXPECT_FALSE(p.a->receive(answer, 100));
    // The last chunk is still accepted after the foreign one, and the comparison below shows that
    // no repeat or foreign byte entered the record.
    EXPECT_EQ(send(3), std::make_pair(6, 3));
    const auto [ok, received] = receiving.get();
    ASSERT_TRUE(ok);
    EXPECT_EQ(received, record);
}

// Only an empty 7 (6 for the last chunk) naming the chunk in flight acknowledges it.
TEST(UdpExchange, OnlyTheRightAcknowledgementAdvances)
{
    TDBService record;
    record.DBResult = randomBytes(2000, 9); // two chunks
    Pair p;
    auto sending = std::async(std::launch::async, [&] { return p.ea->SendService(record); });
    KzDatagram d;
    TDataHead h;
    ASSERT_TRUE(p.b->receive(d, 2000));
    // h keeps the header and data of chunk 1, which chunkCheck needs further down.
    h.GetbyData(d.bytes);
    ASSERT_EQ(h.PackCurrentCount, 1);
    // Forges an answer from the peer. PackCount 2 is the record's chunk count, a value the sender
    // accepts in the genuine acknowledgement below.
    const auto reply = [&](quint8 command, quint16 chunk, const QByteArray &data) {
        TDataHead r;
        r.ThreadID = 0x1234;
        r.Command = command;
        r.PackCount = 2;
        r.PackCurrentCount = chunk;
        r.setPayload(data);
        p.b->sendTo(r.GetBytes(), QHostAddress::LocalHost, p.a->localPort());
    };
    reply(7, 2, {});                    // names a chunk not in flight
    reply(5, 1, QByteArray(1439, 'x')); // a data chunk of the peer is no acknowledgement
    reply(6, 1, {});                    // a 6 for a chunk that is not the last
    {
        TDataHead late; // names chunk 1, but checks another chunk 1
        late.ThreadID = 0x1234;
        late.Command = 7;
        late.PackCurrentCount = 1;
        // An acknowledgement can carry a check of the chunk in PackCount, and adding 1 makes it
        // wrong. Should the sum be 2, it would equal the plain chunk count that is accepted, so it
        // is moved on to 3.
        late.PackCount = quint16(KzUdpExchange::chunkCheck(h) + 1);
        if (late.PackCount == 2)
            ++late.PackCount;
        p.b->sendTo(late.GetBytes(), QHostAddress::LocalHost, p.a->localPort());
    }
    // The sender keeps repeating chunk 1 until the right answer comes.
    for (int i = 0; i < 3; ++i) {
        // None of the four false answers may move the sender on, so three more datagrams must
        // still be chunk 1.
        ASSERT_TRUE(p.b->receive(d, 2000));
        h.GetbyData(d.bytes);
        EXPECT_EQ(h.PackCurrentCount, 1);
    }
    reply(7, 1, {});
    // Copies of chunk 1 sent before the acknowledgement took effect may still be queued; they are
    // skipped until another chunk appears.
    do {
        ASSERT_TRUE(p.b->receive(d, 2000));
        h.GetbyData(d.bytes);
    } while (h.PackCurrentCount == 1);
    EXPECT_EQ(h.PackCurrentCount, 2);
    EXPECT_EQ(h.Command, 6);
    // Chunk 2 is the last, so only now is a 6 the right answer, and it lets SendService return.
    reply(6, 2, {});
    EXPECT_TRUE(sending.get());
}

// The peer's first chunk of its next record ends a send whose last 6 was lost.
TEST(UdpExchange, PeersNextRecordEndsTheSendAndIsKept)
{
    TDBService request;
    request.ProcName = KzUdpProc::GetDateTime;
    TDBService answer;
    answer.ServerDateTime = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    Pair p;
    auto sending = std::async(std::launch::async, [&] { return p.ea->SendService(request); });
    KzDatagram d;
    ASSERT_TRUE(p.b->receive(d, 2000)); // the request; its 6 is never sent
    const QByteArray packed = PackService(answer);
    TDataHead first;
    first.PackCount = 1;
    first.PackCurrentCount = 1;
    first.ThreadID = 0x1234;
    first.Command = 4;
    first.setPayload(packed);
    p.b->sendTo(first.GetBytes(), QHostAddress::LocalHost, p.a->localPort());
    // No acknowledgement was sent, so success here comes from the peer's new record alone.
    ASSERT_TRUE(sending.get());
    TDBService received;
    // The answer was sent just once and was taken in during SendService; it can be received now
    // only if the exchange kept it.
    ASSERT_TRUE(p.ea->ReceiveService(received));
    EXPECT_EQ(received, answer);
}

TEST(UdpExchange, ServerErrorIsRaisedWithItsText)
{
    TDBService failure;
    failure.EExceptionMsg = QStringLiteral("未能锁定远程数据模块!");
    Pair p;
    auto sending = std::async(std::launch::async, [&] { return p.ea->SendService(failure); });
    TDBService received;
    try {
        p.eb->ReceiveService(received);
        ADD_FAILURE() << "no error raised";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("未能锁定远程数据模块!"));
    }
    // The receiver makes no further call after raising the error, so the record was acknowledged
    // before the throw and the sender still succeeds.
    EXPECT_TRUE(sending.get());
}

TEST(UdpExchange, GivesUpOnTimeWithGrowingResends)
{
    KzUdpTiming t = fastTiming();
    t.initialRtoMs = 10;
    t.firstAckLimitMs = 400;
    Pair p(t);
    TDBService r;
    r.ProcName = KzUdpProc::Login;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(p.ea->SendService(r)); // nobody answers
    EXPECT_GE(clock.elapsed(), 400);
    // The upper bound leaves two seconds for a slow machine.
    EXPECT_LT(clock.elapsed(), 400 + 2000);
    // With waits growing by half, sends fall at about 0, 10, 25, 47, 80, 129, 203 and 314 ms,
    // eight within the limit. A constant 10 ms wait would give about forty.
    const size_t sends = p.aLog->sent().size();
    EXPECT_GE(sends, 4u);
    EXPECT_LE(sends, 12u); // 10, 15, 22, 33 ... ms: no flood
}

TEST(UdpExchange, MoreThan65535ChunksIsAClearError)
{
    // PackCount is a quint16, so 65535 full chunks are the most a record can have. One byte more
    // would need chunk 65536, which that field cannot hold.
    EXPECT_EQ(kzUdpChunkCount(qint64(65535) * 1439), 65535);
    try {
        kzUdpChunkCount(qint64(65535) * 1439 + 1);
        ADD_FAILURE();
    } catch (const KzError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("65535")));
    }
}

// Request and answer in turn under 20 % loss each way, with duplicates and reordering.
TEST(UdpExchange, RecordsArriveIntactUnderLoss)
{
    KzLossPlan plan;
    plan.seed = 20261214;
    KzUdpTiming t = fastTiming();
    // Several losses in a row lengthen an exchange, so both limits are raised from 3 to 20
    // seconds.
    t.firstAckLimitMs = 20000;
    t.progressLimitMs = 20000;
    Pair p(t, &plan);
    QRandomGenerator sizes(5);
    constexpr int kRounds = 40;
    std::vector<TDBService> requests, answers;
    for (int i = 0; i < kRounds; ++i) {
        TDBService request;
        request.ProcName = KzUdpProc::GetData;
        request.QueryName = QString::number(i);
        // Sizes run from 1 to 9000 bytes, so records range from one chunk to about seven. Answers
        // take their seeds from 1000 upwards, which keeps their content apart from the requests.
        request.DBResult = randomBytes(qsizetype(sizes.bounded(9000)) + 1, quint32(i));
        requests.push_back(request);
        TDBService answer;
        answer.DBResult = randomBytes(qsizetype(sizes.bounded(9000)) + 1, quint32(1000 + i));
        answers.push_back(answer);
    }
    // Identical requests in a row must each be served once.
    requests[11] = requests[10];
    // The answers are equal too, so the client also has to take two identical records as separate
    // ones.
    answers[11] = answers[10];
    auto server = std::async(std::launch::async, [&] {
        std::vector<TDBService> got;
        for (int i = 0; i < kRounds; ++i) {
            TDBService r;
            // A failed receive ends the server early; the size check at the end then reports the
            // missing rounds.
            if (!p.eb->ReceiveService(r))
                break;
            got.push_back(r);
            p.eb->SendService(answers[size_t(i)]);
        }
        return got;
    });
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(p.ea->SendService(requests[size_t(i)])) << i;
        TDBService received;
        ASSERT_TRUE(p.ea->ReceiveService(received)) << i;
        EXPECT_EQ(received, answers[size_t(i)]) << i;
    }
    // Answer the server's repeats of its last chunk until it knows the answer arrived.
    QElapsedTimer drain;
    drain.start();
    // The client's last 6 may be lost, and once its loop is over nobody would answer the server's
    // repeats. Polling with a zero wait keeps this end answering until the server finishes, for at
    // most 15 seconds.
    while (server.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && drain.elapsed() < 15000) {
        QByteArray record;
        TDataHead other;
        p.ea->receiveStep(20, record, other);
    }
    const std::vector<TDBService> got = server.get();
    ASSERT_EQ(got.size(), size_t(kRounds));
    for (int i = 0; i < kRounds; ++i)
        EXPECT_EQ(got[size_t(i)], requests[size_t(i)]) << i;
}

/*
 * Carries records both ways over one datagram socket, one chunk in flight at a time. SendService
 * packs a record, cuts it up and repeats each chunk until its answer comes. ReceiveService loops
 * over receiveStep, which hands data chunks to handleChunk, and that feeds the reassembly and
 * sends the answers. The directions share state: the last chunk received is answered again even
 * during a send, and a peer's new first chunk that ends a send is kept in m_pending for the next
 * receiveStep. Peer and session must be set before either direction is used, since they filter
 * what arrives.
 */
#include "common/udp/KzUdpExchange.h"

#include "common/types/KzError.h"
#include "common/udp/TDBService.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <zlib.h>

namespace {

const QString kTooBig = QStringLiteral("数据太大，无法通过UDP传送（超过65535个数据包）！");

} // namespace

// Rounds up, so a partial last chunk counts: with 1439 data bytes to a chunk, 1439 packed bytes
// give 1 and 1440 give 2. The total is tested before it is narrowed, since 65,536 would become 0
// as a quint16.
quint16 kzUdpChunkCount(qint64 packedSize)
{
    const qint64 total = (packedSize + TDataHead::MaxData - 1) / TDataHead::MaxData;
    if (total > 0xFFFF)
        throw KzError(kTooBig);
    return quint16(total);
}

KzUdpExchange::KzUdpExchange(KzDatagramSocket &socket, KzUdpTiming timing)
    : m_socket(socket), m_timing(timing), m_rtoMs(timing.initialRtoMs)
{
}

void KzUdpExchange::setPeer(const QHostAddress &address, quint16 port)
{
    m_peerAddress = address;
    m_peerPort = port;
}

bool KzUdpExchange::fromPeer(const KzDatagram &d) const
{
    // Comparing the IPv4 forms lets a peer reported as an IPv4-mapped IPv6 address still match its
    // plain one.
    return d.port == m_peerPort && d.address.toIPv4Address() == m_peerAddress.toIPv4Address();
}

void KzUdpExchange::rememberStart(const QByteArray &firstChunk)
{
    // The count runs on and its remainder picks the slot: with 64 slots, the 65th start overwrites
    // the first.
    m_starts[m_startCount++ % m_starts.size()] = qHash(firstChunk, 0);
}

bool KzUdpExchange::isEarlierStart(const QByteArray &firstChunk) const
{
    // The seed is 0 as in rememberStart, so equal bytes give equal hashes.
    const size_t h = qHash(firstChunk, 0);
    // Slots not yet filled hold zeros and are kept out of the search.
    const size_t n = qMin(m_startCount, m_starts.size());
    return std::find(m_starts.begin(), m_starts.begin() + n, h) != m_starts.begin() + n;
}

void KzUdpExchange::sendToPeer(const TDataHead &head)
{
    m_socket.sendTo(head.GetBytes(), m_peerAddress, m_peerPort);
}

// Runs one CRC-32 over both chunk numbers and the payload, then folds its halves into 16 bits. The
// numbers are put in little-endian order first, so that the check does not depend on the machine's
// byte order.
quint16 KzUdpExchange::chunkCheck(const TDataHead &chunk)
{
    char numbers[4];
    qToLittleEndian<quint16>(chunk.PackCount, numbers);
    qToLittleEndian<quint16>(chunk.PackCurrentCount, numbers + 2);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(numbers), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.Data.constData()),
                uInt(qMin<qsizetype>(chunk.PackSize, chunk.Data.size())));
    return quint16((crc >> 16) ^ (crc & 0xFFFF));
}

void KzUdpExchange::answer(quint8 command, const TDataHead &chunk)
{
    TDataHead head;
    head.PackCount = chunkCheck(chunk);
    head.PackCurrentCount = chunk.PackCurrentCount;
    head.ThreadID = m_session;
    head.Command = command;
    sendToPeer(head);
}

// Takes microseconds. The first measurement counts whole, later ones by an eighth: 40 ms and then
// 80 ms give 0.875 * 40 + 0.125 * 80 = 45 ms, so the resend time goes from 120 to 135 ms, within
// the timing's bounds.
void KzUdpExchange::noteRoundTrip(qint64 us)
{
    const double ms = double(us) / 1000.0;
    m_srttMs = m_srttMs < 0 ? ms : 0.875 * m_srttMs + 0.125 * ms;
    m_rtoMs = qBound(m_timing.minRtoMs, int(std::ceil(3 * m_srttMs)), m_timing.maxRtoMs);
}

bool KzUdpExchange::ReceiveDataHead(TDataHead &head, int timeoutMs, KzDatagram *foreign)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Skipped datagrams use up the same allowance, so strangers cannot stretch the wait beyond
        // timeoutMs.
        const int left = timeoutMs - int(clock.elapsed());
        KzDatagram d;
        if (left < 0 || stopped() || !m_socket.receive(d, left) || stopped())
            return false;
        if (!fromPeer(d)) {
            if (foreign) {
                *foreign = d;
                return false;
            }
            continue;
        }
        if (head.GetbyData(d.bytes))
            return true;
    }
}

KzUdpExchange::Step KzUdpExchange::handleChunk(const TDataHead &head, QByteArray &record)
{
    if (head.ThreadID != m_session || !KzUdpReassembly::isSoundChunk(head))
        return Step::Chunk;
    // Settled before feed(), which changes inProgress().
    const bool starts = !m_assembly.inProgress() && head.PackCurrentCount == 1;
    const QByteArray firstBytes = starts ? head.GetBytes() : QByteArray();
    if (starts && m_peerNumbersRecords && isEarlierStart(firstBytes))
        return Step::Chunk; // a late copy of an earlier record: it starts nothing
    if (starts && !m_prevFirst.isEmpty() && firstBytes == m_prevFirst && m_sinceSendEnded.isValid()
        && m_sinceSendEnded.elapsed() < m_timing.staleWindowMs) {
        // A late copy of the last record's start (the peer repeated it before it
        // learned that it arrived). A new record with the very same bytes (a peer
        // that does not number its records) is repeated by its sender and taken
        // after the window.
        return Step::Chunk;
    }
    switch (m_assembly.feed(head)) {
    case KzUdpReassembly::Verdict::Take:
        if (starts)
            m_currentFirst = firstBytes;
        answer(TDataHead::Acknowledge, head);
        return Step::Chunk;
    case KzUdpReassembly::Verdict::Repeat: answer(TDataHead::Acknowledge, head); return Step::Chunk;
    case KzUdpReassembly::Verdict::Complete:
        answer(TDataHead::LastChunk, head);
        // A one-chunk record starts and completes in the same call, so its start never went into
        // m_currentFirst.
        m_prevFirst = starts ? firstBytes : m_currentFirst;
        rememberStart(m_prevFirst);
        m_prevLast = head;
        m_currentFirst.clear();
        record = m_assembly.takeRecord();
        return Step::Record;
    case KzUdpReassembly::Verdict::Ignore: break;
    }
    // The last record's final chunk again: our 6 was lost.
    if (m_prevLast.PackCount > 1 && head.PackCurrentCount == m_prevLast.PackCount && head.Data == m_prevLast.Data)
        answer(TDataHead::LastChunk, head);
    return Step::Chunk;
}

KzUdpExchange::Step KzUdpExchange::receiveStep(int timeoutMs, QByteArray &record, TDataHead &other, KzDatagram *foreign)
{
    // The chunk SendService set aside comes before anything still in the socket, and needs no
    // wait.
    if (m_pending) {
        const TDataHead head = *m_pending;
        m_pending.reset();
        return handleChunk(head, record);
    }
    KzDatagram d;
    if (!m_socket.receive(d, timeoutMs))
        return Step::Nothing;
    if (!fromPeer(d)) {
        if (foreign)
            *foreign = d;
        return Step::Foreign;
    }
    TDataHead head;
    if (!head.GetbyData(d.bytes))
        return Step::Chunk;
    // A 6 without payload is an answer, not a chunk, and goes to the caller as Other.
    if (head.Command >= TDataHead::FirstChunk && head.Command <= TDataHead::LastChunk && head.PackSize > 0)
        return handleChunk(head, record);
    other = head;
    return Step::Other;
}

bool KzUdpExchange::SendService(const TDBService &record)
{
    const QByteArray packed = PackService(record);
    const quint16 total = kzUdpChunkCount(packed.size());

    QElapsedTimer clock;
    clock.start();
    qint64 lastProgressMs = 0;
    bool anyAck = false;
    quint16 k = 1;

    TDataHead chunk;
    chunk.PackCount = total;
    chunk.ThreadID = m_session;
    for (;;) {
        const qint64 offset = qint64(k - 1) * TDataHead::MaxData;
        chunk.PackCurrentCount = k;
        // A one-chunk record goes out as FirstChunk, the command isSoundChunk asks for at position
        // 1.
        chunk.Command = k == 1 ? TDataHead::FirstChunk : (k == total ? TDataHead::LastChunk : TDataHead::MiddleChunk);
        chunk.setPayload(packed.mid(offset, TDataHead::MaxData));
        sendToPeer(chunk);
        QElapsedTimer sinceSend;
        sinceSend.start();
        bool resent = false;
        // Each chunk starts from the measured round trip; only its own misses grow the wait.
        int rtoMs = m_rtoMs;
        qint64 deadlineUs = qint64(rtoMs) * 1000;
        bool advanced = false;
        while (!advanced) {
            const qint64 leftUs = deadlineUs - sinceSend.nsecsElapsed() / 1000;
            KzDatagram d;
            // Rounded up to whole milliseconds: 300 us left become a wait of 1 ms, where rounding
            // down would spin on zero waits until the deadline.
            const bool received = leftUs > 0 && m_socket.receive(d, int((leftUs + 999) / 1000));
            if (stopped())
                return false;
            if (!received) {
                // Coming back empty before the deadline is no timeout yet, so nothing is resent.
                if (sinceSend.nsecsElapsed() / 1000 < deadlineUs)
                    continue;
                const qint64 now = clock.elapsed();
                // Before the first acknowledgement the limit runs from the start of the send,
                // afterwards from the latest acknowledged chunk.
                if ((!anyAck && now >= m_timing.firstAckLimitMs)
                    || (anyAck && now - lastProgressMs >= m_timing.progressLimitMs))
                    return false;
                // Grows by half up to the maximum: 300, 450, 675, 1012, 1518, then 2000 ms with
                // the default timing. The + 1 keeps a wait of 1 ms growing, since 1 * 3 / 2 is 1
                // again.
                rtoMs = qMin(m_timing.maxRtoMs, qMax(rtoMs + 1, rtoMs * 3 / 2));
                sendToPeer(chunk);
                resent = true;
                deadlineUs = sinceSend.nsecsElapsed() / 1000 + qint64(rtoMs) * 1000;
                continue;
            }
            if (!fromPeer(d))
                continue;
            TDataHead head;
            if (!head.GetbyData(d.bytes) || head.ThreadID != m_session)
                continue;
            if (head.PackSize == 0) {
                // Our peers name the chunk by its check; a peer that leaves the
                // record's PackCount in its answers is taken at its word.
                if (head.PackCount != chunkCheck(chunk) && head.PackCount != total)
                    continue;
                // A 7 counts only before the last chunk and a 6 only for it, so k cannot move on a
                // mismatched answer.
                const bool ack = head.Command == TDataHead::Acknowledge && head.PackCurrentCount == k && k < total;
                const bool delivered = head.Command == TDataHead::LastChunk && head.PackCurrentCount == k && k == total;
                if (!ack && !delivered)
                    continue; // a late answer to an earlier chunk
                // After a resend the answer may belong to either copy, so its time would spoil the
                // average.
                if (!resent)
                    noteRoundTrip(sinceSend.nsecsElapsed() / 1000);
                if (delivered) {
                    // handleChunk measures its stale window from this moment.
                    m_sinceSendEnded.start();
                    return true;
                }
                anyAck = true;
                lastProgressMs = clock.elapsed();
                ++k;
                advanced = true;
                continue;
            }
            if (head.Command >= TDataHead::FirstChunk && head.Command <= TDataHead::LastChunk) {
                // The peer may still be repeating the end of its previous record. It is matched by
                // number, count and payload and answered again, which lets the peer stop while our
                // own chunk stays in flight.
                if (m_prevLast.PackCount != 0 && head.PackCurrentCount == m_prevLast.PackCount
                    && head.PackCount == m_prevLast.PackCount && head.payload() == m_prevLast.payload()) {
                    answer(TDataHead::LastChunk, head); // our 6 to it was lost
                    continue;
                }
                if (k == total && head.Command == TDataHead::FirstChunk && KzUdpReassembly::isSoundChunk(head)
                    && !isEarlierStart(head.GetBytes())) {
                    // The peer answers already: our last chunk arrived, its 6 was lost.
                    // (A late copy of an earlier record's start proves nothing: taken
                    // for this, it would stop the resends of a chunk the peer lost.)
                    m_pending = head;
                    m_sinceSendEnded.start();
                    return true;
                }
                continue;
            }
            // Another command while a chunk is in flight: repeat the chunk.
            sendToPeer(chunk);
        }
    }
}

bool KzUdpExchange::ReceiveService(TDBService &record)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastProgressMs = 0;
    const int answerLimitMs = m_timing.answerLimitMs >= 0 ? m_timing.answerLimitMs : m_timing.firstAckLimitMs;
    for (;;) {
        const qint64 now = clock.elapsed();
        // This limit holds only until a record begins; from then on the progress limit below takes
        // over.
        if (!m_assembly.inProgress() && now >= answerLimitMs)
            return false;
        if (m_assembly.inProgress() && now - lastProgressMs >= m_timing.progressLimitMs) {
            // The partial record is dropped, so that a later call does not continue it.
            m_assembly.clear();
            return false;
        }
        QByteArray packed;
        TDataHead other;
        const qint64 heldBefore = m_assembly.held();
        const Step step = receiveStep(m_timing.waitMs, packed, other);
        if (stopped())
            return false;
        if (step == Step::Record) {
            // Needed because the stream leaves out empty fields and readStream keeps what it does
            // not find: old values would otherwise survive.
            record.Reset();
            UnpackService(packed, record);
            if (!record.EExceptionMsg.isEmpty())
                throw KzError(record.EExceptionMsg);
            return true;
        }
        // Only newly held bytes count as progress; repeated or ignored chunks do not put off the
        // limit.
        if (m_assembly.held() != heldBefore)
            lastProgressMs = clock.elapsed();
    }
}

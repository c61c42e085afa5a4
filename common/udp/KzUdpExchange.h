#pragma once

#include "common/udp/KzDatagramSocket.h"
#include "common/udp/KzUdpReassembly.h"
#include "common/udp/TDataHead.h"

#include <QElapsedTimer>

#include <array>
#include <atomic>
#include <optional>

class TDBService;

// Chunks a packed record of `packedSize` bytes needs; KzError beyond 65,535
// (PackCount is 16 bits wide and must not wrap).
quint16 kzUdpChunkCount(qint64 packedSize);

// The waits of the road. Tests shorten them; the defaults are the road's own.
struct KzUdpTiming
{
    int waitMs = 2000;      // one wait for a datagram (handshake rounds, idle waits)
    int silentWaits = 41;   // idle waits after which a session ends
    int initialRtoMs = 300; // resend time before any round trip was measured
    int minRtoMs = 10;
    int maxRtoMs = 2000;
    int firstAckLimitMs = 60000; // give up when nothing was acknowledged for this long
    // Give up waiting for an answer that never began after this long; -1: as
    // firstAckLimitMs. A client bounds the first acknowledgement (a server
    // that is gone) more tightly than the answer (a server at work).
    int answerLimitMs = -1;
    int progressLimitMs = 10000; // give up when an exchange made no progress for this long
    // A copy of the last record's first chunk that arrives this soon after our
    // send ended is a late repeat, not a new record with the same bytes.
    int staleWindowMs = 250;
};

// One end of the record exchange with one peer over one socket: records are
// packed, cut into chunks of 1439 bytes and sent stop-and-wait; each chunk is
// resent after about three smoothed round trips until its acknowledgement
// comes. Only datagrams from the peer's address and port carrying the
// session's ThreadID take part.
class KzUdpExchange
{
public:
    KzUdpExchange(KzDatagramSocket &socket, KzUdpTiming timing = {});

    void setPeer(const QHostAddress &address, quint16 port);
    void setSession(quint32 threadId) { m_session = threadId; }
    quint32 session() const { return m_session; }
    QHostAddress peerAddress() const { return m_peerAddress; }
    quint16 peerPort() const { return m_peerPort; }
    const KzUdpTiming &timing() const { return m_timing; }
    KzDatagramSocket &socket() { return m_socket; }

    // Once *stop is set (and the socket interrupted), every wait of the
    // exchange ends at once and sending or receiving fails.
    void setStopFlag(const std::atomic<bool> *stop) { m_stop = stop; }
    bool stopped() const { return m_stop && *m_stop; }
    // Whether the peer proved a user: before that its records have the
    // pre-proof caps (KzUdpReassembly).
    void setPeerProven(bool proven) { m_assembly.setProven(proven); }
    // The peer numbers its records, so no two of them have the same bytes:
    // any copy of an earlier record's start is a late copy.
    void notePeerNumbersRecords() { m_peerNumbersRecords = true; }

    // Waits up to timeoutMs for a datagram of the peer; true when one arrived
    // and was read into `head`. Datagrams of others go to `foreign` when given.
    bool ReceiveDataHead(TDataHead &head, int timeoutMs, KzDatagram *foreign = nullptr);

    // True when the peer acknowledged the whole record. KzError when the
    // packed record needs more than 65,535 chunks.
    bool SendService(const TDBService &record);
    // True when a whole record arrived and was read into `record` (reset
    // first); raises its EExceptionMsg as KzError when set.
    bool ReceiveService(TDBService &record);

    // One step of receiving for a loop that also serves other commands: waits
    // up to timeoutMs. Returns Record (the packed bytes in `record`), Other (a
    // datagram of the peer that is not a data chunk, in `other`), Foreign (a
    // datagram of someone else, in `foreign`), Chunk (a chunk was handled) or
    // Nothing.
    enum class Step { Nothing, Chunk, Record, Other, Foreign };
    Step receiveStep(int timeoutMs, QByteArray &record, TDataHead &other, KzDatagram *foreign = nullptr);

    // Drops a half-received record (the receiving loop's give-up).
    void dropPartial() { m_assembly.clear(); }
    bool receivingRecord() const { return m_assembly.inProgress(); }

    // Answers a chunk (7, or 6 for a whole record) with the session's ThreadID.
    // The answer's PackCount carries a 16-bit check of the chunk answered, so
    // that a late answer to another chunk with the same number is not taken
    // for this one.
    void answer(quint8 command, const TDataHead &chunk);
    static quint16 chunkCheck(const TDataHead &chunk);
    void sendToPeer(const TDataHead &head);

    int currentRtoMs() const { return m_rtoMs; }

private:
    bool fromPeer(const KzDatagram &d) const;
    void rememberStart(const QByteArray &firstChunk);
    bool isEarlierStart(const QByteArray &firstChunk) const;
    Step handleChunk(const TDataHead &head, QByteArray &record);
    void noteRoundTrip(qint64 ms);

    KzDatagramSocket &m_socket;
    KzUdpTiming m_timing;
    QHostAddress m_peerAddress;
    quint16 m_peerPort = 0;
    quint32 m_session = 0;
    KzUdpReassembly m_assembly;
    std::optional<TDataHead> m_pending; // the peer's first chunk that ended our send

    // The last record received: its first datagram (a late copy of it must not
    // start a record of its own) and its last chunk (answered 6 again).
    QByteArray m_prevFirst;
    QByteArray m_currentFirst;
    TDataHead m_prevLast;
    QElapsedTimer m_sinceSendEnded; // the peer's repeats of its last record come soon after
    // Fingerprints of the first chunks of the last records received: a late
    // copy of any of them must never pass for the peer's next record.
    std::array<size_t, 64> m_starts{};
    size_t m_startCount = 0;
    bool m_peerNumbersRecords = false;
    const std::atomic<bool> *m_stop = nullptr;

    double m_srttMs = -1;
    int m_rtoMs;
};

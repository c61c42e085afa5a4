#pragma once

#include "common/udp/TDataHead.h"

#include <QByteArray>

// Puts the chunks of one record back together. The sender waits for each
// chunk's acknowledgement, so a chunk is taken only where the bytes held end;
// one already held is answered again (its acknowledgement was lost); anything
// else (late copies, chunks of another record, malformed chunks) is ignored.
// What is held grows only with bytes received and is capped per record and
// over all records of the process.
class KzUdpReassembly
{
public:
    enum class Verdict {
        Ignore,   // nothing to answer
        Take,     // appended: answer 7
        Repeat,   // already held: answer again (7, or 6 when Complete was answered)
        Complete, // the record is whole: answer 6, then takeRecord()
    };

    // Caps on what is held: per record, and over every reassembly of the process
    // (the pre-proof share becomes a quarter of it).
    static void setLimits(qint64 perRecord, qint64 overall);
    static qint64 perRecordLimit();
    static qint64 heldOverall();
    // The cap on one record of a peer that has not proven a user, on the wire
    // and as its declared inflated length. What such peers hold together is
    // capped at a quarter of the overall cap, so that they alone can never
    // take all of it.
    static void setPreProofRecordLimit(qint64 bytes);
    static qint64 preProofRecordLimit();
    static qint64 heldBeforeProof();

    KzUdpReassembly() = default;
    ~KzUdpReassembly();
    KzUdpReassembly(const KzUdpReassembly &) = delete;
    KzUdpReassembly &operator=(const KzUdpReassembly &) = delete;

    // Whether the header describes a sound data chunk (commands 4-6 with data,
    // 1 <= PackCurrentCount <= PackCount, PackSize <= 1439 and present, full
    // chunks before the last, command matching the position).
    static bool isSoundChunk(const TDataHead &head);

    Verdict feed(const TDataHead &head);
    QByteArray takeRecord();
    void clear();

    // Whether the peer proved a user; a record under way keeps the caps it started with.
    void setProven(bool proven) { m_proven = proven; }
    bool proven() const { return m_proven; }

    bool inProgress() const { return m_count != 0; }
    qint64 held() const { return m_bytes.size(); }
    quint16 packCount() const { return m_count; }

private:
    void release();

    bool startsWithinCaps(const TDataHead &head) const;

    QByteArray m_bytes;
    quint16 m_count = 0;
    bool m_complete = false;
    bool m_proven = true;
    bool m_chargedBeforeProof = false; // the record under way counts against the pre-proof share
};

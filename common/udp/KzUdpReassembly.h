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

    // Caps on what is held: per record, and over every reassembly of the process.
    static void setLimits(qint64 perRecord, qint64 overall);
    static qint64 perRecordLimit();
    static qint64 heldOverall();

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

    bool inProgress() const { return m_count != 0; }
    qint64 held() const { return m_bytes.size(); }
    quint16 packCount() const { return m_count; }

private:
    void release();

    QByteArray m_bytes;
    quint16 m_count = 0;
    bool m_complete = false;
};

#include "common/udp/KzUdpReassembly.h"

#include <QtEndian>

#include <atomic>

namespace {

// A record of 65,535 full chunks is about 90 MiB packed.
std::atomic<qint64> g_perRecord{qint64(0xFFFF) * TDataHead::MaxData};
std::atomic<qint64> g_overall{qint64(512) << 20};
std::atomic<qint64> g_held{0};
// Before the proof a record may be as large as a TCP block before the proof.
std::atomic<qint64> g_preProofRecord{64 * 1024};
std::atomic<qint64> g_preProofShare{qint64(128) << 20};
std::atomic<qint64> g_heldPreProof{0};

// Takes n bytes from a budget; false (nothing taken) when they do not fit.
bool take(std::atomic<qint64> &held, qint64 n, qint64 cap)
{
    if (held.fetch_add(n) + n <= cap)
        return true;
    held -= n;
    return false;
}

} // namespace

void KzUdpReassembly::setLimits(qint64 perRecord, qint64 overall)
{
    g_perRecord = perRecord;
    g_overall = overall;
    g_preProofShare = overall / 4;
}

qint64 KzUdpReassembly::perRecordLimit()
{
    return g_perRecord;
}

qint64 KzUdpReassembly::heldOverall()
{
    return g_held;
}

void KzUdpReassembly::setPreProofRecordLimit(qint64 bytes)
{
    g_preProofRecord = bytes;
}

qint64 KzUdpReassembly::preProofRecordLimit()
{
    return g_preProofRecord;
}

qint64 KzUdpReassembly::heldBeforeProof()
{
    return g_heldPreProof;
}

KzUdpReassembly::~KzUdpReassembly()
{
    release();
}

bool KzUdpReassembly::isSoundChunk(const TDataHead &head)
{
    if (head.Command < TDataHead::FirstChunk || head.Command > TDataHead::LastChunk)
        return false;
    if (head.PackSize == 0 || !head.sizeIsSound())
        return false;
    if (head.PackCurrentCount < 1 || head.PackCurrentCount > head.PackCount)
        return false;
    const bool first = head.PackCurrentCount == 1;
    const bool last = head.PackCurrentCount == head.PackCount;
    if (!last && head.PackSize != TDataHead::MaxData)
        return false;
    if (first)
        return head.Command == TDataHead::FirstChunk;
    return head.Command == (last ? TDataHead::LastChunk : TDataHead::MiddleChunk);
}

void KzUdpReassembly::release()
{
    g_held -= m_bytes.size();
    if (m_chargedBeforeProof)
        g_heldPreProof -= m_bytes.size();
    m_chargedBeforeProof = false;
    m_bytes = QByteArray();
}

bool KzUdpReassembly::startsWithinCaps(const TDataHead &head) const
{
    const qint64 wire = (qint64(head.PackCount) - 1) * TDataHead::MaxData + 1;
    if (m_proven)
        return wire <= g_perRecord;
    // A packed record starts with its inflated length: refused before
    // anything is held or inflated, as a TCP block before the proof is.
    if (wire > g_preProofRecord || head.PackSize < 4)
        return false;
    const qint32 inflated = qFromLittleEndian<qint32>(head.Data.constData());
    return inflated >= 0 && inflated <= g_preProofRecord;
}

void KzUdpReassembly::clear()
{
    release();
    m_count = 0;
    m_complete = false;
}

QByteArray KzUdpReassembly::takeRecord()
{
    QByteArray record = m_bytes;
    clear();
    return record;
}

KzUdpReassembly::Verdict KzUdpReassembly::feed(const TDataHead &head)
{
    if (m_complete || !isSoundChunk(head))
        return Verdict::Ignore;
    if (!inProgress()) {
        if (head.PackCurrentCount != 1)
            return Verdict::Ignore;
        if (!startsWithinCaps(head))
            return Verdict::Ignore;
        m_count = head.PackCount;
        m_chargedBeforeProof = !m_proven;
    } else if (head.PackCount != m_count) {
        return Verdict::Ignore;
    }
    const qint64 offset = qint64(head.PackCurrentCount - 1) * TDataHead::MaxData;
    if (offset + head.PackSize <= m_bytes.size()) {
        // Answered again only when it is the very chunk held (its answer was
        // lost); another record's chunk in the same place must not be taken for it.
        return QByteArrayView(m_bytes).sliced(offset, head.PackSize) == QByteArrayView(head.Data).first(head.PackSize)
            ? Verdict::Repeat
            : Verdict::Ignore;
    }
    if (offset != m_bytes.size())
        return Verdict::Ignore;
    const qint64 recordCap = m_chargedBeforeProof ? qint64(g_preProofRecord) : qint64(g_perRecord);
    bool fits = m_bytes.size() + head.PackSize <= recordCap && take(g_held, head.PackSize, g_overall);
    if (fits && m_chargedBeforeProof && !take(g_heldPreProof, head.PackSize, g_preProofShare)) {
        g_held -= head.PackSize;
        fits = false;
    }
    if (!fits) {
        if (m_bytes.isEmpty()) {
            m_count = 0;
            m_chargedBeforeProof = false;
        }
        return Verdict::Ignore;
    }
    m_bytes.append(head.Data.constData(), head.PackSize);
    if (head.PackCurrentCount == m_count) {
        m_complete = true;
        return Verdict::Complete;
    }
    return Verdict::Take;
}

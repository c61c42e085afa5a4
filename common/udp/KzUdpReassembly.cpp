#include "common/udp/KzUdpReassembly.h"

#include <atomic>

namespace {

// A record of 65,535 full chunks is about 90 MiB packed.
std::atomic<qint64> g_perRecord{qint64(0xFFFF) * TDataHead::MaxData};
std::atomic<qint64> g_overall{qint64(512) << 20};
std::atomic<qint64> g_held{0};

} // namespace

void KzUdpReassembly::setLimits(qint64 perRecord, qint64 overall)
{
    g_perRecord = perRecord;
    g_overall = overall;
}

qint64 KzUdpReassembly::perRecordLimit()
{
    return g_perRecord;
}

qint64 KzUdpReassembly::heldOverall()
{
    return g_held;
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
    m_bytes = QByteArray();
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
        if ((qint64(head.PackCount) - 1) * TDataHead::MaxData + 1 > g_perRecord)
            return Verdict::Ignore;
        m_count = head.PackCount;
    } else if (head.PackCount != m_count) {
        return Verdict::Ignore;
    }
    const qint64 offset = qint64(head.PackCurrentCount - 1) * TDataHead::MaxData;
    if (offset + head.PackSize <= m_bytes.size())
        return Verdict::Repeat;
    if (offset != m_bytes.size())
        return Verdict::Ignore;
    if (m_bytes.size() + head.PackSize > g_perRecord || g_held.fetch_add(head.PackSize) + head.PackSize > g_overall) {
        g_held -= head.PackSize;
        if (m_bytes.isEmpty())
            m_count = 0;
        return Verdict::Ignore;
    }
    m_bytes.append(head.Data.constData(), head.PackSize);
    if (head.PackCurrentCount == m_count) {
        m_complete = true;
        return Verdict::Complete;
    }
    return Verdict::Take;
}

#include "server/KzHeapTrimmer.h"

#include <malloc.h>

KzHeapTrimmer::KzHeapTrimmer(int intervalMs, qint64 minimumDrop)
    : KzHeapTrimmer(intervalMs, minimumDrop, &KzHeapTrimmer::heapFigures, &KzHeapTrimmer::trimHeap)
{
}

KzHeapTrimmer::KzHeapTrimmer(int intervalMs, qint64 minimumDrop, Look look, Trim trim)
    : m_intervalMs(intervalMs), m_minimumDrop(minimumDrop), m_look(std::move(look)), m_trim(std::move(trim))
{
    m_previous = m_highest = m_look().inUse;
    if (m_intervalMs > 0)
        m_thread = std::thread([this] { run(); });
}

KzHeapTrimmer::~KzHeapTrimmer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool KzHeapTrimmer::lookOnce()
{
    const qint64 inUse = m_look().inUse;
    const bool growing = inUse > m_previous;
    m_previous = inUse;
    m_highest = qMax(m_highest, inUse);
    if (growing || m_highest - inUse < m_minimumDrop)
        return false;
    m_trim();
    m_highest = inUse;
    return true;
}

void KzHeapTrimmer::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return m_stopping; })) {
        lock.unlock();
        lookOnce();
        lock.lock();
    }
}

KzHeapTrimmer::Figures KzHeapTrimmer::heapFigures()
{
    const struct mallinfo2 info = mallinfo2();
    return Figures{qint64(info.uordblks)};
}

void KzHeapTrimmer::trimHeap()
{
    malloc_trim(0);
}

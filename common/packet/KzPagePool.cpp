#include "common/packet/KzPagePool.h"

#include <algorithm>
#include <cstdlib>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace {
const qsizetype kPoolPage = qsizetype(sysconf(_SC_PAGESIZE));

// As much as a few large lists for good; for a while, as much again as the
// pages of a 100,000-row list read again while the last read is still shown
// (its columns and the room they pass through on the way). Five seconds: a
// list refreshed, or the next one opened, within them finds its pages.
constexpr KzPagePool::Limits kProgramLimits{qsizetype(128) * 1024 * 1024, qsizetype(256) * 1024 * 1024,
                                            std::chrono::seconds(5), 1024};

void stopProgramPool()
{
    KzPagePool::instance().stopGivingBack();
}
} // namespace

KzPagePool &KzPagePool::instance()
{
    static KzPagePool *pool = [] {
        auto *p = new KzPagePool(kProgramLimits);
        std::atexit(stopProgramPool);
        return p;
    }();
    return *pool;
}

KzPagePool::KzPagePool(const Limits &limits) : m_limits(limits)
{
}

KzPagePool::~KzPagePool()
{
    stopGivingBack();
    for (const Kept &kept : m_kept)
        munmap(kept.pages.data, size_t(kept.pages.capacity));
}

KzPages KzPagePool::takeAt(std::vector<Kept>::iterator it)
{
    const KzPages pages = it->pages;
    m_kept.erase(it); // the rest stay in the order given
    m_bytes -= pages.capacity;
    if (m_givingBack && m_bytes <= m_limits.lastingBytes)
        m_wake.notify_all(); // nothing left to give back: the thread ends now
    return pages;
}

KzPages KzPagePool::takeFitting(qsizetype bytes)
{
    std::lock_guard lock(m_mutex);
    auto best = m_kept.end();
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->pages.capacity >= bytes && (best == m_kept.end() || it->pages.capacity < best->pages.capacity))
            best = it;
    }
    return best == m_kept.end() ? KzPages{} : takeAt(best);
}

KzPages KzPagePool::takeLargest()
{
    std::lock_guard lock(m_mutex);
    if (m_kept.empty())
        return {};
    return takeAt(std::max_element(m_kept.begin(), m_kept.end(),
                                   [](const Kept &a, const Kept &b) { return a.pages.capacity < b.pages.capacity; }));
}

void KzPagePool::give(const KzPages &pages)
{
    {
        std::lock_guard lock(m_mutex);
        const qsizetype limit = m_stopping ? m_limits.lastingBytes : m_limits.burstBytes;
        if (pages.populated >= kPoolPage && m_bytes + pages.capacity <= limit && m_kept.size() < m_limits.mappings) {
            m_kept.push_back({pages, Clock::now()});
            m_bytes += pages.capacity;
            if (m_bytes <= m_limits.lastingBytes || m_givingBack)
                return;
            try {
                // The thread before, if any, has left its loop: it only returns.
                if (m_thread.joinable())
                    m_thread.join();
                m_thread = std::thread([this] { giveBackExcess(); });
                m_givingBack = true;
                return;
            } catch (const std::system_error &) {
                // No thread to give them back later: not kept beyond the lasting bound.
                m_kept.pop_back();
                m_bytes -= pages.capacity;
            }
        }
    }
    munmap(pages.data, size_t(pages.capacity));
}

void KzPagePool::giveBackExcess()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping && m_bytes > m_limits.lastingBytes) {
        const Clock::time_point due = m_kept.front().given + m_limits.idle;
        if (Clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        std::vector<KzPages> excess;
        while (m_bytes > m_limits.lastingBytes && m_kept.front().given + m_limits.idle <= Clock::now())
            excess.push_back(takeAt(m_kept.begin()));
        lock.unlock();
        for (const KzPages &pages : excess)
            munmap(pages.data, size_t(pages.capacity));
        lock.lock();
    }
    m_givingBack = false;
}

qsizetype KzPagePool::keptBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

qsizetype KzPagePool::writtenBytes() const
{
    std::lock_guard lock(m_mutex);
    qsizetype bytes = 0;
    for (const Kept &kept : m_kept)
        bytes += std::min(kept.pages.populated, kept.pages.capacity);
    return bytes;
}

qsizetype KzPagePool::giveBackAll()
{
    std::vector<Kept> kept;
    {
        std::lock_guard lock(m_mutex);
        kept.swap(m_kept);
        m_bytes = 0;
        if (m_givingBack)
            m_wake.notify_all(); // nothing left to give back: the thread ends now
    }
    qsizetype bytes = 0;
    for (const Kept &k : kept) {
        munmap(k.pages.data, size_t(k.pages.capacity));
        bytes += std::min(k.pages.populated, k.pages.capacity);
    }
    return bytes;
}

bool KzPagePool::isGivingBack() const
{
    std::lock_guard lock(m_mutex);
    return m_givingBack;
}

void KzPagePool::stopGivingBack()
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable())
        thread.join();
}

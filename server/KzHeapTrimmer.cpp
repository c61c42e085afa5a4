/*
 * Watches the heap's figures and gives free memory back once it has been quiet long enough. The
 * constructor takes a first look as the baseline and starts a thread, which calls lookOnce at each
 * interval until the destructor stops it. The counters of lookOnce have no lock of their own, so
 * while the thread runs nothing else should call it.
 */
#include "server/KzHeapTrimmer.h"

#include "common/packet/KzRowTable.h"
#include "common/types/KzHeapSetup.h"

#include <malloc.h>

KzHeapTrimmer::KzHeapTrimmer(int intervalMs, qint64 minimumDrop, int quietLooks, int largeAnswerQuietLooks)
    : KzHeapTrimmer(intervalMs, minimumDrop, &KzHeapTrimmer::heapFigures, &KzHeapTrimmer::trimHeap, quietLooks,
                    largeAnswerQuietLooks)
{
}

// With an interval of 0 no thread starts and the caller drives lookOnce. m_quietLooks must stay
// declared before m_largeAnswerQuietLooks, whose initialiser reads it.
KzHeapTrimmer::KzHeapTrimmer(int intervalMs, qint64 minimumDrop, Look look, Trim trim, int quietLooks,
                             int largeAnswerQuietLooks)
    : m_intervalMs(intervalMs), m_minimumDrop(minimumDrop), m_quietLooks(qMax(1, quietLooks)),
      m_largeAnswerQuietLooks(qMax(m_quietLooks, largeAnswerQuietLooks)), m_look(std::move(look)),
      m_trim(std::move(trim))
{
    const Figures first = m_look();
    m_previous = m_highest = first.inUse;
    m_largeAnswers = m_answersAtTrim = first.largeAnswers;
    m_keptAtTrim = first.longKeptAnswers;
    m_freeAtTrim = first.free;
    // Started last, as the thread uses the baselines set above.
    if (m_intervalMs > 0)
        m_thread = std::thread([this] { run(); });
}

KzHeapTrimmer::~KzHeapTrimmer()
{
    {
        // Set under the mutex, so run cannot miss it between testing the flag and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// With a minimum drop of 4 MB, 3 quiet looks and nothing else changing, a start at 10 MB followed
// by looks at 30, 25, 25 and 25 MB trims at the fourth look.
bool KzHeapTrimmer::lookOnce()
{
    const Figures now = m_look();
    const qint64 inUse = now.inUse;
    const bool busy = inUse > m_previous || now.largeAnswers != m_largeAnswers;
    m_previous = inUse;
    m_largeAnswers = now.largeAnswers;
    m_highest = qMax(m_highest, inUse);
    // A large answer made and sent between two looks is never seen in use,
    // but its memory is free in the heap all the same.
    const bool freed = m_highest - inUse >= m_minimumDrop || now.free - m_freeAtTrim >= m_minimumDrop
        || now.largeAnswers != m_answersAtTrim;
    if (busy || !freed) {
        m_quiet = 0;
        return false;
    }
    // Memory a very large answer left waits longer than a burst's.
    const bool afterVeryLargeAnswer = now.longKeptAnswers != m_keptAtTrim;
    if (++m_quiet < (afterVeryLargeAnswer ? m_largeAnswerQuietLooks : m_quietLooks))
        return false;
    m_trim();
    // What stays free after the trim holds no pages: only what is freed
    // from here on counts.
    m_freeAtTrim = m_look().free;
    m_highest = inUse;
    m_answersAtTrim = now.largeAnswers;
    m_keptAtTrim = now.longKeptAnswers;
    m_quiet = 0;
    return true;
}

void KzHeapTrimmer::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return m_stopping; })) {
        // Looking and trimming happen unlocked, so the destructor can set the flag meanwhile; its
        // join still waits for them to end.
        lock.unlock();
        lookOnce();
        lock.lock();
    }
}

KzHeapTrimmer::Figures KzHeapTrimmer::heapFigures()
{
    const struct mallinfo2 info = mallinfo2();
    return Figures{qint64(info.uordblks), kzLargeAnswersNoted(), kzLongKeptAnswersNoted(),
                   qint64(info.fordblks) + kzKeptPageBytes()};
}

void KzHeapTrimmer::trimHeap()
{
    malloc_trim(0);
    kzGiveBackKeptPages();
}

#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Gives the memory of a burst back to the system once the burst is over. A
// thread of its own looks at the heap every interval: when the memory in use
// fell by at least `minimumDrop` from its highest since the last trim and is
// not growing again, freed pages of every arena are returned (malloc_trim).
// Between bursts it costs one look at the heap's figures per interval.
class KzHeapTrimmer
{
public:
    struct Figures
    {
        qint64 inUse = 0; // bytes the program holds
    };
    using Look = std::function<Figures()>;
    using Trim = std::function<void()>;

    static constexpr int kDefaultIntervalMs = 1000;
    static constexpr qint64 kDefaultMinimumDrop = 8 * 1024 * 1024;

    KzHeapTrimmer(int intervalMs = kDefaultIntervalMs, qint64 minimumDrop = kDefaultMinimumDrop);
    // For tests: the heap's figures and the trim itself.
    KzHeapTrimmer(int intervalMs, qint64 minimumDrop, Look look, Trim trim);
    ~KzHeapTrimmer();
    KzHeapTrimmer(const KzHeapTrimmer &) = delete;
    KzHeapTrimmer &operator=(const KzHeapTrimmer &) = delete;

    // One look, as the thread takes it; true when it trimmed.
    bool lookOnce();

    // The glibc heap's figures and trim.
    static Figures heapFigures();
    static void trimHeap();

private:
    void run();

    const int m_intervalMs;
    const qint64 m_minimumDrop;
    Look m_look;
    Trim m_trim;
    qint64 m_highest = 0;
    qint64 m_previous = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

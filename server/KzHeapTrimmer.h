#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Gives the memory of a burst back to the system once the burst is over. A
// thread of its own looks at the heap every interval: when the memory in use
// fell by at least `minimumDrop` from its highest since the last trim, or
// the heap holds that much more free memory than right after the last trim
// (what was taken and freed between two looks, such as the first engine's
// start or a short burst, is never seen in use), or large answers were made
// since, and the heap stayed quiet for `quietLooks` looks in a row (not
// growing, no large answer made in between), freed pages are returned
// (malloc_trim), and so are the pages kept for large column buffers. Until then the
// pages stay with the heap, so that large answers coming one after another
// reuse warm memory instead of faulting in fresh pages for each. Memory a
// very large answer left (kzLongKeptAnswerBytes) is kept longer
// (`largeAnswerQuietLooks`): a user reads a long list before opening the
// next, and faulting in a 100,000-row answer's pages afresh (some 40,000 of
// them) costs more than making the answer.
// Between bursts it costs one look at the heap's figures per interval.
class KzHeapTrimmer
{
public:
    struct Figures
    {
        qint64 inUse = 0;            // bytes the program holds
        quint64 largeAnswers = 0;    // large answers made so far (kzLargeAnswersNoted)
        quint64 longKeptAnswers = 0; // of them, those kept longer (kzLongKeptAnswersNoted)
        qint64 free = 0;             // bytes taken from the system and held unused (the heap's, kept pages)
    };
    using Look = std::function<Figures()>;
    using Trim = std::function<void()>;

    static constexpr int kDefaultIntervalMs = 1000;
    // A few megabytes: what a pool of engines leaves free after its first
    // calls or a short burst of small answers is of that size, a sixth of
    // the whole server; less is not worth the faults of taking it again.
    static constexpr qint64 kDefaultMinimumDrop = 4 * 1024 * 1024;
    // Three seconds after a burst of small answers: short beside the end of
    // a burst.
    static constexpr int kDefaultQuietLooks = 3;
    // Thirty seconds after a very large answer: longer than a user takes to
    // read one long list and open the next.
    static constexpr int kDefaultLargeAnswerQuietLooks = 30;

    KzHeapTrimmer(int intervalMs = kDefaultIntervalMs, qint64 minimumDrop = kDefaultMinimumDrop,
                  int quietLooks = kDefaultQuietLooks, int largeAnswerQuietLooks = kDefaultLargeAnswerQuietLooks);
    // For tests: the heap's figures and the trim itself. A very large
    // answer's memory waits `largeAnswerQuietLooks` looks (0: as long as any other).
    KzHeapTrimmer(int intervalMs, qint64 minimumDrop, Look look, Trim trim, int quietLooks = 1,
                  int largeAnswerQuietLooks = 0);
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
    const int m_quietLooks;
    const int m_largeAnswerQuietLooks;
    Look m_look;
    Trim m_trim;
    qint64 m_highest = 0;
    qint64 m_previous = 0;
    quint64 m_largeAnswers = 0;
    quint64 m_answersAtTrim = 0; // large answers made up to the last trim
    quint64 m_keptAtTrim = 0;    // very large ones made up to the last trim
    qint64 m_freeAtTrim = 0;     // free heap right after the last trim (its pages gone back)
    int m_quiet = 0;             // looks in a row that found the heap quiet
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

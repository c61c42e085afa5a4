#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Pages of one mapping (mmap) of a large buffer.
struct KzPages
{
    char *data = nullptr;
    qsizetype capacity = 0;
    qsizetype populated = 0; // bytes from the start already made ready
};

// Pages given back to the system cost a fault each when taken again, and on
// a virtual machine a fault costs far more than copying the page: a table
// read again and again (a list refreshed, a server answering the same query)
// would pay for all its pages on every read. So the pages a large buffer lets
// go of are kept for the next large buffer, which takes them ready to write.
//
// Up to `lastingBytes` are kept for good. A list read again while the last
// read is still shown needs the pages of both at once, more than that: up to
// `burstBytes` are kept for a while, and what lies above `lastingBytes` goes
// back to the system, the longest kept first, once it has lain unused for
// `idle` (as allocators decay their dirty pages). So reads that follow each
// other reuse their pages, and a program left idle holds no more than
// before. The pages are given back by a thread that lives only while there
// is more than `lastingBytes` kept.
class KzPagePool
{
public:
    struct Limits
    {
        qsizetype lastingBytes;
        qsizetype burstBytes;
        std::chrono::milliseconds idle;
        size_t mappings; // kept at most, as they count against the process's limit of them
    };

    // The program's pool. Never destroyed: buffers of static objects may let
    // go of their pages after the end of main(). Its thread is stopped at
    // exit; pages given after that are kept up to `lastingBytes` only.
    static KzPagePool &instance();

    explicit KzPagePool(const Limits &limits);
    // Stops the thread and gives every kept page back.
    ~KzPagePool();
    KzPagePool(const KzPagePool &) = delete;
    KzPagePool &operator=(const KzPagePool &) = delete;

    // Kept pages of at least `bytes`, the smallest that fit; none when no
    // kept mapping is large enough.
    KzPages takeFitting(qsizetype bytes);
    // The largest kept pages (all smaller than a request that found none to
    // fit), to grow rather than start from fresh ones; none when empty.
    KzPages takeLargest();
    // Keeps the pages, or gives them back to the system at once when the
    // pool is full or they were never written.
    void give(const KzPages &pages);

    qsizetype keptBytes() const;
    // What the kept pages hold of the process's memory: the bytes written.
    qsizetype writtenBytes() const;
    // Gives every kept page back to the system now (a program done with its
    // large tables for a while); the bytes written they held.
    qsizetype giveBackAll();
    // Whether the thread that gives back what lies above `lastingBytes` runs.
    bool isGivingBack() const;
    // Ends the thread (at exit); from then on no more than `lastingBytes` is kept.
    void stopGivingBack();

private:
    using Clock = std::chrono::steady_clock;
    struct Kept
    {
        KzPages pages;
        Clock::time_point given;
    };
    KzPages takeAt(std::vector<Kept>::iterator it);
    void giveBackExcess();

    const Limits m_limits;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Kept> m_kept; // in the order given
    qsizetype m_bytes = 0;
    bool m_givingBack = false;
    bool m_stopping = false;
    std::thread m_thread;
};

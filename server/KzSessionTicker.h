#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Something that counts idle time in ticks.
class KzTickable
{
public:
    virtual ~KzTickable() = default;
    virtual void tick() = 0;
};

// One thread that ticks every registered session at a fixed interval. The
// connection threads serve blocking sockets and run no timers of their own, so
// the sessions' idle clocks are driven from here. Unregistering waits for a
// tick in progress, so a session may unregister in its destructor.
class KzSessionTicker
{
public:
    static constexpr int kDefaultIntervalMs = 10000;

    explicit KzSessionTicker(int intervalMs = kDefaultIntervalMs);
    ~KzSessionTicker();
    KzSessionTicker(const KzSessionTicker &) = delete;
    KzSessionTicker &operator=(const KzSessionTicker &) = delete;

    void add(KzTickable *session);
    void remove(KzTickable *session);
    int intervalMs() const { return m_intervalMs; }

private:
    void run();

    const int m_intervalMs;
    std::mutex m_mutex; // the list and the tick in progress
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::vector<KzTickable *> m_sessions;
    std::thread m_thread;
};

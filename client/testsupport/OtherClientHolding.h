#pragma once

#include <functional>
#include <future>
#include <string>
#include <thread>

class KzRoad;
class TestMainDb;
class TKzRemoteObject;

// Another client on the test's database that got there first: its own
// engine opens a unit of work and `hold` takes lock rows and stores rows in
// it. The constructor returns once it holds them (or failed); the unit
// commits 300 ms after letCommit(), when this client's save is on its way to
// the same lock rows.
class KzOtherClientHolding
{
public:
    using Hold = std::function<void(TKzRemoteObject &engine, KzRoad &road)>;

    KzOtherClientHolding(const TestMainDb &db, Hold hold);
    ~KzOtherClientHolding();

    void letCommit();
    // Waits for the other client; true when its unit committed. The thread is
    // also joined when the test leaves early: one left running would end the
    // whole test program.
    bool join();
    // What made the other client fail.
    const std::string &error() const { return m_error; }

private:
    std::promise<void> m_saving;
    bool m_let = false;
    std::string m_error;
    bool m_failed = false;
    std::jthread m_thread;
};

/*
 * Lets a test run into locks another client already holds. Two promises order the threads: `held`
 * frees the constructor once the hold is in place or has failed, and m_saving sends the worker on
 * to its commit.
 */
#include "OtherClientHolding.h"

#include <chrono>
#include <exception>

#include "ClientTestSupport.h"
#include "client/core/KzLocalRoad.h"
#include "common/engine/TKzRemoteObject.h"

KzOtherClientHolding::KzOtherClientHolding(const TestMainDb &db, Hold hold)
{
    std::promise<void> held;
    std::future<void> holding = held.get_future();
    m_thread = std::jthread([this, type = db.type(), connStr = db.connStr(), hold = std::move(hold),
                             held = std::move(held), saving = m_saving.get_future()]() mutable {
        bool told = false;
        try {
            TKzRemoteObject engine;
            engine.setDataBaseType(type);
            engine.ConnectDB(connStr);
            KzLocalRoad road(engine, nullptr);
            road.BeginWork();
            hold(engine, road);
            held.set_value();
            told = true;
            saving.wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            road.CommitWork();
        } catch (const std::exception &e) {
            m_error = e.what();
            m_failed = true;
            // A promise can be set only once: a failure in hold() must still free the constructor,
            // while one in CommitWork() comes after `held` was set.
            if (!told)
                held.set_value();
        }
    });
    holding.wait();
}

KzOtherClientHolding::~KzOtherClientHolding()
{
    // A test that left before its save must not leave the unit waiting.
    if (!m_let)
        letCommit();
}

void KzOtherClientHolding::letCommit()
{
    m_let = true;
    m_saving.set_value();
}

// Needs letCommit() first: a worker still holding its unit waits for it, and this would never
// return.
bool KzOtherClientHolding::join()
{
    if (m_thread.joinable())
        m_thread.join();
    return !m_failed;
}

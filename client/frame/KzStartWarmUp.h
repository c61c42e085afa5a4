#pragma once

#include <future>
#include <thread>

// What the start's first database calls and first texts build once, built on
// a worker thread while the main thread sets up the application and checks
// the data folder: the schema with its name index (every road reads its
// settings file through them), the list of the system's fonts (Qt's font
// database) and, once the folder says the engine runs in process, the query
// catalogue and the crypto library the login's password check calls (loaded
// on first use). Each is built once, by whoever asks first: a main-thread
// call meanwhile waits for the same build, and an error is left for that call
// to raise, as without this.
class KzStartWarmUp
{
public:
    KzStartWarmUp();
    // Tells the worker that no catalogue is wanted if nobody said, and waits for it.
    ~KzStartWarmUp();
    KzStartWarmUp(const KzStartWarmUp &) = delete;
    KzStartWarmUp &operator=(const KzStartWarmUp &) = delete;

    // Whether the engine runs in process (the catalogue is built then); once.
    void setLocalEngine(bool local);

private:
    std::promise<bool> m_localEngine;
    bool m_told = false;
    std::jthread m_worker;
};

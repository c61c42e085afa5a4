#pragma once

#include <functional>
#include <future>
#include <memory>

#include "client/core/KzClientFiles.h"

class QLockFile;

// The single-instance lock, tried on a worker thread from the making of the
// application on: QLockFile makes its file durable (fdatasync), and where the
// runtime folder lies on a disk that is busy this alone held the start for up
// to a tenth of a second. The start asks for the outcome where it used to
// take the lock, so nothing is decided earlier than before.
class KzEarlyInstanceLock
{
public:
    // Begins the attempt (the client's instance lock unless told otherwise).
    explicit KzEarlyInstanceLock(std::function<QLockFile *()> acquire = kzAcquireClientInstanceLock);
    // Waits for the attempt; a lock nobody took is let go.
    ~KzEarlyInstanceLock();
    KzEarlyInstanceLock(const KzEarlyInstanceLock &) = delete;
    KzEarlyInstanceLock &operator=(const KzEarlyInstanceLock &) = delete;

    // The held lock, or null when another instance holds it, once the attempt
    // ended; only once.
    std::unique_ptr<QLockFile> take();

private:
    std::future<QLockFile *> m_attempt;
};

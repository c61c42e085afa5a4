/*
 * Runs the lock attempt through std::async; get() empties the future, so the destructor deletes
 * the lock only when take() was never called.
 */
#include "client/frame/KzEarlyInstanceLock.h"

#include <QLockFile>

#include <utility>

KzEarlyInstanceLock::KzEarlyInstanceLock(std::function<QLockFile *()> acquire)
    : m_attempt(std::async(std::launch::async, std::move(acquire)))
{
}

KzEarlyInstanceLock::~KzEarlyInstanceLock()
{
    if (m_attempt.valid())
        delete m_attempt.get();
}

std::unique_ptr<QLockFile> KzEarlyInstanceLock::take()
{
    return std::unique_ptr<QLockFile>(m_attempt.get());
}

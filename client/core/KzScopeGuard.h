#pragma once

#include <exception>
#include <utility>

// Work that changes some state (a dataset's rows, a window's flag, a
// connection member) and must put it back when it fails holds its restore
// in a guard instead of a catch block that restores and throws again:
//
//     KzDataSetSnapshot before(Lines);
//     const KzRestoreOnFailure restore([&] { before.restore(); });
//     ... work that may raise ...
//
// KzRestoreOnFailure runs its restore only when an exception leaves the
// scope (a return leaves the state as the work made it); KzRestoreOnExit
// runs it however the scope ends. Either does nothing once dismissed.
//
// The restore runs after the scope's later locals are gone (a unit of work
// opened inside it has rolled back), as a catch block after the try would.
// A restore that fails while an exception is leaving the scope is logged,
// and the first failure goes on: that is the one the user is told of.

namespace KzScopeGuardDetail {

// Logs a restore's own failure during another one's unwinding.
void logFailedRestore(const std::exception_ptr &failure) noexcept;

template <typename Restore>
void runUnwinding(Restore &restore) noexcept
{
    try {
        restore();
    } catch (...) {
        logFailedRestore(std::current_exception());
    }
}

} // namespace KzScopeGuardDetail

template <typename Restore>
class KzRestoreOnFailure
{
public:
    explicit KzRestoreOnFailure(Restore restore)
        : m_restore(std::move(restore)), m_leavingBefore(std::uncaught_exceptions())
    {
    }
    ~KzRestoreOnFailure()
    {
        // More exceptions in flight than at the start: one is leaving this
        // scope (a scope that ends normally inside a destructor run by
        // unwinding does not count).
        if (m_armed && std::uncaught_exceptions() > m_leavingBefore)
            KzScopeGuardDetail::runUnwinding(m_restore);
    }
    KzRestoreOnFailure(const KzRestoreOnFailure &) = delete;
    KzRestoreOnFailure &operator=(const KzRestoreOnFailure &) = delete;

    // The work is done: nothing to restore whatever follows.
    void dismiss() noexcept { m_armed = false; }

private:
    Restore m_restore;
    const int m_leavingBefore;
    bool m_armed = true;
};

template <typename Restore>
class KzRestoreOnExit
{
public:
    explicit KzRestoreOnExit(Restore restore)
        : m_restore(std::move(restore)), m_leavingBefore(std::uncaught_exceptions())
    {
    }
    // On a normal end a restore that fails fails the scope: its exception
    // goes on to the caller.
    ~KzRestoreOnExit() noexcept(false)
    {
        if (!m_armed)
            return;
        if (std::uncaught_exceptions() > m_leavingBefore)
            KzScopeGuardDetail::runUnwinding(m_restore);
        else
            m_restore();
    }
    KzRestoreOnExit(const KzRestoreOnExit &) = delete;
    KzRestoreOnExit &operator=(const KzRestoreOnExit &) = delete;

    void dismiss() noexcept { m_armed = false; }

private:
    Restore m_restore;
    const int m_leavingBefore;
    bool m_armed = true;
};

#pragma once

#include "client/core/KzScopeGuard.h"

// A flag set for the life of a scope: a window's "work under way" flag that
// other work waits for, or a "changing" flag that keeps change handlers
// quiet. The flag goes back to what it was when the scope ends, also when
// an exception leaves it, so it can never stay set and block the work that
// waits for it.
//
//     if (m_busy)
//         return;
//     const KzScopedFlag busy(m_busy);
//     ... work that may raise ...
class KzScopedFlag
{
public:
    explicit KzScopedFlag(bool &flag) : m_reset(Reset{flag, flag}) { flag = true; }

private:
    struct Reset
    {
        bool &flag;
        bool before;
        void operator()() const noexcept { flag = before; }
    };
    KzRestoreOnExit<Reset> m_reset;
};

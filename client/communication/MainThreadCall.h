#pragma once

#include <QObject>

#include <functional>

// Runs `work` on the thread of `target` (the main thread's mail store) and
// waits for it; on that very thread (a test driving a receive's steps) it
// runs at once. `giveUp` is asked while the call has not started yet: when
// it answers true the call is dropped and false is answered, so a store
// going away cannot leave the worker waiting. A call that started always
// runs to its end; `work` catches its own failures (one that escaped would
// leave the caller waiting). True when `work` ran.
bool kzCallOnMain(QObject *target, const std::function<void()> &work, const std::function<bool()> &giveUp);

#pragma once

#include <QObject>

#include <QString>

#include <functional>

// Runs `work` on the thread of `target` (the main thread's mail store) and
// waits for it; on that very thread (a test driving a receive's steps) it
// runs at once. `giveUp` is asked while the call has not started yet: when
// it answers true the call is dropped and false is answered, so a store
// going away cannot leave the worker waiting. A call that started always
// runs to its end; `work` catches its own failures (one that escaped would
// leave the caller waiting). True when `work` ran.
bool kzCallOnMain(QObject *target, const std::function<void()> &work, const std::function<bool()> &giveUp);

// What a call of kzCallStore came to.
struct KzStoreCall
{
    bool ran = false;    // the call was made (not dropped by `giveUp`)
    bool failed = false; // ... and raised
    QString failure;     // what it raised, as kzFailureText words it
};

// The one catch point of the mail threads' calls into the mail store: as
// kzCallOnMain, but whatever `work` raises, of any type, ends it on the
// store's thread and comes back as the call's failure, so a failing store
// can neither leave the thread waiting nor cross the event loop.
KzStoreCall kzCallStore(QObject *target, const std::function<void()> &work, const std::function<bool()> &giveUp);

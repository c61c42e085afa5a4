/*
 * Lets a worker thread run a function on another object's thread and wait for its end. Caller and
 * queued call agree through a small record under one mutex; kzCallStore adds the catching of
 * exceptions.
 */
#include "client/communication/MainThreadCall.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "client/core/KzCommand.h"

bool kzCallOnMain(QObject *target, const std::function<void()> &work, const std::function<bool()> &giveUp)
{
    struct Call
    {
        std::mutex m;
        std::condition_variable cv;
        bool started = false, done = false, abandoned = false;
    };
    if (!target)
        return false;
    if (QThread::currentThread() == target->thread()) {
        if (giveUp())
            return false;
        work();
        return true;
    }
    // Shared ownership, because a caller that gives up returns while the queued call may still be
    // pending and will look at the record later.
    auto call = std::make_shared<Call>();
    QMetaObject::invokeMethod(
        target,
        [call, work] {
            {
                std::lock_guard<std::mutex> lock(call->m);
                // Both started and abandoned are set under the mutex, so either the work runs to
                // its end or the caller leaves, never both.
                if (call->abandoned)
                    return;
                call->started = true;
            }
            work();
            {
                std::lock_guard<std::mutex> lock(call->m);
                call->done = true;
            }
            call->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(call->m);
    while (!call->done) {
        if (!call->started && giveUp()) {
            call->abandoned = true;
            return false;
        }
        // Nothing signals a change of giveUp, so the wait wakes every 100 ms to ask again.
        call->cv.wait_for(lock, std::chrono::milliseconds(100));
    }
    return true;
}

KzStoreCall kzCallStore(QObject *target, const std::function<void()> &work, const std::function<bool()> &giveUp)
{
    KzStoreCall call;
    // The worker waits for the call's end, so the result may be written
    // from the store's thread.
    call.ran = kzCallOnMain(
        target,
        [&call, &work] {
            try {
                work();
            } catch (...) {
                call.failed = true;
                call.failure = kzFailureText(std::current_exception());
            }
        },
        giveUp);
    return call;
}

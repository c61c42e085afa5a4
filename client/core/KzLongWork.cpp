/*
 * Runs a job on a fresh thread while the caller sits in a nested event loop, framed by one
 * process-wide indicator. The worker stores an exception in a shared pointer, which the caller
 * reads only after wait().
 */
#include "client/core/KzLongWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

namespace {

KzLongWorkIndicator &installedIndicator()
{
    static KzLongWorkIndicator indicator;
    return indicator;
}

} // namespace

void kzSetLongWorkIndicator(KzLongWorkIndicator indicator)
{
    installedIndicator() = std::move(indicator);
}

void kzRunLongWork(const QString &label, const std::function<void()> &work)
{
    // Without an application object there is no event loop to keep alive, so the work runs
    // directly on the caller's thread.
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // The indicator shows before the work starts, so it never races the
    // work's first steps and always frames them.
    std::function<void()> endShowing;
    if (const KzLongWorkIndicator &indicator = installedIndicator())
        endShowing = indicator(label);
    worker->start();
    // If the thread finishes between this test and exec(), the queued quit is still pending and
    // ends the loop.
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    if (endShowing)
        endShowing();
    if (failure)
        std::rethrow_exception(failure);
}

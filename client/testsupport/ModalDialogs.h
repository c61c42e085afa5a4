#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Acts on the next modal dialog of class T as soon as it shows; the watch
// ends with the returned object, so a dialog that never shows leaves nothing
// polling behind.
template <typename T>
std::unique_ptr<QTimer> whenModalShows(std::function<void(T *)> act)
{
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(5);
    QTimer *timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            timer->stop();
            act(dialog);
        }
    });
    poll->start();
    return poll;
}

// The same without a handle, for a dialog that surely shows: the watch ends
// (and frees itself) once the dialog is there.
template <typename T>
void whenModalShowsOnce(std::function<void(T *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

// Runs the event loop until `done` holds or `ms` pass; true when it held.
inline bool waitUntil(const std::function<bool()> &done, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Outside an event loop deleteLater() waits for these.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

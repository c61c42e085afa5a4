#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QWidget>

// Types as an input method commits text, so Chinese reaches the box whole.
inline void typeText(QWidget *w, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(w, &event);
}

#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// Opens module windows and dialogs by class name: a registered form, or the
// placeholder of its kind. Module windows are single instances, found by
// their component name before one is made.
class KzFormOpener
{
public:
    struct Opened
    {
        QPointer<QWidget> form;
        bool placeholder = false;
        bool existed = false; // an open window was brought forward
    };

    // Brings the open window forward (maximised, on top) or makes it.
    static Opened openWindow(const QString &className, QWidget *owner = nullptr);
    // Makes the dialog, lets `setup` prepare it, shows it modally and frees
    // it; `after` reads it before it goes. Returns what was shown.
    static Opened runDialog(const QString &className, QWidget *owner = nullptr,
                            const std::function<void(QWidget *)> &setup = {},
                            const std::function<void(QWidget *)> &after = {});
    // Makes a window without showing or registering it anywhere else.
    static Opened createWindow(const QString &className, QWidget *owner = nullptr);

    // The open module window of that component name, or null.
    static QWidget *findWindow(const QString &componentName);
    // Maximises the window and brings it to the top.
    static void bringForward(QWidget *window);

    // Told of every form opened (the scripted runs report them).
    using Listener = std::function<void(const QString &className, const Opened &opened, bool dialog)>;
    static void setListener(Listener listener);
    // Tells the listener of a form opened elsewhere (the About dialog).
    static void notify(const QString &className, const Opened &opened, bool dialog);
};

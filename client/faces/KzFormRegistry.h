#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The windows and dialogs that modules offer each other, by class name. The
// main window's commands open every module form through it; a module
// registers its real forms when it lands (one line in client/main.cpp), and a
// class nobody registered opens its placeholder (KzModuleForms).
enum class KzFormKind {
    Window, // a module window with its tab in the main window, single instance
    Dialog, // a modal dialog, made for one use and freed afterwards
};

struct KzFormEntry
{
    QString className;
    KzFormKind kind = KzFormKind::Window;
    // Makes the form (not yet shown); the owner is the main window or none.
    std::function<QWidget *(QWidget *owner)> create;
};

class KzFormRegistry
{
public:
    // A later registration of the same class replaces the earlier one.
    void registerForm(const QString &className, KzFormKind kind, std::function<QWidget *(QWidget *owner)> create);
    // Null when nobody registered the class.
    const KzFormEntry *find(const QString &className) const;
    bool isRegistered(const QString &className) const { return find(className) != nullptr; }
    void clear() { m_entries.clear(); }

private:
    QHash<QString, KzFormEntry> m_entries;
};

// The registry of the process.
KzFormRegistry &kzFormRegistry();

// A form's component name: its class name without the leading "T"
// ("SchedulerForm" for "TSchedulerForm"). Module windows are looked up by it.
QString kzComponentName(const QString &className);

#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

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

// When a registered window runs its completion (AfterConstruction: copy
// restriction, look and feel): before its first show, or as soon as it is made.
enum class KzFormCompletion { OnFirstShow, AtOnce };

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

    // Registers window class T under its own class name, made with the owner
    // it is given: `kzFormRegistry().window<TXxxManagerForm>();`. A window
    // completes itself (AfterConstruction) before its first show, or at once
    // when made with KzFormCompletion::AtOnce.
    template <typename T>
    KzFormRegistry &window(KzFormCompletion completion = KzFormCompletion::OnFirstShow)
    {
        if (completion == KzFormCompletion::AtOnce)
            registerForm(classNameOf<T>(), KzFormKind::Window, &completed<T>);
        else
            registerForm(classNameOf<T>(), KzFormKind::Window,
                         [](QWidget *owner) -> QWidget * { return new T(owner); });
        return *this;
    }
    // Registers dialog class T under its own class name, made and completed
    // (AfterConstruction) for each use.
    template <typename T>
    KzFormRegistry &dialog()
    {
        registerForm(classNameOf<T>(), KzFormKind::Dialog, &completed<T>);
        return *this;
    }
    // Null when nobody registered the class.
    const KzFormEntry *find(const QString &className) const;
    bool isRegistered(const QString &className) const { return find(className) != nullptr; }
    void clear()
    {
        m_entries.clear();
        m_dataModules.clear();
        m_lookUps.clear();
    }

    // Data modules one module reaches in another by their registry name (to
    // mirror a change into its open lists): the module that makes the data
    // module declares the name, the one that looks it up declares the look-up,
    // each at its registration. The start checks them with
    // unknownDataModules(): a misspelt name fails the start with its name
    // instead of quietly finding nothing.
    KzFormRegistry &dataModule(const QString &registryName);
    KzFormRegistry &looksUpDataModule(const QString &registryName, const QString &module);
    // "<name> (<module>)" for each name looked up that no module makes.
    QStringList unknownDataModules() const;

    // The class name T registers under: its meta-object's, so the name is
    // never typed apart from the class (a class without Q_OBJECT would give
    // its base's name, hence the check).
    template <typename T>
    static QString classNameOf()
    {
        static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value, "a registered form declares Q_OBJECT");
        return QString::fromLatin1(T::staticMetaObject.className());
    }

private:
    template <typename T>
    static QWidget *completed(QWidget *owner)
    {
        T *form = new T(owner);
        form->AfterConstruction();
        return form;
    }

    QHash<QString, KzFormEntry> m_entries;
    QStringList m_dataModules;
    QList<QPair<QString, QString>> m_lookUps;
};

// The registry of the process.
KzFormRegistry &kzFormRegistry();

// A form's component name: its class name without the leading "T"
// ("SchedulerForm" for "TSchedulerForm"). Module windows are looked up by it.
QString kzComponentName(const QString &className);

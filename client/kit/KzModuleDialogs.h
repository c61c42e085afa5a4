#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

#include "client/faces/KzFormRegistry.h"

class QDialog;
class QObject;
class QWidget;

// How a data module opens its dialogs and other modal windows without knowing
// their classes. The module's registration call says how each dialog is made
// (`kzModuleDialogs().dialog<TXxxEditForm, TXxxDMForm>()`); the data module
// asks for it by its class name (`TXxxDMForm::EditDialog`), and the seam makes
// it, runs it and frees it. The program runs every dialog modally; a test or
// a scripted run acts in it instead, one line for its scope
// (`KzDialogPlay<TXxxEditForm, TXxxDMForm> edit([&](TXxxEditForm &dialog) {...});`).
// So the data module includes no view, the dialog may include its data module,
// and no include goes round in a circle.
class KzModuleDialogs
{
public:
    // Makes the dialog for the data module asking, over `owner` (may be null).
    using Make = std::function<QDialog *(QObject *dataModule, QWidget *owner)>;
    // Acts in a made dialog in place of its modal loop.
    using Play = std::function<void(QDialog &dialog)>;
    using Step = std::function<void(QDialog &dialog)>;

    // How dialog class Dialog is made: from the data module asking and the
    // owner when its constructor takes them (`Dialog(DataModule *, QWidget *)`),
    // else from the owner alone (`Dialog(QWidget *)`). A later one replaces
    // an earlier one.
    template <class Dialog, class DataModule = void>
    KzModuleDialogs &dialog()
    {
        setMaker(nameOf<Dialog>(), maker<Dialog, DataModule>());
        return *this;
    }

    // Makes the dialog registered under `className`, lets `prepare` fill it,
    // runs it (modally, or the play set for its class), lets `finish` read
    // it, and frees it in every case (an error passes on). Returns the
    // dialog's result. A class nobody registered fails with its name.
    int run(const QString &className, QObject *dataModule, QWidget *owner = nullptr, const Step &prepare = {},
            const Step &finish = {});
    // The same for a class without a data module.
    int run(const QString &className, QWidget *owner = nullptr, const Step &prepare = {}, const Step &finish = {})
    {
        return run(className, nullptr, owner, prepare, finish);
    }

    bool knows(const QString &className) const { return m_makers.contains(className); }

    // The test's side (KzDialogPlay sets both for a scope): an empty play is
    // the modal run again; a maker is set only where none was.
    void setPlay(const QString &className, Play play);
    Play play(const QString &className) const { return m_plays.value(className); }
    void setMaker(const QString &className, Make make) { m_makers.insert(className, std::move(make)); }
    void addMakerIfNone(const QString &className, Make make)
    {
        if (!m_makers.contains(className))
            setMaker(className, std::move(make));
    }

    template <class Dialog>
    static QString nameOf()
    {
        return KzFormRegistry::classNameOf<Dialog>();
    }

    template <class Dialog, class DataModule>
    static Make maker()
    {
        if constexpr (std::is_void_v<DataModule>) {
            return [](QObject *, QWidget *owner) -> QDialog * { return completed(new Dialog(owner)); };
        } else {
            return [](QObject *dataModule, QWidget *owner) -> QDialog * {
                return completed(new Dialog(qobject_cast<DataModule *>(dataModule), owner));
            };
        }
    }

    // A finishing step for edit dialogs: what the dialog did not save is
    // undone (its CancelAction), however it closed.
    static void undoUnsaved(QDialog &dialog);

private:
    // A form completes itself as it is made (AfterConstruction).
    template <class Dialog>
    static Dialog *completed(Dialog *dialog)
    {
        if constexpr (requires { dialog->AfterConstruction(); })
            dialog->AfterConstruction();
        return dialog;
    }

    QHash<QString, Make> m_makers;
    QHash<QString, Play> m_plays;
};

// The dialogs of the process.
KzModuleDialogs &kzModuleDialogs();

// For its scope, acts in every dialog of class Dialog a data module opens
// instead of running it modally (tests, scripted runs); the play in place
// before comes back when the scope ends. It also says how the dialog is made
// when no registration did, so a test needs no module registered.
template <class Dialog, class DataModule = void>
class KzDialogPlay
{
public:
    explicit KzDialogPlay(std::function<void(Dialog &dialog)> act)
        : m_name(KzModuleDialogs::nameOf<Dialog>()), m_before(kzModuleDialogs().play(m_name))
    {
        kzModuleDialogs().addMakerIfNone(m_name, KzModuleDialogs::maker<Dialog, DataModule>());
        kzModuleDialogs().setPlay(m_name,
                                  [act = std::move(act)](QDialog &dialog) { act(static_cast<Dialog &>(dialog)); });
    }
    ~KzDialogPlay() { kzModuleDialogs().setPlay(m_name, m_before); }

    KzDialogPlay(const KzDialogPlay &) = delete;
    KzDialogPlay &operator=(const KzDialogPlay &) = delete;

private:
    QString m_name;
    KzModuleDialogs::Play m_before;
};

#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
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
    // owner when its constructor takes them (`Dialog(DataModule *, QWidget *)`
    // or `Dialog(DataModule &, QWidget *)`), else from the owner alone
    // (`Dialog(QWidget *)`). A later one replaces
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

    // A dialog asked for by what it is to do where its caller hands it more
    // than the data module (the rows to edit, their kind): the data module
    // fills a request struct of its own header and asks; the registration
    // call says what answers it (the dialog made, prepared and run), a test
    // stands in for it with a KzRequestPlay. No answer fails as an unknown
    // dialog does.
    template <class Request>
    KzModuleDialogs &answer(std::function<void(Request &request)> open)
    {
        if (open)
            m_answers[std::type_index(typeid(Request))] = erase(std::move(open));
        else
            m_answers.erase(std::type_index(typeid(Request)));
        return *this;
    }
    template <class Request>
    void ask(Request &request)
    {
        const std::type_index key(typeid(Request));
        ErasedAnswer run = requestPlay(key);
        if (!run) {
            const auto answer = m_answers.find(key);
            if (answer == m_answers.end())
                unknown(QString::fromLatin1(typeid(Request).name()));
            run = answer->second; // a copy: the play may end its own scope
        }
        run(&request);
    }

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
                auto *module = qobject_cast<DataModule *>(dataModule);
                if constexpr (std::is_constructible_v<Dialog, DataModule *, QWidget *>)
                    return completed(new Dialog(module, owner));
                else
                    return completed(new Dialog(*module, owner));
            };
        }
    }

    // A finishing step for edit dialogs: what the dialog did not save is
    // undone (its CancelAction), however it closed.
    static void undoUnsaved(QDialog &dialog);

    // The test's side of requests (KzRequestPlay).
    using ErasedAnswer = std::function<void(void *request)>;
    template <class Request>
    static ErasedAnswer erase(std::function<void(Request &request)> open)
    {
        if (!open)
            return {};
        return [open = std::move(open)](void *request) { open(*static_cast<Request *>(request)); };
    }
    ErasedAnswer requestPlay(std::type_index request) const
    {
        const auto play = m_requestPlays.find(request);
        return play == m_requestPlays.end() ? ErasedAnswer() : play->second;
    }
    void setRequestPlay(std::type_index request, ErasedAnswer play);

private:
    // A form completes itself as it is made (AfterConstruction).
    template <class Dialog>
    static Dialog *completed(Dialog *dialog)
    {
        if constexpr (requires { dialog->AfterConstruction(); })
            dialog->AfterConstruction();
        return dialog;
    }

    [[noreturn]] static void unknown(const QString &dialog);

    QHash<QString, Make> m_makers;
    std::unordered_map<std::type_index, ErasedAnswer> m_answers;
    std::unordered_map<std::type_index, ErasedAnswer> m_requestPlays;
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

// For its scope, answers every request of type Request a data module asks in
// place of the dialog the module registered (tests); the play before comes
// back when the scope ends.
template <class Request>
class KzRequestPlay
{
public:
    explicit KzRequestPlay(std::function<void(Request &request)> play)
        : m_before(kzModuleDialogs().requestPlay(typeid(Request)))
    {
        kzModuleDialogs().setRequestPlay(typeid(Request), KzModuleDialogs::erase(std::move(play)));
    }
    ~KzRequestPlay() { kzModuleDialogs().setRequestPlay(typeid(Request), m_before); }

    KzRequestPlay(const KzRequestPlay &) = delete;
    KzRequestPlay &operator=(const KzRequestPlay &) = delete;

private:
    KzModuleDialogs::ErasedAnswer m_before;
};

// The same play for several dialog classes of one data module (tests that
// answer whichever of the module's dialogs opens):
//     KzDialogPlays<TXxxDMForm, TXxxEditForm, TXxxLogEditForm> dialogs([&](QDialog &dialog) {...});
template <class DataModule, class... Dialogs>
class KzDialogPlays
{
public:
    explicit KzDialogPlays(const std::function<void(QDialog &dialog)> &act) : m_plays(playOf<Dialogs>(act)...) {}

private:
    template <class Dialog>
    static std::function<void(Dialog &)> playOf(const std::function<void(QDialog &dialog)> &act)
    {
        return [act](Dialog &dialog) { act(dialog); };
    }

    std::tuple<KzDialogPlay<Dialogs, DataModule>...> m_plays;
};

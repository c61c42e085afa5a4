#include "client/faces/KzMainWindowServices.h"

#include <QString>

namespace {

struct State
{
    KzMainWindowServices::FlagFn exited;
    bool restored = false;
    KzMainWindowServices::ClickFn click;
    KzMainWindowServices::ShowFn show;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

void KzMainWindowServices::setExitedSource(FlagFn fn)
{
    state().exited = std::move(fn);
}

bool KzMainWindowServices::Exited()
{
    return state().exited && state().exited();
}

void KzMainWindowServices::setRestored(bool restored)
{
    state().restored = restored;
}

bool KzMainWindowServices::Restored()
{
    return state().restored;
}

void KzMainWindowServices::setCommandClick(ClickFn fn)
{
    state().click = std::move(fn);
}

void KzMainWindowServices::ClickCommand(int tag)
{
    if (state().click)
        state().click(tag);
}

void KzMainWindowServices::setShowMainWindow(ShowFn fn)
{
    state().show = std::move(fn);
}

void KzMainWindowServices::ShowMainWindow()
{
    if (state().show)
        state().show();
}

// ---- the main window's mail timer
namespace {

KzMainWindowServices::ShowFn &checkMailTimerFn()
{
    static KzMainWindowServices::ShowFn fn;
    return fn;
}

} // namespace

void KzMainWindowServices::setCheckMailTimer(ShowFn fn)
{
    checkMailTimerFn() = std::move(fn);
}

void KzMainWindowServices::CheckMailTimer()
{
    if (checkMailTimerFn())
        checkMailTimerFn()();
}
// ---- end of the main window's mail timer

// ---- whether a command's item is there to click
namespace {

KzMainWindowServices::TagFlagFn &commandShownFn()
{
    static KzMainWindowServices::TagFlagFn fn;
    return fn;
}

} // namespace

void KzMainWindowServices::setCommandShown(TagFlagFn fn)
{
    commandShownFn() = std::move(fn);
}

bool KzMainWindowServices::CommandShown(int tag)
{
    return commandShownFn() && commandShownFn()(tag);
}
// ---- end of whether a command's item is there to click

// ---- dialogs by class name
namespace {

KzMainWindowServices::RunDialogFn &runDialogFn()
{
    static KzMainWindowServices::RunDialogFn fn;
    return fn;
}

} // namespace

void KzMainWindowServices::setRunDialog(RunDialogFn fn)
{
    runDialogFn() = std::move(fn);
}

bool KzMainWindowServices::RunDialog(const QString &className, const DialogSetupFn &setup)
{
    if (!runDialogFn())
        return false;
    runDialogFn()(className, setup);
    return true;
}
// ---- end of dialogs by class name

// ---- windows by class name
namespace {

KzMainWindowServices::OpenWindowFn &openWindowFn()
{
    static KzMainWindowServices::OpenWindowFn fn;
    return fn;
}

} // namespace

void KzMainWindowServices::setOpenWindow(OpenWindowFn fn)
{
    openWindowFn() = std::move(fn);
}

QWidget *KzMainWindowServices::OpenWindow(const QString &className)
{
    return openWindowFn() ? openWindowFn()(className) : nullptr;
}
// ---- end of windows by class name

// ---- restarting the program
namespace {

KzMainWindowServices::RestartFn &restartFn()
{
    static KzMainWindowServices::RestartFn fn;
    return fn;
}

} // namespace

void KzMainWindowServices::setRestartProgram(RestartFn fn)
{
    restartFn() = std::move(fn);
}

bool KzMainWindowServices::RestartProgram()
{
    if (!restartFn())
        return false;
    restartFn()();
    return true;
}
// ---- end of restarting the program

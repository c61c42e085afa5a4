#include "client/faces/KzMainWindowServices.h"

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

#pragma once

#include <QString>

#include <exception>
#include <functional>

// The one catch point of user commands. A command (a menu item, a button, a
// timer's work) runs inside it; whatever it raises is shown in the
// application's error box with its message, and the program carries on, so
// no exception ever crosses the event loop. client/widgets connects slots
// through it (kzConnectCommand) and guards every event (KzApplication).

// Runs the command; false when it failed (the failure was shown).
bool kzRunCommand(const std::function<void()> &command);

// Shows a caught failure: a KzError's message, another exception's text, or
// "KzCommand_Failed" when it carries none; a KzSilentAbort shows nothing. A
// text in a database's own words is logged and "DM_DataAccessForm_DatabaseFailed"
// shown instead.
void kzShowFailure(const std::exception_ptr &failure);

// The text kzShowFailure would show for the failure; empty for a
// KzSilentAbort, whose command told the user why itself.
QString kzFailureText(const std::exception_ptr &failure);

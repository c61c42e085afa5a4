#pragma once

#include <exception>

// Ends a command quietly: the command's own code has already told the user
// what went wrong (a check's message), so the catch point swallows it and
// shows nothing. An OK button that raises it leaves its dialog open with the
// user's edits.
class KzSilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

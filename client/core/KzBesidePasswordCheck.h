#pragma once

#include <functional>

// A password checked in process costs a deliberately slow hash (PBKDF2): it
// is worked out on a worker thread while the main thread does work of its
// own beside it, work that the rest of the start needs whatever the outcome
// and that shows nothing (the main window's icon theme).

// The work beside every check; empty: none.
void kzSetWorkBesidePasswordCheck(std::function<void()> work);

// Runs `check` on a worker thread and the work beside it on this one, and
// returns the check's outcome (or raises its error) once both are done. The
// work's own failure is left for its real use to meet and report.
bool kzCheckPasswordBeside(const std::function<bool()> &check);

#pragma once

class QWidget;

// A button or command pressed by its key letter (Alt+O) runs while the focus
// is still in the box the user typed in, and a tool button pressed with the
// mouse does not take the focus: a date box, which writes its field only
// when it is left, would hand the typed date over after OK had saved the
// record without it. Installed once for the whole program, this makes the
// focused date box of the window take its text before any button or command
// of that window runs; a text it refuses (with its message) keeps the focus
// there, and the button or command does not run. So does a bound box's
// half-typed number or over-long amount, which waits for the box to be left.
void kzInstallCommitBeforeClick();

// What the rule does before `target` (a button, or null for a command) is
// pressed: false when the focused box refused its text.
bool kzCommitFocusedEditor(QWidget *target);

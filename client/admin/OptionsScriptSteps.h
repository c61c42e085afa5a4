#pragma once

class KzScriptSteps;

// The scripted-run verbs of the system options, the UI-text editor and the
// system-log viewer (script-steps.md beside this file, module admin).
void kzAddAdminOptionsScriptSteps(KzScriptSteps &steps);

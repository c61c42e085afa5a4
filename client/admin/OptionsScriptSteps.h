#pragma once

class KzScriptSteps;

// The scripted-run verbs of the system options, the UI-text editor and the
// system-log viewer (docs/scripted-runs.md, module admin).
void kzAddAdminOptionsScriptSteps(KzScriptSteps &steps);

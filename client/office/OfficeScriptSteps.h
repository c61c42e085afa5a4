#pragma once

class KzScriptSteps;

// The office module's verbs for scripted runs (docs/scripted-runs.md):
// folder-select, folder-add, file-import, file-open.
void kzAddOfficeScriptSteps(KzScriptSteps &steps);

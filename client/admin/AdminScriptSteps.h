#pragma once

class KzScriptSteps;

// The administration module's verbs for scripted runs (docs/scripted-runs.md).
void kzAddAdminScriptSteps(KzScriptSteps &steps);

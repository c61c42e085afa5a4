#pragma once

class KzScriptSteps;

// The administration module's verbs for scripted runs (script-steps.md beside this file).
void kzAddAdminScriptSteps(KzScriptSteps &steps);

#pragma once

class KzScriptSteps;

// The module's verbs for scripted runs (script-steps.md lists them).
void kzAddExampleScriptSteps(KzScriptSteps &steps);

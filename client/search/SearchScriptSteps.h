#pragma once

class KzScriptSteps;

// The search centre's verbs for scripted runs (script-steps.md beside this file).
void kzAddSearchScriptSteps(KzScriptSteps &steps);

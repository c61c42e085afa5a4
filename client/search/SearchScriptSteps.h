#pragma once

class KzScriptSteps;

// The search centre's verbs for scripted runs (docs/scripted-runs.md).
void kzAddSearchScriptSteps(KzScriptSteps &steps);

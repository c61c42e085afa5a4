#pragma once

class KzScriptSteps;

// The performance report's verb for scripted runs (docs/scripted-runs.md),
// one of the search module's.
void kzAddUserManagerScriptSteps(KzScriptSteps &steps);

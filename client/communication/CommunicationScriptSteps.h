#pragma once

class KzScriptSteps;

// The communication module's verbs for scripted runs (docs/scripted-runs.md).
void kzAddCommunicationScriptSteps(KzScriptSteps &steps);

#pragma once

class KzScriptSteps;

// The verb of the purchase and sales summary for scripted runs.
void kzAddCostScriptSteps(KzScriptSteps &steps);

#pragma once

class KzScriptSteps;

// The verbs a scripted run takes in the supplier window (supplier-add,
// supplier-delete), under the module name "partners".
void kzAddPartnersScriptSteps(KzScriptSteps &steps);

#pragma once

class KzScriptSteps;

// The verbs of the products and stock module for scripted runs.
void kzAddProductScriptSteps(KzScriptSteps &steps);

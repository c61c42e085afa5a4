#pragma once

class KzScriptSteps;

// The orders module's verbs of scripted runs: adding and reviewing expenses
// in the expense window.
void kzAddOrdersScriptSteps(KzScriptSteps &steps);

#pragma once

class KzScriptSteps;

// The stock-limit step of scripted runs: the product window's check button,
// the rows of both pages of the window it opens, then the window closed.
void kzAddCheckProductStorageScriptSteps(KzScriptSteps &steps);

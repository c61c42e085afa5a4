#pragma once

class KzScriptSteps;

// The analysis window's verbs (module search): analysis-page, analysis-set,
// analysis-run, chart-kind and chart-save.
void kzAddAnalyseScriptSteps(KzScriptSteps &steps);

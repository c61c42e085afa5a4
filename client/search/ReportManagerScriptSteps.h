#pragma once

class KzScriptSteps;

// The report-template manager's verbs for scripted runs
// (docs/scripted-runs.md), some of the search module's.
void kzAddReportManagerScriptSteps(KzScriptSteps &steps);

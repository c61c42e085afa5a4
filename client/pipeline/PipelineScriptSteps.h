#pragma once

class KzScriptSteps;

// The steps a scripted run takes in the project window the last `command`
// step opened (30, 31 or 32).
void kzAddPipelineScriptSteps(KzScriptSteps &steps);

#pragma once

#include "client/kit/KzRightRows.h"

// The pipeline module's (contracts, opportunities, projects, after-sale cases, campaigns, quotes) panels of the rights
// window: its right classes, where their check boxes stand and which operations each offers.
void kzAddPipelineRights(KzRightRows &rows);

#pragma once

#include "client/kit/KzRightRows.h"

// The search and analysis module's panels of the rights window: its right classes,
// where their check boxes stand and which operations each offers.
void kzAddSearchRights(KzRightRows &rows);

#pragma once

#include "client/kit/KzRightRows.h"

// The frame's and the administration module's panels of the rights window: its right classes,
// where their check boxes stand and which operations each offers.
void kzAddAdminRights(KzRightRows &rows);

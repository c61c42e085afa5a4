#pragma once

#include "client/kit/KzRightRows.h"

// The partner module's (channels and suppliers) panels of the rights window: its right classes,
// where their check boxes stand and which operations each offers.
void kzAddPartnerRights(KzRightRows &rows);

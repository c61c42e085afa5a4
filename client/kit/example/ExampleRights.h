#pragma once

#include "client/kit/KzRightRows.h"

// The example's panel of the rights window: its right classes, where their
// check boxes stand and which operations each offers.
void kzAddExampleRights(KzRightRows &rows);

#pragma once

#include "client/kit/KzRightRows.h"

// The orders module's (sales, returns, expenses, deliveries, receivables) panels of the rights window: its right
// classes, where their check boxes stand and which operations each offers.
void kzAddOrderRights(KzRightRows &rows);

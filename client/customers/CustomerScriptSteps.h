#pragma once

class KzScriptSteps;

// The verbs a scripted run takes in the customer window (customer-add,
// contact-add, activity-add, customer-share, customer-delete), under the
// module name "customers"; and the customer window's row of the party steps
// (keyword, tree, tab).
void kzAddCustomerScriptSteps(KzScriptSteps &steps);

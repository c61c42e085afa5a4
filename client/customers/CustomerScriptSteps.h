#pragma once

class KzScriptSteps;

// The verbs a scripted run takes in the customer window (keyword, tree, tab,
// customer-add, contact-add, activity-add, customer-share, customer-delete),
// under the module name "customers".
void kzAddCustomerScriptSteps(KzScriptSteps &steps);

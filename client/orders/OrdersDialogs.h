#pragma once

class KzModuleDialogs;

// The dialogs the orders module's data modules ask for (the expense, the
// consignment, the courier and the payment account and line editors), as the
// kit's dialogs answer them.
void kzAddOrdersDialogs(KzModuleDialogs &dialogs);

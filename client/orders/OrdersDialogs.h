#pragma once

class KzModuleDialogs;

// The dialogs the orders module's data modules ask for (the expense, the
// consignment and the courier editors), as the kit's dialogs answer them.
void kzAddOrdersDialogs(KzModuleDialogs &dialogs);

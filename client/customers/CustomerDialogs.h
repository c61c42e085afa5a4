#pragma once

class KzModuleDialogs;

// What answers the customer module's dialogs its data modules ask for
// (kzModuleDialogs()): the address book's editors, the contact editor of the
// customer window and the place a call recording is saved to. The module's
// registration calls it, and so do tests that want the real dialogs.
void kzAddCustomerDialogs(KzModuleDialogs &dialogs);

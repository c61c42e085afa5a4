#pragma once

class KzModuleDialogs;

// The dialogs the search module's data modules ask for, as the kit's dialogs
// answer them; the module's registration and its tests add them.
void kzAddSearchDialogs(KzModuleDialogs &dialogs);

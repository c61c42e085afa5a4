#pragma once

class KzModuleDialogs;

// What answers the dialogs the mail store asks for (kzModuleDialogs()): the
// account and proxy dialogs and the list of recipients a send failed. The
// module's registration calls it, and so do tests that want the real
// dialogs.
void kzAddCommunicationDialogs(KzModuleDialogs &dialogs);

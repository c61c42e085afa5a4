#pragma once

// Registers the administration module's windows, dialogs and scripted-run
// verbs with the client; called once at start from main.
void kzRegisterAdminModule();

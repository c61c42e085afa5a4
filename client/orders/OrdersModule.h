#pragma once

// Registers the orders module's windows and dialogs with the client; called
// once at start from main.
void kzRegisterOrdersModule();

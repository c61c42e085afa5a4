#pragma once

// Registers the communication module (the mail store, receiving, the
// progress window, the notice and the mail dialogs) with the client; called
// once at start from main.
void kzRegisterCommunicationModule();

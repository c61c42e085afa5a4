#pragma once

// Registers the sales pipeline module's windows and dialogs with the client;
// called once at start from main.
void kzRegisterPipelineModule();

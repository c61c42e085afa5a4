#pragma once

// Registers the office module (the document store, its windows and its
// picker) with the client; called once at start from main.
void kzRegisterOfficeModule();

#pragma once

// Registers the customer module with the program, once at start: its windows
// and dialogs by class name, the contact dialog its data module opens, the
// face other modules call it through, and its scripted-run verbs.
void kzRegisterCustomersModule();

#pragma once

// Registers the suppliers and channels module with the program, once at
// start: the supplier window by class name, the face other modules call it
// through, the groups editor's host of the supplier tree, and its
// scripted-run verbs.
void kzRegisterPartnersModule();

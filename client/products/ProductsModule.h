#pragma once

// Registers the products and stock module with the program, once at start:
// its window and the pickers other modules open by class name, the face the
// core and the main window call it through, and its scripted-run verbs.
void kzRegisterProductsModule();

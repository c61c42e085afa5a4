#pragma once

// The search module: the search centre (command 1) with its condition
// panels, templates and actions. One call at start registers it.
void kzRegisterSearchModule();

#pragma once

class KzScriptSteps;

// Adds the quotation editor's step quote-add.
void kzAddQuoteEditScriptSteps(KzScriptSteps &steps);

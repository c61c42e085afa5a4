#pragma once

class KzScriptSteps;

// Adds the quotation window's steps (quote-find, quote-review,
// quote-convert).
void kzAddQuoteScriptSteps(KzScriptSteps &steps);

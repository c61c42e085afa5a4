#pragma once

class KzScriptSteps;

// The orders module's verbs of scripted runs: adding and reviewing expenses
// in the expense window.
void kzAddOrdersScriptSteps(KzScriptSteps &steps);

// The sale-order window's row of component names for the document steps.
void kzAddSaleOrderDocumentRow();

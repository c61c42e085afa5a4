#pragma once

class KzScriptSteps;

// The payment window's steps: money-line (a receipt or payment entered on a
// company's account) and account-delete.
void kzAddPaymentScriptSteps(KzScriptSteps &steps);

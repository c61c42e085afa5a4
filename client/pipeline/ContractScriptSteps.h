#pragma once

class KzScriptSteps;

// Adds the contract window's steps (contract-add, contract-find,
// contract-review, contract-delete, contract-sale-delete).
void kzAddContractScriptSteps(KzScriptSteps &steps);

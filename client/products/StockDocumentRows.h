#pragma once

// Adds the rows of the purchase-order and purchase-return windows to the
// document steps' table, so scripted runs enter, review and delete both
// kinds as a user does.
void kzAddStockDocumentRows();

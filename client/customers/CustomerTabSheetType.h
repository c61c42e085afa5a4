#pragma once

// The kind of the active detail tab of the customer window; other modules
// compare the ordinals.
enum TCustomerTabSheetType {
    ctsContact = 0,
    ctsActive = 1,
    ctsActived = 2,
    ctsSale = 3,
    ctsChange = 4,
    ctsProject = 5,
    ctsAfterSale = 6,
    ctsProduct = 7,
    ctsDocument = 8,
    ctsShare = 9,
    ctsMove = 10,
    ctsContract = 11,
    ctsExpense = 12,
    ctsQuote = 13,
    ctsConsignment = 14,
    ctsSaleback = 15,
    ctsNull = 16,
};

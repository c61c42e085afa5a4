#pragma once

// The kind of document a product line belongs to. It decides which list
// price a line starts from (the sales price or the cost) and whether serial
// numbers must be in stock (goods leaving a warehouse).
enum TSelect_ProductType {
    SPTSale = 0,
    SPTStock = 1,
    SPTCustomerQuote = 2,
    SPTSaleback = 3,
    SPTStockback = 4,
    SPTProvideQuote = 5
};

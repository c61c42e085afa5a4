#pragma once

#include <QString>

#include "client/faces/KzProductLineKinds.h"

class KzDataSet;

// The earlier lines of one product with one party that the line dialogs show
// beside the line being priced: reviewed sale lines of the customer for sales
// and sales returns, reviewed purchase lines of the supplier for purchases
// and purchase returns, none for quotations.

// Whether a kind of line shows the sale history (its order number and date
// columns), else the purchase history.
bool kzShowsSaleHistory(TSelect_ProductType kind);

// Reads the history of `Product_ID` for the kind into `History`; a kind
// without history leaves `History` as it is and answers false.
bool kzReadLineHistory(TSelect_ProductType kind, const QString &Cust_ID, const QString &Provide_ID,
                       const QString &Product_ID, KzDataSet &History);

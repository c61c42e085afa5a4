#pragma once

#include <QString>
#include <QVariant>

class KzDataSet;

// The forecast amounts after one of quantity, price or sum was edited (the
// dataset in edit or insert state, the field already holding the new value):
// quantity or price recompute the sum, a sum divides back into the price.
// Money has four decimals, rounded half away from zero. The customer window's
// forecast tab and the project windows' product tab edit forecasts alike.
void kzSalesForecastEdited(KzDataSet &ds, const QString &fieldName, const QVariant &value);

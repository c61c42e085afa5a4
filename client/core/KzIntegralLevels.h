#pragma once

#include <QString>

class KzDataSet;

// The customer-points levels as the option "IntegralConfig" stores them: our
// data packet of the table, written as upper-case hexadecimal text, like the
// money-type table (KzMoneyTypes).
namespace KzIntegralLevels {

// More levels are refused.
inline constexpr int MaxLevels = 20;
// The key is a GUID text of 36 characters.
inline constexpr int IdWidth = 36;

// The columns: ID (the level's key), IsDefault (preselected for a new sale
// order), IntegralValue (the money that earns one point).
void createDataSet(KzDataSet &dataSet);
QString encode(const KzDataSet &dataSet);
// Empty text gives the empty table. KzError on other text that is not a
// packet of the levels. A table whose ID column was declared narrower than a
// GUID is read whole and declared IdWidth wide from then on.
void decode(const QString &text, KzDataSet &dataSet);

} // namespace KzIntegralLevels

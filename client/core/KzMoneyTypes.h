#pragma once

#include <QByteArray>
#include <QString>

class KzDataSet;

// The money-type table as the option "MoneyTypeConfig" stores it: our data
// packet of the table, written as upper-case hexadecimal text.
namespace KzMoneyTypes {

// The columns: MoneyTypeName_CN, MoneyTypeName_EN, MoneyTypeName_Sign,
// MoneyType_Rate, MoneyType_Used.
void createDataSet(KzDataSet &dataSet);
QString encode(const KzDataSet &dataSet);
// KzError on text that is not such a packet (empty text included).
void decode(const QString &text, KzDataSet &dataSet);
// MoneyTypeName_EN of the used rows, in row order, joined by "\r".
QString usedCodes(const QString &text);

} // namespace KzMoneyTypes

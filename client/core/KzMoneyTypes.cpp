/*
 * Defines the columns of the money-type table and moves its rows between a data set and option
 * text, leaving the packet format to KzOptionPacket. usedCodes reads through decode, so bad text
 * raises the same error there.
 */
#include "client/core/KzMoneyTypes.h"

#include "client/core/KzOptionPacket.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace KzMoneyTypes {

void createDataSet(KzDataSet &dataSet)
{
    dataSet.CreateDataSet({
        {QStringLiteral("MoneyTypeName_CN"), KzFieldType::String, 50},
        {QStringLiteral("MoneyTypeName_EN"), KzFieldType::String, 50},
        {QStringLiteral("MoneyTypeName_Sign"), KzFieldType::String, 10},
        {QStringLiteral("MoneyType_Rate"), KzFieldType::Float, 0},
        {QStringLiteral("MoneyType_Used"), KzFieldType::Boolean, 0},
    });
}

QString encode(const KzDataSet &dataSet)
{
    return KzOptionPacket::encode(dataSet);
}

void decode(const QString &text, KzDataSet &dataSet)
{
    dataSet.setData(KzOptionPacket::decode(text, QStringLiteral("KzMoneyTypes_BadConfig")));
    // A valid packet of another table decodes without error, so the two columns usedCodes needs
    // are checked here. The data set already holds the new rows when this throws.
    if (!dataSet.FindField(QStringLiteral("MoneyTypeName_EN")) || !dataSet.FindField(QStringLiteral("MoneyType_Used")))
        throw KzError(kzUiText(QStringLiteral("KzMoneyTypes_BadConfig")));
}

QString usedCodes(const QString &text)
{
    KzDataSet dataSet;
    decode(text, dataSet);
    QStringList codes;
    KzField &used = dataSet.FieldByName(QStringLiteral("MoneyType_Used"));
    KzField &code = dataSet.FieldByName(QStringLiteral("MoneyTypeName_EN"));
    // A null flag counts as not used: USD used, EUR null and CNY used give "USD\rCNY".
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        if (!used.IsNull() && used.AsBoolean())
            codes << code.AsString();
    return codes.join(u'\r');
}

} // namespace KzMoneyTypes

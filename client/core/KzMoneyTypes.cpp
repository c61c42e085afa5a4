#include "client/core/KzMoneyTypes.h"

#include <QRegularExpression>

#include "client/core/KzUiText.h"

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/packet/PacketCodec.h"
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
    return QString::fromLatin1(kzEncodePacket(dataSet.data()).toHex().toUpper());
}

void decode(const QString &text, KzDataSet &dataSet)
{
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    const QString trimmed = text.trimmed();
    if (!hex.match(trimmed).hasMatch())
        throw KzError(kzUiText(QStringLiteral("KzMoneyTypes_BadConfig")));
    try {
        dataSet.setData(kzDecodeDataPacket(QByteArray::fromHex(trimmed.toLatin1())));
    } catch (const KzError &) {
        throw KzError(kzUiText(QStringLiteral("KzMoneyTypes_BadConfig")));
    }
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
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        if (!used.IsNull() && used.AsBoolean())
            codes << code.AsString();
    return codes.join(u'\r');
}

} // namespace KzMoneyTypes

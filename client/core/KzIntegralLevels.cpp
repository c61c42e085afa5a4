/*
 * Turns the points-level table into option text and back through KzOptionPacket. Decoding checks
 * the columns before any data reaches the caller's dataset, so text that is refused leaves that
 * dataset as it was.
 */
#include "client/core/KzIntegralLevels.h"

#include "client/core/KzOptionPacket.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzError.h"

namespace KzIntegralLevels {

namespace {

// Both refusals, an undecodable packet and a packet with the wrong columns, show this one message.
const QString kBadConfig = QStringLiteral("KzIntegralLevels_BadConfig");

} // namespace

void createDataSet(KzDataSet &dataSet)
{
    dataSet.CreateDataSet({
        {QStringLiteral("ID"), KzFieldType::String, IdWidth},
        {QStringLiteral("IsDefault"), KzFieldType::Boolean, 0},
        {QStringLiteral("IntegralValue"), KzFieldType::Float, 0},
    });
}

QString encode(const KzDataSet &dataSet)
{
    return KzOptionPacket::encode(dataSet);
}

void decode(const QString &text, KzDataSet &dataSet)
{
    if (text.trimmed().isEmpty()) {
        createDataSet(dataSet);
        return;
    }
    KzDataPacket packet = KzOptionPacket::decode(text, kBadConfig);
    // The index is kept because the ID column's type and declared width are needed below; the ||
    // chain reads packet.fields[id] only after id < 0 is ruled out.
    const int id = packet.fieldIndex(QStringLiteral("ID"));
    if (id < 0 || packet.fieldIndex(QStringLiteral("IsDefault")) < 0
        || packet.fieldIndex(QStringLiteral("IntegralValue")) < 0 || packet.fields[id].type != KzFieldType::String)
        throw KzError(kzUiText(kBadConfig));
    // Tables written while the key was declared 20 wide hold whole GUIDs.
    if (packet.fields[id].size < IdWidth)
        packet.fields[id].size = IdWidth;
    dataSet.setData(packet);
}

} // namespace KzIntegralLevels

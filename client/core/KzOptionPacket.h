#pragma once

#include <QString>

class KzDataSet;
struct KzDataPacket;

// A small table kept in the text of a system option: our data packet of the
// table, written as upper-case hexadecimal text.
namespace KzOptionPacket {

QString encode(const KzDataSet &dataSet);
// The packet in the text. KzError with the UI text of `errorKey` for text
// that is not such a packet (empty text included).
KzDataPacket decode(const QString &text, const QString &errorKey);

} // namespace KzOptionPacket

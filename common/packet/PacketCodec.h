#pragma once

#include <QByteArray>
#include <QtGlobal>

struct KzDataPacket;
struct KzDeltaPacket;

// Data packets (GetData results) and delta packets (UpdateData input) travel
// as byte arrays in our own binary format; docs/data-packet-format.md is the
// byte-by-byte contract. Encoding refuses a value that does not fit its field
// type, decoding refuses damaged input: both throw KzError with a message for
// the user.

enum class KzPacketKind : quint8 {
    Invalid = 0, // not a packet of a version this program reads
    Data = 1,
    Delta = 2,
};

// The version the writer writes. The reader reads it and every earlier one;
// an earlier version is written only when asked for (fixtures of what older
// builds sent).
inline constexpr quint16 kzPacketVersion = 2;

// Free room an encoded packet's buffer keeps in front of its first byte, so
// that a data block can put its header and the values before the packet in
// place (QByteArray::prepend) instead of copying a large packet into a block.
inline constexpr qsizetype kzPacketFrontRoom = 256;

QByteArray kzEncodePacket(const KzDataPacket &packet, quint16 version = kzPacketVersion);
KzDataPacket kzDecodeDataPacket(const QByteArray &bytes);

QByteArray kzEncodeDelta(const KzDeltaPacket &delta, quint16 version = kzPacketVersion);
KzDeltaPacket kzDecodeDelta(const QByteArray &bytes);

// Looks at the header only; never throws.
KzPacketKind kzPacketKind(const QByteArray &bytes);

#pragma once

#include <QDate>
#include <QtGlobal>

// Constants of the packet byte format shared by the writer and the reader.
// Changing any of them changes the format: bump the version.
namespace KzPacketFormat {

// Day zero of the OLE dates the packets carry.
inline const QDate kOleEpoch(1899, 12, 30);

inline constexpr char Magic[4] = {'K', 'Z', 'P', 'K'};
// Version 1 gives every length and count fixed 4 (field names: 2) bytes;
// version 2 gives them as variable-length integers. The writer writes the
// newest, the reader reads both.
inline constexpr quint16 Version1 = 1;
inline constexpr quint16 Version2 = 2;
inline constexpr quint16 Version = Version2;
inline constexpr int HeaderSize = 12;     // version 1: magic, version, kind, reserved, field count
inline constexpr int FixedHeaderSize = 8; // magic, version, kind, reserved
// Version 2: a header and at least the one byte of the field count.
inline constexpr int MinHeaderSizeV2 = FixedHeaderSize + 1;
// Smallest field definition: name length, type, size, flags.
inline constexpr int MinFieldDefSizeV1 = 8;
inline constexpr int MinFieldDefSizeV2 = 4;
// A 32-bit number as a variable-length integer takes at most this many bytes.
inline constexpr int MaxVarUIntBytes = 5;

inline constexpr int varUIntSize(quint32 value)
{
    int n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

inline constexpr quint8 FlagRequired = 0x01;
inline constexpr quint8 FlagReadOnly = 0x02;
inline constexpr quint8 KnownFlags = FlagRequired | FlagReadOnly;

// Sizes a reader accepts. A packet beyond them is refused so that a damaged or
// hostile one cannot make the reader allocate far more than it received.
inline constexpr quint32 MaxFields = 65535;
inline constexpr qint64 MaxCells = 32 * 1024 * 1024; // rows x max(fields, 1)

inline constexpr qint64 MsPerDay = 24LL * 60 * 60 * 1000;
// Dates travel as milliseconds since 1899-12-30 00:00, from 0001-01-01 00:00
// to 9999-12-31 23:59:59.999 (the range of the original date type).
inline constexpr qint64 MinDateMs = -693593LL * MsPerDay;
inline constexpr qint64 MaxDateMs = 2958466LL * MsPerDay - 1;

inline qsizetype bitmapBytes(qsizetype fieldCount)
{
    return (fieldCount + 7) / 8;
}

} // namespace KzPacketFormat

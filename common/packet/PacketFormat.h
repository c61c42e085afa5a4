#pragma once

#include <QtGlobal>

// Constants of the packet byte format shared by the writer and the reader.
// Changing any of them changes the format: bump kzPacketVersion.
namespace KzPacketFormat {

inline constexpr char Magic[4] = {'K', 'Z', 'P', 'K'};
inline constexpr quint16 Version = 1;
inline constexpr int HeaderSize = 12; // magic, version, kind, reserved, field count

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

inline qsizetype bitmapBytes(qsizetype fieldCount) { return (fieldCount + 7) / 8; }

} // namespace KzPacketFormat

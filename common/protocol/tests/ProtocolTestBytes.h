#pragma once

// Byte helpers the protocol tests share.

#include <QByteArray>
#include <QtEndian>

// `v` as the four little-endian bytes the wire carries.
inline QByteArray le32(quint32 v)
{
    v = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char *>(&v), 4);
}

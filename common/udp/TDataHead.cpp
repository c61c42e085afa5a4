/*
 * Converts one datagram between its fields and its bytes, writing and reading each header field at
 * the same fixed offset.
 */
#include "common/udp/TDataHead.h"

#include <QtEndian>

QByteArray TDataHead::GetBytes() const
{
    QByteArray out(HeadSize + PackSize, '\0');
    char *p = out.data();
    qToLittleEndian<quint16>(PackCount, p);
    qToLittleEndian<quint16>(PackSize, p + 2);
    qToLittleEndian<quint16>(PackCurrentCount, p + 4);
    qToLittleEndian<quint32>(ThreadID, p + 6);
    p[10] = char(Command);
    // Copying the smaller of the two sizes keeps memcpy inside both buffers.
    memcpy(p + HeadSize, Data.constData(), size_t(qMin<qsizetype>(PackSize, Data.size())));
    return out;
}

bool TDataHead::GetbyData(const QByteArray &bytes)
{
    // The Command byte at index 10 must exist; exactly 11 bytes pass with empty Data.
    if (bytes.size() <= 10)
        return false;
    const char *p = bytes.constData();
    PackCount = qFromLittleEndian<quint16>(p);
    PackSize = qFromLittleEndian<quint16>(p + 2);
    PackCurrentCount = qFromLittleEndian<quint16>(p + 4);
    ThreadID = qFromLittleEndian<quint32>(p + 6);
    Command = quint8(p[10]);
    Data = bytes.mid(HeadSize);
    return true;
}

void TDataHead::Reset()
{
    PackCount = 0;
    PackSize = 0;
    PackCurrentCount = 0;
    Data.clear();
}

void TDataHead::setPayload(const QByteArray &bytes)
{
    Data = bytes;
    // Saturates instead of wrapping: 65536 bytes give 65535, not 0.
    PackSize = quint16(qMin<qsizetype>(bytes.size(), 0xFFFF));
}

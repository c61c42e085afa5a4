#pragma once

#include "common/packet/DataPacket.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <memory>

// Writes a data packet's bytes as a producer reads its rows, without holding
// the rows first: fields, then per row one value per field in field order
// (appendNull, a typed value, or any QVariant), then endRow(). The bytes are
// exactly those kzEncodePacket writes for the same fields and values held in
// a table's compact columns (docs/data-packet-format.md, current version).
//
// The typed appends take what the compact column of the field's type holds
// (KzRowColumn::appendFixed): qint32 for Smallint and Integer, qint64 for
// Largeint, quint8 for Boolean, double for Float, money units (qint64) for
// Currency, wall-clock milliseconds since 1899-12-30 (qint64) for the date
// types; texts as valid UTF-8 (kzIsValidUtf8), blobs as bytes. A value that
// does not fit its field goes through appendVariant's checks and is refused
// as the encoder refuses it.
class KzPacketStream
{
public:
    // `rowBytes`: about how many bytes the rows will take, when the producer
    // knows (0: not known); the packet's room is set aside for them at once.
    KzPacketStream(const QList<KzFieldDef> &fields, qsizetype rowCount, qsizetype rowBytes = 0);
    ~KzPacketStream();
    KzPacketStream(const KzPacketStream &) = delete;
    KzPacketStream &operator=(const KzPacketStream &) = delete;

    void appendNull();
    void appendUtf8(const char *utf8, qsizetype n);
    void appendBytes(const char *data, qsizetype n);
    void appendInt32(qint32 v);
    void appendInt64(qint64 v);
    void appendBool(quint8 v);
    void appendDouble(double v);
    void appendVariant(const QVariant &value);
    void endRow();

    // The packet; the row count given at the start must have been written.
    QByteArray take();

private:
    class Writer;
    std::unique_ptr<Writer> m_writer;
};

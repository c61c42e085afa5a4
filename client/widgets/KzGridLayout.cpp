/*
 * Packs a grid's column arrangement into bytes and reads it back. Writing appends fields through
 * big-endian helpers; reading moves a bounds-checked cursor over the bytes and validates each
 * column before adding it. Both sides must keep the same field order and widths. Malformed input
 * ends in one KzError, so a caller gets a whole layout or none.
 */
#include "client/widgets/KzGridLayout.h"

#include <QSet>
#include <QStringDecoder>

#include "client/core/DM_Root.h"
#include "common/types/KzError.h"

namespace {

constexpr char kGridLayoutMagic[4] = {'K', 'Z', 'G', 'L'};
constexpr quint8 kGridLayoutVersion = 1;
constexpr int kMaxColumns = 4096;
constexpr int kMaxNameBytes = 1024;
constexpr int kMaxWidth = 100000;

void put16(QByteArray &out, quint16 v)
{
    // High byte first: 0x0123 is stored as 01 23.
    out.append(char(v >> 8));
    out.append(char(v & 0xff));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v >> 16));
    put16(out, quint16(v & 0xffff));
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    quint8 u8()
    {
        need(1);
        return quint8(m_bytes[m_pos++]);
    }
    quint16 u16()
    {
        // Read in its own statement, because C++ does not fix which operand of | is evaluated
        // first.
        const quint16 hi = u8();
        return quint16(hi << 8 | u8());
    }
    quint32 u32()
    {
        const quint32 hi = u16();
        return hi << 16 | u16();
    }
    QByteArray take(int n)
    {
        need(n);
        const QByteArray b = m_bytes.mid(m_pos, n);
        m_pos += n;
        return b;
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    void need(qsizetype n) const
    {
        if (m_bytes.size() - m_pos < n)
            damaged();
    }

public:
    [[noreturn]] static void damaged() { throw KzError(kzUiText(QStringLiteral("KzGrid_LayoutDamaged"))); }

private:
    // Held by reference, so the bytes must outlive the reader.
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

QByteArray kzWriteGridLayout(const KzGridLayoutData &layout)
{
    QByteArray out(kGridLayoutMagic, 4);
    out.append(char(kGridLayoutVersion));
    put16(out, quint16(layout.columns.size()));
    for (const KzGridLayoutColumn &c : layout.columns) {
        const QByteArray name = c.name.toUtf8();
        put16(out, quint16(name.size()));
        out.append(name);
        put16(out, quint16(qint16(c.position)));
        put32(out, quint32(qint32(c.width)));
        out.append(char((c.visible ? 1 : 0) | (c.descending ? 2 : 0)));
        // -1 (not sorted) goes out as 0xFF and reads back as -1 through qint8; one byte carries
        // indexes up to 127.
        out.append(char(qint8(c.sortIndex)));
        out.append(char(qint8(c.groupIndex)));
    }
    return out;
}

KzGridLayoutData kzReadGridLayout(const QByteArray &bytes)
{
    Reader r(bytes);
    if (r.take(4) != QByteArray(kGridLayoutMagic, 4) || r.u8() != kGridLayoutVersion)
        Reader::damaged();
    const int count = r.u16();
    if (count > kMaxColumns)
        Reader::damaged();
    KzGridLayoutData layout;
    QSet<QString> names;
    QSet<int> positions;
    for (int i = 0; i < count; ++i) {
        KzGridLayoutColumn c;
        const int nameBytes = r.u16();
        if (nameBytes == 0 || nameBytes > kMaxNameBytes)
            Reader::damaged();
        QStringDecoder utf8(QStringDecoder::Utf8);
        c.name = utf8(r.take(nameBytes));
        // Names must differ by more than letter case, since the model looks columns up without
        // regard to case.
        if (utf8.hasError() || names.contains(c.name.toLower()))
            Reader::damaged();
        names.insert(c.name.toLower());
        c.position = qint16(r.u16());
        c.width = qint32(r.u32());
        const quint8 flags = r.u8();
        c.visible = flags & 1;
        c.descending = flags & 2;
        c.sortIndex = qint8(r.u8());
        c.groupIndex = qint8(r.u8());
        // Unknown flag bits are refused. Positions must be unique and below count, so together
        // they form a full order: three columns have exactly 0, 1 and 2.
        if (flags & ~3u || c.position < 0 || c.position >= count || positions.contains(c.position) || c.width < 0
            || c.width > kMaxWidth || c.sortIndex < -1 || c.groupIndex < -1)
            Reader::damaged();
        positions.insert(c.position);
        layout.columns.append(c);
    }
    // Bytes left over after the last column count as damage too.
    if (!r.atEnd())
        Reader::damaged();
    return layout;
}

#include "client/admin/KzWorkbookReply.h"

#include <QtEndian>

namespace {

// Rows beyond any workbook format (Excel 97-2003 has 65,536): a reply that
// claims more is broken.
constexpr quint32 kMaxReplyRows = 1u << 20;

void putU8(QByteArray &out, quint8 v)
{
    out.append(char(v));
}

void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Reads the reply forward; every read checks what is left first.
class ReplyCursor
{
public:
    ReplyCursor(const QByteArray &bytes, qsizetype at = 0) : data(bytes), pos(at) {}
    bool u8(quint8 &v)
    {
        if (left() < 1)
            return false;
        v = quint8(data.at(pos));
        pos += 1;
        return true;
    }
    bool u16(quint16 &v)
    {
        if (left() < 2)
            return false;
        v = qFromLittleEndian<quint16>(data.constData() + pos);
        pos += 2;
        return true;
    }
    bool u32(quint32 &v)
    {
        if (left() < 4)
            return false;
        v = qFromLittleEndian<quint32>(data.constData() + pos);
        pos += 4;
        return true;
    }
    bool bytes(quint32 length, QByteArrayView &v)
    {
        if (left() < qsizetype(length))
            return false;
        v = QByteArrayView(data.constData() + pos, qsizetype(length));
        pos += qsizetype(length);
        return true;
    }
    qsizetype left() const { return data.size() - pos; }

    const QByteArray &data;
    qsizetype pos;
};

} // namespace

const QByteArray &KzWorkbookReply::magic()
{
    static const QByteArray m("KZXLS1\r\n", 8);
    return m;
}

QByteArray KzWorkbookReply::refusal(Refusal why)
{
    QByteArray out = magic();
    putU8(out, why);
    putU8(out, kEnd);
    return out;
}

KzWorkbookReply::Writer::Writer(quint32 sheets)
{
    m_out = magic();
    putU8(m_out, Read);
    putU32(m_out, sheets);
}

void KzWorkbookReply::Writer::sheet(const QString &name, quint32 rows, quint16 columns, bool tooManyColumns)
{
    const QByteArray utf8 = name.toUtf8();
    putU32(m_out, quint32(utf8.size()));
    m_out += utf8;
    putU32(m_out, rows);
    putU16(m_out, columns);
    putU8(m_out, tooManyColumns ? kTooManyColumns : 0);
}

void KzWorkbookReply::Writer::empty()
{
    putU8(m_out, Empty);
}

void KzWorkbookReply::Writer::text(const QByteArray &utf8)
{
    putU8(m_out, Text);
    putU32(m_out, quint32(utf8.size()));
    m_out += utf8;
}

void KzWorkbookReply::Writer::overlong()
{
    putU8(m_out, Overlong);
}

QByteArray KzWorkbookReply::Writer::finish()
{
    putU8(m_out, kEnd);
    return std::move(m_out);
}

bool KzWorkbookReply::parse(const QByteArray &reply, QString *error)
{
    m_reply = reply;
    m_sheets.clear();
    m_refusal = Read;
    const auto broken = [&](const char *why) {
        if (error)
            *error = QString::fromLatin1(why);
        m_sheets.clear();
        return false;
    };
    if (!m_reply.startsWith(magic()))
        return broken("no reply header");
    ReplyCursor in(m_reply, magic().size());
    quint8 status = 0;
    if (!in.u8(status))
        return broken("no status");
    if (status != Read) {
        quint8 end = 0;
        if (status > TooMuchData)
            return broken("unknown refusal");
        if (!in.u8(end) || end != kEnd || in.left() != 0)
            return broken("bytes after a refusal");
        m_refusal = Refusal(status);
        return true;
    }
    quint32 count = 0;
    if (!in.u32(count))
        return broken("no sheet count");
    // A sheet takes at least 11 bytes: no count can promise more sheets than
    // the bytes left hold.
    if (qsizetype(count) > in.left() / 11)
        return broken("more sheets than bytes");
    m_sheets.reserve(qsizetype(count));
    for (quint32 s = 0; s < count; ++s) {
        Sheet sheet;
        quint32 nameLength = 0;
        QByteArrayView name;
        quint8 flags = 0;
        if (!in.u32(nameLength) || !in.bytes(nameLength, name) || !in.u32(sheet.rows) || !in.u16(sheet.columns)
            || !in.u8(flags))
            return broken("sheet cut short");
        if (flags > kTooManyColumns)
            return broken("unknown sheet flags");
        if (sheet.rows > kMaxReplyRows)
            return broken("too many rows");
        sheet.name = QString::fromUtf8(name);
        sheet.tooManyColumns = flags == kTooManyColumns;
        if (!sheet.tooManyColumns) {
            // Every cell takes at least one byte.
            if (qint64(sheet.rows) * sheet.columns > in.left())
                return broken("more cells than bytes");
            sheet.rowStarts.reserve(qsizetype(sheet.rows));
            for (quint32 r = 0; r < sheet.rows; ++r) {
                sheet.rowStarts.append(in.pos);
                for (quint16 c = 0; c < sheet.columns; ++c) {
                    quint8 kind = 0;
                    if (!in.u8(kind))
                        return broken("cell cut short");
                    if (kind == Text) {
                        quint32 length = 0;
                        QByteArrayView text;
                        if (!in.u32(length) || !in.bytes(length, text))
                            return broken("text cut short");
                    } else if (kind != Empty && kind != Overlong) {
                        return broken("unknown cell kind");
                    }
                }
            }
        }
        m_sheets.append(std::move(sheet));
    }
    quint8 end = 0;
    if (!in.u8(end) || end != kEnd || in.left() != 0)
        return broken("no end or bytes after it");
    return true;
}

QVariantList KzWorkbookReply::row(int sheet, quint32 row, int *overlongColumn) const
{
    QVariantList values;
    if (overlongColumn)
        *overlongColumn = -1;
    if (sheet < 0 || sheet >= m_sheets.size())
        return values;
    const Sheet &s = m_sheets.at(sheet);
    if (s.tooManyColumns || row >= quint32(s.rowStarts.size()))
        return values;
    // The reply was checked whole by parse: the reads below cannot run out.
    ReplyCursor in(m_reply, s.rowStarts.at(qsizetype(row)));
    values.reserve(s.columns);
    for (quint16 c = 0; c < s.columns; ++c) {
        quint8 kind = Empty;
        in.u8(kind);
        if (kind == Text) {
            quint32 length = 0;
            QByteArrayView text;
            in.u32(length);
            in.bytes(length, text);
            values.append(QString::fromUtf8(text));
        } else {
            if (kind == Overlong && overlongColumn && *overlongColumn < 0)
                *overlongColumn = c;
            values.append(QVariant());
        }
    }
    return values;
}

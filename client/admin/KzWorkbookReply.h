#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

// What the workbook reader (a child process, KzWorkbookReader) hands back
// to the client over its standard output: the sheets of one workbook with
// every cell as text, or why the file was refused. FreeXL runs only in that
// child, so a workbook that makes it crash or run wild costs the child, never
// the client or its database.
//
// The reply, all integers little-endian:
//   "KZXLS1\r\n"                       8 bytes
//   u8 status                         0: read; else a KzWorkbookReply::Refusal
//   when read:
//     u32 sheet count
//     per sheet: u32 name length, the name (UTF-8), u32 rows, u16 columns,
//                u8 flags (1: more columns than the bound, no cells follow),
//                then rows × columns cells, row by row:
//                u8 0 (empty), or 1 + u32 length + UTF-8 text, or 2 (a text
//                over the cell bound, left out)
//   u8 0xE0                           the end
// Nothing else may follow. The client reads a reply only within its size
// bound and refuses one that breaks any rule above.
class KzWorkbookReply
{
public:
    // TooLarge: the file is over the workbook bound; TooMuchData: its cells
    // read out are over the reply bound (a small file of many cells).
    enum Refusal : quint8 {
        Read = 0,
        NotExcel = 1,
        Damaged = 2,
        Protected = 3,
        Unreadable = 4,
        TooLarge = 5,
        TooMuchData = 6
    };
    enum CellKind : quint8 { Empty = 0, Text = 1, Overlong = 2 };
    static constexpr quint8 kTooManyColumns = 1;
    static constexpr quint8 kEnd = 0xE0;
    static const QByteArray &magic();

    // ---- the reader's side: writes a reply
    static QByteArray refusal(Refusal why);
    class Writer
    {
    public:
        explicit Writer(quint32 sheets);
        void sheet(const QString &name, quint32 rows, quint16 columns, bool tooManyColumns);
        void empty();
        void text(const QByteArray &utf8);
        void overlong();
        // The whole reply; the writer is spent.
        QByteArray finish();
        qsizetype size() const { return m_out.size(); }

    private:
        QByteArray m_out;
    };

    // ---- the client's side: a reply checked in one pass (no text is
    // decoded); false, with the broken rule in `error`, for a reply that
    // breaks the format.
    bool parse(const QByteArray &reply, QString *error);

    Refusal refusal() const { return m_refusal; }
    struct Sheet
    {
        QString name;
        quint32 rows = 0;
        quint16 columns = 0;
        bool tooManyColumns = false;
        // Where each row's cells begin in the reply.
        QList<qsizetype> rowStarts;
    };
    const QList<Sheet> &sheets() const { return m_sheets; }
    // The cells of one row: a null QVariant for an empty cell, the text
    // otherwise; `overlongColumn` gets the first column (0-based) whose text
    // was over the cell bound, or -1.
    QVariantList row(int sheet, quint32 row, int *overlongColumn) const;

private:
    QByteArray m_reply;
    Refusal m_refusal = Read;
    QList<Sheet> m_sheets;
};

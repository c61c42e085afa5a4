#pragma once

#include "common/packet/DataPacket.h"

#include <QList>

#include <vector>

// The rows of a compact table as packet bytes, written a block of rows at a
// time and a column at a time within the block: each column's buffers are
// read in order while the block's output stays in the cache, instead of some
// hundred buffers being read side by side for every row. The size of every
// row is measured first, a block at a time, so the output is one allocation
// of the exact size.
//
// It takes only columns whose every cell goes out as it is held (the column's
// kind is the field type's, no values kept as they came, every Smallint in
// range); plan() says whether the table is such. Any other table goes through
// the checks of the writer cell by cell, which refuse what does not fit.
class KzColumnBlockWriter
{
public:
    KzColumnBlockWriter(const KzRowTable &table, const QList<KzFieldDef> &fields, bool varLengths);

    // Whether every column can be written as it is held; measures the rows.
    bool plan();
    // The bytes of all rows (after plan()).
    qsizetype size() const { return m_rowStarts.empty() ? 0 : m_rowStarts.back(); }
    // Writes all rows to `out`, which has room for size() bytes.
    void write(char *out) const;

private:
    enum class Copy : quint8 { Text, Bool, Small, Fixed4, Fixed8 };
    struct Column
    {
        const KzRowColumn *cells;
        Copy copy;
        int width; // of a value in the packet; texts: 0
    };
    static constexpr qsizetype kBlock = KzRowColumn::kEndBlock;

    bool planColumn(qsizetype f);
    bool measureColumn(const Column &column, qsizetype first, qsizetype rows, qsizetype *sizes) const;
    void writeBlock(char *out, qsizetype first, qsizetype rows) const;
    void writeColumn(char *out, const Column &column, qsizetype f, qsizetype first, qsizetype rows,
                     qsizetype *cursors) const;

    const KzRowTable &m_table;
    const QList<KzFieldDef> &m_fields;
    const bool m_varLengths;
    const qsizetype m_rows;
    const qsizetype m_bitmapBytes;
    std::vector<Column> m_columns;
    // Where each row starts in the output, and past the last its end.
    std::vector<qsizetype> m_rowStarts;
};

#pragma once

#include "common/packet/DataPacket.h"

#include <QList>

#include <vector>

// The rows of a compact table as packet bytes, a block of rows at a time.
// Each column's cells of the block are first looked up column by column
// (where each text lies, its length, the null bits turned into each row's
// null map), so that every column's buffers are read in order; then the
// block's rows are written one after another into the output, each cell by
// the copy its column chose once. The output is written front to back, so a
// short value may be moved with a fixed-size copy that runs past its end:
// whatever it overwrites is written next. The size of all rows is measured
// first, so the output is one allocation of the exact size.
//
// It takes only columns whose every cell goes out as it is held (the column's
// kind is the field type's, no values kept as they came, every Smallint in
// range); plan() says whether the table is such. Any other table goes through
// the checks of the writer cell by cell, which refuse what does not fit.
class KzColumnBlockWriter
{
public:
    // The room past size() that write() may scribble on: its fixed-size
    // copies of short values run up to this far past the last byte.
    static constexpr qsizetype kSlack = 64;

    KzColumnBlockWriter(const KzRowTable &table, const QList<KzFieldDef> &fields, bool varLengths);

    // Whether every column can be written as it is held; measures the rows.
    bool plan();
    // The bytes of all rows (after plan()).
    qsizetype size() const { return m_size; }
    // Writes all rows to `out`, which has room for size() + kSlack bytes;
    // the bytes past size() are left undefined. Only after plan() took the
    // table: a refused one was measured in part, if at all.
    void write(char *out) const;

    // How the values' bytes are moved: 16 bytes a step, or 32 where the
    // processor has AVX2 (which write() takes when it is there: a text's
    // bytes go in one or two moves instead of two or four). The bytes
    // written are the same either way; tests write the same rows both ways.
    enum class Moves : quint8 { By16, By32 };
    static bool hasMoves(Moves moves);
    // As write(), by `moves` (by 16 where the processor lacks them).
    void write(char *out, Moves moves) const;

    // How a column's cells are copied.
    enum class Copy : quint8 { Text, Bool, Small, Fixed4, Fixed8 };

private:
    struct Column
    {
        const KzRowColumn *cells;
        Copy copy;
        int width; // of a value in the packet; texts: 0
    };
    static constexpr qsizetype kBlock = KzRowColumn::kEndBlock;

    bool planColumn(qsizetype f);
    // The column's bytes in rows [first, first + rows); -1 when a Smallint
    // is out of its range.
    qsizetype measureColumn(const Column &column, qsizetype first, qsizetype rows) const;
    template <bool VarLengths, bool By32>
    void writeAll(char *out) const;
#if defined(__x86_64__)
    template <bool VarLengths>
    __attribute__((target("avx2"))) void writeAllBy32(char *out) const;
#endif

    const KzRowTable &m_table;
    const QList<KzFieldDef> &m_fields;
    const bool m_varLengths;
    const qsizetype m_rows;
    const qsizetype m_bitmapBytes;
    std::vector<Column> m_columns;
    qsizetype m_textColumns = 0;
    qsizetype m_size = 0;
    bool m_planned = false;
};

/*
 * Turns a catalogue into one block of bytes and back. `pack` writes a magic number, the version
 * and the entry count, then each entry field by field; `unpack` reads the same fields in the same
 * order, so the two must change together. Counts and enum values are checked as they are read,
 * stream errors once per entry. A failed check ends in `damaged()`, which throws, so a half-read
 * catalogue is not returned.
 */
#include "common/sql/KzCataloguePack.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>

#include "common/sql/KzCatalogue.h"
#include "common/types/KzError.h"

namespace {

// Raised with every change of what a packed entry holds.
constexpr quint32 kPackMagic = 0x4B7A4332; // "KzC2"

[[noreturn]] void damaged()
{
    throw KzError(QStringLiteral("内置查询目录已损坏"));
}

// The enumerators must run from 0 up to `last` without gaps. A read past the end of the stream
// gives 0, which passes here; the status test in `unpack` catches that case.
template <typename Enum>
Enum enumIn(QDataStream &in, int last)
{
    qint32 value = -1;
    in >> value;
    if (value < 0 || value > last)
        damaged();
    return static_cast<Enum>(value);
}

template <typename Hash>
QStringList sortedKeys(const Hash &hash)
{
    QStringList keys = hash.keys();
    keys.sort();
    return keys;
}

void writeRight(QDataStream &out, const KzCallRight &right)
{
    out << qint32(right.kind) << qint32(right.needs.size());
    for (const KzCallRight::Need &need : right.needs)
        out << need.className << qint32(need.bits);
}

KzCallRight readRight(QDataStream &in, qsizetype bound)
{
    KzCallRight right;
    right.kind = enumIn<KzCallRight::Kind>(in, KzCallRight::Holders);
    qint32 needs = -1;
    in >> needs;
    // `bound` is the size of the whole pack. A need takes more than one byte, so a larger count
    // cannot be true, and refusing it keeps the loop short.
    if (needs < 0 || needs > bound)
        damaged();
    for (qint32 n = 0; n < needs; ++n) {
        KzCallRight::Need need;
        qint32 bits = 0;
        in >> need.className >> bits;
        need.bits = bits;
        right.needs.append(need);
    }
    return right;
}

// Names in order, so that the same catalogue packs to the same bytes (a
// hash's order changes from one process to the next).
void writeScopes(QDataStream &out, const KzScopeSpecs &scopes)
{
    out << qint32(scopes.size());
    for (const QString &name : sortedKeys(scopes))
        out << name << qint32(scopes[name]);
}

KzScopeSpecs readScopes(QDataStream &in, qsizetype bound)
{
    qint32 count = -1;
    in >> count;
    if (count < 0 || count > bound)
        damaged();
    KzScopeSpecs scopes;
    for (qint32 s = 0; s < count; ++s) {
        QString name;
        in >> name;
        scopes.insert(name, enumIn<KzScopeKind>(in, int(KzScopeKind::OwnUserName)));
    }
    return scopes;
}

} // namespace

QByteArray KzCatalogue::pack(const QList<KzCatalogueEntry> &entries, const QString &version)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Set to the same value in `unpack`: the stream's encoding depends on it, so writer and reader
    // agree even when built with different Qt releases.
    out.setVersion(QDataStream::Qt_6_0);
    out << kPackMagic << version << qint32(entries.size());
    for (const KzCatalogueEntry &e : entries) {
        // The second text is stored only where it differs; otherwise the flag alone is written and
        // `unpack` copies `sqlText`.
        const bool ownSqlite = e.accessText != e.sqlText;
        out << e.name << e.sqlText << ownSqlite;
        if (ownSqlite)
            out << e.accessText;
        out << e.sourceName << qint32(e.line);
        writeRight(out, e.right);
        out << qint32(e.placeholders.size());
        for (const QString &name : sortedKeys(e.placeholders)) {
            const KzPlaceholderSpec &spec = e.placeholders[name];
            out << name << qint32(spec.kind) << spec.choices;
        }
        writeScopes(out, e.scopes);
        writeScopes(out, e.rowScopes);
        writeRight(out, e.scopeWaiver);
        out << qint32(e.columnRights.size());
        for (const QString &column : sortedKeys(e.columnRights)) {
            out << column;
            writeRight(out, e.columnRights[column]);
        }
    }
    return bytes;
}

KzCatalogue KzCatalogue::unpack(const QByteArray &packed)
{
    QDataStream in(packed);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 count = -1;
    KzCatalogue catalogue;
    in >> magic >> catalogue.m_version >> count;
    // Tested before the `reserve` calls: in a pack of 1000 bytes a count of 5000 is refused, not
    // turned into an allocation.
    if (in.status() != QDataStream::Ok || magic != kPackMagic || count < 0 || count > packed.size())
        damaged();
    catalogue.m_entries.reserve(count);
    catalogue.m_index.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        KzCatalogueEntry e;
        bool ownSqlite = false;
        in >> e.name >> e.sqlText >> ownSqlite;
        if (ownSqlite)
            in >> e.accessText;
        else
            e.accessText = e.sqlText;
        qint32 line = 0;
        in >> e.sourceName >> line;
        e.line = line;
        e.right = readRight(in, packed.size());
        qint32 placeholders = -1;
        in >> placeholders;
        if (placeholders < 0 || placeholders > packed.size())
            damaged();
        for (qint32 p = 0; p < placeholders; ++p) {
            QString name;
            KzPlaceholderSpec spec;
            in >> name;
            // The bound names the last enumerator. A kind added after `LikeText` must be named
            // here, or packs that use it are refused.
            spec.kind = enumIn<KzPlaceholderKind>(in, int(KzPlaceholderKind::LikeText));
            in >> spec.choices;
            e.placeholders.insert(name, spec);
        }
        e.scopes = readScopes(in, packed.size());
        e.rowScopes = readScopes(in, packed.size());
        e.scopeWaiver = readRight(in, packed.size());
        qint32 columns = -1;
        in >> columns;
        if (columns < 0 || columns > packed.size())
            damaged();
        for (qint32 c = 0; c < columns; ++c) {
            QString column;
            in >> column;
            e.columnRights.insert(column, readRight(in, packed.size()));
        }
        // Tested inside the loop, so a truncated pack stops at the entry where the data ran out.
        // An empty or repeated name is refused because the index holds one position per name.
        if (in.status() != QDataStream::Ok || e.name.isEmpty() || catalogue.m_index.contains(e.name))
            damaged();
        kzRequireCallRight(e);
        // The size before the append is the position the entry will get, 0 for the first. This
        // must come before the move, which may empty `e.name`.
        catalogue.m_index.insert(e.name, catalogue.m_entries.size());
        catalogue.m_entries.append(std::move(e));
    }
    // Bytes left over after the last entry mean that count and content disagree.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        damaged();
    return catalogue;
}

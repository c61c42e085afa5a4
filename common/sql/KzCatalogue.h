#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "common/sql/KzPlaceholder.h"
#include "common/types/KzDialect.h"

// Who may make a catalogued call over the wire: any proven user, nobody, or
// a group that holds the bits of one of the listed right classes (or the
// system group, which holds everything).
struct KzCallRight
{
    enum Kind { Unset, AnyUser, Nobody, Holders };
    struct Need
    {
        QString className; // "rcCustomers"
        int bits = 0;      // Right_Group_RightType bits, all of which are needed

        friend bool operator==(const Need &, const Need &) = default;
    };
    Kind kind = Unset;
    QList<Need> needs; // Holders: one of them suffices

    // The catalogue file's form of the right: "any", "none" or
    // "rcClass bit[+bit] [| rcClass bit ...]" with the bits new, edit,
    // delete, read, system and review; false with `error` set when malformed.
    static bool parse(const QString &text, KzCallRight *right, QString *error);
    QString text() const;
};

// Whose data a parameter names, and so which values a session may pass.
enum class KzScopeKind {
    OwnUser,      // the session's own user id
    OwnGroup,     // the session's own right group
    VisibleUsers, // the session's user or a user of its group's data scope (a literal or a list of them)
    Unnarrowed,   // a user or group the call acts on for someone else, under the call's right (a deletion's target)
    Customer,     // a customer the session's customer list holds: its user's, its data scope's, shared, the pool's
    OwnUserName,  // the session's own user name
};
// Placeholder name ("&User_ID", with its "&") -> whose data it names; or,
// for a read, a column of its result (a name without "&") -> whose data each
// row holds.
using KzScopeSpecs = QHash<QString, KzScopeKind>;
QString kzScopeKindName(KzScopeKind kind);
bool kzScopeKindFromName(const QString &name, KzScopeKind *kind);

// One named query of the catalogue.
struct KzCatalogueEntry
{
    QString name;
    QString sqlText;                 // PostgreSQL (the table's SQLText column)
    QString accessText;              // SQLite (the table's AccessText column); = sqlText when the file gives none
    KzPlaceholderSpecs placeholders; // declared kind of each "&" placeholder
    QString sourceName;              // file the entry came from, for messages
    int line = 0;                    // line of its ":query" header
    KzCallRight right;               // who may call it over the wire
    KzScopeSpecs scopes;             // placeholders that name whose data is read or written
    KzScopeSpecs rowScopes;          // result columns (in upper case) whose every value must lie in the scope
    KzCallRight scopeWaiver;         // holders pass every scope of the entry (Unset: nobody but the system group)
    // Result columns (in upper case; "*" every column not named) that only
    // the holders of a right receive: the others get the rows without them.
    QHash<QString, KzCallRight> columnRights;

    QString text(KzDialect dialect) const;
};

// The program's own query catalogue: readable text files compiled in from
// resources/catalogue/ (format in docs/catalogue.md). The engine seeds table
// SQLText from it and takes the placeholder kinds from it.
class KzCatalogue
{
public:
    // The program's catalogue, read once: the form the build checked and
    // packed (see pack), else every file under :/kz/catalogue/ parsed.
    // Throws KzError when a file is malformed or an entry has no right.
    static const KzCatalogue &builtIn();
    // Every file under :/kz/catalogue/ parsed, with the version stamped as
    // builtIn's: what the build packs.
    static KzCatalogue parseBuiltInFiles();
    // The checked entries and version in a compact form that unpack reads
    // back without parsing the SQL again (the build packs the built-in
    // catalogue so; the lexer's checks were most of a client's start).
    static QByteArray pack(const QList<KzCatalogueEntry> &entries, const QString &version);
    // KzError on damaged bytes, and naming the file and line of an entry
    // without a right, as parse does.
    static KzCatalogue unpack(const QByteArray &packed);
    // One file's text; KzError naming the file and line on anything malformed.
    static KzCatalogue parse(const QString &text, const QString &sourceName);
    // Several files as (source name, text), merged in the given order; a name
    // defined twice or a version given twice is an error.
    static KzCatalogue parseAll(const QList<QPair<QString, QString>> &files);

    const KzCatalogueEntry *find(const QString &name) const; // exact name
    const QList<KzCatalogueEntry> &entries() const { return m_entries; }
    // The catalogue's SQLVersion text: as the files give it; for the built-in
    // catalogue the files' generation, a dot and the digest of what a reseed
    // writes (see stampVersion).
    QString version() const { return m_version; }

    // Appends "." and a digest of every entry's name and texts and of
    // `alsoSeeded` (the default UI texts, reseeded under the same version)
    // to the version, so that any change of them gives another version
    // without anyone raising it by hand.
    void stampVersion(const QByteArray &alsoSeeded = QByteArray());

    // Whether a database that stores `stored` as its SQLVersion holds this
    // catalogue's texts: it stores this very version, or a generation that
    // sorts after this one's (written by a later program, left alone). A
    // missing row, an older generation or the same generation with another
    // digest is reseeded.
    bool storedVersionIsCurrent(const QString &stored) const;
    // Whether `stored` names a generation that sorts after this one's: the
    // texts of a later program, which this one cannot vouch for.
    bool storedVersionIsLater(const QString &stored) const;

    // Adds another catalogue's entries; KzError on a duplicate name or version.
    void merge(const KzCatalogue &other);

private:
    QList<KzCatalogueEntry> m_entries;
    QHash<QString, qsizetype> m_index;
    QString m_version;
    QString m_versionSource;
};

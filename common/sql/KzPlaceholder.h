#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// What an "&" custom placeholder of a catalogued query may be replaced by.
// The catalogue declares one kind per placeholder; a value that does not fit
// its kind is refused, so a request can never put free text into the SQL.
enum class KzPlaceholderKind {
    QuotedLiteral, // "'abc'" as the caller writes it: one quoted literal, bound
    QuotedList,    // "'a','b'": one or more quoted literals, each bound
    Integer,       // an integer, written into the SQL as digits
    Identifier,    // one of the names the catalogue lists for it
    LikePattern,   // text inside a quoted literal of the template, quotes doubled
    WhereFragment, // conditions built from field/value pairs like "@where"
    Number,        // a number (integer, fraction or money), written into the SQL
    LikeText,      // text inside a quoted like literal followed by escape '\', matched as itself
};

struct KzPlaceholderSpec
{
    KzPlaceholderKind kind = KzPlaceholderKind::QuotedLiteral;
    QStringList choices; // the allowed names of an Identifier placeholder

    friend bool operator==(const KzPlaceholderSpec &, const KzPlaceholderSpec &) = default;
};

// Placeholder name ("&User_ID", with its "&") -> declared kind.
using KzPlaceholderSpecs = QHash<QString, KzPlaceholderSpec>;

// The catalogue file's word for a kind ("literal", "list", "integer",
// "identifier", "like", "where", "number", "liketext"), and back; false for an unknown word.
QString kzPlaceholderKindName(KzPlaceholderKind kind);
bool kzPlaceholderKindFromName(const QString &name, KzPlaceholderKind *kind);

// The kinds that stand inside a quoted literal of the template.
inline bool kzPlaceholderInLiteral(KzPlaceholderKind kind)
{
    return kind == KzPlaceholderKind::LikePattern || kind == KzPlaceholderKind::LikeText;
}

/*
 * Translates placeholder kinds to the catalogue's words and back through one table, so a new kind
 * needs only one new row for both directions.
 */
#include "common/sql/KzPlaceholder.h"

namespace {
struct KindName
{
    KzPlaceholderKind kind;
    const char *name;
};
constexpr KindName kKindNames[] = {
    {KzPlaceholderKind::QuotedLiteral, "literal"}, {KzPlaceholderKind::QuotedList, "list"},
    {KzPlaceholderKind::Integer, "integer"},       {KzPlaceholderKind::Identifier, "identifier"},
    {KzPlaceholderKind::LikePattern, "like"},      {KzPlaceholderKind::WhereFragment, "where"},
    {KzPlaceholderKind::Number, "number"},         {KzPlaceholderKind::LikeText, "liketext"},
};
} // namespace

QString kzPlaceholderKindName(KzPlaceholderKind kind)
{
    for (const KindName &k : kKindNames)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    // Reached only by a kind that has no row in the table.
    return QString();
}

bool kzPlaceholderKindFromName(const QString &name, KzPlaceholderKind *kind)
{
    for (const KindName &k : kKindNames) {
        // Case matters: "List" is not "list". On an unknown word `*kind` keeps its old value.
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include "common/types/KzDialect.h"

// Small lexical helpers shared by the catalogue parser and the where-builder.
// They understand just enough SQL to tell code from quoted literals, quoted
// identifiers and comments.
namespace KzSqlLexer {

// Space, tab or line break: what separates the words of a statement.
inline bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}
bool isIdentStart(QChar c);
bool isIdentChar(QChar c);

// Letters, digits and "_", not starting with a digit; with `allowQualifier`
// also one "table." in front.
bool isPlainIdentifier(const QString &text, bool allowQualifier);

// Exactly one quoted literal ('it''s'), nothing around it; its content unescaped.
bool parseQuotedLiteral(const QString &text, QString *content);

// "'a', 'b'" (and with `allowNumbers` also "1, 2.5"): at least one item,
// separated by commas, blanks allowed around them. Items: QString, qint64 or double.
bool parseValueList(const QString &text, bool allowNumbers, QVariantList *items);

// A token made of a sigil and what follows it: "&name"/"@name" (identifier
// characters) or "$12"/"?12" (digits).
struct Token
{
    qsizetype pos = 0;
    qsizetype length = 0;
    bool inLiteral = false; // inside a '...' literal of the text
    QStringView text(const QString &sql) const { return QStringView(sql).mid(pos, length); }
};

// Tokens whose sigil is one of `sigils`, outside comments and "..." identifiers.
// With `digits` the sigil must be followed by digits, else by an identifier.
QList<Token> findTokens(const QString &sql, QStringView sigils, bool digits);

// `sql` with every whole word equal to `word` (case ignored) that stands in
// code (not in a literal, "..." identifier or comment) replaced.
QString replaceWord(const QString &sql, QStringView word, QStringView replacement);

// "$n" for PostgreSQL, "?n" for SQLite.
QString parameterMarker(KzDialect dialect, qsizetype number);

} // namespace KzSqlLexer

#include "common/sql/KzSqlLexer.h"

#include <charconv>

namespace KzSqlLexer {

bool isIdentStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool isIdentChar(QChar c)
{
    const char16_t u = c.unicode();
    return isIdentStart(c) || (u >= '0' && u <= '9');
}

static bool isSimpleIdentifier(QStringView text)
{
    if (text.isEmpty() || !isIdentStart(text.front()))
        return false;
    for (QChar c : text)
        if (!isIdentChar(c))
            return false;
    return true;
}

bool isPlainIdentifier(const QString &text, bool allowQualifier)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return isSimpleIdentifier(text);
    if (!allowQualifier)
        return false;
    return isSimpleIdentifier(QStringView(text).left(dot)) && isSimpleIdentifier(QStringView(text).mid(dot + 1));
}

// Reads a literal starting at text[pos] == '\''; returns the index after it or -1.
static qsizetype readLiteral(QStringView text, qsizetype pos, QString *content)
{
    QString out;
    // Grown once, not a character at a time: every call's quoted values pass here.
    out.reserve(text.size() - pos);
    qsizetype i = pos + 1;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
                out.append(c);
                i += 2;
                continue;
            }
            if (content)
                *content = out;
            return i + 1;
        }
        if (c.unicode() == 0)
            return -1; // neither database takes a NUL inside text
        out.append(c);
        ++i;
    }
    return -1;
}

bool parseQuotedLiteral(const QString &text, QString *content)
{
    if (text.isEmpty() || text.front() != QLatin1Char('\''))
        return false;
    return readLiteral(text, 0, content) == text.size();
}

static qsizetype readNumber(QStringView text, qsizetype pos, QVariant *value)
{
    qsizetype i = pos;
    if (i < text.size() && text[i] == QLatin1Char('-'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i == digitsStart)
        return -1;
    bool fraction = false;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        const qsizetype fracStart = ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
        if (i == fracStart)
            return -1;
        fraction = true;
    }
    bool ok = false;
    const QString number = text.mid(pos, i - pos).toString();
    if (fraction)
        *value = number.toDouble(&ok);
    else
        *value = number.toLongLong(&ok);
    return ok ? i : -1;
}

bool parseValueList(const QString &text, bool allowNumbers, QVariantList *items)
{
    QVariantList out;
    const QStringView view(text);
    qsizetype i = 0;
    for (;;) {
        while (i < view.size() && isBlank(view[i]))
            ++i;
        if (i >= view.size())
            return false; // empty list, or a trailing comma
        if (view[i] == QLatin1Char('\'')) {
            QString content;
            i = readLiteral(view, i, &content);
            if (i < 0)
                return false;
            out.append(content);
        } else if (allowNumbers) {
            QVariant number;
            i = readNumber(view, i, &number);
            if (i < 0)
                return false;
            out.append(number);
        } else {
            return false;
        }
        while (i < view.size() && isBlank(view[i]))
            ++i;
        if (i == view.size())
            break;
        if (view[i] != QLatin1Char(','))
            return false;
        ++i;
    }
    *items = out;
    return true;
}

// Walks the text and hands every character that is neither inside a "..."
// identifier nor inside a comment to `visit(pos, inLiteral)`, which returns how
// many characters it consumed (0: just this one, which is then read as usual).
template <typename Visit>
static void scanCode(const QString &sql, Visit visit)
{
    const qsizetype n = sql.size();
    bool inLiteral = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            inLiteral = !inLiteral; // a doubled quote closes and reopens
            ++i;
            continue;
        }
        if (!inLiteral) {
            if (c == QLatin1Char('"')) {
                const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);
                i = end < 0 ? n : end + 1;
                continue;
            }
            if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
                const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
                i = end < 0 ? n : end + 1;
                continue;
            }
            if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
                const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
                i = end < 0 ? n : end + 2;
                continue;
            }
        }
        const qsizetype used = visit(i, inLiteral);
        i += used > 0 ? used : 1;
    }
}

QList<Token> findTokens(const QString &sql, QStringView sigils, bool digits)
{
    QList<Token> tokens;
    const qsizetype n = sql.size();
    // A plain loop over the one or two sigils: QStringView::contains costs a
    // call into the string search for every character of the text.
    const auto isSigil = [sigils](QChar c) {
        for (QChar s : sigils)
            if (s == c)
                return true;
        return false;
    };
    scanCode(sql, [&](qsizetype i, bool inLiteral) -> qsizetype {
        if (!isSigil(sql[i]))
            return 0;
        qsizetype j = i + 1;
        if (digits) {
            while (j < n && sql[j].unicode() >= '0' && sql[j].unicode() <= '9')
                ++j;
        } else if (j < n && isIdentStart(sql[j])) {
            while (j < n && isIdentChar(sql[j]))
                ++j;
        }
        if (j == i + 1)
            return 0;
        tokens.append(Token{i, j - i, inLiteral});
        return j - i;
    });
    return tokens;
}

QString replaceWord(const QString &sql, QStringView word, QStringView replacement)
{
    QString out;
    qsizetype from = 0;
    const qsizetype n = sql.size();
    scanCode(sql, [&](qsizetype i, bool inLiteral) -> qsizetype {
        if (inLiteral || !isIdentChar(sql[i]))
            return 0;
        qsizetype j = i;
        while (j < n && isIdentChar(sql[j]))
            ++j;
        // "&like" and "@like" are placeholders, not the operator
        const bool sigil = i > 0 && (sql[i - 1] == QLatin1Char('&') || sql[i - 1] == QLatin1Char('@'));
        if (!sigil && j - i == word.size() && QStringView(sql).mid(i, j - i).compare(word, Qt::CaseInsensitive) == 0) {
            out += QStringView(sql).mid(from, i - from);
            out += replacement;
            from = j;
        }
        return j - i; // the whole word, so no match starts inside it
    });
    if (from == 0)
        return sql;
    out += QStringView(sql).mid(from);
    return out;
}

QString parameterMarker(KzDialect dialect, qsizetype number)
{
    // Written whole, then made at its size: a sign and a number joined into
    // a text regrew it by reallocation, once for every value a call binds.
    char text[24];
    text[0] = dialect == KzDialect::PostgreSQL ? '$' : '?';
    const char *end = std::to_chars(text + 1, text + sizeof text, number).ptr;
    return QString::fromLatin1(text, end - text);
}

} // namespace KzSqlLexer

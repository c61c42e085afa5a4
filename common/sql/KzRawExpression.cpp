/*
 * Accepts or refuses the text of a raw SQL expression by walking it once from left to right, token
 * by token. Each branch either refuses the text or moves `i` past what it has read, and a
 * character that no branch knows is refused. The only state carried between tokens is the bracket
 * depth and whether there was a token at all. Words are judged against the fixed sets below. This
 * is a check of tokens, not of grammar, so "1 +" is accepted too.
 */
#include "common/sql/KzRawExpression.h"

#include <QSet>

#include "common/sql/KzSqlLexer.h"

namespace {

// Names that may stand before an opening bracket. Entries in this and the other sets must be lower
// case, because words are lowered before the lookup.
const QSet<QString> &allowedFunctions()
{
    static const QSet<QString> names = {
        QStringLiteral("date"),       QStringLiteral("datetime"),  QStringLiteral("time"),
        QStringLiteral("julianday"),  QStringLiteral("strftime"),  QStringLiteral("now"),
        QStringLiteral("to_char"),    QStringLiteral("to_date"),   QStringLiteral("to_timestamp"),
        QStringLiteral("date_trunc"), QStringLiteral("lower"),     QStringLiteral("upper"),
        QStringLiteral("trim"),       QStringLiteral("ltrim"),     QStringLiteral("rtrim"),
        QStringLiteral("substr"),     QStringLiteral("substring"), QStringLiteral("length"),
        QStringLiteral("coalesce"),   QStringLiteral("ifnull"),    QStringLiteral("nullif"),
        QStringLiteral("abs"),        QStringLiteral("round"),     QStringLiteral("floor"),
        QStringLiteral("ceil"),       QStringLiteral("ceiling"),
    };
    return names;
}

const QSet<QString> &allowedTypes()
{
    static const QSet<QString> names = {
        QStringLiteral("date"), QStringLiteral("timestamp"), QStringLiteral("text"),    QStringLiteral("integer"),
        QStringLiteral("int"),  QStringLiteral("bigint"),    QStringLiteral("numeric"), QStringLiteral("real"),
    };
    return names;
}

// "and" and "or" are left out because they depend on the bracket depth, which
// `kzIsAcceptedRawExpression` tests itself.
const QSet<QString> &allowedWords()
{
    static const QSet<QString> names = {
        QStringLiteral("null"),
        QStringLiteral("true"),
        QStringLiteral("false"),
        QStringLiteral("current_date"),
        QStringLiteral("current_timestamp"),
        QStringLiteral("case"),
        QStringLiteral("when"),
        QStringLiteral("then"),
        QStringLiteral("else"),
        QStringLiteral("end"),
        QStringLiteral("like"),
        QStringLiteral("ilike"),
        QStringLiteral("is"),
        QStringLiteral("not"),
        QStringLiteral("in"),
        QStringLiteral("between"),
    };
    return names;
}

// Words that may never stand as a column name: they would change the statement.
const QSet<QString> &refusedWords()
{
    static const QSet<QString> names = {
        QStringLiteral("all"),       QStringLiteral("alter"),        QStringLiteral("analyze"),
        QStringLiteral("any"),       QStringLiteral("array"),        QStringLiteral("as"),
        QStringLiteral("asc"),       QStringLiteral("attach"),       QStringLiteral("begin"),
        QStringLiteral("by"),        QStringLiteral("cast"),         QStringLiteral("collate"),
        QStringLiteral("commit"),    QStringLiteral("copy"),         QStringLiteral("create"),
        QStringLiteral("cross"),     QStringLiteral("current_user"), QStringLiteral("default"),
        QStringLiteral("delete"),    QStringLiteral("desc"),         QStringLiteral("detach"),
        QStringLiteral("distinct"),  QStringLiteral("do"),           QStringLiteral("drop"),
        QStringLiteral("escape"),    QStringLiteral("except"),       QStringLiteral("exec"),
        QStringLiteral("execute"),   QStringLiteral("exists"),       QStringLiteral("explain"),
        QStringLiteral("fetch"),     QStringLiteral("for"),          QStringLiteral("from"),
        QStringLiteral("full"),      QStringLiteral("glob"),         QStringLiteral("grant"),
        QStringLiteral("group"),     QStringLiteral("having"),       QStringLiteral("inner"),
        QStringLiteral("insert"),    QStringLiteral("intersect"),    QStringLiteral("into"),
        QStringLiteral("join"),      QStringLiteral("lateral"),      QStringLiteral("left"),
        QStringLiteral("limit"),     QStringLiteral("match"),        QStringLiteral("natural"),
        QStringLiteral("notify"),    QStringLiteral("offset"),       QStringLiteral("on"),
        QStringLiteral("only"),      QStringLiteral("order"),        QStringLiteral("outer"),
        QStringLiteral("over"),      QStringLiteral("pragma"),       QStringLiteral("regexp"),
        QStringLiteral("reindex"),   QStringLiteral("release"),      QStringLiteral("replace"),
        QStringLiteral("returning"), QStringLiteral("revoke"),       QStringLiteral("right"),
        QStringLiteral("rollback"),  QStringLiteral("row"),          QStringLiteral("savepoint"),
        QStringLiteral("select"),    QStringLiteral("session_user"), QStringLiteral("set"),
        QStringLiteral("similar"),   QStringLiteral("some"),         QStringLiteral("table"),
        QStringLiteral("truncate"),  QStringLiteral("union"),        QStringLiteral("update"),
        QStringLiteral("user"),      QStringLiteral("using"),        QStringLiteral("vacuum"),
        QStringLiteral("values"),    QStringLiteral("where"),        QStringLiteral("window"),
        QStringLiteral("with"),
    };
    return names;
}

// ASCII digits only; `QChar::isDigit` would also take the digits of other scripts.
bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Expects a lowered word, so "PG_Class" is caught as "pg_class". These prefixes belong to the
// databases' own tables and views.
bool isSystemName(const QString &lower)
{
    return lower.startsWith(QLatin1String("pg_")) || lower.startsWith(QLatin1String("sqlite_"))
        || lower.startsWith(QLatin1String("information_schema"));
}

} // namespace

bool kzIsAcceptedRawExpression(const QString &expr)
{
    const qsizetype n = expr.size();
    qsizetype i = 0;
    int depth = 0;
    bool sawToken = false;
    while (i < n) {
        const QChar c = expr[i];
        if (KzSqlLexer::isBlank(c)) {
            ++i;
            continue;
        }
        sawToken = true;
        // A quoted literal is skipped as a whole, so words and punctuation inside it are not
        // judged.
        if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                // PostgreSQL reads a backslash as an escape in E'...' (and in
                // every literal without standard_conforming_strings), so the
                // literal could end elsewhere than it seems to here.
                if (expr[j].unicode() == 0 || expr[j] == QLatin1Char('\\'))
                    return false;
                if (expr[j] == QLatin1Char('\'')) {
                    // A doubled quote is one quote within the literal. In 'it''s' the pair at 3
                    // and 4 is stepped over, the quote at 6 closes the literal, and reading goes
                    // on at 7.
                    if (j + 1 < n && expr[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            // Without a closing quote the literal would swallow SQL that follows the expression.
            if (!closed)
                return false;
            i = j + 1;
            continue;
        }
        // A number may begin with its point, as ".5" does, but a point with no digit after it does
        // not start one.
        if (isDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isDigit(expr[i + 1]))) {
            while (i < n && isDigit(expr[i]))
                ++i;
            if (i < n && expr[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && isDigit(expr[i]))
                    ++i;
            }
            if (i < n && (expr[i] == QLatin1Char('e') || expr[i] == QLatin1Char('E'))) {
                // an exponent, as a typed number may carry: 1e5, 2.5E-3
                qsizetype j = i + 1;
                if (j < n && (expr[j] == QLatin1Char('+') || expr[j] == QLatin1Char('-')))
                    ++j;
                // "1e" and "2e+" end without exponent digits and are refused.
                if (j >= n || !isDigit(expr[j]))
                    return false;
                while (j < n && isDigit(expr[j]))
                    ++j;
                i = j;
            }
            if (i < n && KzSqlLexer::isIdentChar(expr[i]))
                return false; // 0x1f, 12abc: not a plain number
            continue;
        }
        if (KzSqlLexer::isIdentStart(c)) {
            qsizetype j = i;
            while (j < n && KzSqlLexer::isIdentChar(expr[j]))
                ++j;
            // Lowered once here, so the lookups below ignore the case the caller typed.
            QString word = expr.mid(i, j - i).toLower();
            bool qualified = false;
            if (j < n && expr[j] == QLatin1Char('.')) {
                qsizetype k = j + 1;
                // Only a name may follow the point, so "t.*" and "t.1" are refused.
                if (k >= n || !KzSqlLexer::isIdentStart(expr[k]))
                    return false;
                while (k < n && KzSqlLexer::isIdentChar(expr[k]))
                    ++k;
                if (k < n && expr[k] == QLatin1Char('.'))
                    return false; // schema.table.column: one qualifier only
                const QString column = expr.mid(j + 1, k - j - 1).toLower();
                // Both halves are checked against the refused words, so a qualifier cannot carry
                // one in. The other word lists are not asked: "t.date" is simply a column.
                if (isSystemName(word) || refusedWords().contains(word) || refusedWords().contains(column))
                    return false;
                qualified = true;
                j = k;
            }
            // Blanks may stand between a function name and its bracket, so "lower (x)" is seen as
            // a call as well. Only the look-ahead skips them; `i` stays at the end of the word,
            // and the main loop then counts the bracket.
            qsizetype next = j;
            while (next < n && KzSqlLexer::isBlank(expr[next]))
                ++next;
            const bool isCall = next < n && expr[next] == QLatin1Char('(');
            if (isCall) {
                // Calls go by the allowed list alone: a function that is not in it is refused even
                // if no other list names it, and so is a call with a qualifier.
                if (qualified || !allowedFunctions().contains(word))
                    return false;
            } else if (!qualified) {
                // In "(a = 1 or b = 2)" the depth is 1 at "or", so it is accepted; "a = 1 or b =
                // 2" has depth 0 there and is refused.
                if ((word == QLatin1String("and") || word == QLatin1String("or"))) {
                    if (depth == 0)
                        return false; // would reach past the condition it stands in
                } else if (!allowedWords().contains(word)) {
                    if (refusedWords().contains(word) || isSystemName(word))
                        return false;
                }
            }
            i = j;
            continue;
        }
        if (c == QLatin1Char(':')) {
            // A single colon could start a named parameter, so only the pair "::" goes on to the
            // type check.
            if (i + 1 >= n || expr[i + 1] != QLatin1Char(':'))
                return false;
            qsizetype j = i + 2;
            while (j < n && KzSqlLexer::isBlank(expr[j]))
                ++j;
            qsizetype k = j;
            while (k < n && KzSqlLexer::isIdentChar(expr[k]))
                ++k;
            // A missing type gives an empty word, which is not in the set either. Types are single
            // words; in "x::numeric(10,2)" the bracket and its numbers are read afterwards as
            // ordinary tokens.
            if (!allowedTypes().contains(expr.mid(j, k - j).toLower()))
                return false;
            i = k;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            // Tested at every closing bracket, not just at the end: ")(" adds up to 0 but would
            // first close a bracket outside the expression.
            if (--depth < 0)
                return false;
            ++i;
            continue;
        }
        // At the last character this is a null `QChar`, which equals none of the characters
        // compared below.
        const QChar next = i + 1 < n ? expr[i + 1] : QChar();
        // The comment tests must come before the single operators, which would let "-" and "/"
        // through one at a time. "a - -1" still passes because a blank parts the two signs.
        if (c == QLatin1Char('-') && next == QLatin1Char('-'))
            return false; // comment
        if (c == QLatin1Char('/') && next == QLatin1Char('*'))
            return false; // comment
        // Only the joining operator "||" is accepted, and both characters are consumed together.
        if (c == QLatin1Char('|')) {
            if (next != QLatin1Char('|'))
                return false;
            i += 2;
            continue;
        }
        if (c == QLatin1Char('!')) {
            if (next != QLatin1Char('='))
                return false;
            i += 2;
            continue;
        }
        // Operators of two characters built from these, such as "<=" and "<>", pass as two single
        // ones.
        static const QString singles = QStringLiteral("+-*/%,=<>");
        if (singles.contains(c)) {
            ++i;
            continue;
        }
        return false; // ; " ` [ ] \ $ ? @ & { } # ^ ~ and everything else
    }
    // Empty or blank text has no token and is refused, and so is a bracket left open, which would
    // take in the SQL after the expression.
    return sawToken && depth == 0;
}

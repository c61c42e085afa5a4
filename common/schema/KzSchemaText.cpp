/*
 * Holds the text rules that the schema and UI-text readers share: how an error names its place,
 * which names count as identifiers, how escapes are undone, and in which order built-in files are
 * read. The helpers keep no parsing state, so they can be called in any order. Two things are set
 * up on first use and then kept: the reserved-word set and the registration of the built-in
 * resources. Bad names and bad escapes come back as false, leaving the caller to report them with
 * a position, while an unreadable file throws.
 */
#include "common/schema/KzSchemaText.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <algorithm>

#include "common/types/KzError.h"

// Stays at global scope because Q_INIT_RESOURCE declares an external function, which inside
// KzSchemaText would be looked up under that namespace and not link. Qt needs this call when
// resources live in a static library, whose unreferenced registration code the linker may drop.
static void initBuiltinResources()
{
    Q_INIT_RESOURCE(kz_builtin);
}

namespace KzSchemaText {

QString location(const QString &source, int line, const QString &reason)
{
    // Text without a source still gets a readable position, such as "<text>:3: reason".
    const QString name = source.isEmpty() ? QStringLiteral("<text>") : source;
    return QStringLiteral("%1:%2: %3").arg(name).arg(line).arg(reason);
}

bool isIdentifier(const QString &name)
{
    // size() counts UTF-16 units, which equals the character count for any name that passes, since
    // the loop admits ASCII only. A name of 63 passes, one of 64 does not.
    if (name.isEmpty() || name.size() > 63)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // The ranges are spelled out because QChar::isLetter() would also accept letters such as
        // "é".
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit is refused only at index 0: "a1" passes, "1a" fails on its first character.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// Only whole names match, so "order" is reserved while "OrderNo" is not.
bool isReservedWord(const QString &name)
{
    // PostgreSQL's reserved key words (those that cannot name a column or a
    // table unquoted) and SQLite's words that it refuses as bare names.
    static const QSet<QString> words = {
        QStringLiteral("all"),
        QStringLiteral("analyse"),
        QStringLiteral("analyze"),
        QStringLiteral("and"),
        QStringLiteral("any"),
        QStringLiteral("array"),
        QStringLiteral("as"),
        QStringLiteral("asc"),
        QStringLiteral("asymmetric"),
        QStringLiteral("authorization"),
        QStringLiteral("binary"),
        QStringLiteral("both"),
        QStringLiteral("case"),
        QStringLiteral("cast"),
        QStringLiteral("check"),
        QStringLiteral("collate"),
        QStringLiteral("collation"),
        QStringLiteral("column"),
        QStringLiteral("concurrently"),
        QStringLiteral("constraint"),
        QStringLiteral("create"),
        QStringLiteral("cross"),
        QStringLiteral("current_catalog"),
        QStringLiteral("current_date"),
        QStringLiteral("current_role"),
        QStringLiteral("current_schema"),
        QStringLiteral("current_time"),
        QStringLiteral("current_timestamp"),
        QStringLiteral("current_user"),
        QStringLiteral("default"),
        QStringLiteral("deferrable"),
        QStringLiteral("desc"),
        QStringLiteral("distinct"),
        QStringLiteral("do"),
        QStringLiteral("else"),
        QStringLiteral("end"),
        QStringLiteral("except"),
        QStringLiteral("false"),
        QStringLiteral("fetch"),
        QStringLiteral("for"),
        QStringLiteral("foreign"),
        QStringLiteral("freeze"),
        QStringLiteral("from"),
        QStringLiteral("full"),
        QStringLiteral("grant"),
        QStringLiteral("group"),
        QStringLiteral("having"),
        QStringLiteral("ilike"),
        QStringLiteral("in"),
        QStringLiteral("initially"),
        QStringLiteral("inner"),
        QStringLiteral("intersect"),
        QStringLiteral("into"),
        QStringLiteral("is"),
        QStringLiteral("isnull"),
        QStringLiteral("join"),
        QStringLiteral("lateral"),
        QStringLiteral("leading"),
        QStringLiteral("left"),
        QStringLiteral("like"),
        QStringLiteral("limit"),
        QStringLiteral("localtime"),
        QStringLiteral("localtimestamp"),
        QStringLiteral("natural"),
        QStringLiteral("not"),
        QStringLiteral("notnull"),
        QStringLiteral("null"),
        QStringLiteral("offset"),
        QStringLiteral("on"),
        QStringLiteral("only"),
        QStringLiteral("or"),
        QStringLiteral("order"),
        QStringLiteral("outer"),
        QStringLiteral("overlaps"),
        QStringLiteral("placing"),
        QStringLiteral("primary"),
        QStringLiteral("references"),
        QStringLiteral("returning"),
        QStringLiteral("right"),
        QStringLiteral("select"),
        QStringLiteral("session_user"),
        QStringLiteral("similar"),
        QStringLiteral("some"),
        QStringLiteral("symmetric"),
        QStringLiteral("table"),
        QStringLiteral("tablesample"),
        QStringLiteral("then"),
        QStringLiteral("to"),
        QStringLiteral("trailing"),
        QStringLiteral("true"),
        QStringLiteral("union"),
        QStringLiteral("unique"),
        QStringLiteral("user"),
        QStringLiteral("using"),
        QStringLiteral("variadic"),
        QStringLiteral("verbose"),
        QStringLiteral("when"),
        QStringLiteral("where"),
        QStringLiteral("window"),
        QStringLiteral("with"),
        // SQLite only
        QStringLiteral("add"),
        QStringLiteral("alter"),
        QStringLiteral("autoincrement"),
        QStringLiteral("between"),
        QStringLiteral("commit"),
        QStringLiteral("delete"),
        QStringLiteral("drop"),
        QStringLiteral("escape"),
        QStringLiteral("exists"),
        QStringLiteral("glob"),
        QStringLiteral("if"),
        QStringLiteral("index"),
        QStringLiteral("insert"),
        QStringLiteral("match"),
        QStringLiteral("nothing"),
        QStringLiteral("regexp"),
        QStringLiteral("rollback"),
        QStringLiteral("set"),
        QStringLiteral("transaction"),
        QStringLiteral("update"),
        QStringLiteral("values"),
    };
    // The name is lower-cased before the lookup, so "Order" and "ORDER" both match. New entries
    // must therefore be written in lower case, or they would never be found.
    return words.contains(name.toLower());
}

// Works in one pass from left to right, so an escaped backslash cannot start another escape: the
// three characters \\n become a backslash and the letter n, not a line feed. The result is built
// aside, and *out keeps its old value on failure.
bool unescape(const QString &raw, QString *out)
{
    QString result;
    // An escape turns two characters into one, so the result is never longer than raw.
    result.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\') {
            result += c;
            continue;
        }
        // Steps onto the escaped character, and the loop's own ++i then steps past it. For "ab\" i
        // goes from 2 to 3, which equals the size, so the text is refused.
        if (++i >= raw.size())
            return false;
        switch (raw[i].unicode()) {
        case u'\\': result += u'\\'; break;
        case u'|': result += u'|'; break;
        case u'n': result += u'\n'; break;
        case u't': result += u'\t'; break;
        case u'r': result += u'\r'; break;
        // Lets a text begin or end with a space, although kzParseUiTexts trims the value before it
        // is unescaped.
        case u's': result += u' '; break;
        case u'#': result += u'#'; break;
        default: return false;
        }
    }
    *out = result;
    return true;
}

QList<QPair<QString, QString>> readBuiltinFolder(const QString &folder)
{
    // The static initialiser runs once, on the first call, and must come before the folder is
    // listed, since resources not yet registered would not be found.
    static const bool loaded = (initBuiltinResources(), true);
    Q_UNUSED(loaded);
    QStringList files;
    // The iterator promises no particular order, hence the sort below.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // A module's own file ("20-customers") comes before its areas
    // ("20-customers-saving"), which extend its tables: names compare without
    // their suffix, so "-" cannot sort ahead of ".".
    const auto withoutSuffix = [](const QString &path) { return path.left(path.lastIndexOf(u'.')); };
    // Fewer slashes come first, so ":/kz/schema/90-x.kzs" (3) precedes
    // ":/kz/schema/seeds/10-base.kzs" (4) despite its higher number. At equal depth paths compare
    // as text, so number prefixes need the same width: "100-a" would sort before "20-a".
    std::sort(files.begin(), files.end(), [&](const QString &a, const QString &b) {
        const qsizetype da = a.count(u'/'), db = b.count(u'/');
        return da != db ? da < db : withoutSuffix(a) < withoutSuffix(b);
    });
    QList<QPair<QString, QString>> texts;
    for (const QString &path : std::as_const(files)) {
        QFile file(path);
        // One unreadable file ends the whole read, so a caller never works with a partial list.
        if (!file.open(QIODevice::ReadOnly))
            throw KzError(QStringLiteral("%1: cannot be read").arg(path));
        // The path travels with the text so that a parser can name it in its errors, as
        // kzDefaultUiTexts does.
        texts << qMakePair(path, QString::fromUtf8(file.readAll()));
    }
    return texts;
}

} // namespace KzSchemaText

/*
 * Turns the text of query catalogue files into checked entries and keeps them in a searchable
 * catalogue with a version. A line-driven parser collects header directives and SQL text for one
 * entry at a time, and checks the entry once the next query, a new default right or the end of the
 * text closes it. Each file is parsed separately and then merged, which catches clashes of name or
 * version between files. Any malformed input raises KzError and abandons the parse. The version is
 * stamped with a digest after the merge, so it has to come last.
 */
#include "common/sql/KzCatalogue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QResource>
#include <QSet>
#include <algorithm>

#include "common/sql/KzCataloguePack.h"
#include "common/sql/KzSqlLexer.h"
#include "common/types/KzError.h"

// Q_INIT_RESOURCE declares an external function, so it has to be used outside any namespace; this
// wrapper therefore stands before the anonymous one. The call matters when the resources are
// linked from a static library, where the linker may otherwise drop their registration.
static void kzInitBuiltinResources()
{
    Q_INIT_RESOURCE(kz_builtin);
}

namespace {

// The limit is inclusive: a name of 100 UTF-16 units passes and one of 101 is refused.
constexpr int kMaxQueryNameLength = 100; // width of SQLText.QueryName

// Never returns, so the checks below need no else branch and may rely on their condition
// afterwards. Because the parser is a local of KzCatalogue::parse, the exception discards it and
// the caller gets no half-read catalogue.
[[noreturn]] void fail(const QString &source, int line, const QString &what)
{
    throw KzError(QStringLiteral("查询目录 %1 第 %2 行：%3").arg(source).arg(line).arg(what));
}

// Template lines are kept with CR LF between them, as the catalogue table holds them.
QString joinLines(QStringList lines)
{
    // Blank lines are dropped at both ends but kept inside: "", "select 1", "", "from t", ""
    // becomes "select 1", CR LF, CR LF, "from t". A block of blank lines alone yields an empty
    // string, which closeEntry reports as a missing text.
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1String("\r\n"));
}

// Checks one dialect's text against the entry's declarations and adds the placeholders it meets to
// `used`. The caller passes the same set for both dialects and compares it with the declarations
// afterwards.
void checkText(const KzCatalogueEntry &entry, const QString &text, const char *label, QSet<QString> *used)
{
    using KzSqlLexer::Token;
    const QList<Token> markers = KzSqlLexer::findTokens(text, u"$?", true);
    for (const Token &t : markers) {
        // A $ or ? inside a quoted literal is ordinary text and passes; outside one it counts as a
        // parameter marker and is refused.
        if (!t.inLiteral)
            fail(entry.sourceName, entry.line,
                 QStringLiteral("查询 %1 的 %2 文本含有参数标记 %3")
                     .arg(entry.name, QLatin1String(label), t.text(text).toString()));
    }
    const QList<Token> tokens = KzSqlLexer::findTokens(text, u"&", false);
    for (const Token &t : tokens) {
        const QString name = t.text(text).toString();
        // The lookup is by exact text, so a placeholder written in another case than its
        // declaration counts as undeclared.
        const auto spec = entry.placeholders.constFind(name);
        if (spec == entry.placeholders.cend())
            fail(entry.sourceName, entry.line,
                 QStringLiteral("查询 %1 的 %2 文本使用了未声明的自定义参数 %3")
                     .arg(entry.name, QLatin1String(label), name));
        // The kind decides on which side of the quotes a placeholder belongs, and a mismatch in
        // either direction is an error.
        const bool wantsLiteral = kzPlaceholderInLiteral(spec->kind);
        if (t.inLiteral != wantsLiteral)
            fail(entry.sourceName, entry.line,
                 wantsLiteral
                     ? QStringLiteral("查询 %1 的自定义参数 %2 (like/liketext) 必须写在引号之内").arg(entry.name, name)
                     : QStringLiteral("查询 %1 的自定义参数 %2 不能写在引号之内").arg(entry.name, name));
        used->insert(name);
    }
}

} // namespace

// Kept out of the anonymous namespaces so that it has external linkage and other sources can apply
// the same rule. Unset is the only kind refused; "none" is a stated right and passes.
void kzRequireCallRight(const KzCatalogueEntry &entry)
{
    if (entry.right.kind == KzCallRight::Unset)
        fail(entry.sourceName, entry.line,
             QStringLiteral("查询 %1 没有指明权限（:right，或文件中此前的 :default-right）").arg(entry.name));
}

namespace {

// The values are distinct powers of two, so words combine by OR. The order of the rows is also the
// order in which KzCallRight::text writes the words.
const struct
{
    const char *word;
    int bit;
} kRightBitWords[] = {{"new", 1}, {"edit", 2}, {"delete", 4}, {"read", 8}, {"system", 16}, {"review", 32}};

// Read in both directions, from word to kind and from kind to word, so each word and each kind may
// stand here once. A new KzScopeKind needs a row, or its name comes back as a null string.
const struct
{
    const char *word;
    KzScopeKind kind;
} kScopeWords[] = {{"user", KzScopeKind::OwnUser},         {"group", KzScopeKind::OwnGroup},
                   {"visible", KzScopeKind::VisibleUsers}, {"any", KzScopeKind::Unnarrowed},
                   {"customer", KzScopeKind::Customer},    {"user-name", KzScopeKind::OwnUserName}};

// Reads a single file. The has... flags and `block` enforce the order of directives: header
// directives first, then :sql, then an optional :sqlite.
struct Parser
{
    QString source;
    // Starts as Unset for every file, since KzCatalogue::parse builds a new Parser; a default
    // right does not carry over into the next file.
    KzCallRight defaultRight; // of the queries that follow, until the next :default-right
    QList<KzCatalogueEntry> entries;
    // Maps a query name to the line that defined it, for the duplicate message. It covers this
    // file alone; merge finds duplicates between files.
    QHash<QString, int> seen;
    QString version;

    // state of the entry being read
    bool inEntry = false;
    KzCatalogueEntry entry;
    enum Block { Header, Sql, Sqlite } block = Header;
    bool hasSql = false, hasSqlite = false, hasRight = false, hasWaiver = false;
    QStringList sqlLines, sqliteLines;
    // Set when the directive is met and not reset between entries, so they are meaningful only
    // while hasSql or hasSqlite is true.
    int sqlLine = 0, sqliteLine = 0;

    // Completes the entry being read and appends it once every check has passed. Without an open
    // entry it does nothing, so it can be called at each point where an entry might end.
    void closeEntry()
    {
        if (!inEntry)
            return;
        if (!hasSql)
            fail(source, entry.line, QStringLiteral("查询 %1 缺少 :sql 文本").arg(entry.name));
        entry.sqlText = joinLines(sqlLines);
        if (entry.sqlText.isEmpty())
            fail(source, sqlLine, QStringLiteral("查询 %1 的 :sql 文本为空").arg(entry.name));
        if (hasSqlite) {
            entry.accessText = joinLines(sqliteLines);
            if (entry.accessText.isEmpty())
                fail(source, sqliteLine, QStringLiteral("查询 %1 的 :sqlite 文本为空").arg(entry.name));
        } else {
            // Copied before like is replaced below, so the SQLite text keeps the plain like.
            entry.accessText = entry.sqlText;
        }
        // Falls back to the default only now, at the end of the entry. An explicit :right wins,
        // and an entry with neither is refused by the next call.
        if (!hasRight)
            entry.right = defaultRight;
        kzRequireCallRight(entry);
        // Checked here and not when :scope is read, so a :scope line may stand before the :param
        // line it refers to. Scopes on result columns are not compared with the text.
        for (auto it = entry.scopes.cbegin(); it != entry.scopes.cend(); ++it)
            if (!entry.placeholders.contains(it.key()))
                fail(source, entry.line,
                     QStringLiteral("查询 %1 的 :scope 指明了未声明的自定义参数 %2").arg(entry.name, it.key()));
        // Text searches ignore case on both databases; SQLite's like already
        // does, PostgreSQL's needs ilike.
        entry.sqlText = KzSqlLexer::replaceWord(entry.sqlText, u"like", u"ilike");
        QSet<QString> used;
        checkText(entry, entry.sqlText, "sql", &used);
        // Without a text of its own the SQLite text is the one just checked
        // (before like became ilike, which moves no placeholder into or out
        // of a literal).
        if (hasSqlite)
            checkText(entry, entry.accessText, "sqlite", &used);
        // A placeholder found in just one of the two texts counts as used, because both checks
        // fill the same set.
        for (auto it = entry.placeholders.cbegin(); it != entry.placeholders.cend(); ++it)
            if (!used.contains(it.key()))
                fail(source, entry.line,
                     QStringLiteral("查询 %1 声明的自定义参数 %2 未在文本中使用").arg(entry.name, it.key()));
        entries.append(entry);
        inEntry = false;
    }

    void startEntry(const QString &name, int line)
    {
        // The previous entry must be completed before anything below resets the shared state, or
        // its collected lines would be lost.
        closeEntry();
        if (name.isEmpty())
            fail(source, line, QStringLiteral("查询名称为空"));
        if (name.size() > kMaxQueryNameLength)
            fail(source, line, QStringLiteral("查询名称超过 %1 个字符：%2").arg(kMaxQueryNameLength).arg(name));
        if (seen.contains(name))
            fail(source, line, QStringLiteral("查询 %1 重复（第 %2 行已定义）").arg(name).arg(seen.value(name)));
        seen.insert(name, line);
        // A fresh entry clears the placeholders, scopes, waiver and column rights of the one
        // before; the flags and line lists live outside the entry and are reset separately.
        entry = KzCatalogueEntry();
        entry.name = name;
        entry.sourceName = source;
        entry.line = line;
        inEntry = true;
        block = Header;
        hasSql = hasSqlite = hasRight = hasWaiver = false;
        sqlLines.clear();
        sqliteLines.clear();
    }

    void param(const QString &rest, int line)
    {
        if (!inEntry || block != Header)
            fail(source, line, QStringLiteral(":param 只能写在 :query 之后、:sql 之前"));
        // Splits into name, kind and remainder at the first two gaps: "&T k x, y" gives "&T", "k"
        // and "x, y". Trimming after each cut lets several blanks stand between the parts. A
        // missing part comes out empty and fails its own check below.
        const QString spec = rest.trimmed();
        const qsizetype sp1 = spec.indexOf(QLatin1Char(' '));
        const QString name = sp1 < 0 ? spec : spec.left(sp1);
        const QString afterName = sp1 < 0 ? QString() : spec.mid(sp1 + 1).trimmed();
        const qsizetype sp2 = afterName.indexOf(QLatin1Char(' '));
        const QString kindName = sp2 < 0 ? afterName : afterName.left(sp2);
        const QString args = sp2 < 0 ? QString() : afterName.mid(sp2 + 1).trimmed();
        if (!name.startsWith(QLatin1Char('&')) || !KzSqlLexer::isPlainIdentifier(name.mid(1), false))
            fail(source, line, QStringLiteral("自定义参数名 %1 无效（应为 & 加标识符）").arg(name));
        if (entry.placeholders.contains(name))
            fail(source, line, QStringLiteral("自定义参数 %1 重复声明").arg(name));
        KzPlaceholderSpec ps;
        if (!kzPlaceholderKindFromName(kindName, &ps.kind))
            fail(source, line, QStringLiteral("自定义参数 %1 的种类 %2 未知").arg(name, kindName));
        // The choices of an identifier are a closed list, separated by commas, white space or
        // both: "x, y" gives x and y. At least one is required, while the other kinds accept no
        // remainder.
        if (ps.kind == KzPlaceholderKind::Identifier) {
            static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
            ps.choices = args.split(separators, Qt::SkipEmptyParts);
            if (ps.choices.isEmpty())
                fail(source, line, QStringLiteral("自定义参数 %1 (identifier) 没有列出可选的名称").arg(name));
            for (const QString &choice : std::as_const(ps.choices))
                if (!KzSqlLexer::isPlainIdentifier(choice, true))
                    fail(source, line, QStringLiteral("自定义参数 %1 的可选名称 %2 不是标识符").arg(name, choice));
        } else if (!args.isEmpty()) {
            fail(source, line, QStringLiteral("自定义参数 %1 的种类 %2 不带附加内容").arg(name, kindName));
        }
        entry.placeholders.insert(name, ps);
    }

    // Wraps KzCallRight::parse so that its error text is thrown with the file and line. A right it
    // returns is never Unset, and an empty `rest` is an error.
    KzCallRight rightOf(const QString &rest, int line) const
    {
        KzCallRight right;
        QString error;
        if (!KzCallRight::parse(rest, &right, &error))
            fail(source, line, error);
        return right;
    }

    void scope(const QString &rest, int line)
    {
        if (!inEntry || block != Header)
            fail(source, line, QStringLiteral(":scope 只能写在 :query 之后、:sql 之前"));
        const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Left uninitialised on purpose of the test below: a wrong word count or an unknown word
        // ends in fail, so `kind` is set wherever it is read later.
        KzScopeKind kind;
        if (words.size() != 2 || !kzScopeKindFromName(words[1], &kind))
            fail(source, line,
                 QStringLiteral(":scope 应为 &参数名或结果列名 加 user、group、visible、any、customer 或 user-name"));
        // The leading & alone decides whether the scope restricts a parameter value or a column of
        // the result. "any" is accepted for a parameter but refused for a column.
        const bool placeholder = words[0].startsWith(QLatin1Char('&'));
        if (!placeholder && (!KzSqlLexer::isPlainIdentifier(words[0], false) || kind == KzScopeKind::Unnarrowed))
            fail(source, line, QStringLiteral(":scope 的结果列 %1 无效").arg(words[0]));
        KzScopeSpecs &specs = placeholder ? entry.scopes : entry.rowScopes;
        // Column names are folded to upper case, so "Owner" and "OWNER" count as a repeat.
        // Placeholder names keep their case, to match the keys that param stores.
        const QString key = placeholder ? words[0] : words[0].toUpper();
        if (specs.contains(key))
            fail(source, line, QStringLiteral("%1 的 :scope 重复").arg(words[0]));
        specs.insert(key, kind);
    }

    void scopeWaiver(const QString &rest, int line)
    {
        if (!inEntry || block != Header || hasWaiver)
            fail(source, line, QStringLiteral(":scope-waiver 只能在 :query 之后、:sql 之前出现一次"));
        entry.scopeWaiver = rightOf(rest, line);
        // "any" and "none" parse as rights but are refused here, since a waiver has to name right
        // classes.
        if (entry.scopeWaiver.kind != KzCallRight::Holders)
            fail(source, line, QStringLiteral(":scope-waiver 应为 权限类 操作[+操作]"));
        hasWaiver = true;
    }

    void column(const QString &rest, int line)
    {
        if (!inEntry || block != Header)
            fail(source, line, QStringLiteral(":column 只能写在 :query 之后、:sql 之前"));
        // The first blank ends the column name and the rest is read as a right: "cost rcCustomers
        // read" stores key "COST" with rcCustomers and bit 8. Without a blank the right is empty,
        // which rightOf reports.
        const qsizetype sp = rest.indexOf(QLatin1Char(' '));
        const QString name = sp < 0 ? rest : rest.left(sp);
        if (name != QLatin1String("*") && !KzSqlLexer::isPlainIdentifier(name, false))
            fail(source, line, QStringLiteral(":column 的列名 %1 无效").arg(name));
        const QString key = name.toUpper();
        if (entry.columnRights.contains(key))
            fail(source, line, QStringLiteral("列 %1 的 :column 重复").arg(name));
        entry.columnRights.insert(key, rightOf(sp < 0 ? QString() : rest.mid(sp + 1), line));
    }

    // Handles the text line by line: a directive changes the state, and any other line goes to the
    // open SQL block.
    void run(const QString &text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype idx = 0; idx < lines.size(); ++idx) {
            QString line = lines[idx];
            const int lineNo = int(idx + 1);
            // Removing the CR makes files with LF and with CR LF endings give the same text;
            // joinLines puts CR LF back.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // Applies inside SQL blocks too, so a text line starting with # in the first column is
            // dropped. Likewise a line starting with a colon is taken as a directive, so SQL such
            // as a leading :: cast has to be indented.
            if (line.startsWith(QLatin1Char('#')))
                continue;
            if (line.startsWith(QLatin1Char(':'))) {
                const qsizetype sp = line.indexOf(QLatin1Char(' '));
                const QString word = (sp < 0 ? line : line.left(sp)).trimmed();
                const QString rest = sp < 0 ? QString() : line.mid(sp + 1).trimmed();
                if (word == QLatin1String(":query")) {
                    startEntry(rest, lineNo);
                } else if (word == QLatin1String(":param")) {
                    param(rest, lineNo);
                } else if (word == QLatin1String(":sql")) {
                    // As :sqlite requires an earlier :sql, refusing a second :sql also rules out
                    // writing the two blocks in reverse order.
                    if (!inEntry || hasSql || !rest.isEmpty())
                        fail(source, lineNo, QStringLiteral(":sql 只能在每个 :query 之后出现一次，且独占一行"));
                    hasSql = true;
                    block = Sql;
                    sqlLine = lineNo;
                } else if (word == QLatin1String(":sqlite")) {
                    if (!inEntry || !hasSql || hasSqlite || !rest.isEmpty())
                        fail(source, lineNo, QStringLiteral(":sqlite 只能在 :sql 之后出现一次，且独占一行"));
                    hasSqlite = true;
                    block = Sqlite;
                    sqliteLine = lineNo;
                } else if (word == QLatin1String(":right")) {
                    if (!inEntry || block != Header || hasRight)
                        fail(source, lineNo, QStringLiteral(":right 只能在 :query 之后、:sql 之前出现一次"));
                    entry.right = rightOf(rest, lineNo);
                    hasRight = true;
                } else if (word == QLatin1String(":default-right")) {
                    // Ends the entry being read: its right is settled by what stood before.
                    closeEntry();
                    defaultRight = rightOf(rest, lineNo);
                } else if (word == QLatin1String(":scope")) {
                    scope(rest, lineNo);
                } else if (word == QLatin1String(":scope-waiver")) {
                    scopeWaiver(rest, lineNo);
                } else if (word == QLatin1String(":column")) {
                    column(rest, lineNo);
                } else if (word == QLatin1String(":version")) {
                    if (inEntry)
                        fail(source, lineNo, QStringLiteral(":version 必须写在第一个 :query 之前"));
                    if (!version.isEmpty())
                        fail(source, lineNo, QStringLiteral(":version 重复"));
                    if (rest.isEmpty() || rest.contains(QLatin1Char(' ')))
                        fail(source, lineNo, QStringLiteral(":version 的值无效"));
                    version = rest;
                } else {
                    fail(source, lineNo, QStringLiteral("未知的指令 %1").arg(word));
                }
                continue;
            }
            if (inEntry && block == Sql) {
                sqlLines.append(line);
            } else if (inEntry && block == Sqlite) {
                sqliteLines.append(line);
            } else if (!line.trimmed().isEmpty()) {
                // Reached before the first query, in a header, or after :default-right has closed
                // an entry. Blank lines are allowed there, other text is not.
                fail(source, lineNo, QStringLiteral("此行不属于任何查询文本"));
            }
        }
        // No directive follows the last query, so the end of the text has to close it.
        closeEntry();
    }
};

} // namespace

// Resets `right` first and sets its kind to Holders only when every alternative has parsed. On
// failure the kind is still Unset, although `needs` may already hold the alternatives before the
// bad one.
bool KzCallRight::parse(const QString &text, KzCallRight *right, QString *error)
{
    *right = KzCallRight();
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("any")) {
        right->kind = AnyUser;
        return true;
    }
    if (trimmed == QLatin1String("none")) {
        right->kind = Nobody;
        return true;
    }
    static const QRegularExpression className(QStringLiteral("^rc[A-Za-z]+$"));
    const QStringList alternatives = trimmed.split(QLatin1Char('|'));
    for (const QString &alternative : alternatives) {
        // Each alternative is exactly two words, so the operations are joined by + without blanks.
        // "rcCustomers read+edit | rcOther new" gives rcCustomers with 8 | 2 = 10 and rcOther with
        // 1. An empty alternative, as after a trailing |, has no words and is refused.
        const QStringList words = alternative.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() != 2 || !className.match(words[0]).hasMatch()) {
            *error = QStringLiteral("权限 %1 无效（应为 any、none 或 权限类 操作[+操作]，多个以 | 分隔）").arg(trimmed);
            return false;
        }
        Need need{words[0], 0};
        for (const QString &bitWord : words[1].split(QLatin1Char('+'))) {
            const auto found = std::find_if(std::begin(kRightBitWords), std::end(kRightBitWords),
                                            [&](const auto &b) { return bitWord == QLatin1String(b.word); });
            if (found == std::end(kRightBitWords)) {
                *error = QStringLiteral("权限 %1 的操作 %2 未知（new、edit、delete、read、system、review）")
                             .arg(trimmed, bitWord);
                return false;
            }
            need.bits |= found->bit;
        }
        right->needs.append(need);
    }
    right->kind = Holders;
    return true;
}

// Writes the right in the form parse reads, with operations in table order: bits 10 come out as
// "edit+read" whatever order the file used. Unset gives a null string, which parse would refuse.
QString KzCallRight::text() const
{
    switch (kind) {
    case Unset: return QString();
    case AnyUser: return QStringLiteral("any");
    case Nobody: return QStringLiteral("none");
    case Holders: break;
    }
    QStringList parts;
    for (const Need &need : needs) {
        QStringList bits;
        for (const auto &b : kRightBitWords)
            if (need.bits & b.bit)
                bits << QLatin1String(b.word);
        parts << need.className + QLatin1Char(' ') + bits.join(QLatin1Char('+'));
    }
    return parts.join(QLatin1String(" | "));
}

QString kzScopeKindName(KzScopeKind kind)
{
    for (const auto &s : kScopeWords)
        if (s.kind == kind)
            return QLatin1String(s.word);
    return QString();
}

// Matches the word exactly, including case. On failure `kind` is left untouched, so callers must
// test the result before reading it.
bool kzScopeKindFromName(const QString &name, KzScopeKind *kind)
{
    for (const auto &s : kScopeWords) {
        if (name == QLatin1String(s.word)) {
            *kind = s.kind;
            return true;
        }
    }
    return false;
}

QString KzCatalogueEntry::text(KzDialect dialect) const
{
    return dialect == KzDialect::SQLite ? accessText : sqlText;
}

KzCatalogue KzCatalogue::parse(const QString &text, const QString &sourceName)
{
    Parser parser;
    parser.source = sourceName;
    parser.run(text);
    KzCatalogue catalogue;
    catalogue.m_version = parser.version;
    catalogue.m_versionSource = sourceName;
    catalogue.m_entries.reserve(parser.entries.size());
    for (KzCatalogueEntry &e : parser.entries) {
        // The index is taken before the append, when the size equals the new entry's position, and
        // the name is read before the entry is moved from. Duplicates need no test here because
        // the parser has refused them.
        catalogue.m_index.insert(e.name, catalogue.m_entries.size());
        catalogue.m_entries.append(std::move(e));
    }
    return catalogue;
}

KzCatalogue KzCatalogue::parseAll(const QList<QPair<QString, QString>> &files)
{
    KzCatalogue all;
    for (const auto &file : files)
        all.merge(parse(file.second, file.first));
    return all;
}

// Appends in the order of `other`, so the order of merging fixes the order of entries. An error
// partway leaves the entries added so far in place; parseAll discards the whole catalogue in that
// case.
void KzCatalogue::merge(const KzCatalogue &other)
{
    if (!other.m_version.isEmpty()) {
        if (!m_version.isEmpty())
            throw KzError(QStringLiteral("查询目录版本重复：%1 与 %2").arg(m_versionSource, other.m_versionSource));
        m_version = other.m_version;
        m_versionSource = other.m_versionSource;
    }
    for (const KzCatalogueEntry &e : other.m_entries) {
        if (const KzCatalogueEntry *existing = find(e.name))
            fail(e.sourceName, e.line,
                 QStringLiteral("查询 %1 重复（%2 第 %3 行已定义）")
                     .arg(e.name, existing->sourceName)
                     .arg(existing->line));
        m_index.insert(e.name, m_entries.size());
        m_entries.append(e);
    }
}

// Returns null for an unknown name. The pointer leads into m_entries, so a later merge into this
// catalogue may invalidate it.
const KzCatalogueEntry *KzCatalogue::find(const QString &name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.cend() ? nullptr : &m_entries[*it];
}

// Appends to the current version, so it should run once and after the last merge; a second call
// would add another digest. Rights, scopes and placeholder kinds are not part of the digest, so
// changing them alone leaves the version as it was. The order of the entries does count.
void KzCatalogue::stampVersion(const QByteArray &alsoSeeded)
{
    QCryptographicHash digest(QCryptographicHash::Sha1);
    const char separator = '\0';
    for (const KzCatalogueEntry &e : std::as_const(m_entries)) {
        for (const QString *part : {&e.name, &e.sqlText, &e.accessText}) {
            digest.addData(part->toUtf8());
            // The zero byte marks where a part ends. Without it, name "ab" with text "c" and name
            // "a" with text "bc" would feed the same bytes.
            digest.addData(QByteArrayView(&separator, 1));
        }
    }
    digest.addData(alsoSeeded);
    // Keeps 12 of the 40 hex digits of the SHA-1 result, so version "7" becomes "7." followed by
    // 12 digits.
    m_version += QLatin1Char('.') + QString::fromLatin1(digest.result().toHex().left(12));
}

bool KzCatalogue::storedVersionIsCurrent(const QString &stored) const
{
    // A null QString compares equal to an empty one, so without this test a missing row would
    // match a catalogue that has no version.
    if (stored.isNull())
        return false;
    if (stored == m_version)
        return true;
    // With version "7.aaa" a stored "8.bbb" is current because its generation sorts later, while
    // "7.bbb" and "6.aaa" are not.
    return storedVersionIsLater(stored);
}

bool KzCatalogue::storedVersionIsLater(const QString &stored) const
{
    if (stored.isNull())
        return false;
    // Generations compare as text, as the stored values always have.
    const QString storedGeneration = stored.section(QLatin1Char('.'), 0, 0);
    // The generation is the part before the first dot, so the digest plays no role in the order.
    // As text "9" sorts after "10"; generations follow their numeric order only while they have
    // the same number of digits.
    const QString generation = m_version.section(QLatin1Char('.'), 0, 0);
    return storedGeneration > generation;
}

KzCatalogue KzCatalogue::parseBuiltInFiles()
{
    kzInitBuiltinResources();
    const QString folder = QStringLiteral(":/kz/catalogue");
    QList<QPair<QString, QString>> files;
    // Sorting by name gives a fixed merge order, and so a fixed digest for the same files.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            throw KzError(QStringLiteral("无法读取查询目录 %1").arg(name));
        files.append({name, QString::fromUtf8(file.readAll())});
    }
    KzCatalogue c = parseAll(files);
    // Must come before stampVersion, which would turn an empty version into a dot and a digest and
    // so hide that it is missing.
    if (c.version().isEmpty())
        throw KzError(QStringLiteral("查询目录缺少 :version"));
    // The default UI texts are reseeded with the catalogue: their files'
    // bytes, in name order, join the digest.
    QByteArray uiTexts;
    const QDir uiTextFolder(QStringLiteral(":/kz/uitexts"));
    for (const QString &name : uiTextFolder.entryList(QDir::Files, QDir::Name)) {
        QFile file(uiTextFolder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            uiTexts += name.toUtf8() + '\0' + file.readAll() + '\0';
    }
    c.stampVersion(uiTexts);
    return c;
}

const KzCatalogue &KzCatalogue::builtIn()
{
    // A static local is initialised once, even when several threads arrive together. If the
    // initialiser throws, the next call tries again. The object is const, so pointers from its
    // find stay valid until the program's static objects are destroyed.
    static const KzCatalogue catalogue = [] {
        // Straight from the resource (no copy when it is stored uncompressed).
        const QResource packed(QString::fromLatin1(kzPackedCatalogueResource));
        if (packed.isValid())
            return unpack(packed.uncompressedData());
        return parseBuiltInFiles();
    }();
    return catalogue;
}

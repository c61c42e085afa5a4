#include "common/schema/KzSchema.h"
#include "common/sql/KzCatalogue.h"
#include "common/testsupport/BuildPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The client's product sources (every module, present and future; tests and
// the kit's example module, which seeds its own names, left out), each with
// its path and text.
QList<QPair<QString, QString>> productSources()
{
    QList<QPair<QString, QString>> sources;
    QDirIterator files(kzSourcePath(QStringLiteral("client")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("/kit/example/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        sources.append({path, QString::fromUtf8(file.readAll())});
    }
    return sources;
}

// The names the client's product sources pass literally to one of `calls`,
// with the file each stands in. With `firstArgumentOnly` the literal must open the call: a query call that takes its
// name from a variable still passes literal field names after it, while a UI text may be chosen by a condition inside
// the call. A literal joined to others by `+`, or handed to a call inside the call, is a piece of a key made per kind
// of document, not a name of its own, and is left out.
QList<QPair<QString, QString>> namesPassedTo(const QString &calls, bool firstArgumentOnly = false)
{
    const QString between = firstArgumentOnly ? QStringLiteral("\\s*") : QStringLiteral("[^;]*?");
    // A plain literal (kzUiText also takes a const char *) counts only where it
    // opens the call: further in, it is a piece handed to a key-making call.
    const QRegularExpression use(
        QStringLiteral("(?:%1)\\s*\\((?:\\s*\"([A-Za-z0-9_]+)\"|%2(QStringLiteral\\()\"([A-Za-z0-9_]+)\")")
            .arg(calls, between));
    QList<QPair<QString, QString>> found;
    for (const auto &[path, source] : productSources()) {
        for (const QRegularExpressionMatch &m : use.globalMatch(source)) {
            const bool wrapped = m.capturedStart(2) >= 0;
            const int keyGroup = wrapped ? 3 : 1;
            const qsizetype lineStart = source.lastIndexOf(u'\n', m.capturedStart(0)) + 1;
            if (source.mid(lineStart, m.capturedStart(0) - lineStart).contains(QLatin1String("//")))
                continue; // an example in a comment
            const qsizetype literalStart = wrapped ? m.capturedStart(2) : m.capturedStart(1) - 1;
            qsizetype end = literalStart;
            while (end > 0 && source.at(end - 1).isSpace())
                --end;
            const QString before = source.left(end);
            const qsizetype callParen = m.capturedStart(0) + m.captured(0).indexOf(u'(');
            const bool innerCall = before.endsWith(u'(') && before.size() - 1 > callParen;
            const bool joinedBefore = innerCall || before.endsWith(u'+');
            const bool joinedAfter = source.mid(m.capturedEnd(keyGroup) + (wrapped ? 2 : 1)).trimmed().startsWith(u'+');
            if (joinedBefore || joinedAfter)
                continue;
            found.append({m.captured(keyGroup), path.section(u'/', -2)});
        }
    }
    return found;
}

} // namespace

// Every caption and message of the client comes from the UI texts, so a key
// that the code names but the default texts lack shows up as an empty caption
// or a miss message at run time.
TEST(UiTextKeys, EveryKeyTheClientNamesHasADefaultText)
{
    QSet<QString> known;
    for (const KzUiText &t : kzDefaultUiTexts())
        known.insert(t.key.toLower());

    const auto named = namesPassedTo(QStringLiteral("kzUiText|GetCustomValue|SetCustomValue|GetCustomFieldValue"));
    EXPECT_FALSE(named.isEmpty()) << "the scan found no UI-text key at all: has the lookup been renamed?";
    QStringList missing;
    for (const auto &[key, file] : named)
        if (!known.contains(key.toLower()))
            missing << key + QStringLiteral(" (") + file + u')';
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

// A row's caption key (`.captionKey = "..."` in a table of commands, or
// `.captionKey = QStringLiteral("...")` in a column or tab row) is looked up
// only when the window shows its captions: a key the defaults lack leaves the
// menu item or the column heading without a text.
TEST(UiTextKeys, EveryRowsCaptionKeyHasADefaultText)
{
    QSet<QString> known;
    for (const KzUiText &t : kzDefaultUiTexts())
        known.insert(t.key.toLower());

    // A literal joined by `+` is the prefix of keys made per row, not a key.
    const QRegularExpression row(
        QStringLiteral("\\.captionKey\\s*=\\s*(?:QStringLiteral\\(\\s*)?\"([A-Za-z0-9_]+)\"(?!\\s*\\)?\\s*\\+)"));
    int rows = 0;
    QStringList missing;
    for (const auto &[path, source] : productSources()) {
        for (const QRegularExpressionMatch &m : row.globalMatch(source)) {
            ++rows;
            if (!known.contains(m.captured(1).toLower()))
                missing << m.captured(1) + QStringLiteral(" (") + path.section(u'/', -2) + u')';
        }
    }
    EXPECT_GT(rows, 0) << "the scan found no command row: has the row's field been renamed?";
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

// A query the program's catalogue lacks fails only when the call runs
// ("<name> Not Find!"); ready SQL texts (with blanks) are not names.
TEST(CatalogueNames, EveryQueryTheClientNamesIsCatalogued)
{
    const auto named = namesPassedTo(QStringLiteral("GetData|ExecSQL"), true);
    EXPECT_FALSE(named.isEmpty()) << "the scan found no query name at all: have the calls been renamed?";
    QStringList missing;
    for (const auto &[name, file] : named)
        if (!KzCatalogue::builtIn().find(name))
            missing << name + QStringLiteral(" (") + file + u')';
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

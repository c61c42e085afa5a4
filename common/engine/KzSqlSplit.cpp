#include "common/engine/KzSqlSplit.h"

#include "common/sql/KzSqlLexer.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

#include "common/types/KzError.h"

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QList<KzSqlStatement> kzSplitStatements(KzDialect dialect, const QString &sql, const QVariantList &allBinds)
{
    const QChar marker = dialect == KzDialect::PostgreSQL ? u'$' : u'?';
    QList<KzSqlStatement> out;
    QString current;
    QVariantList binds;
    // Original number -> number inside the statement (0: not used yet);
    // every read builds it, so a few markers need no allocation. A
    // statement's end clears only the numbers it used (`used`): a long
    // script with many values is not swept once per statement.
    QVarLengthArray<int, 16> renumber;
    renumber.resize(allBinds.size() + 1);
    std::fill(renumber.begin(), renumber.end(), 0);
    QVarLengthArray<int, 16> used;
    bool meaningful = false; // the piece holds more than blanks and comments

    // What stays as it is (all but the markers and the ';') is copied a
    // stretch at a time, up to where something changes: most texts are one
    // statement whose markers keep their numbers, copied in one piece.
    const qsizetype n = sql.size();
    qsizetype i = 0;
    qsizetype copied = 0; // sql before this is in current
    const auto copyTo = [&](qsizetype end) {
        if (copied == 0 && end == n && current.isEmpty())
            current = sql; // the whole text: shared, not copied
        else if (end > copied)
            current += QStringView(sql).mid(copied, end - copied);
        copied = end;
    };
    auto flush = [&] {
        if (meaningful)
            out.append(KzSqlStatement{current, binds});
        current.clear();
        binds.clear();
        for (const int number : std::as_const(used))
            renumber[number] = 0;
        used.clear();
        meaningful = false;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // A literal or a quoted name runs to its closing quote; a doubled
            // quote inside stays part of it.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            meaningful = true;
            i = qMin(j + 1, n);
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == u';') {
            copyTo(i);
            flush();
            copied = ++i;
        } else if (c == marker && i + 1 < n && isDigit(sql.at(i + 1))) {
            qsizetype j = i + 1;
            int number = 0;
            while (j < n && isDigit(sql.at(j))) {
                number = number * 10 + sql.at(j).digitValue();
                if (number > 1000000)
                    throw KzError(QStringLiteral("SQL参数编号无效！"));
                ++j;
            }
            if (number < 1 || number > allBinds.size())
                throw KzError(QStringLiteral("SQL参数%1%2没有对应的值！").arg(marker).arg(number));
            int local = renumber[number];
            if (local == 0) {
                binds.append(allBinds.at(number - 1));
                local = int(binds.size());
                renumber[number] = local;
                used.append(number);
            }
            // A marker that keeps its number stays in the stretch being copied.
            if (local != number) {
                copyTo(i);
                current += marker;
                current += QString::number(local);
                copied = j;
            }
            meaningful = true;
            i = j;
        } else {
            if (!c.isSpace())
                meaningful = true;
            ++i;
        }
    }
    copyTo(n);
    flush();
    return out;
}

bool kzIsPlainIdentifier(const QString &name)
{
    // The where-builder's rule for one unqualified name, kept short enough for
    // both databases.
    return name.size() <= 128 && KzSqlLexer::isPlainIdentifier(name, false);
}

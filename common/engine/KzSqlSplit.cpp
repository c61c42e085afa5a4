#include "common/engine/KzSqlSplit.h"

#include "common/sql/KzSqlLexer.h"

#include <QHash>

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
    current.reserve(sql.size());
    QVariantList binds;
    QHash<int, int> renumber; // original number -> number inside the statement
    bool meaningful = false;  // the piece holds more than blanks and comments

    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto flush = [&] {
        if (meaningful)
            out.append(KzSqlStatement{current, binds});
        current.clear();
        binds.clear();
        renumber.clear();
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
            const qsizetype end = qMin(j + 1, n);
            current += QStringView(sql).mid(i, end - i);
            meaningful = true;
            i = end;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            qsizetype j = i;
            while (j < n && sql.at(j) != u'\n')
                ++j;
            current += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            current += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == u';') {
            flush();
            ++i;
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
            int local = renumber.value(number, 0);
            if (local == 0) {
                binds.append(allBinds.at(number - 1));
                local = int(binds.size());
                renumber.insert(number, local);
            }
            current += marker;
            current += QString::number(local);
            meaningful = true;
            i = j;
        } else {
            current += c;
            if (!c.isSpace())
                meaningful = true;
            ++i;
        }
    }
    flush();
    return out;
}

bool kzIsPlainIdentifier(const QString &name)
{
    // The where-builder's rule for one unqualified name, kept short enough for
    // both databases.
    return name.size() <= 128 && KzSqlLexer::isPlainIdentifier(name, false);
}

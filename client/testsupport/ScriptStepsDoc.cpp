#include "ScriptStepsDoc.h"

#include <QFile>
#include <QRegularExpression>

#include "common/testsupport/BuildPaths.h"

QStringList kzDocumentedScriptVerbs(const QString &module)
{
    QFile doc(kzSourcePath(QStringLiteral("docs/scripted-runs.md")));
    if (!doc.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // "| `verb ARGS` | module | ...": the first word of the step, its module.
    static const QRegularExpression row(QStringLiteral(R"(^\| `([^` ]+)[^`]*` \| ([\w-]+) \|)"));
    QStringList verbs;
    for (const QString &line : QString::fromUtf8(doc.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = row.match(line);
        // A verb with two shapes has a row for each.
        if (m.hasMatch() && m.captured(2) == module && !verbs.contains(m.captured(1)))
            verbs << m.captured(1);
    }
    return verbs;
}

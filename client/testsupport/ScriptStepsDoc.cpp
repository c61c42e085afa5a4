#include "ScriptStepsDoc.h"

#include <QFile>
#include <QRegularExpression>

#include "common/testsupport/BuildPaths.h"

QString kzScriptStepsDocument(const QString &module)
{
    // The frame's own steps (login, command, grab, quit, idle) stand in the
    // general document of scripted runs.
    if (module == QLatin1String("frame"))
        return QStringLiteral("docs/scripted-runs.md");
    // The kit registers the steps every party window and document window
    // shares under these two module names.
    const bool kit = module == QLatin1String("party") || module == QLatin1String("documents");
    // The kit's example module lives inside the kit's folder.
    if (module == QLatin1String("example"))
        return QStringLiteral("client/kit/example/script-steps.md");
    return QStringLiteral("client/%1/script-steps.md").arg(kit ? QStringLiteral("kit") : module);
}

QStringList kzDocumentedScriptVerbs(const QString &module)
{
    QFile doc(kzSourcePath(kzScriptStepsDocument(module)));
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

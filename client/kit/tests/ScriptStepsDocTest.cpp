#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include "ScriptStepsDoc.h"
#include "client/kit/KzDocumentSteps.h"
#include "client/kit/KzPartySteps.h"
#include "client/kit/KzScriptSteps.h"
#include "common/testsupport/BuildPaths.h"

namespace {

// The kit's script-steps document (client/kit/script-steps.md) lists
// exactly the verbs the kit's shared steps register (the document editors' and the party windows'): a
// verb added, renamed or dropped on one side fails here.
TEST(ScriptStepsDoc, TheTableListsTheVerbsOfTheKitsSharedSteps)
{
    for (const QString &module : {kzDocumentStepsModule(), kzPartyStepsModule()})
        kzExpectTheDocumentListsTheRegisteredVerbs<KzScriptSteps>(module, kzAddDocumentScriptSteps,
                                                                  kzAddPartyScriptSteps);
}

// The general document of scripted runs keeps the frame's steps only: a
// module's verbs belong in the module's own document, so that a new module
// edits no shared file (a row put back into the shared table fails here).
TEST(ScriptStepsDoc, TheSharedDocumentListsTheFramesStepsOnly)
{
    const QString shared = kzScriptStepsDocument(QStringLiteral("frame"));
    QFile doc(kzSourcePath(shared));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly | QIODevice::Text)) << shared.toStdString();
    static const QRegularExpression stepRow(QStringLiteral(R"(^\| `([^` ]+)[^`]*` \| ([\w-]+) \|)"));
    QStringList others;
    for (const QString &line : QString::fromUtf8(doc.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = stepRow.match(line);
        if (m.hasMatch() && m.captured(2) != QLatin1String("frame"))
            others << m.captured(1) + QLatin1Char('/') + m.captured(2);
    }
    EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(
        kzDocumentedScriptVerbs(QStringLiteral("frame")),
        QStringList({QStringLiteral("login"), QStringLiteral("login-press"), QStringLiteral("command"),
                     QStringLiteral("grab"), QStringLiteral("quit"), QStringLiteral("idle"), QStringLiteral("windows"),
                     QStringLiteral("close"), QStringLiteral("menu"), QStringLiteral("dialog-keys")}));
}

} // namespace

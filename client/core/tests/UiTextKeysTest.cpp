#include "common/schema/KzSchema.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

// Every caption and message of the client comes from the UI texts, so a key
// that the code names but the default texts lack shows up as an empty caption
// or a miss message at run time. This reads the client's sources (every
// module, present and future) for the keys they name literally.
TEST(UiTextKeys, EveryKeyTheClientNamesHasADefaultText)
{
    QSet<QString> known;
    for (const KzUiText &t : kzDefaultUiTexts())
        known.insert(t.key.toLower());

    static const QRegularExpression use(QString::fromLatin1(
        R"re((?:kzUiText|GetCustomValue|SetCustomValue|GetCustomFieldValue)\s*\([^;]*?QStringLiteral\("([A-Za-z0-9_]+)"\))re"));
    QStringList missing;
    int named = 0;
    QDirIterator files(QStringLiteral(KZ_SOURCE_DIR "/client"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QLatin1String("/tests/")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &m : use.globalMatch(source)) {
            ++named;
            if (!known.contains(m.captured(1).toLower()))
                missing << m.captured(1) + QStringLiteral(" (") + path.section(u'/', -2) + u')';
        }
    }
    EXPECT_GT(named, 0) << "the scan found no UI-text key at all: has the lookup been renamed?";
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

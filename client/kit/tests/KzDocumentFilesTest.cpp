// What a stored document may become on disk before it is looked at: the
// stored name and body come from the database and decide neither where the
// file goes nor whether it runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "client/kit/KzDocumentFiles.h"

TEST(KzDocumentFiles, StoredNamesKeepOnlyTheirLastPartWithoutControlCharacters)
{
    const struct
    {
        const char *stored;
        const char *base;
    } cases[] = {
        {"../../.bashrc", ".bashrc"}, {"..\\..\\evil.txt", "evil.txt"},
        {"/etc/passwd", "passwd"},    {"report\nname.txt", "reportname.txt"},
        {"..", "document"},           {"", "document"},
        {"dir/", "document"},         {"报价单 '100%_x'.doc", "报价单 '100%_x'.doc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KzDocumentFiles::safeBaseName(QString::fromUtf8(c.stored)), QString::fromUtf8(c.base)) << c.stored;
}

// Long stored names are cut to 200 bytes of UTF-8 on a character boundary,
// so the file can be written, and keep their extension, so the desktop
// still knows the kind.
TEST(KzDocumentFiles, LongStoredNamesAreCutOnACharacterBoundaryKeepingTheExtension)
{
    const char32_t smile = 0x1F600;
    const QString emoji = QString::fromUcs4(&smile, 1);
    const struct
    {
        QString stored;
        int bytes;      // of the safe name
        QString suffix; // it ends with
    } cases[] = {
        {QString(300, QLatin1Char('a')) + QStringLiteral(".txt"), 200, QStringLiteral("aaa.txt")},
        {QString(150, QChar(0x6587)) + QStringLiteral(".docx"), 200,
         QString(3, QChar(0x6587)) + QStringLiteral(".docx")},
        {emoji.repeated(120) + QStringLiteral(".png"), 200, emoji + QStringLiteral(".png")},
        {QString(100, QChar(0x4E2D)) + QStringLiteral(".pdf"), 199, QStringLiteral(".pdf")},
        {QString(250, QLatin1Char('b')), 200, QStringLiteral("bbb")},
        {QString(66, QChar(0x4E2D)), 198, QString(QChar(0x4E2D))},
    };
    for (const auto &c : cases) {
        const QString safe = KzDocumentFiles::safeBaseName(c.stored);
        EXPECT_EQ(safe.toUtf8().size(), c.bytes) << c.stored.toStdString();
        EXPECT_TRUE(safe.endsWith(c.suffix)) << safe.toStdString();
        EXPECT_TRUE(c.stored.startsWith(safe.left(safe.size() - int(c.suffix.size()))));
        // No broken character: the text survives a round trip through UTF-8.
        EXPECT_EQ(QString::fromUtf8(safe.toUtf8()), safe);
    }
}

TEST(KzDocumentFiles, ProgramsScriptsAndLaunchersAreExecutableKinds)
{
    const struct
    {
        const char *name;
        QByteArray body;
        bool executable;
    } cases[] = {
        {"x.desktop", "text", true},
        {"X.SH", "", true},
        {"notes.txt", "#!/bin/sh\nrm -rf ~\n", true},
        {"picture.png",
         QByteArray("\x7f"
                    "ELF\x02\x01",
                    6),
         true},
        {"readme.txt", "[Desktop Entry]\nExec=sh\n", true},
        {"readme.txt", "plain words", false},
        {"报价.pdf", "%PDF-1.4", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KzDocumentFiles::IsExecutableKind(QString::fromUtf8(c.name), c.body), c.executable) << c.name;
}

TEST(KzDocumentFiles, ViewingWritesAnOwnerOnlyCopyInAFolderOfItsOwn)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString first = KzDocumentFiles::WriteForViewing(temp.path(), QStringLiteral("a.txt"), "one");
    const QString second = KzDocumentFiles::WriteForViewing(temp.path(), QStringLiteral("a.txt"), "two");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    EXPECT_TRUE(QFileInfo(first).absolutePath().startsWith(QDir(temp.path()).absolutePath()));
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("one"));
    EXPECT_EQ(QFile::permissions(first) & (QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(QFileInfo(first).absolutePath())
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(KzDocumentFiles::WriteForViewing(QString(), QStringLiteral("a.txt"), "x").isEmpty());
}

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

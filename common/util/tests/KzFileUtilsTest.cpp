/*
 * Runs the file, folder, settings and file-type helpers against a temporary folder in place of the
 * user's real data. The fixture points the data folder and both QSettings scopes into that folder
 * before each test, so a helper that looks up its location itself still lands there. Tests then
 * prepare files or settings and compare what the helpers return. Failure is mostly reported as an
 * empty string, or as -1 for a size, so those results are checked beside the successful ones.
 */
#include "common/util/KzFileUtils.h"
#include "common/util/KzDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Owns the temporary tree; the data folder is one level below its root, which leaves room for
// neighbours outside the data folder.
class KzFileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion here also keeps the test body from running, so nothing is written
        // without a valid temporary folder.
        ASSERT_TRUE(m_dir.isValid());
        KzDataFolder::setPath(m_dir.filePath(QStringLiteral("data")));
        ASSERT_TRUE(KzDataFolder::ensureExists());
        // QSettings::setPath affects only QSettings objects created later, so it must come before
        // any store is opened.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_dir.filePath(QStringLiteral("system")));
    }
    // The chosen path is static and would outlive the temporary folder; an empty path withdraws
    // it.
    void TearDown() override { KzDataFolder::setPath(QString()); }

    // Opens the same store that the helpers read, so the two names must match theirs. The object
    // is built directly in the caller, since QSettings cannot be copied.
    QSettings store(QSettings::Scope scope)
    {
        return QSettings(QSettings::NativeFormat, scope, QStringLiteral("KzCRM"), QStringLiteral("KzCRM"));
    }

    // Deletes the whole tree when the fixture is destroyed, which happens after TearDown.
    QTemporaryDir m_dir;
};
} // namespace

TEST_F(KzFileUtilsTest, DataFolderComesFromArgumentsThenEnvironment)
{
    // SetUp has set a path, and that would take precedence over the environment variable tested
    // next.
    KzDataFolder::setPath(QString());
    qputenv("KZ_DATA_DIR", m_dir.filePath(QStringLiteral("env")).toUtf8());
    EXPECT_EQ(KzDataFolder::path(), m_dir.filePath(QStringLiteral("env")));

    EXPECT_TRUE(KzDataFolder::setFromArguments(
        {QStringLiteral("KzClient"), QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("arg"))}));
    EXPECT_EQ(KzDataFolder::path(), m_dir.filePath(QStringLiteral("arg")));
    // The form with "=" works too, and "x/../eq" comes back cleaned as "eq".
    EXPECT_TRUE(
        KzDataFolder::setFromArguments({QStringLiteral("--data-dir=") + m_dir.filePath(QStringLiteral("x/../eq"))}));
    EXPECT_EQ(KzDataFolder::path(), m_dir.filePath(QStringLiteral("eq")));
    // An option without its value is refused and the earlier path stays in force.
    EXPECT_FALSE(KzDataFolder::setFromArguments({QStringLiteral("KzClient"), QStringLiteral("--data-dir")}));
    EXPECT_EQ(KzDataFolder::path(), m_dir.filePath(QStringLiteral("eq")));
    EXPECT_EQ(KzDataFolder::filePath(QStringLiteral("UserConfig.kz")),
              m_dir.filePath(QStringLiteral("eq/UserConfig.kz")));

    // With neither source left a built-in default applies; its location depends on the system, so
    // it is only required to be non-empty. Unsetting the variable also keeps it from reaching
    // later tests.
    KzDataFolder::setPath(QString());
    qunsetenv("KZ_DATA_DIR");
    EXPECT_FALSE(KzDataFolder::path().isEmpty());
}

TEST_F(KzFileUtilsTest, GetAppSubFolderCreatesOneLevelInsideTheDataFolder)
{
    // The trailing slash is part of the result.
    const QString expected = m_dir.filePath(QStringLiteral("data/Data")) + QLatin1Char('/');
    EXPECT_EQ(GetAppSubFolder(QStringLiteral("Data")), expected);
    EXPECT_TRUE(QDir(expected).exists());
    EXPECT_EQ(GetAppSubFolder(QStringLiteral("Data")), expected); // already there

    // Each name is empty, refers to the folder itself or its parent, or contains a separator of
    // either kind.
    for (const char *bad : {"", ".", "..", "a/b", "../x", "a\\b"})
        EXPECT_EQ(GetAppSubFolder(QString::fromLatin1(bad)), QString()) << bad;
    // "../x" taken from the data folder would have ended up here, so this shows that nothing was
    // created before the refusal.
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral("x"))).exists());

    QFile blocker(m_dir.filePath(QStringLiteral("data/File")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(GetAppSubFolder(QStringLiteral("File")), QString()); // a file, not a folder

    KzDataFolder::setPath(m_dir.filePath(QStringLiteral("missing/deeper")));
    EXPECT_EQ(GetAppSubFolder(QStringLiteral("Data")), QString()); // only one level is created
}

TEST_F(KzFileUtilsTest, FileSizeAndVersion)
{
    QFile file(m_dir.filePath(QStringLiteral("seven.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1234567");
    // Closing flushes the buffered bytes; the size is read from the disk by name.
    file.close();
    EXPECT_EQ(GetFileSizeByName(file.fileName()), 7);
    // A missing file gives -1, which keeps it distinct from an empty file of size 0. Folders and
    // an empty name give the same.
    EXPECT_EQ(GetFileSizeByName(m_dir.filePath(QStringLiteral("none.bin"))), -1);
    EXPECT_EQ(GetFileSizeByName(m_dir.path()), -1);
    EXPECT_EQ(GetFileSizeByName(QString()), -1);

    // The test program examines itself, so this text must agree with the version built into it.
    EXPECT_EQ(GetFileVersionText(QCoreApplication::applicationFilePath()), QStringLiteral("2.69.0.0"));
    EXPECT_EQ(GetFileVersionText(file.fileName()), QString());
    EXPECT_EQ(GetFileVersionText(QString()), QString());
}

TEST_F(KzFileUtilsTest, ReadRegistryStringReadsTheSettingsStore)
{
    {
        // The writers live in a block of their own because their destructors store pending changes
        // before the reads below.
        QSettings user = store(QSettings::UserScope);
        user.setValue(QStringLiteral("Software/Kz/Client/Path"), QStringLiteral("/opt/kz"));
        user.setValue(QStringLiteral("Software/Kz/Client/Default"), QStringLiteral("main"));
        QSettings system = store(QSettings::SystemScope);
        // Stored as a number, yet read back as the text "3553".
        system.setValue(QStringLiteral("Software/Kz/Port"), 3553);
    }
    EXPECT_EQ(
        ReadRegistryString(KzRegistryRoot::CurrentUser, QStringLiteral("Software\\Kz\\Client"), QStringLiteral("Path")),
        QStringLiteral("/opt/kz"));
    // Outer backslashes are ignored, and an empty value name reads the entry called "Default".
    EXPECT_EQ(ReadRegistryString(KzRegistryRoot::CurrentUser, QStringLiteral("\\Software\\Kz\\Client\\"), QString()),
              QStringLiteral("main"));
    EXPECT_EQ(ReadRegistryString(KzRegistryRoot::LocalMachine, QStringLiteral("Software/Kz"), QStringLiteral("Port")),
              QStringLiteral("3553"));
    EXPECT_EQ(
        ReadRegistryString(KzRegistryRoot::CurrentUser, QStringLiteral("Software\\Kz"), QStringLiteral("Missing")),
        QString());
}

TEST_F(KzFileUtilsTest, ServerListComesFromTheSettingsStore)
{
    // The old entry must vanish: the list is replaced, not extended.
    QStringList list{QStringLiteral("stale")};
    // Having no servers configured counts as success with an empty list.
    EXPECT_TRUE(GetSQLServerList(list));
    EXPECT_TRUE(list.isEmpty());
    {
        store(QSettings::UserScope)
            .setValue(QStringLiteral("Database/ServerList"),
                      QStringList{QStringLiteral("db1:5433"), QStringLiteral(" db2 "), QString()});
        store(QSettings::SystemScope)
            .setValue(QStringLiteral("Database/ServerList"),
                      QStringList{QStringLiteral("db2"), QStringLiteral("central")});
    }
    EXPECT_TRUE(GetSQLServerList(list));
    // User entries come before system entries. " db2 " is trimmed, the blank entry is dropped, and
    // the system's "db2" is left out as a duplicate.
    EXPECT_EQ(list, (QStringList{QStringLiteral("db1:5433"), QStringLiteral("db2"), QStringLiteral("central")}));
}

TEST_F(KzFileUtilsTest, FileTypesComeFromTheMimeDatabase)
{
    // The descriptions depend on the installed MIME database and language, so they are compared
    // with one another and not with fixed text.
    EXPECT_FALSE(GetFileTypeName(QStringLiteral(".txt")).isEmpty());
    EXPECT_EQ(GetFileTypeName(QStringLiteral(".txt")), GetFileTypeName(QStringLiteral("txt")));
    EXPECT_NE(GetFileTypeName(QStringLiteral(".pdf")), GetFileTypeName(QStringLiteral(".txt")));
    EXPECT_EQ(GetFileTypeName(QStringLiteral(".nosuchextension")), QString());
    EXPECT_EQ(GetFileTypeName(QString()), QString());

    EXPECT_EQ(GetFileIconIndex(QStringLiteral("report.pdf")), QStringLiteral("application-pdf"));
    // The folder does not exist, so the type must follow from the name alone.
    EXPECT_EQ(GetFileIconIndex(QStringLiteral("/no/such/folder/notes.txt")), QStringLiteral("text-plain"));
    EXPECT_EQ(GetFileIconIndex(QStringLiteral("blob.nosuchextension")), QStringLiteral("application-octet-stream"));
}

/*
 * Tests how the client sets up its data folder and which way it connects from what lies there. The
 * first half calls the folder functions directly on temporary directories and reads the results
 * back through SQLite or TDM_DataAccessForm. The second half starts the real client as a child
 * process and judges it by exit code, log and the files it leaves. One rule runs through both:
 * where KzData.kz exists it wins over server settings, so it may be created only in a folder that
 * is not already set up for another mode.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"
#include "common/settings/KzServerConfig.h"
#include "common/testsupport/BuildPaths.h"

namespace {

// A file that cannot be opened gives an empty array, which differs from the 32-byte hash of a file
// that is merely empty.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Gives one "name hash" entry per file, sorted by name so that two snapshots compare directly.
// Only contents count: a file rewritten with the same bytes looks unchanged, and subfolders are
// not entered.
QStringList folderState(const QString &folder)
{
    QStringList state;
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        state << fi.fileName() + QLatin1Char(' ') + QString::fromLatin1(fileHash(fi.filePath()).toHex());
    return state;
}

TEST(ClientFiles, AFreshFolderGetsItsFilesAndASecondStartChangesNothing)
{
    QTemporaryDir dir;
    // The subfolder does not exist yet, so preparing has to create the folder as well as its
    // files.
    const QString folder = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(kzPrepareClientDataFolder(folder));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("UserConfig.kz"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("KzData.kz"))));

    TKzDataBase config(KzDialect::SQLite);
    config.ConnectDB(QDir(folder).filePath(QStringLiteral("UserConfig.kz")));
    // value(0) on a missing row or column gives a default value, so an absent setting fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(config.query(QStringLiteral("select configvalue from userconfig where configname = 'ServerPort'"))
                  .rows.value(0)
                  .value(0)
                  .toString(),
              QStringLiteral("3553"));
    EXPECT_EQ(config.query(QStringLiteral("select count(*) from UISetting")).rows.value(0).value(0).toInt(), 0);
    config.DisConnectDB();

    // The embedded default starts, and its system user has an empty password.
    {
        // The inner scope destroys the data access form before the folder is hashed below, so no
        // connection of its own is open during the snapshot.
        MessageRecorder messages;
        TDM_DataAccessForm dm(folder);
        EXPECT_TRUE(dm.roadOpen());
        EXPECT_TRUE(dm.VerifyUserPassword(QString(kzSystemUserId), QStringLiteral("")));
        EXPECT_FALSE(dm.VerifyUserPassword(QString(kzSystemUserId), QStringLiteral("x")));
    }

    // Taken after the logins above, so whatever the form itself wrote is part of the baseline and
    // only the second preparation can cause a difference.
    const QStringList before = folderState(folder);
    EXPECT_FALSE(kzPrepareClientDataFolder(folder));
    EXPECT_EQ(folderState(folder), before);
}

TEST(ClientFiles, OnlyTheMissingSettingsFileIsAddedBesideOtherFiles)
{
    QTemporaryDir dir;
    // A folder set up for the local PostgreSQL mode must not gain a
    // single-user database, which would win over it.
    KzServerConfig::store(dir.filePath(QStringLiteral("ServerConfig.kz")), QStringLiteral("DBName"),
                          QStringLiteral("crm"), nullptr);
    // The result is true because UserConfig.kz was added, although KzData.kz was held back. The
    // network folder below returns false because nothing needed adding.
    EXPECT_TRUE(kzPrepareClientDataFolder(dir.path()));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("UserConfig.kz"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("KzData.kz"))));

    // A settings file alone (network mode) stays alone.
    QTemporaryDir network;
    kzCreateUserConfig(network.filePath(QStringLiteral("UserConfig.kz")));
    EXPECT_FALSE(kzPrepareClientDataFolder(network.path()));
    EXPECT_FALSE(QFileInfo::exists(network.filePath(QStringLiteral("KzData.kz"))));
}

// Server settings changed beside the single-user database do nothing; they
// are named so the start can say so. A fresh folder's own rows are not.
TEST(ClientFiles, ServerSettingsBesideTheSingleUserFileAreNamed)
{
    // Each case starts from a prepared folder, stores its rows over the defaults and lists the
    // names expected back. An empty list means there is nothing to warn about.
    const struct
    {
        const char *what;
        QList<std::pair<const char *, const char *>> rows;
        bool localDatabase;
        QStringList named;
    } cases[] = {
        {"fresh folder", {}, true, {}},
        {"server chosen",
         {{"ServerName", "crm.lan"}, {"ServerPort", "4000"}},
         true,
         {QStringLiteral("ServerName"), QStringLiteral("ServerPort")}},
        {"UDP chosen",
         {{"Protocol", "UDP"}, {"UDPPort", "3600"}},
         true,
         {QStringLiteral("Protocol"), QStringLiteral("UDPPort")}},
        {"same values typed again", {{"Protocol", "tcp"}, {"ServerName", "127.0.0.1"}}, true, {}},
        {"no single-user file", {{"ServerName", "crm.lan"}}, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(kzPrepareClientDataFolder(dir.path()));
        // Storing a row is not enough to get it named: the "same values typed again" case writes
        // two rows and still expects an empty list, with the protocol in lower case.
        for (const auto &[name, value] : c.rows)
            kzStoreUserConfig(dir.path(), QString::fromLatin1(name), QString::fromLatin1(value));
        // Preparation always puts KzData.kz into the empty folder, so this case takes it away
        // again. With no single-user file the server settings do take effect, and none may be
        // reported.
        if (!c.localDatabase) {
            ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("KzData.kz"))));
        }
        EXPECT_EQ(kzIgnoredServerSettings(dir.path()), c.named);
    }
}

TEST(ClientFiles, CheckFileNamesWhatIsMissing)
{
    QTemporaryDir dir;
    QString message;
    EXPECT_FALSE(TDM_DataAccessForm::CheckFile(dir.path(), &message));
    // The double and triple spaces belong to the expected text, which is compared exactly.
    EXPECT_EQ(message, QStringLiteral("File  UserConfig.kz   Not Found!"));
    kzCreateUserConfig(dir.filePath(QStringLiteral("UserConfig.kz")));
    EXPECT_TRUE(TDM_DataAccessForm::CheckFile(dir.path(), &message));
    // A folder that does not exist fails the same way as one without the settings file.
    EXPECT_FALSE(TDM_DataAccessForm::CheckFile(dir.filePath(QStringLiteral("missing")), &message));
}

// ------------------------------------------------------------------ the program

// Starts the client with a script that cancels the login dialog at once.
ProgramRun runClient(const QString &dataFolder, const QString &runtimeDir)
{
    const QString script = QDir(runtimeDir).filePath(QStringLiteral("quit.txt"));
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("quit\n");
    file.close();
    return runTestProgram(kzClientPath(),
                          {QStringLiteral("--data-dir"), dataFolder, QStringLiteral("--script"), script}, runtimeDir);
}

// Each test gets two fresh directories: one for the script and the instance lock, one for the
// client's data. Keeping them apart means a lock or script never shows up in a check of the data
// folder.
class ClientProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Leaves access to the owner alone (mode 0700), as is customary for a per-user runtime
        // directory on Unix.
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QTemporaryDir runtime;
    QTemporaryDir data;
};

TEST_F(ClientProgram, StartsOnAnEmptyFolderAndReachesTheLogin)
{
    const QString folder = data.filePath(QStringLiteral("kz"));
    const ProgramRun first = runClient(folder, runtime.path());
    EXPECT_EQ(first.exitCode, 0) << first.log.toStdString();
    EXPECT_TRUE(first.log.contains(QStringLiteral("KzClient: connected (mode 3)"))) << first.log.toStdString();
    EXPECT_TRUE(first.log.contains(QStringLiteral("script: quit"))) << first.log.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("UserConfig.kz"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("KzData.kz"))));

    // The baseline is taken after a complete first run, so the second start must neither announce
    // a first run nor alter a single file's contents.
    const QStringList state = folderState(folder);
    const ProgramRun second = runClient(folder, runtime.path());
    EXPECT_EQ(second.exitCode, 0) << second.log.toStdString();
    EXPECT_FALSE(second.log.contains(QStringLiteral("first run")));
    EXPECT_EQ(folderState(folder), state);
}

TEST_F(ClientProgram, SetConfigStoresARowAndSealsAccountPasswords)
{
    const QString folder = data.filePath(QStringLiteral("net"));
    // The folder does not exist before the first round, so storing a setting has to create it. The
    // second round then adds to the same UserConfig.kz.
    for (const auto &[name, value] :
         {std::pair{"ServerName", "crm.example"}, std::pair{"CommonPassword", "中转密码"}}) {
        QProcess process;
        process.start(
            kzClientPath(),
            {QStringLiteral("--data-dir"), folder, QStringLiteral("--set-config"), QString::fromLatin1(name)});
        ASSERT_TRUE(process.waitForStarted());
        // The value travels over standard input, not the command line, where other processes could
        // read it. The newline ends the value and closing the channel ends the input, so the
        // client cannot wait for more.
        process.write(QByteArray(value) + "\n");
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    // Choosing a server makes this a network folder; a KzData.kz created here would override the
    // server just set.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("KzData.kz"))));
    TKzDataBase config(KzDialect::SQLite);
    config.ConnectDB(QDir(folder).filePath(QStringLiteral("UserConfig.kz")));
    // Reads the row straight from the table, so the test sees the stored form and not one the
    // client has already opened.
    const auto value = [&](const char *name) {
        return config
            .query(QStringLiteral("select configvalue from userconfig where configname = ?1"),
                   {QString::fromLatin1(name)})
            .rows.value(0)
            .value(0)
            .toString();
    };
    EXPECT_EQ(value("ServerName"), QStringLiteral("crm.example"));
    EXPECT_TRUE(value("CommonPassword").startsWith(QStringLiteral("kzenc1:")));
    // The prefix alone would also match plain text with a marker put in front, so the readable
    // password must be absent too.
    EXPECT_FALSE(value("CommonPassword").contains(QStringLiteral("中转密码")));
}

// Setting a server where KzData.kz lies says at once, and at every start,
// that the single-user file is used instead.
TEST_F(ClientProgram, TheStartSaysWhenTheSingleUserFileWins)
{
    const QString folder = data.filePath(QStringLiteral("both"));
    // This complete run creates KzData.kz. Without it the folder would be in network mode and the
    // setting below would rightly draw no warning.
    ASSERT_EQ(runClient(folder, runtime.path()).exitCode, 0);
    QProcess set;
    set.start(kzClientPath(),
              {QStringLiteral("--data-dir"), folder, QStringLiteral("--set-config"), QStringLiteral("ServerName")});
    ASSERT_TRUE(set.waitForStarted());
    set.write("crm.example\n");
    set.closeWriteChannel();
    ASSERT_TRUE(set.waitForFinished(30000));
    // The warning is no failure: the setting is stored, the exit code stays 0 and the notice goes
    // to standard error.
    EXPECT_EQ(set.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(set.readAllStandardError()).contains(QStringLiteral("设置 ServerName 不起作用")));
    const ProgramRun r = runClient(folder, runtime.path());
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("设置 ServerName 不起作用"))) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("KzClient: connected (mode 3)"))) << r.log.toStdString();
}

TEST_F(ClientProgram, ASecondInstanceEndsSilently)
{
    // Plays the first instance by holding the lock file the client looks for in its runtime
    // directory. The lock lasts until this object is destroyed, so it covers the whole run;
    // tryLock(0) does not wait.
    QLockFile held(QDir(runtime.path()).filePath(QString::fromLatin1(kzClientInstanceName)));
    ASSERT_TRUE(held.tryLock(0));
    const QString folder = data.filePath(QStringLiteral("kz"));
    const ProgramRun run = runClient(folder, runtime.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.log.isEmpty()) << run.log.toStdString();
    // The instance check has to come before any folder preparation, or the second instance would
    // leave a new data folder behind.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ClientProgram, WithoutARoadTheProgramEndsAfterSayingWhy)
{
    // A settings file without KzData.kz leaves the server as the only way in, and port 1 is one
    // where no server is expected to answer.
    kzCreateUserConfig(data.filePath(QStringLiteral("UserConfig.kz")));
    TKzDataBase config(KzDialect::SQLite);
    config.ConnectDB(data.filePath(QStringLiteral("UserConfig.kz")));
    config.exec(QStringLiteral("update userconfig set configvalue = '1' where configname = 'ServerPort'"));
    // The connection is closed before the client starts, so the child process finds the changed
    // port and no open handle on the file.
    config.DisConnectDB();
    const ProgramRun run = runClient(data.path(), runtime.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.log.contains(QStringLiteral("无法连接到服务器！"))) << run.log.toStdString();
    // A failed connection must not fall back to creating a single-user database, which would then
    // win at every later start.
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("KzData.kz"))));
}

} // namespace

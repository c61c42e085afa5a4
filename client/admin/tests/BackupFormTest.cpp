// The backup and restore dialog on each local kind: a backup says which file
// it wrote and never reports a file it did not write; a restore asks first,
// naming the file and its time, and one that failed leaves the dialog open
// with the reason.
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

#include "AdminFixture.h"
#include "client/admin/Backup.h"
#include "client/core/DM_Connection.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"

namespace {

class BackupFormTest : public AdminClientTest
{
protected:
    // Called by the base SetUp once the login has succeeded; the dialogs work on that login's
    // connection.
    void prepareSuite() override
    {
        KzMainWindowServices::setRestored(false);
        // A successful restore asks for the program to be restarted. Counting the request instead
        // keeps the test process running and lets a test check that it came exactly once.
        KzMainWindowServices::setRestartProgram([this] { ++restarts; });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        KzMainWindowServices::setRestartProgram({});
        KzMainWindowServices::setRestored(false);
        AdminClientTest::TearDown();
    }
    // Creates and shows a dialog the caller owns. It has to be shown, because the tests tell a
    // finished action from a failed one by whether the dialog is still visible.
    std::unique_ptr<TBackupForm> open()
    {
        auto form = std::unique_ptr<TBackupForm>(CreateForm<TBackupForm>());
        form->show();
        return form;
    }
    // OK on the page, and what the user was told.
    QStringList pressOk(TBackupForm &form)
    {
        // Both lists are emptied first, so what they hold afterwards comes from this one press.
        // Only the errors are returned; a question asked on the way stays in messages.questions.
        messages.errors.clear();
        messages.questions.clear();
        form.KzButton1->click();
        QCoreApplication::processEvents();
        return messages.errors;
    }
    static QByteArray hashOf(const QString &file)
    {
        // A file that cannot be opened is recorded as a failure, and the hash is then that of no
        // bytes.
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256);
    }
    qint64 users() { return base().count(QStringLiteral("select count(*) from users")); }

    QTemporaryDir backups;
    int restarts = 0;
};

TEST_P(BackupFormTest, EveryBackupOfTheDayWritesAFileOfItsOwnAndNamesIt)
{
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        // One more user before each backup makes the contents differ, so the files can be told
        // apart by their hashes.
        kzInsertUser(base(), QStringLiteral("U-%1").arg(i), QStringLiteral("用户%1").arg(i), QString());
        auto form = open();
        form->KzEdit1->setText(backups.path());
        const QStringList told = pressOk(*form);
        const QString file = form->BackupFile();
        ASSERT_TRUE(QFileInfo(file).isFile()) << i;
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(backups.path()).absolutePath());
        EXPECT_EQ(told, QStringList{QStringLiteral("备份成功！\n备份文件：") + QDir::toNativeSeparators(file)});
        EXPECT_TRUE(form->Backed());
        EXPECT_FALSE(form->isVisible());
        files << file;
        // Only the first backup of the day has the plain dated name, for example
        // KzData2024-03-05.bak. The later ones must choose another, which the count of distinct
        // names below checks.
        if (i == 0) {
            EXPECT_EQ(QFileInfo(file).fileName(),
                      QStringLiteral("KzData") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                          + QStringLiteral(".bak"));
        }
    }
    // Three files, none written over: the first still holds its morning.
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), 3);
    // Counted in the folder as well: three distinct reported names would not show a further file
    // left behind.
    EXPECT_EQ(QDir(backups.path()).entryList({QStringLiteral("KzData*.bak")}, QDir::Files).size(), 3);
    const QByteArray first = hashOf(files[0]);
    EXPECT_NE(hashOf(files[1]), first);
}

TEST_P(BackupFormTest, ABackupThatWroteNothingSaysWhy)
{
    // Every name the day's backups may take this second and the next is
    // taken. The names carry the second the form reads its clock at: a form
    // that read a later one wrote a name left free, and goes again.
    QSet<QString> taken;
    // Puts a small file under every name a backup at the given time could choose. Names that
    // already exist are left alone, since the seconds of two attempts can overlap, but they still
    // enter the set.
    const auto take = [&](const QDateTime &when) {
        for (const QString &name : TDM_ConnectionForm::backupFileNames(backups.path(), when)) {
            QFile file(name);
            if (!file.exists() && file.open(QIODevice::WriteOnly))
                file.write("the user's own file");
            taken.insert(name);
        }
    };
    QStringList names;
    std::unique_ptr<TBackupForm> form;
    QStringList told;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QDateTime now = access->GetDateTime();
        names = TDM_ConnectionForm::backupFileNames(backups.path(), now);
        take(now);
        // The clock may tick between this reading and the form's own. Read at 10:00:00, the names
        // of :00 and :01 are taken; a form that reads :02 finds a free name, succeeds, and the
        // loop tries again.
        take(now.addSecs(1));
        form = open();
        form->KzEdit1->setText(backups.path());
        told = pressOk(*form);
        const QString written = form->BackupFile();
        // Leaves the loop when the backup was refused, the expected end, and also when the form
        // claims a name that was already taken. The second would be a file written over, and the
        // check of Backed() below then fails.
        if (!form->Backed() || written.isEmpty() || taken.contains(written))
            break;
        // The backup that slipped through is deleted, so the folder again holds only the files
        // made here.
        ASSERT_TRUE(QFile::remove(written));
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("备份时发生错误！\n备份数据库失败：备份文件 ")))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(names[0]))) << told[0].toStdString();
    EXPECT_FALSE(form->Backed());
    EXPECT_TRUE(form->BackupFile().isEmpty());
    // The file that was in the way must keep its bytes; a refusal that had already emptied it
    // would show here.
    QFile kept(names[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the user's own file"));
}

// One backup and one invalid file go through three cases: the user declines, the file is refused,
// the restore succeeds.
TEST_P(BackupFormTest, ARestoreAsksFirstAndOneThatFailedKeepsTheDialogOpenWithTheReason)
{
    // A backup, then a user added after it.
    QString backup;
    {
        auto form = open();
        form->KzEdit1->setText(backups.path());
        pressOk(*form);
        backup = form->BackupFile();
    }
    ASSERT_FALSE(backup.isEmpty());
    kzInsertUser(base(), QStringLiteral("U-LATER"), QStringLiteral("后来"), QString());
    // Counted with the later user included, so a real restore must give exactly one less.
    const qint64 before = users();
    const QString bogus = backups.filePath(QStringLiteral("bogus.bak"));
    {
        QFile f(bogus);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a backup");
    }
    // The reason is the text expected on the restore page; it is empty where nothing failed, also
    // when the user said no.
    struct Case
    {
        const char *name;
        QString file;
        KzClientMessages::Answer answer;
        bool restored;
        QString reason;
    };
    // The successful case has to come last. It removes the later user and sets the restored flag,
    // and the other two expect the count unchanged and the flag still false.
    const Case cases[] = {
        {"declined", backup, KzClientMessages::No, false, QString()},
        {"not a backup", bogus, KzClientMessages::Yes, false,
         QStringLiteral("恢复时发生错误！ 该文件不是一个有效的备份文件！")},
        {"agreed", backup, KzClientMessages::Yes, true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open();
        form->PageControl->setCurrentWidget(form->cxTabSheet2);
        form->KzEdit2->setText(c.file);
        // Set before the press, because the question is asked and answered while the click is
        // being handled.
        messages.answer = c.answer;
        const QStringList told = pressOk(*form);
        // The question names the file and when it was written.
        ASSERT_FALSE(messages.questions.isEmpty());
        const QString question = messages.questions.first();
        EXPECT_EQ(question, TBackupForm::RestoreQuestion(c.file));
        EXPECT_TRUE(question.contains(QDir::toNativeSeparators(QFileInfo(c.file).absoluteFilePath())));
        EXPECT_TRUE(question.contains(QFileInfo(c.file).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"))))
            << question.toStdString();
        EXPECT_EQ(KzMainWindowServices::Restored(), c.restored);
        if (c.restored) {
            EXPECT_EQ(told, QStringList{QStringLiteral("恢复成功！\n系统将重新启动，以使数据生效！")});
            EXPECT_FALSE(form->isVisible());
            // The counter runs over all cases, so 1 also says that the declined and the refused
            // restore asked for no restart.
            EXPECT_EQ(restarts, 1);
            EXPECT_EQ(users(), before - 1);
            continue;
        }
        // Nothing changed, and the dialog stays for another file or Cancel.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(users(), before);
        // The page shows the reason on one line, with a space where the message checked below has
        // a line break.
        EXPECT_EQ(form->RestoreResult->text(), c.reason);
        if (!c.reason.isEmpty())
            EXPECT_EQ(told, QStringList{QStringLiteral("恢复时发生错误！\n该文件不是一个有效的备份文件！")});
        else
            EXPECT_TRUE(told.isEmpty());
    }
}

// Makes the two pictures on one road only. The dialog is the same on the other, and a second run
// would write the same file names.
TEST_P(BackupFormTest, Pictures)
{
    if (!ready || GetParam() != TestRoad::LocalSqlite)
        return;
    auto form = open();
    form->KzEdit1->setText(backups.path());
    pressOk(*form);
    // A second dialog is needed because the first one closes when its backup succeeds.
    auto again = open();
    // This dialog has made no backup itself, so the result text is filled in by hand with the path
    // the first one wrote.
    again->BackupResult->setText(kzUiText(QStringLiteral("BackupForm_BackupWritten"))
                                     .replace(QLatin1String("%s"), QDir::toNativeSeparators(form->BackupFile())));
    keepPicture(*again, QStringLiteral("BackupForm-backup.png"));
    again->PageControl->setCurrentWidget(again->cxTabSheet2);
    again->KzEdit2->setText(backups.filePath(QStringLiteral("bogus.bak")));
    // Creates an empty file, enough to be refused as a backup. The temporary QFile closes it at
    // the end of the statement.
    QFile(backups.filePath(QStringLiteral("bogus.bak"))).open(QIODevice::WriteOnly);
    messages.answer = KzClientMessages::Yes;
    pressOk(*again);
    ASSERT_TRUE(again->isVisible());
    keepPicture(*again, QStringLiteral("BackupForm-restore-failed.png"));
    // The reason stays under the file box.
    EXPECT_TRUE(again->RestoreResult->isVisible());
    EXPECT_TRUE(again->RestoreResult->text().contains(QStringLiteral("该文件不是一个有效的备份文件！")));
}

INSTANTIATE_TEST_SUITE_P(Roads, BackupFormTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

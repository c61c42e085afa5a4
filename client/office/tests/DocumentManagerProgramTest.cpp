// The document window in the built KzClient, scripted, on the embedded
// database and through an application server over TCP: a folder made, a
// file imported, an oversized one refused, and a stored file with a hostile
// name opened inside a private folder that is gone after the program ended.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "OfficeProgramTest.h"
#include "TestRows.h"
#include "common/schema/KzSchema.h"

namespace {

class DocumentManagerProgram : public PlaceProgramRun
{
};

INSTANTIATE_TEST_SUITE_P(Places, DocumentManagerProgram, kOfficeProgramPlaces, programPlaceName);

void writeFile(const QString &path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'k'));
}

} // namespace

TEST_P(DocumentManagerProgram, FoldersImportsAndAHostileNameOpenedInAPrivateFolder)
{
    TestMainDb &db = place.db();
    // Stored by somebody else: a name that climbs out of any folder.
    kzInsertRow(db, QStringLiteral("Document_Folder"),
                {{QStringLiteral("Folder_ID"), QStringLiteral("HOSTILE")},
                 {QStringLiteral("Folder_Parent_ID"), QStringLiteral("ftCommon")},
                 {QStringLiteral("Folder_Name"), QStringLiteral("外来文件")},
                 {QStringLiteral("Folder_Type"), 1},
                 {QStringLiteral("Folder_Owner_User_ID"), QString(kzSystemUserId)}});
    kzInsertRow(db, QStringLiteral("Document_File"),
                {{QStringLiteral("Document_File_ID"), QStringLiteral("EVIL")},
                 {QStringLiteral("Folder_ID"), QStringLiteral("HOSTILE")},
                 {QStringLiteral("Document_File_Name"), QStringLiteral("../../.bashrc")},
                 {QStringLiteral("Document_File_Size"), 4},
                 {QStringLiteral("Document_File_Body"), QByteArray("echo")}});
    const QString small = client.file(QStringLiteral("报价单.txt"));
    const QString big = client.file(QStringLiteral("太大.bin"));
    writeFile(small, 1536);
    writeFile(big, 10276045);

    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
        QStringLiteral("command 7"),
        QStringLiteral("folder-add 项目资料"),
        QStringLiteral("folder-select 项目资料"),
        QStringLiteral("file-import ") + small,
        QStringLiteral("file-import ") + big,
        QStringLiteral("folder-select 项目资料"),
        QStringLiteral("grab documents.png"),
        QStringLiteral("folder-select 外来文件"),
        QStringLiteral("file-open ../../.bashrc"),
        QStringLiteral("quit"),
    };
    const ProgramRun run = client.run(place.path(), steps);
    const QStringList lines = ScriptedClientRun::scriptLines(run);
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 7 -> window TDocumentManagerForm"),
        QStringLiteral("script: folder-add ok"),
        QStringLiteral("script: folder-select -> 0 rows"),
        QStringLiteral("script: file-import ok"),
        QStringLiteral("script: file-import failed: 文件太大，无法导入！"),
        QStringLiteral("script: folder-select -> 1 rows"),
        QStringLiteral("script: grab documents.png"),
        QStringLiteral("script: folder-select -> 1 rows"),
        QStringLiteral("script: file-open ok"),
        QStringLiteral("script: quit"),
    };
    EXPECT_EQ(lines, expected) << run.log.toStdString();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Document_Folder where Folder_Name = '项目资料' and "
                                      "Folder_Parent_ID = 'ftMy'")),
              1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Document_File where Document_File_Size = 1536")), 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Document_File")), 2);

    // The hostile file was written as ".bashrc" into a folder of its own
    // under the client's temp folder, and that is gone after the exit.
    const QRegularExpression open(QStringLiteral("script: open (file://\\S+)"));
    const QRegularExpressionMatch m = open.match(run.log);
    ASSERT_TRUE(m.hasMatch()) << run.log.toStdString();
    const QString path = QUrl(m.captured(1)).toLocalFile();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral(".bashrc"));
    EXPECT_TRUE(path.contains(QStringLiteral("/Documents/"))) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

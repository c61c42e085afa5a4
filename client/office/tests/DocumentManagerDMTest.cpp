// The document store over real databases: sizes, rights by branch, replace,
// deletes of folders and files, folder names and the names of stored files
// when they leave the database.
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "OfficeFixture.h"
#include "common/types/KzError.h"

namespace {

class DocumentManagerDM : public OfficeFixture
{
};

INSTANTIATE_TEST_SUITE_P(Roads, DocumentManagerDM, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

TEST(DocumentManagerSizes, SizeTextsAsTheListShowsThem)
{
    const struct
    {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0"},         {512, "512"},           {1023, "1023"},      {1024, "1.00KB"},
        {1536, "1.50KB"}, {1048575, "1024.00KB"}, {2097152, "2.00MB"}, {1073741823, "1024.00MB"},
        {1073741824, ""}, {5368709120, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TDocumentManagerTemplateDMForm::SizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// 10276044 bytes are stored whole; one byte more is refused with its
// message and nothing is stored.
TEST_P(DocumentManagerDM, TheSizeLimitStoresTheLastAllowedByteAndRefusesOneMore)
{
    insertFolder(QStringLiteral("F1"), QStringLiteral("ftMy"), QStringLiteral("资料"), 0, me);
    dm->InitTreeView();
    TFolderNode *folder = node(TFolderType::ftMy, QStringLiteral("F1"));
    ASSERT_NE(folder, nullptr);

    const QString id = dm->ImportFile(folder, scratchFile(QStringLiteral("big.bin"), 10276044));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("Document_File"), QStringLiteral("Document_File_Size = 10276044")), 1);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(dlSize), QStringLiteral("9.80MB"));

    EXPECT_TRUE(dm->ImportFile(folder, scratchFile(QStringLiteral("bigger.bin"), 10276045)).isEmpty());
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("文件太大，无法导入！")});
    EXPECT_EQ(rows(QStringLiteral("Document_File")), 1);
}

// Rights of a shared folder come from the server at every check, by its
// bits; under "我的文档" and "公共文档" everything is allowed, and the owner
// browsing "我的共享" obeys the rights given to the others.
TEST_P(DocumentManagerDM, RightsFollowTheBranchAndTheStoredBits)
{
    // Mine, shared with 李四; 李四's, shared with me; each with a subfolder.
    insertFolder(QStringLiteral("MINE"), QStringLiteral("ftMy"), QStringLiteral("我的项目"), 0, me);
    insertFolder(QStringLiteral("MINE-SUB"), QStringLiteral("MINE"), QStringLiteral("子目录"), 0, me);
    insertFolder(QStringLiteral("THEIRS"), QStringLiteral("ftMy"), QStringLiteral("李四的资料"), 0, userB);
    insertFolder(QStringLiteral("THEIRS-SUB"), QStringLiteral("THEIRS"), QStringLiteral("下级"), 0, userB);
    insertFolder(QStringLiteral("COMMON"), QStringLiteral("ftCommon"), QStringLiteral("公共"), 1, userB);
    insertShare(QStringLiteral("MINE"), userB, 1);
    insertShare(QStringLiteral("THEIRS"), me, 1);
    dm->InitTreeView();

    const TFolderRight all[] = {frRead, frNew, frWrite, frDelete};
    const struct
    {
        int bits;
        bool read, add, write, del;
    } cases[] = {
        {1, true, false, false, false}, {3, true, true, false, false}, {5, true, false, true, false},
        {9, true, false, false, true},  {15, true, true, true, true},  {0, false, false, false, false},
    };
    for (const auto &c : cases) {
        db().exec(QStringLiteral("update Document_ShareInfo set ShareType = %1").arg(c.bits));
        const bool expected[] = {c.read, c.add, c.write, c.del};
        // The tree was built once: each check asks the server anew.
        for (const auto &[branch, id] : {std::pair{TFolderType::ftShare, QStringLiteral("THEIRS")},
                                         std::pair{TFolderType::ftShare, QStringLiteral("THEIRS-SUB")},
                                         std::pair{TFolderType::ftMyShare, QStringLiteral("MINE")},
                                         std::pair{TFolderType::ftMyShare, QStringLiteral("MINE-SUB")}}) {
            for (int r = 0; r < 4; ++r) {
                TFolderNode *n = node(branch, id);
                if (!n) {
                    // Rights emptied: the folder left "我的共享".
                    EXPECT_EQ(c.bits, 0);
                    continue;
                }
                EXPECT_EQ(dm->CheckFolderRight(all[r], n, false), expected[r])
                    << "bits " << c.bits << " " << id.toStdString() << " right " << all[r];
            }
        }
        for (TFolderRight r : all) {
            EXPECT_TRUE(dm->CheckFolderRight(r, node(TFolderType::ftMy, QStringLiteral("MINE")), false));
            EXPECT_TRUE(dm->CheckFolderRight(r, node(TFolderType::ftMy, QStringLiteral("MINE-SUB")), false));
            EXPECT_TRUE(dm->CheckFolderRight(r, node(TFolderType::ftCommon, QStringLiteral("COMMON")), false));
        }
        if (c.bits == 0)
            dm->InitTreeView();
    }

    // A refused command says so and changes nothing.
    db().exec(QStringLiteral("update Document_ShareInfo set ShareType = 1"));
    messages.errors.clear();
    EXPECT_FALSE(dm->SaveNewFolder(node(TFolderType::ftShare, QStringLiteral("THEIRS")), QStringLiteral("新的")));
    EXPECT_TRUE(
        dm->ImportFile(node(TFolderType::ftMyShare, QStringLiteral("MINE")), scratchFile(QStringLiteral("a.txt"), 3))
            .isEmpty());
    EXPECT_EQ(messages.errors, QStringList(2, QStringLiteral("你没有使用操作的权限！")));
    EXPECT_EQ(rows(QStringLiteral("Document_Folder")), 5);
    EXPECT_EQ(rows(QStringLiteral("Document_File")), 0);
    // Under "我的文档" the owner may.
    EXPECT_FALSE(
        dm->ImportFile(node(TFolderType::ftMy, QStringLiteral("MINE")), scratchFile(QStringLiteral("a.txt"), 3))
            .isEmpty());
}

// Replacing keeps the stored id, creator and creation time; replacing a file
// another user deleted meanwhile fails with a conflict and stores nothing.
TEST_P(DocumentManagerDM, ReplaceKeepsTheRowAndAForeignDeleteIsAConflict)
{
    insertFolder(QStringLiteral("F1"), QStringLiteral("ftMy"), QStringLiteral("资料"), 0, me);
    kzInsertRow(db(), QStringLiteral("Document_File"),
                {{QStringLiteral("Document_File_ID"), QStringLiteral("OLD")},
                 {QStringLiteral("Folder_ID"), QStringLiteral("F1")},
                 {QStringLiteral("Document_File_Name"), QStringLiteral("报告.txt")},
                 {QStringLiteral("Document_File_Create_ID"), userB},
                 {QStringLiteral("Document_CreateTime"), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))},
                 {QStringLiteral("Document_File_Size"), 3},
                 {QStringLiteral("Document_File_Body"), QByteArray("old")}});
    dm->InitTreeView();
    TFolderNode *folder = node(TFolderType::ftMy, QStringLiteral("F1"));
    dm->ShowFileList(folder);

    const QString path = scratchFile(QStringLiteral("报告.txt"), 1536);
    messages.answer = KzClientMessages::Yes;
    EXPECT_EQ(dm->ImportFile(folder, path), QStringLiteral("OLD"));
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("该文件已存在!是否替换?")});
    EXPECT_EQ(rows(QStringLiteral("Document_File")), 1);
    EXPECT_EQ(
        rows(QStringLiteral("Document_File"),
             QStringLiteral("Document_File_ID = 'OLD' and Document_File_Size = 1536 and Document_File_Create_ID = "
                            "'U-B'")),
        1);
    EXPECT_EQ(rows(QStringLiteral("Document_File"),
                   QStringLiteral("Document_CreateTime is not null and "
                                  "Document_ModifyTime is not null")),
              1);
    EXPECT_EQ(list->topLevelItem(0)->text(dlSize), QStringLiteral("1.50KB"));

    // Another session deletes it between the question and the save.
    messages.questions.clear();
    KzClientMessages::setQuestionHook([this](const QString &, const QString &) {
        db().exec(QStringLiteral("delete from Document_File"));
        return KzClientMessages::Yes;
    });
    QString error;
    try {
        dm->ImportFile(folder, path);
    } catch (const KzError &e) {
        error = e.message();
    }
    KzClientMessages::setQuestionHook({});
    EXPECT_EQ(error, QStringLiteral("该文件已被其他用户删除，无法替换！"));
    EXPECT_EQ(rows(QStringLiteral("Document_File")), 0);
    // The list shows what the database holds.
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

// A folder delete takes the subtree as the database holds it at the delete,
// with a subfolder another session made after the tree was read, their files
// and share rows; links of other modules to those files stay. A file delete
// takes its links in the four link tables and leaves the service case's.
TEST_P(DocumentManagerDM, DeletesTakeTheWholeSubtreeAndTheFileLinks)
{
    insertFolder(QStringLiteral("A"), QStringLiteral("ftMy"), QStringLiteral("甲"), 0, me);
    insertFolder(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("甲一"), 0, me);
    insertFolder(QStringLiteral("KEEP"), QStringLiteral("ftMy"), QStringLiteral("乙"), 0, me);
    insertFile(QStringLiteral("FA"), QStringLiteral("A"), QStringLiteral("a.txt"), "a");
    insertFile(QStringLiteral("FK"), QStringLiteral("KEEP"), QStringLiteral("k.txt"), "k");
    insertShare(QStringLiteral("A"), userB, 15);
    dm->InitTreeView();
    // Made by another session after the tree was read.
    insertFolder(QStringLiteral("A1X"), QStringLiteral("A1"), QStringLiteral("新来的"), 0, me);
    insertFile(QStringLiteral("FX"), QStringLiteral("A1X"), QStringLiteral("x.txt"), "x");
    kzInsertRow(db(), QStringLiteral("Service_Document_List"),
                {{QStringLiteral("Service_Document_List_ID"), QStringLiteral("S1")},
                 {QStringLiteral("Document_ID"), QStringLiteral("FX")}});

    ASSERT_TRUE(dm->DeleteFolder(node(TFolderType::ftMy, QStringLiteral("A")), false));
    EXPECT_EQ(rows(QStringLiteral("Document_Folder")), 1);
    EXPECT_EQ(rows(QStringLiteral("Document_File")), 1);
    EXPECT_EQ(rows(QStringLiteral("Document_ShareInfo")), 0);
    EXPECT_EQ(rows(QStringLiteral("Service_Document_List")), 1);
    EXPECT_TRUE(dm->nodesOf(QStringLiteral("A")).isEmpty());
    EXPECT_TRUE(dm->nodesOf(QStringLiteral("A1")).isEmpty());

    const struct
    {
        const char *table, *key;
    } links[] = {{"Cust_Document_List", "Cust_Document_List_ID"},
                 {"Project_Document_List", "Project_Document_List_ID"},
                 {"Channel_DocumentList", "Channel_DocumentList_ID"},
                 {"Contract_DocumentList", "Contract_DocumentList_ID"},
                 {"Service_Document_List", "Service_Document_List_ID"}};
    for (const auto &l : links)
        kzInsertRow(db(), QString::fromLatin1(l.table),
                    {{QString::fromLatin1(l.key), QStringLiteral("L-") + QString::fromLatin1(l.table)},
                     {QStringLiteral("Document_ID"), QStringLiteral("FK")}});
    ASSERT_TRUE(dm->DeleteFile(QStringLiteral("FK"), false));
    EXPECT_EQ(rows(QStringLiteral("Document_File")), 0);
    for (const auto &l : links)
        EXPECT_EQ(rows(QString::fromLatin1(l.table), QStringLiteral("Document_ID = 'FK'")),
                  QString::fromLatin1(l.table) == QStringLiteral("Service_Document_List") ? 1 : 0)
            << l.table;
}

// Folder names: trimmed, never empty, unique among the user's own folders of
// a parent, and among all common folders of a parent whoever owns them.
TEST_P(DocumentManagerDM, FolderNamesAreTrimmedNonEmptyAndUniqueUnderTheirParent)
{
    insertFolder(QStringLiteral("C-B"), QStringLiteral("ftCommon"), QStringLiteral("公共资料"), 1, userB);
    insertFolder(QStringLiteral("B-OWN"), QStringLiteral("ftMy"), QStringLiteral("合同"), 0, userB);
    dm->InitTreeView();
    TFolderNode *my = dm->branchNode(TFolderType::ftMy);
    TFolderNode *common = dm->branchNode(TFolderType::ftCommon);
    const struct
    {
        TFolderNode *parent;
        const char *name;
        const char *error; // "" when stored
    } cases[] = {
        {my, "", "名称不能为空！"},
        {my, "   ", "名称不能为空！"},
        {my, "  合同  ", ""},             // 李四's "合同" is not mine
        {my, "合同", "该名称已经存在！"}, // now it is
        {common, "公共资料", "该名称已经存在！"},
        {common, " 新公共 ", ""},
    };
    for (const auto &c : cases) {
        messages.errors.clear();
        const bool stored = dm->SaveNewFolder(c.parent, QString::fromUtf8(c.name));
        EXPECT_EQ(stored, QString::fromUtf8(c.error).isEmpty()) << c.name;
        EXPECT_EQ(messages.errors.join(QString()), QString::fromUtf8(c.error)) << c.name;
    }
    EXPECT_EQ(rows(QStringLiteral("Document_Folder"),
                   QStringLiteral("Folder_Name = '合同' and Folder_Parent_ID = "
                                  "'ftMy'")),
              2);
    EXPECT_EQ(rows(QStringLiteral("Document_Folder"), QStringLiteral("Folder_Name = '新公共' and Folder_Type = 1")), 1);
    // A top-level own folder is stored under "ftMy" and shows again after a rebuild.
    dm->InitTreeView();
    EXPECT_NE(dm->findNode(QStringLiteral("合同")), nullptr);
    EXPECT_NE(dm->findNode(QStringLiteral("新公共")), nullptr);
}

// Stored names that try to leave the private folder, hide their kind or run
// something: opened as a safe name inside a fresh owner-only folder, or
// refused; the stored row is never changed.
TEST_P(DocumentManagerDM, HostileStoredNamesOpenSafelyOrAreRefused)
{
    insertFolder(QStringLiteral("F1"), QStringLiteral("ftMy"), QStringLiteral("资料"), 0, me);
    // 300 bytes of UTF-8 in 99 characters (the column holds 255 characters).
    const QString longName = QString(95, QChar(0x4E2D)) + QStringLiteral(".txt");
    const struct
    {
        QString stored;
        QString opened; // "" when refused
        QString error;
    } cases[] = {
        {QStringLiteral("../../x"), QStringLiteral("x"), QString()},
        {QStringLiteral("/abs/x"), QStringLiteral("x"), QString()},
        {QStringLiteral("a\\b.txt"), QStringLiteral("b.txt"), QString()},
        {QStringLiteral("ab\ncd\x1b.txt"), QStringLiteral("abcd.txt"), QString()},
        {QStringLiteral("evil\u202Etxt.sh"), QString(), QStringLiteral("CustomerForm_DocumentNotSafe")},
        {QStringLiteral("run.sh"), QString(), QStringLiteral("CustomerForm_DocumentNotSafe")},
        {QStringLiteral("x.desktop"), QString(), QStringLiteral("CustomerForm_DocumentNotSafe")},
        {QStringLiteral(""), QString(), QStringLiteral("名称不能为空！")},
        {QStringLiteral("   "), QString(), QStringLiteral("名称不能为空！")},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString id = QStringLiteral("FILE%1").arg(++n);
        insertFile(id, QStringLiteral("F1"), c.stored, "body");
        opened.clear();
        QString error;
        try {
            dm->OpenFile(id);
        } catch (const KzError &e) {
            error = e.message();
        }
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << c.stored.toStdString();
            const QString expected = c.error.startsWith(QStringLiteral("CustomerForm_"))
                ? kzUiText(c.error).arg(KzDocumentFiles::safeBaseName(c.stored))
                : c.error;
            EXPECT_EQ(error, expected) << c.stored.toStdString();
        } else {
            ASSERT_EQ(opened.size(), 1) << c.stored.toStdString() << error.toStdString();
            const QFileInfo file(opened.first());
            EXPECT_EQ(file.fileName(), c.opened);
            EXPECT_TRUE(file.absolutePath().startsWith(QDir(DM_ClientForm->GetTempDir()).absolutePath()));
            EXPECT_EQ(QFile::permissions(file.absolutePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        }
        EXPECT_EQ(rows(QStringLiteral("Document_File"),
                       QStringLiteral("Document_File_ID = %1 and Document_File_Name = %2").arg(db().p(1), db().p(2)),
                       {id, c.stored}),
                  1)
            << c.stored.toStdString();
    }
    ASSERT_EQ(longName.toUtf8().size(), 289);
    // A name of nearly 300 bytes is cut on a character boundary, keeping its kind.
    insertFile(QStringLiteral("LONG"), QStringLiteral("F1"), longName, "body");
    opened.clear();
    dm->OpenFile(QStringLiteral("LONG"));
    ASSERT_EQ(opened.size(), 1);
    const QString base = QFileInfo(opened.first()).fileName();
    EXPECT_LE(base.toUtf8().size(), 200);
    EXPECT_TRUE(base.endsWith(QStringLiteral(".txt")));
}

// The documents of the current customer on a local SQLite file and on the
// throwaway PostgreSQL: attaching a file of the store, opening one (only the
// stored name's last part, in the user's own folder, never a program), and
// detaching one by the kind of its link.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "CustomerDetailFixture.h"
#include "FaceRecorders.h"
#include "client/faces/KzDocumentServices.h"
#include "client/kit/KzDocumentFiles.h"
#include "common/types/KzError.h"

namespace {

// Drives the document commands of a customer module end to end: each test inserts rows straight
// into the database, opens the module, loads the document list, moves the current row with Locate,
// and runs one command on it. Two outside parts are replaced by recorders, the file picker and the
// program opener, so a test sets their answers beforehand and reads afterwards what was asked of
// them. Results are checked on two sides, the in-memory list and the tables or files on disk. Rows
// have to be inserted before the list is loaded, and the recorders installed before a command
// runs.
class CustomerDocumentCommandsTest : public CustomerDetailTest
{
protected:
    void SetUp() override
    {
        // The base part goes first because it provides the client. Without one the recorders are
        // not installed, and documents stays null.
        CustomerDetailTest::SetUp();
        if (!client)
            return;
        documents = std::make_unique<KzDocumentRecording>();
        // The lambda captures this and reads openerAnswer at each call, so a test can change the
        // answer midway. Nothing is really launched.
        KzDocumentFiles::setOpener([this](const QUrl &url) {
            opened << url;
            return openerAnswer;
        });
        tab = ctsDocument;
    }
    void TearDown() override
    {
        // The opener holds a pointer to this fixture, so it is replaced before the fixture goes
        // away. This also runs after an early return of SetUp, where resetting the null documents
        // does nothing.
        KzDocumentFiles::setOpener({});
        documents.reset();
        CustomerDetailTest::TearDown();
    }

    void file(const QString &id, const QString &name, const QByteArray &body = QByteArray("hello"))
    {
        // The size column is computed from the body, so the two cannot disagree; a body of 1536
        // bytes is stored with size 1536.
        insert(QStringLiteral("Document_File"),
               {{QStringLiteral("Document_File_ID"), id},
                {QStringLiteral("Document_File_Name"), name},
                {QStringLiteral("Document_File_Size"), int(body.size())},
                {QStringLiteral("Document_File_Create_ID"), QString(kzSystemUserId)},
                {QStringLiteral("Document_File_Body"), body}});
    }
    // The file attached to the customer C-ONE, to its project P-1 or to its
    // contract CT-1 (link key: the file's ID and "-L").
    void attach(const QString &fileId, const QString &table, const QString &linkKey, const QString &ownerKey,
                const QString &owner)
    {
        // File D-CUST gets the link key D-CUST-L. The deletion test builds its queries on this
        // pattern, so both have to change together.
        insert(table,
               {{linkKey, fileId + QStringLiteral("-L")}, {ownerKey, owner}, {QStringLiteral("Document_ID"), fileId}});
    }
    // C-ONE with one document of each link kind, its list loaded.
    TCustomerManagerDMForm *customerWithDocuments()
    {
        // The project and the contract both carry Cust_ID C-ONE; that is what ties their documents
        // to this customer, although the links sit in three different tables. The loaded list has
        // three rows: D-CUST, D-PROJ and D-CONT.
        customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
        insert(QStringLiteral("Project"),
               {{QStringLiteral("Project_ID"), QStringLiteral("P-1")},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")}});
        insert(QStringLiteral("Contract"),
               {{QStringLiteral("Contract_ID"), QStringLiteral("CT-1")},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")}});
        file(QStringLiteral("D-CUST"), QStringLiteral("客户.doc"));
        file(QStringLiteral("D-PROJ"), QStringLiteral("项目.doc"));
        file(QStringLiteral("D-CONT"), QStringLiteral("合同.doc"));
        attach(QStringLiteral("D-CUST"), QStringLiteral("Cust_Document_List"), QStringLiteral("Cust_Document_List_ID"),
               QStringLiteral("Cust_ID"), QStringLiteral("C-ONE"));
        attach(QStringLiteral("D-PROJ"), QStringLiteral("Project_Document_List"),
               QStringLiteral("Project_Document_List_ID"), QStringLiteral("Project_ID"), QStringLiteral("P-1"));
        attach(QStringLiteral("D-CONT"), QStringLiteral("Contract_DocumentList"),
               QStringLiteral("Contract_DocumentList_ID"), QStringLiteral("Contract_ID"), QStringLiteral("CT-1"));
        TCustomerManagerDMForm *dm = openModule();
        dm->GetDetailData(ctsDocument);
        return dm;
    }
    // Asks the database directly, so a check with it doesn't depend on what the in-memory list
    // claims.
    qint64 count(const QString &sql) { return folder.db->count(sql); }
    // The name is appended without a separator, so this relies on GetTempDir ending with one.
    QString documentsFolder() const { return client->GetTempDir() + QStringLiteral("Documents"); }

    // One entry for each call of the opener, in order. Tests clear it before a command whose calls
    // they count.
    QList<QUrl> opened;
    bool openerAnswer = true;
    std::unique_ptr<KzDocumentRecording> documents;
};

// Goes through the picker's answers in turn: empty, an ID with no stored file, a real file, and
// finally a module with no customer.
TEST_P(CustomerDocumentCommandsTest, AChosenFileIsAttachedToTheCustomerAndListedAsSaved)
{
    TCustomerManagerDMForm *dm = customerWithDocuments();
    file(QStringLiteral("D-NEW"), QStringLiteral("新文件.xls"), QByteArray(1536, 'x'));
    KzDocumentServicesRecorder &picker = documents->recorder;

    // Nothing chosen, then a file that no longer exists: nothing attached.
    for (const QString &answer : {QString(), QStringLiteral("D-GONE")}) {
        picker.answer = answer;
        dm->NewDocument();
    }
    // Both rounds reached the picker, so it was its answer that stopped the attaching, not an
    // earlier exit.
    EXPECT_EQ(picker.calls.size(), 2);
    // The one link is D-CUST-L; the other two documents of the list are linked in the project and
    // contract tables.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Document_List")), 1);
    EXPECT_EQ(dm->DocumentDataSet.RecordCount(), 3);

    picker.answer = QStringLiteral("D-NEW");
    dm->NewDocument();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Document_List where Cust_ID = 'C-ONE' and "
                                   "Document_ID = 'D-NEW'")),
              1);
    KzDataSet &ds = dm->DocumentDataSet;
    EXPECT_EQ(ds.ChangeCount(), 0) << "nothing of the list is left to be saved";
    // This looks at the row before any reload. The picker only returned an ID, so name, size and
    // user have to be filled in by the command itself.
    ASSERT_TRUE(ds.Locate(QStringLiteral("Document_ID"), QStringLiteral("D-NEW")));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Document_File_Name")).AsString(), QStringLiteral("新文件.xls"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Document_File_Size")).Value().toInt(), 1536);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("User_Name")).AsString(), QStringLiteral("admin"));
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("Cust_Document_List_ID")).AsString().isEmpty());

    // The reloaded list shows it as the customer's own document.
    dm->GetDetailData(ctsDocument);
    ASSERT_TRUE(ds.Locate(QStringLiteral("Document_ID"), QStringLiteral("D-NEW")));
    // The three documents of the setup plus D-NEW; a row added twice would give five.
    EXPECT_EQ(ds.RecordCount(), 4);

    // Without customers the picker is not shown.
    picker.calls.clear();
    // Only the in-memory customers are emptied; the database still has C-ONE.
    dm->CustomerDataSet.EmptyDataSet();
    dm->NewDocument();
    EXPECT_TRUE(picker.calls.isEmpty());
}

TEST_P(CustomerDocumentCommandsTest, AViewedDocumentIsWrittenUnderItsBaseNameIntoTheUsersOwnFolder)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    // Each stored name is paired with the file name expected on disk. Both slash kinds separate
    // folders, line breaks are dropped, and a name of which nothing usable remains, such as "..",
    // becomes "document". U+202E reverses the text after it on screen, so the last name would be
    // shown as "aexe.txt" although it ends in .exe.
    const struct
    {
        const char *stored;
        const char *written;
    } cases[] = {
        {"报价.pdf", "报价.pdf"},
        {"../../.bashrc", ".bashrc"},
        {"C:\\Users\\x\\..\\合同.doc", "合同.doc"},
        {"第一行\n第二行\r.txt", "第一行第二行.txt"},
        {"..", "document"},
        {"a\u202Etxt.exe", "atxt.exe"}, // refused below: the override is gone, the kind shows
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString id = QStringLiteral("D-%1").arg(++n);
        // The number in the body differs per case, so reading it back shows that the file came
        // from the current row and not from a neighbour.
        file(id, QString::fromUtf8(c.stored), QByteArray("内容 ") + QByteArray::number(n));
        attach(id, QStringLiteral("Cust_Document_List"), QStringLiteral("Cust_Document_List_ID"),
               QStringLiteral("Cust_ID"), QStringLiteral("C-ONE"));
    }
    TCustomerManagerDMForm *dm = openModule();
    dm->GetDetailData(ctsDocument);
    const QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // Numbers restart at 1 and follow the same array, so D-3 here is the third case inserted
        // above.
        const QString id = QStringLiteral("D-%1").arg(++n);
        ASSERT_TRUE(dm->DocumentDataSet.Locate(QStringLiteral("Document_ID"), id));
        opened.clear();
        if (QString::fromUtf8(c.written).endsWith(QStringLiteral(".exe"))) {
            try {
                dm->ViewDocument();
                // Reached only if nothing was thrown. It records a failure without throwing, so
                // the handler below doesn't swallow it.
                ADD_FAILURE() << "opened";
            } catch (const KzError &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("“%1”").arg(QString::fromUtf8(c.written))))
                    << e.message().toStdString();
            }
            EXPECT_TRUE(opened.isEmpty());
            continue;
        }
        dm->ViewDocument();
        ASSERT_EQ(opened.size(), 1);
        ASSERT_TRUE(opened[0].isLocalFile());
        // The expected path is Documents, one folder for this copy, then the file; hence the
        // parent of the parent is compared below.
        const QFileInfo info(opened[0].toLocalFile());
        EXPECT_EQ(info.fileName(), QString::fromUtf8(c.written));
        // Inside a folder of its own under the client's temporary folder.
        EXPECT_EQ(QFileInfo(info.absolutePath()).absolutePath(), QFileInfo(documentsFolder()).absoluteFilePath());
        QFile written(info.absoluteFilePath());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("内容 ") + QByteArray::number(n));
        // Qt may report the current user's rights besides the owner's, so those read and write
        // bits are masked out. An execute bit, or one for group or others, still fails the
        // comparison.
        EXPECT_EQ(written.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnlyFile);
        const QFileDevice::Permissions folderPermissions = QFile::permissions(info.absolutePath());
        // Only group and other rights are tested here; the owner's own rights on the folder are
        // left open.
        EXPECT_EQ(folderPermissions
                      & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions());
    }
    // Nothing landed outside the folder (the "../../" name above).
    EXPECT_FALSE(QFile::exists(QDir(client->GetTempDir()).filePath(QStringLiteral("../../.bashrc"))));
    // Joined to a copy's folder, Documents/X, the name "../../.bashrc" would resolve to the
    // temporary folder itself, so that place is checked as well.
    EXPECT_FALSE(QFile::exists(QDir(client->GetTempDir()).filePath(QStringLiteral(".bashrc"))));

    // Viewing the same document twice writes a second copy beside the first.
    ASSERT_TRUE(dm->DocumentDataSet.Locate(QStringLiteral("Document_ID"), QStringLiteral("D-1")));
    opened.clear();
    dm->ViewDocument();
    dm->ViewDocument();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened[0], opened[1]);

    // No program takes the file: the user is told.
    openerAnswer = false;
    // The current row is still D-1, so the message has to quote its name, 报价.pdf.
    try {
        dm->ViewDocument();
        ADD_FAILURE() << "no error";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("没有找到可以打开文件“报价.pdf”的程序！"));
    }
}

TEST_P(CustomerDocumentCommandsTest, ProgramsScriptsAndLaunchersAreNeverOpened)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    // Some cases show their kind by the name, including upper case as in .SH. Others have a
    // harmless name, and only the body gives them away: 说明.txt has a blank line before its desktop
    // entry, and notes starts with "#!". The ELF literal is split because the E would otherwise be
    // read as a further hex digit of \x7f.
    const struct
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"x.desktop", "[Desktop Entry]\nExec=xterm\n"},
        {"说明.txt", "\n[Desktop Entry]\nType=Application\nExec=sh\n"},
        {"安装.SH", "echo hi\n"},
        {"run.py", "print(1)\n"},
        {"readme.txt",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01",
                    7)},
        {"notes", "#!/bin/sh\nrm -rf ~\n"},
        {"tool.AppImage", "AI"},
        {"setup.exe", "MZ"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString id = QStringLiteral("D-%1").arg(++n);
        file(id, QString::fromUtf8(c.name), c.body);
        attach(id, QStringLiteral("Cust_Document_List"), QStringLiteral("Cust_Document_List_ID"),
               QStringLiteral("Cust_ID"), QStringLiteral("C-ONE"));
    }
    TCustomerManagerDMForm *dm = openModule();
    dm->GetDetailData(ctsDocument);
    n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dm->DocumentDataSet.Locate(QStringLiteral("Document_ID"), QStringLiteral("D-%1").arg(++n)));
        try {
            dm->ViewDocument();
            ADD_FAILURE() << "opened";
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("文件“%1”是可执行的程序、脚本或启动器，为安全起见不能直接打开。")
                          .arg(QString::fromUtf8(c.name)));
        }
    }
    // The list is never cleared in the loop, so this covers all the cases at once.
    EXPECT_TRUE(opened.isEmpty());
    // The refusal has to come before the copy is written. A folder that doesn't exist also gives
    // an empty listing, so it need not have been created.
    EXPECT_TRUE(QDir(documentsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "nothing was written";
}

TEST_P(CustomerDocumentCommandsTest, DeletingDetachesByTheLinkKindAndKeepsTheStoredFile)
{
    const struct
    {
        const char *doc;
        const char *table;
        const char *key;
    } cases[] = {
        {"D-CUST", "Cust_Document_List", "Cust_Document_List_ID"},
        {"D-PROJ", "Project_Document_List", "Project_Document_List_ID"},
        {"D-CONT", "Contract_DocumentList", "Contract_DocumentList_ID"},
    };
    TCustomerManagerDMForm *dm = customerWithDocuments();
    KzDataSet &ds = dm->DocumentDataSet;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.doc);
        // For D-PROJ this counts the rows of Project_Document_List whose key is D-PROJ-L: 1 while
        // attached, 0 once detached.
        const QString links =
            QStringLiteral("select count(*) from %1 where %2 = '%3-L'")
                .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.key), QString::fromLatin1(c.doc));
        ASSERT_TRUE(ds.Locate(QStringLiteral("Document_ID"), QString::fromLatin1(c.doc)));
        // Answering No comes first, so the same row can then be deleted with Yes.
        messages.answer = KzClientMessages::No;
        dm->DeleteDocument();
        EXPECT_EQ(count(links), 1);
        // Besides checking that the row is still there, this makes it the current row for the
        // deletion that follows.
        EXPECT_TRUE(ds.Locate(QStringLiteral("Document_ID"), QString::fromLatin1(c.doc)));

        messages.answer = KzClientMessages::Yes;
        dm->DeleteDocument();
        EXPECT_EQ(count(links), 0);
        EXPECT_FALSE(ds.Locate(QStringLiteral("Document_ID"), QString::fromLatin1(c.doc)));
        EXPECT_EQ(ds.ChangeCount(), 0);
    }
    // Three documents, each asked about once with No and once with Yes, give six identical
    // questions.
    EXPECT_EQ(messages.questions, QStringList(6, QStringLiteral("确实要删除该文件吗?")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Document_File")), 3) << "the stored files stay";
    EXPECT_TRUE(ds.IsEmpty());

    // An empty list: asked, nothing else.
    messages.answer = KzClientMessages::Yes;
    EXPECT_NO_THROW(dm->DeleteDocument());
}

TEST_P(CustomerDocumentCommandsTest, ARefusedDeletionKeepsTheRowAndLeavesNothingPending)
{
    // The setup has to finish before the table is dropped, since it inserts into that table and
    // loads the list.
    TCustomerManagerDMForm *dm = customerWithDocuments();
    // The contract links cannot be written any more: the save fails.
    exec(QStringLiteral("drop table Contract_DocumentList"));
    KzDataSet &ds = dm->DocumentDataSet;
    ASSERT_TRUE(ds.Locate(QStringLiteral("Document_ID"), QStringLiteral("D-CONT")));
    messages.answer = KzClientMessages::Yes;
    EXPECT_THROW(dm->DeleteDocument(), KzError);
    // The row is back in the list after the failed save, and no change is left waiting.
    EXPECT_TRUE(ds.Locate(QStringLiteral("Document_ID"), QStringLiteral("D-CONT")));
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.ChangeCount(), 0);

    // The next deletion sends its own row alone.
    ASSERT_TRUE(ds.Locate(QStringLiteral("Document_ID"), QStringLiteral("D-CUST")));
    // The answer is still Yes. If the D-CONT deletion were still pending, it would be sent again
    // here and fail on the dropped table.
    dm->DeleteDocument();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Document_List")), 0);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.ChangeCount(), 0);
}

// Each test above runs once per database, and testRoadName supplies the suffix that tells the runs
// apart.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerDocumentCommandsTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace

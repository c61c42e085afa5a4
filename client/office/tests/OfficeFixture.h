/*
 * Prepares what the office tests share: a signed-in client, a document data module tied to two
 * plain tree widgets, and helpers that write rows directly into the database. SetUp signs in
 * first, since the user's key and the database are needed by the rest, and calls prepareSuite()
 * last, when everything is in place. The insert helpers bypass the data module, so rows added
 * after it loaded show only once it loads again. The opener puts local paths into a list that
 * tests can compare.
 */
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <QUuid>

#include <memory>

#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/office/DocumentManagerTemplateDM.h"

// The office tests' client: logged in as the system user on the road of the
// test, with the document store's data module over a tree and a list of its
// own, a second user 李四 (U-B), and a launcher that records instead of
// opening.
class OfficeFixture : public KzModuleClientTest
{
protected:
    static inline const QString userB = QStringLiteral("U-B");

    // When the login fails it stops early: ready stays false and dm, tree and list stay null.
    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;
        kzInsertUser(db(), userB, QStringLiteral("李四"), QString());
        me = DM_ClientForm->User_ID();
        tree = std::make_unique<QTreeWidget>();
        list = std::make_unique<QTreeWidget>();
        list->setColumnCount(dlColumnCount);
        dm = std::make_unique<TDocumentManagerTemplateDMForm>();
        // The module gets plain pointers; the fixture keeps ownership, so both widgets must
        // outlive it.
        dm->TreeItems = tree.get();
        dm->ListItems = list.get();
        KzDocumentFiles::setOpener([this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        });
        ready = true;
        prepareSuite();
    }

    // The opener captures this fixture and must not outlast it. The module is destroyed while its
    // widgets still exist.
    void TearDown() override
    {
        KzDocumentFiles::setOpener({});
        dm.reset();
    }

    // A folder row straight into the database.
    void insertFolder(const QString &id, const QString &parent, const QString &name, int type, const QString &owner)
    {
        kzInsertRow(db(), QStringLiteral("Document_Folder"),
                    {{QStringLiteral("Folder_ID"), id},
                     {QStringLiteral("Folder_Parent_ID"), parent},
                     {QStringLiteral("Folder_Name"), name},
                     {QStringLiteral("Folder_Type"), type},
                     {QStringLiteral("Folder_Owner_User_ID"), owner},
                     {QStringLiteral("Folder_Create_User_ID"), owner}});
    }
    // A fresh key each time lets a test share one folder repeatedly.
    void insertShare(const QString &folder, const QString &user, int bits)
    {
        kzInsertRow(db(), QStringLiteral("Document_ShareInfo"),
                    {{QStringLiteral("Document_ShareInfo_ID"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                     {QStringLiteral("Folder_ID"), folder},
                     {QStringLiteral("User_ID"), user},
                     {QStringLiteral("ShareType"), bits}});
    }
    // Without a creator the file belongs to the signed-in user; the size is always that of the
    // body.
    void insertFile(const QString &id, const QString &folder, const QString &name, const QByteArray &body,
                    const QString &creator = QString())
    {
        kzInsertRow(db(), QStringLiteral("Document_File"),
                    {{QStringLiteral("Document_File_ID"), id},
                     {QStringLiteral("Folder_ID"), folder},
                     {QStringLiteral("Document_File_Name"), name},
                     {QStringLiteral("Document_File_Create_ID"), creator.isEmpty() ? me : creator},
                     {QStringLiteral("Document_File_Size"), int(body.size())},
                     {QStringLiteral("Document_File_Body"), body}});
    }
    // Table and condition are pasted into the statement as text; values go through binds, with
    // db().p(n) in the condition as their placeholders.
    qint64 rows(const QString &table, const QString &where = QStringLiteral("1=1"), const QVariantList &binds = {})
    {
        return db().count(QStringLiteral("select count(*) from %1 where %2").arg(table, where), binds);
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    // A file of `size` bytes in the test's scratch folder.
    QString scratchFile(const QString &name, qint64 size, char fill = 'x')
    {
        const QString path = scratch.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray(size, fill));
        return path;
    }
    // The node of the folder under the branch, after the tree was built.
    TFolderNode *node(TFolderType branch, const QString &Folder_ID)
    {
        // A folder can have nodes in several branches, so the branch decides; null if it has none
        // there.
        for (TFolderNode *n : dm->nodesOf(Folder_ID))
            if (n->attr.FolderType == branch)
                return n;
        return nullptr;
    }

    bool ready = false;
    QString me;
    QTemporaryDir scratch;
    QStringList opened;
    std::unique_ptr<QTreeWidget> tree;
    std::unique_ptr<QTreeWidget> list;
    std::unique_ptr<TDocumentManagerTemplateDMForm> dm;
};

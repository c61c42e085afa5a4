// The sharing dialog over real databases: its check boxes' couplings, one
// right set for all users, the refusal of users without rights, and what
// the folder's rows and "我的共享" hold after OK and after Cancel.
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "OfficeFixture.h"
#include "client/office/DocumentManager_ShareFolder.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

class DocumentManagerShare : public OfficeFixture
{
protected:
    void prepareSuite() override
    {
        kzInsertUser(db(), QStringLiteral("U-C"), QStringLiteral("王五"), QString());
        insertFolder(QStringLiteral("MINE"), QStringLiteral("ftMy"), QStringLiteral("我的项目"), 0, me);
        insertFolder(QStringLiteral("MINE-SUB"), QStringLiteral("MINE"), QStringLiteral("子目录"), 0, me);
        dm->InitTreeView();
    }
    void TearDown() override
    {
        TDocumentManager_ShareFolderForm::setRunner({});
        OfficeFixture::TearDown();
    }
    // Runs the dialog for the folder with `act`, then hands its rights to the
    // store as the share command does.
    TFolderRights share(const std::function<void(TDocumentManager_ShareFolderForm &)> &act)
    {
        TDocumentManager_ShareFolderForm::setRunner(act);
        const TFolderRights rights = TDocumentManager_ShareFolderForm::CreateByFolderID(QStringLiteral("MINE"));
        dm->ApplyFolderRights(node(TFolderType::ftMy, QStringLiteral("MINE")), rights);
        return rights;
    }
    static void select(QListWidget *list, const QString &name)
    {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(list->item(i)->text() == name);
    }
    static QStringList names(QListWidget *list)
    {
        QStringList n;
        for (int i = 0; i < list->count(); ++i)
            n << list->item(i)->text();
        n.sort();
        return n;
    }
};

INSTANTIATE_TEST_SUITE_P(Roads, DocumentManagerShare, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// New, edit or delete check reading too; unchecking reading unchecks them;
// the value is the sum of the bits, and a value checks its bits.
TEST_P(DocumentManagerShare, TheRightBoxesAreCoupledToReading)
{
    TDocumentManager_ShareFolderForm dialog;
    const struct
    {
        const char *action;
        int before, after;
    } cases[] = {
        {"New", 0, 3},           {"Edit", 0, 5},    {"Delete", 0, 9},
        {"ReadOnly-off", 15, 0}, {"New-off", 3, 1}, {"ReadOnly-on", 0, 1},
    };
    for (const auto &c : cases) {
        dialog.setShareType(c.before);
        ASSERT_EQ(dialog.ShareType(), c.before) << c.action;
        const QString action = QString::fromLatin1(c.action);
        if (action == QStringLiteral("New"))
            dialog.CheckBox_New->click();
        else if (action == QStringLiteral("Edit"))
            dialog.CheckBox_Edit->click();
        else if (action == QStringLiteral("Delete"))
            dialog.CheckBox_Delete->click();
        else if (action.startsWith(QStringLiteral("ReadOnly")))
            dialog.CheckBox_ReadOnly->click();
        else
            dialog.CheckBox_New->click();
        EXPECT_EQ(dialog.ShareType(), c.after) << c.action;
    }
}

// Sharing with 李四 and 王五 stores one right set on both rows and brings the
// folder with its subfolder under "我的共享"; users without any right are
// refused with the dialog left open; sharing with nobody deletes the rows
// and the folder leaves "我的共享"; Cancel saves nothing.
TEST_P(DocumentManagerShare, OneRightSetForAllUsersAndTheFolderFollowsItsRows)
{
    bool accepted = false;
    EXPECT_EQ(share([&](TDocumentManager_ShareFolderForm &d) {
                  // The signed-in user is never offered.
                  EXPECT_FALSE(names(d.KzGrid1).contains(DM_ClientForm->GetUser_NameByID(me)));
                  EXPECT_TRUE(names(d.KzGrid2).isEmpty());
                  EXPECT_EQ(d.ShareType(), frRead); // read alone for a folder without rows
                  select(d.KzGrid1, QStringLiteral("李四"));
                  d.AddSelected();
                  select(d.KzGrid1, QStringLiteral("王五"));
                  d.AddSelected();
                  d.AddSelected(); // twice: still one row
                  d.CheckBox_New->click();
                  EXPECT_FALSE(kzPictureIsBlank(kzGrabWidget(&d, QStringLiteral("office-share-dialog"))));
                  d.KzButton5->click();
                  accepted = d.result() == QDialog::Accepted;
              }),
              frRead | frNew);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(rows(QStringLiteral("Document_ShareInfo"), QStringLiteral("Folder_ID = 'MINE' and ShareType = 3")), 2);
    ASSERT_NE(node(TFolderType::ftMyShare, QStringLiteral("MINE")), nullptr);
    EXPECT_EQ(node(TFolderType::ftMyShare, QStringLiteral("MINE-SUB"))->attr.FolderRights, frRead | frNew);

    // All boxes cleared with users listed: refused, the dialog stays.
    messages.errors.clear();
    share([&](TDocumentManager_ShareFolderForm &d) {
        EXPECT_EQ(names(d.KzGrid2), (QStringList{QStringLiteral("李四"), QStringLiteral("王五")}));
        EXPECT_EQ(d.ShareType(), frRead | frNew);
        d.CheckBox_ReadOnly->click();
        d.KzButton5->click();
        EXPECT_NE(d.result(), QDialog::Accepted);
        d.KzButton6->click();
    });
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("权限不允许为空！")});
    EXPECT_EQ(rows(QStringLiteral("Document_ShareInfo"), QStringLiteral("ShareType = 3")), 2);

    // A change of rights with one user fewer: the remaining row gets it.
    share([&](TDocumentManager_ShareFolderForm &d) {
        select(d.KzGrid2, QStringLiteral("王五"));
        d.RemoveSelected();
        d.CheckBox_Delete->click();
        d.KzButton5->click();
    });
    EXPECT_EQ(rows(QStringLiteral("Document_ShareInfo")), 1);
    EXPECT_EQ(rows(QStringLiteral("Document_ShareInfo"), QStringLiteral("User_ID = 'U-B' and ShareType = 11")), 1);
    EXPECT_EQ(node(TFolderType::ftMyShare, QStringLiteral("MINE"))->attr.FolderRights, 11);

    // Everybody removed, then Cancel: the rows stay; the answer is the
    // dialog's unsaved list, so the folder leaves "我的共享" until a refresh.
    EXPECT_EQ(share([&](TDocumentManager_ShareFolderForm &d) {
                  d.RemoveAll();
                  d.KzButton6->click();
              }),
              0);
    EXPECT_EQ(rows(QStringLiteral("Document_ShareInfo")), 1);
    dm->InitTreeView();
    ASSERT_NE(node(TFolderType::ftMyShare, QStringLiteral("MINE")), nullptr);

    // Everybody removed and OK: the rows go, and so does the folder.
    EXPECT_EQ(share([&](TDocumentManager_ShareFolderForm &d) {
                  d.RemoveAll();
                  d.KzButton5->click();
              }),
              0);
    EXPECT_EQ(rows(QStringLiteral("Document_ShareInfo")), 0);
    EXPECT_EQ(node(TFolderType::ftMyShare, QStringLiteral("MINE")), nullptr);
    dm->InitTreeView();
    EXPECT_EQ(node(TFolderType::ftMyShare, QStringLiteral("MINE")), nullptr);
}

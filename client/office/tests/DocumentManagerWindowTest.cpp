// The document window and the picker over real databases: the tree menu per
// selection, the list menu by the folder's rights asked of the server,
// sorting by the shown texts, the double click without the change right,
// and the picker's OK.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <QListView>
#include <QMenu>

#include <gtest/gtest.h>

#include "OfficeFixture.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/office/DocumentDialogs.h"
#include "client/office/DocumentManagerTemplate.h"
#include "client/office/OfficeCommandNames.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

class DocumentManagerWindow : public OfficeFixture
{
protected:
    void prepareSuite() override
    {
        insertFolder(QStringLiteral("MINE"), QStringLiteral("ftMy"), QStringLiteral("我的项目"), 0, me);
        insertFolder(QStringLiteral("THEIRS"), QStringLiteral("ftMy"), QStringLiteral("李四的资料"), 0, userB);
        insertShare(QStringLiteral("THEIRS"), me, frRead);
        insertFile(QStringLiteral("F-SMALL"), QStringLiteral("MINE"), QStringLiteral("b.txt"), QByteArray(2048, 'b'));
        insertFile(QStringLiteral("F-BIG"), QStringLiteral("MINE"), QStringLiteral("A.txt"), QByteArray(10240, 'a'));
        insertFile(QStringLiteral("F-THEIRS"), QStringLiteral("THEIRS"), QStringLiteral("t.txt"), "t", userB);
    }
    void TearDown() override
    {
        delete window;
        OfficeFixture::TearDown();
    }
    TDocumentManagerTemplateForm *open()
    {
        window = CreateForm<TDocumentManagerForm>();
        window->resize(1280, 800);
        window->show();
        return window->Template;
    }
    // What the tree menu shows and whether it shows at all.
    static QString treeMenu(TDocumentManagerTemplateForm *t)
    {
        t->updateTreeMenu();
        if (!t->dxBarPopupMenu1->isEnabled())
            return QStringLiteral("-");
        QStringList shown;
        for (QAction *a : t->dxBarPopupMenu1->actions())
            if (!a->isSeparator() && a->isVisible())
                shown << a->objectName();
        return shown.join(QLatin1Char(' '));
    }
    static QString listMenu(TDocumentManagerTemplateForm *t)
    {
        t->updateListMenu();
        QStringList enabled;
        // The view submenu is there whatever the folder allows.
        for (QAction *a : t->dxBarPopupMenu2->actions())
            if (!a->isSeparator() && !a->menu() && a->isEnabled())
                enabled << a->objectName();
        return enabled.join(QLatin1Char(' '));
    }
    static void clickHeader(QHeaderView *header, int column)
    {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    TDocumentManagerForm *window = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Roads, DocumentManagerWindow,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace

TEST_P(DocumentManagerWindow, MenusFollowTheSelectionAndTheFolderRights)
{
    TDocumentManagerTemplateForm *t = open();
    const struct
    {
        const char *caption;
        const char *tree;
        const char *list;
        // Why 导入文件 is greyed, shown when the pointer rests on it.
        const char *loadWhy;
    } cases[] = {
        {"文件夹", "-", "", "DocumentManagerForm_NoFolder"},
        {"我的文档", KzOfficeCommand::NewFolder, "", "DocumentManagerForm_NoFolder"},
        {"公共文档", KzOfficeCommand::NewFolder, "", "DocumentManagerForm_NoFolder"},
        {"我的共享", "-", "", "DocumentManagerForm_NoFolder"},
        {"共享文件夹", "-", "", "DocumentManagerForm_NoFolder"},
        {"我的项目", "NewFolder EditFolder DeleteFolder ShareFolder",
         "File_Load File_Save File_Open File_ReName File_Delete", nullptr},
        // Shared with me for reading only.
        {"李四的资料", "-", KzOfficeCommand::File_Open, "DocumentManager_NoRight"},
    };
    EXPECT_TRUE(t->dxBarPopupMenu2->toolTipsVisible());
    for (const auto &c : cases) {
        TFolderNode *n = t->DM->findNode(QString::fromUtf8(c.caption));
        ASSERT_NE(n, nullptr) << c.caption;
        t->selectNode(n);
        EXPECT_EQ(treeMenu(t), QString::fromUtf8(c.tree)) << c.caption;
        EXPECT_EQ(listMenu(t), QString::fromUtf8(c.list)) << c.caption;
        QAction *load = t->DM->Action(QLatin1String(KzOfficeCommand::File_Load));
        if (c.loadWhy)
            EXPECT_EQ(load->toolTip(), kzUiText(c.loadWhy)) << c.caption;
        else
            EXPECT_FALSE(load->toolTip().contains(QStringLiteral("！"))) << c.caption;
    }
    t->selectNode(t->DM->findNode(QStringLiteral("我的项目")));
    t->KzTreeView1->expandAll();
    EXPECT_FALSE(kzPictureIsBlank(kzGrabWidget(window, QStringLiteral("office-document-window"))));
    // The rights are asked again: 李四 gives me new and delete.
    db().exec(QStringLiteral("update Document_ShareInfo set ShareType = 11"));
    t->selectNode(t->DM->findNode(QStringLiteral("李四的资料")));
    EXPECT_EQ(listMenu(t), QStringLiteral("File_Load File_Open File_Delete"));
}

// The view submenu shows the files as big or small icons, a list or the
// detail columns, one item pressed; the icon views share the list's current
// file, and a double click on an icon opens it.
TEST_P(DocumentManagerWindow, TheFilesShowInFourStyles)
{
    TDocumentManagerTemplateForm *t = open();
    t->selectNode(t->DM->findNode(QStringLiteral("我的项目")));
    ASSERT_EQ(t->ListView1->topLevelItemCount(), 2);
    EXPECT_TRUE(t->File_Detail->isChecked());
    EXPECT_TRUE(t->ListView1->isVisible());
    const struct
    {
        QAction *item;
        TFileViewStyle style;
        bool icons;
    } cases[] = {{t->File_Big, TFileViewStyle::Big, true},
                 {t->File_Small, TFileViewStyle::Small, true},
                 {t->File_List, TFileViewStyle::List, true},
                 {t->File_Detail, TFileViewStyle::Detail, false}};
    for (const auto &c : cases) {
        c.item->trigger();
        EXPECT_EQ(t->fileView(), c.style);
        int pressed = 0;
        for (QAction *a : t->FileView->actions())
            pressed += a->isChecked() ? 1 : 0;
        EXPECT_EQ(pressed, 1);
        EXPECT_EQ(t->IconView->isVisible(), c.icons);
        EXPECT_EQ(t->ListView1->isVisible(), !c.icons);
    }
    t->File_Big->trigger();
    EXPECT_FALSE(kzPictureIsBlank(kzGrabWidget(window, QStringLiteral("office-document-icons"))));
    t->IconView->setCurrentIndex(t->IconView->model()->index(1, 0));
    ASSERT_EQ(t->ListView1->currentItem(), t->ListView1->topLevelItem(1));
    Q_EMIT t->IconView->doubleClicked(t->IconView->currentIndex());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened.first()).fileName(), t->ListView1->topLevelItem(1)->text(dlName));
}

// Sorting compares the shown texts ignoring case: 10.00KB before 2.00KB,
// "A.txt" before "b.txt"; a second click reverses.
TEST_P(DocumentManagerWindow, ColumnsSortByTheirTextsAndASecondClickReverses)
{
    TDocumentManagerTemplateForm *t = open();
    t->selectNode(t->DM->findNode(QStringLiteral("我的项目")));
    ASSERT_EQ(t->ListView1->topLevelItemCount(), 2);
    const auto order = [t](int column) {
        QStringList texts;
        for (int i = 0; i < t->ListView1->topLevelItemCount(); ++i)
            texts << t->ListView1->topLevelItem(i)->text(column);
        return texts;
    };
    QHeaderView *header = t->ListView1->header();
    clickHeader(header, dlSize);
    EXPECT_EQ(order(dlSize), (QStringList{QStringLiteral("10.00KB"), QStringLiteral("2.00KB")}));
    clickHeader(header, dlSize);
    EXPECT_EQ(order(dlSize), (QStringList{QStringLiteral("2.00KB"), QStringLiteral("10.00KB")}));
    clickHeader(header, dlName);
    EXPECT_EQ(order(dlName), (QStringList{QStringLiteral("A.txt"), QStringLiteral("b.txt")}));
}

// Without the change right there are no menus, but a double click on a file
// still opens it.
TEST_P(DocumentManagerWindow, WithoutTheChangeRightADoubleClickStillOpens)
{
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-DOC"), {{QStringLiteral("rcDocument"), 0}});
    TDocumentManagerTemplateForm *t = open();
    EXPECT_FALSE(t->CanChange());
    t->selectNode(t->DM->findNode(QStringLiteral("我的项目")));
    EXPECT_EQ(treeMenu(t), QStringLiteral("-"));
    t->ListView1->setCurrentItem(t->ListView1->topLevelItem(0));
    t->ListView1DblClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened.first()).fileName(), t->ListView1->topLevelItem(0)->text(dlName));
}

// The picker's OK without a file says so and stays; with one it gives the
// file's id.
TEST_P(DocumentManagerWindow, ThePickerNeedsAFileAndGivesItsId)
{
    auto *picker = CreateForm<TDocumentManagerSearchForm>();
    picker->show();
    picker->KzButton1Click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("请先选择文件!")});
    EXPECT_TRUE(picker->isVisible());
    picker->Template->selectNode(picker->Template->DM->findNode(QStringLiteral("李四的资料")));
    picker->Template->ListView1->setCurrentItem(picker->Template->ListView1->topLevelItem(0));
    picker->KzButton1Click();
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_EQ(picker->AFileNameId, QStringLiteral("F-THEIRS"));
    EXPECT_EQ(picker->AFileName, QStringLiteral("t.txt"));
    delete picker;
}

// A file command that cannot run says why: on a branch node, which holds no
// folder's files, that a folder must be chosen first (for an import too);
// in a folder without a chosen file, that a file must be chosen. Deleting
// asks the document store's own question, as the UI-text editor sets it.
TEST_P(DocumentManagerWindow, ARefusedFileCommandSaysWhy)
{
    TDocumentManagerTemplateForm *t = open();
    t->DM->pickImportFile = [] { return QStringLiteral("/nonexistent/a.txt"); };
    const QString noFolder = kzUiText("DocumentManagerForm_NoFolder");
    const QString noFile = kzUiText("DocumentManagerSearch_NotSelected");
    const struct
    {
        const char *node;
        const char *command;
        QString message;
    } cases[] = {
        {"我的文档", KzOfficeCommand::File_Load, noFolder}, {"公共文档", KzOfficeCommand::File_Load, noFolder},
        {"我的文档", KzOfficeCommand::File_Open, noFolder}, {"我的项目", KzOfficeCommand::File_Open, noFile},
        {"我的项目", KzOfficeCommand::File_Save, noFile},   {"我的项目", KzOfficeCommand::File_ReName, noFile},
        {"我的项目", KzOfficeCommand::File_Delete, noFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + c.command);
        messages.errors.clear();
        t->selectNode(t->DM->findNode(QString::fromUtf8(c.node)));
        t->ListView1->setCurrentItem(nullptr);
        t->DM->Action(QString::fromLatin1(c.command))->trigger();
        EXPECT_EQ(messages.errors, QStringList{c.message});
    }

    db().exec(QStringLiteral("update Lookup set U_Entry='删除这份文档吗？' where FieldName='CustomField' and "
                             "FieldValue='DocumentManagerForm_FileDeleteQuestion'"));
    DM_DataAccessForm->GetCustomData();
    messages.questions.clear();
    t->selectNode(t->DM->findNode(QStringLiteral("我的项目")));
    t->ListView1->setCurrentItem(t->ListView1->topLevelItem(0));
    t->DM->Action(QLatin1String(KzOfficeCommand::File_Delete))->trigger();
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("删除这份文档吗？")});
}

// The folder and file commands ask for the name over the window, proposing
// the current one, and store what was typed; a cancelled dialog stores
// nothing.
TEST_P(DocumentManagerWindow, TheNameAskedOverTheWindowIsTheOneStored)
{
    TDocumentManagerTemplateForm *t = open();
    const struct
    {
        const char *command;
        bool onFile;
        KzDocumentNaming::Kind kind;
        const char *proposed;
        bool accepted;
        const char *typed;
        const char *table;
        const char *column;
        qint64 stored;
    } cases[] = {
        {KzOfficeCommand::NewFolder, false, KzDocumentNaming::Folder, "", false, "不存", "Document_Folder",
         "Folder_Name", 0},
        {KzOfficeCommand::NewFolder, false, KzDocumentNaming::Folder, "", true, "新建甲", "Document_Folder",
         "Folder_Name", 1},
        {KzOfficeCommand::File_ReName, true, KzDocumentNaming::File, nullptr, true, "c.txt", "Document_File",
         "Document_File_Name", 1},
        {KzOfficeCommand::EditFolder, false, KzDocumentNaming::Folder, "我的项目", true, "项目乙", "Document_Folder",
         "Folder_Name", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.typed);
        t->selectNode(t->DM->findNode(QStringLiteral("我的项目")));
        QList<KzDocumentNaming> asked;
        KzRequestPlay<KzDocumentNaming> name([&](KzDocumentNaming &naming) {
            asked << naming;
            naming.name = QString::fromUtf8(c.typed);
            naming.accepted = c.accepted;
        });
        QString proposed = QString::fromUtf8(c.proposed);
        if (c.onFile) {
            t->ListView1->setCurrentItem(t->ListView1->topLevelItem(0));
            proposed = t->ListView1->topLevelItem(0)->text(dlName);
        }
        t->DM->Action(QString::fromLatin1(c.command))->trigger();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().kind, c.kind);
        EXPECT_EQ(asked.first().owner, window);
        EXPECT_EQ(asked.first().name, proposed);
        EXPECT_EQ(rows(QString::fromLatin1(c.table),
                       QStringLiteral("%1=%2").arg(QString::fromLatin1(c.column), db().p(1)),
                       {QString::fromUtf8(c.typed)}),
                  c.stored);
    }
}

// The share command asks for the selected folder's share dialog over the
// window and keeps the rights it gives.
TEST_P(DocumentManagerWindow, TheShareDialogIsAskedForTheSelectedFolderAndItsRightsAreKept)
{
    TDocumentManagerTemplateForm *t = open();
    TFolderNode *mine = t->DM->findNode(QStringLiteral("我的项目"));
    ASSERT_NE(mine, nullptr);
    t->selectNode(mine);
    QList<KzFolderSharing> asked;
    KzRequestPlay<KzFolderSharing> share([&](KzFolderSharing &sharing) {
        asked << sharing;
        sharing.rights = frRead | frNew;
    });
    t->DM->Action(QString::fromLatin1(KzOfficeCommand::ShareFolder))->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().folderId, QStringLiteral("MINE"));
    EXPECT_EQ(asked.first().owner, window);
    EXPECT_EQ(mine->attr.FolderRights, frRead | frNew);
}

// The module's own name dialog: over its owner, with the caption of what is
// named and the proposed name; OK gives the typed name trimmed, Cancel
// nothing.
TEST_P(DocumentManagerWindow, TheNameDialogProposesTheNameAndGivesTheTypedOneTrimmed)
{
    kzAddDocumentDialogs(kzModuleDialogs());
    open();
    const struct
    {
        KzDocumentNaming::Kind kind;
        const char *caption;
        const char *button;
        bool accepted;
        const char *name;
    } cases[] = {
        {KzDocumentNaming::Folder, "DocumentManagerForm_EditFolderCaption", "KzButton1", true, "项目丙"},
        {KzDocumentNaming::File, "DocumentManagerForm_EditFileCaption", "KzButton1", true, "项目丙"},
        {KzDocumentNaming::File, "DocumentManagerForm_EditFileCaption", "KzButton2", false, "我的项目"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption + std::string(" ") + c.button);
        QString title, shown;
        QWidget *parent = nullptr;
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            title = modal->windowTitle();
            parent = modal->parentWidget();
            auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("KzDBEdit1"));
            shown = edit ? edit->text() : QString();
            if (edit)
                edit->setText(QStringLiteral(" 项目丙 "));
            if (auto *button = modal->findChild<QPushButton *>(QString::fromLatin1(c.button)))
                button->click();
            else
                modal->close();
        });
        timer->start();
        KzDocumentNaming naming{.kind = c.kind, .owner = window, .name = QStringLiteral("我的项目"), .accepted = false};
        kzModuleDialogs().ask(naming);
        EXPECT_EQ(title, kzUiText(c.caption));
        EXPECT_EQ(parent, window);
        EXPECT_EQ(shown, QStringLiteral("我的项目"));
        EXPECT_EQ(naming.accepted, c.accepted);
        EXPECT_EQ(naming.name, QString::fromUtf8(c.name));
    }
}

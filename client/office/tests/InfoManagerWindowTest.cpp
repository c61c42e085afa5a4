// The knowledge window over real databases: the article dialog's Cancel
// stores nothing and its OK stores the item where the tree shows it, the
// charset menu, the menu by the rights of "rcRepository", and copying by the
// system option.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "OfficeFixture.h"
#include "client/core/KzSystemOptions.h"
#include "client/office/InfoManager.h"
#include "client/office/InfoManagerDM.h"
#include "client/widgets/KzDHTMLEdit.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

class InfoManagerWindow : public OfficeFixture
{
protected:
    void TearDown() override
    {
        TSetInfoForm::setRunner({});
        delete window;
        OfficeFixture::TearDown();
    }
    TInfoManagerForm *open()
    {
        window = CreateForm<TInfoManagerForm>();
        window->resize(1280, 800);
        return window;
    }
    static QStringList visibleCommands(TInfoManagerForm *w)
    {
        QStringList names;
        for (QAction *a : w->dxBarPopupMenu1->actions())
            if (a->isVisible())
                names << a->objectName();
        return names;
    }
    TInfoManagerForm *window = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Roads, InfoManagerWindow, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

TEST_P(InfoManagerWindow, TheArticleDialogStoresOnOkOnlyAndTheTreeShowsTheItem)
{
    TInfoManagerForm *w = open();
    TSetInfoForm::setRunner([](TSetInfoForm &d) { d.bn_Cancel->click(); });
    w->AddFolder();
    EXPECT_EQ(rows(QStringLiteral("Document_Folder")), 0);

    TSetInfoForm::setRunner([](TSetInfoForm &d) {
        EXPECT_EQ(d.ed_Title->text(), QStringLiteral("新建类别"));
        d.ed_Title->setText(QStringLiteral("售后服务"));
        d.bn_OK->click();
    });
    w->AddFolder();
    EXPECT_EQ(rows(QStringLiteral("Document_Folder"),
                   QStringLiteral("Folder_Name = '售后服务' and Folder_Parent_ID = "
                                  "'ftInfoRoot'")),
              1);
    QTreeWidgetItem *category = w->findNode(QStringLiteral("售后服务"));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(w->KzTreeView1->currentItem(), category);

    // An article under it, edited afterwards: the title follows.
    TSetInfoForm::setRunner([](TSetInfoForm &d) {
        d.ed_Title->setText(QStringLiteral("退货流程"));
        d.bn_OK->click();
    });
    w->AddArticle();
    QTreeWidgetItem *article = w->findNode(QStringLiteral("退货流程"));
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->parent(), w->findNode(QStringLiteral("售后服务")));
    TSetInfoForm::setRunner([](TSetInfoForm &d) {
        EXPECT_EQ(d.ed_Title->text(), QStringLiteral("退货流程"));
        d.ed_Title->setText(QStringLiteral("退换货流程"));
        d.bn_OK->click();
    });
    w->EditFolder();
    EXPECT_NE(w->findNode(QStringLiteral("退换货流程")), nullptr);
    EXPECT_EQ(w->KzEdit1->text(), QStringLiteral("退换货流程"));
    EXPECT_EQ(rows(QStringLiteral("Document_Folder")), 2);
    EXPECT_FALSE(kzPictureIsBlank(kzGrabWidget(w, QStringLiteral("office-knowledge-window"))));
}

TEST_P(InfoManagerWindow, TheCharsetMenuRightsAndCopyingFollowTheirSettings)
{
    TInfoManagerForm *w = open();
    const QList<QAction *> charsets = w->bn_Charset->menu()->actions();
    ASSERT_EQ(charsets.size(), 17);
    charsets.at(3)->trigger(); // BIG5
    EXPECT_EQ(w->CustomCharSet, QStringLiteral("BIG5"));
    EXPECT_EQ(w->KzDHTMLEdit1->CurrentCharset(), QStringLiteral("BIG5"));
    int checked = 0;
    for (QAction *a : charsets)
        checked += a->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(w->KzDHTMLEdit1->ReadOnly());
    EXPECT_EQ(visibleCommands(w),
              (QStringList{QStringLiteral("AddFolder"), QStringLiteral("AddArticle"), QStringLiteral("EditFolder"),
                           QStringLiteral("Delete")}));
    EXPECT_TRUE(w->KzDHTMLEdit1->IsCanCopy());
    delete window;
    window = nullptr;

    // Without any right on "rcRepository" the menu is empty; copying off.
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-INFO"), {{QStringLiteral("rcRepository"), 0}});
    client->SystemOptions()->CanCopy = false;
    w = open();
    EXPECT_TRUE(visibleCommands(w).isEmpty());
    EXPECT_FALSE(w->KzDHTMLEdit1->IsCanCopy());
}

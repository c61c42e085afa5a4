// The knowledge window over real databases: the article dialog's Cancel
// stores nothing and its OK stores the item where the tree shows it, the
// charset menu, the menu by the rights of "rcRepository", and copying by the
// system option.
#include <QAction>
#include <QApplication>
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
#include "client/office/OfficeCommandNames.h"
#include "client/office/Select_InfoType.h"
#include "client/widgets/KzDHTMLEdit.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// Drives the knowledge window through its modal dialogs without a user: a runner set on a dialog
// class receives the dialog and presses its buttons. A runner stays set until it is replaced or
// cleared, so each command uses the latest one.
class InfoManagerWindow : public OfficeFixture
{
protected:
    // The runners belong to the dialog classes, not to the fixture, and some capture a test's
    // locals by reference, so they must be cleared before the next test. The window goes while the
    // client and database are still up; deleting null is fine for a test that has closed its own.
    void TearDown() override
    {
        TSetInfoForm::setRunner({});
        TSelect_InfoTypeForm::setRunner({});
        delete window;
        OfficeFixture::TearDown();
    }
    // Overwrites the pointer without deleting the old window, so a test that opens a second one
    // deletes the first itself.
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
    // Adds a category or an article under the node through the article
    // dialog's OK; the new item's key.
    QString add(void (TInfoManagerForm::*command)(), QTreeWidgetItem *under, const QString &title)
    {
        // The command works on the current item, so the parent must be current first. The returned
        // key in turn relies on the window making the new item current after OK.
        window->KzTreeView1->setCurrentItem(under);
        TSetInfoForm::setRunner([title](TSetInfoForm &d) {
            d.ed_Title->setText(title);
            d.bn_OK->click();
        });
        (window->*command)();
        TSetInfoForm::setRunner({});
        return TInfoManagerForm::keyOf(window->KzTreeView1->currentItem());
    }
    // Asks the database rather than the tree, so a move shown but not stored is noticed.
    QString parentOf(const QString &key)
    {
        return db()
            .value(QStringLiteral("select Folder_Parent_ID from Document_Folder where Folder_ID = %1").arg(db().p(1)),
                   {key})
            .toString();
    }
    // Deleted by TearDown; a test that deletes it earlier must set it to null or it would be
    // deleted twice.
    TInfoManagerForm *window = nullptr;
};

// The picker's nodes as paths from its root; an article, which cannot be
// chosen, marked so.
QStringList pickerPaths(const QTreeWidgetItem *node, const QString &above = QString())
{
    const QString path = above.isEmpty() ? node->text(0) : above + QLatin1Char('/') + node->text(0);
    // The mark goes on the article's own entry only, not into the path handed down: 手册 gives
    // "知识库/手册 (文章)" while its child gives "知识库/手册/附录".
    QStringList out{(node->flags() & Qt::ItemIsSelectable) ? path : path + QStringLiteral(" (文章)")};
    for (int i = 0; i < node->childCount(); ++i)
        out << pickerPaths(node->child(i), path);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Roads, InfoManagerWindow, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

TEST_P(InfoManagerWindow, TheArticleDialogStoresOnOkOnlyAndTheTreeShowsTheItem)
{
    TInfoManagerForm *w = open();
    TSetInfoForm::setRunner([](TSetInfoForm &d) { d.bn_Cancel->click(); });
    w->AddFolder();
    // Opening the window stores no row either, so the root the tree shows is not counted here or
    // below.
    EXPECT_EQ(rows(QStringLiteral("Document_Folder")), 0);

    TSetInfoForm::setRunner([](TSetInfoForm &d) {
        // The suggested title is checked inside the runner, while the dialog exists.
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
    // The new category has to be current, because AddArticle below files the article under the
    // current item.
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
    // The article just added is still current, so the same command that edits categories opens it
    // with its stored title.
    w->EditFolder();
    EXPECT_NE(w->findNode(QStringLiteral("退换货流程")), nullptr);
    EXPECT_EQ(w->KzEdit1->text(), QStringLiteral("退换货流程"));
    // One category and one article: the edit changed the article's row and added none.
    EXPECT_EQ(rows(QStringLiteral("Document_Folder")), 2);
    EXPECT_FALSE(kzPictureIsBlank(kzGrabWidget(w, QStringLiteral("office-knowledge-window"))));
}

TEST_P(InfoManagerWindow, TheCharsetMenuRightsAndCopyingFollowTheirSettings)
{
    TInfoManagerForm *w = open();
    const QList<QAction *> charsets = w->bn_Charset->menu()->actions();
    // Fatal on a mismatch, since the index used next needs the full list.
    ASSERT_EQ(charsets.size(), 17);
    charsets.at(3)->trigger(); // BIG5
    EXPECT_EQ(w->CustomCharSet, QStringLiteral("BIG5"));
    EXPECT_EQ(w->KzDHTMLEdit1->CurrentCharset(), QStringLiteral("BIG5"));
    // Counts the ticks over the whole menu, so an earlier charset left ticked beside BIG5 would
    // give 2.
    int checked = 0;
    for (QAction *a : charsets)
        checked += a->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(w->KzDHTMLEdit1->ReadOnly());
    EXPECT_EQ(visibleCommands(w),
              (QStringList{QLatin1String(KzOfficeCommand::AddFolder), QLatin1String(KzOfficeCommand::AddArticle),
                           QLatin1String(KzOfficeCommand::EditFolder), QStringLiteral("Delete")}));
    EXPECT_TRUE(w->KzDHTMLEdit1->IsCanCopy());
    // Closed before the login and the option change, so that the second window is built entirely
    // under the new settings.
    delete window;
    window = nullptr;

    // Without any right on "rcRepository" the menu is empty; copying off.
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-INFO"), {{QStringLiteral("rcRepository"), 0}});
    client->SystemOptions()->CanCopy = false;
    w = open();
    EXPECT_TRUE(visibleCommands(w).isEmpty());
    EXPECT_FALSE(w->KzDHTMLEdit1->IsCanCopy());
}

// The category picker shows the categories as a tree: two categories named
// 常见问题 under different parents are told apart, a category below an
// article shows under it (the article cannot be chosen), articles without
// categories below them do not show. The move goes under the chosen one.
TEST_P(InfoManagerWindow, TheCategoryPickerShowsTheTreeAndMovesUnderTheChosenCategory)
{
    TInfoManagerForm *w = open();
    // Builds two categories with a 常见问题 each, the article 手册 with a category below it, and the
    // article 退货 with none. The keys are kept because a title no longer identifies one node.
    const QString products = add(&TInfoManagerForm::AddFolder, w->rootNode(), QStringLiteral("产品"));
    const QString productFaq = add(&TInfoManagerForm::AddFolder, w->nodeOf(products), QStringLiteral("常见问题"));
    const QString service = add(&TInfoManagerForm::AddFolder, w->rootNode(), QStringLiteral("服务"));
    const QString serviceFaq = add(&TInfoManagerForm::AddFolder, w->nodeOf(service), QStringLiteral("常见问题"));
    const QString manual = add(&TInfoManagerForm::AddArticle, w->rootNode(), QStringLiteral("手册"));
    add(&TInfoManagerForm::AddFolder, w->nodeOf(manual), QStringLiteral("附录"));
    const QString returns = add(&TInfoManagerForm::AddArticle, w->rootNode(), QStringLiteral("退货"));
    ASSERT_FALSE(returns.isEmpty());

    // The cases run in order on the same article and each starts where the last left it: twice it
    // stays under the root, then it moves to the second 常见问题, then to the first. The closing check
    // of this test counts on that final place.
    const struct
    {
        const char *choice;
        QString chosen;
        QString parentAfter;
    } cases[] = {
        {"an article is no category", manual, TInfoManagerDMForm::kRootKey},
        {"the item itself", returns, TInfoManagerDMForm::kRootKey},
        {"the second 常见问题", serviceFaq, serviceFaq},
        {"the first 常见问题", productFaq, productFaq},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice);
        QStringList paths;
        // Runs nested inside the article dialog's runner, when that one clicks bn_Type, and hands
        // the paths out by reference.
        TSelect_InfoTypeForm::setRunner([&](TSelect_InfoTypeForm &picker) {
            paths = pickerPaths(picker.KzTreeView1->topLevelItem(0));
            picker.KzTreeView1->setCurrentItem(picker.nodeOf(c.chosen));
            if (c.chosen == serviceFaq) {
                picker.show();
                QApplication::processEvents(); // the fixed border takes the content's size
                kzGrabWidget(&picker, QStringLiteral("office-category-picker"));
            }
            // OK is pressed even where the choice is not allowed; the article must then keep its
            // parent.
            picker.bn_OK->click();
        });
        // Type comes before OK, so the picker has returned its choice by the time the item is
        // stored.
        TSetInfoForm::setRunner([](TSetInfoForm &d) {
            d.bn_Type->click();
            d.bn_OK->click();
        });
        // Looked up by key in every round, as the previous round may have moved the article in the
        // tree.
        w->KzTreeView1->setCurrentItem(w->nodeOf(returns));
        w->EditFolder();
        // Both lists are sorted, so the order of siblings does not matter here. 退货 is missing from
        // the expected paths because it has no category below it.
        paths.sort();
        QStringList expected{QStringLiteral("知识库"),
                             QStringLiteral("知识库/产品"),
                             QStringLiteral("知识库/产品/常见问题"),
                             QStringLiteral("知识库/手册 (文章)"),
                             QStringLiteral("知识库/手册/附录"),
                             QStringLiteral("知识库/服务"),
                             QStringLiteral("知识库/服务/常见问题")};
        expected.sort();
        EXPECT_EQ(paths, expected);
        EXPECT_EQ(parentOf(returns), c.parentAfter);
        ASSERT_NE(w->nodeOf(returns), nullptr);
        // The tree must agree with the database row checked above.
        EXPECT_EQ(TInfoManagerForm::keyOf(w->nodeOf(returns)->parent()), c.parentAfter);
    }

    // A new article not saved yet: the category chosen is where OK saves it.
    TSelect_InfoTypeForm::setRunner([&](TSelect_InfoTypeForm &picker) {
        picker.KzTreeView1->setCurrentItem(picker.nodeOf(serviceFaq));
        picker.bn_OK->click();
    });
    // The title is typed before the picker opens, so this also shows that choosing a category does
    // not lose what was entered.
    TSetInfoForm::setRunner([](TSetInfoForm &d) {
        d.ed_Title->setText(QStringLiteral("保修条款"));
        d.bn_Type->click();
        d.bn_OK->click();
    });
    // With the root current the article would go under the root; only the picker's choice can
    // bring it under the second 常见问题.
    w->KzTreeView1->setCurrentItem(w->rootNode());
    w->AddArticle();
    const QString warranty = TInfoManagerForm::keyOf(w->KzTreeView1->currentItem());
    ASSERT_FALSE(warranty.isEmpty());
    EXPECT_EQ(w->KzTreeView1->currentItem()->text(0), QStringLiteral("保修条款"));
    EXPECT_EQ(parentOf(warranty), serviceFaq);

    // While the window shows a search's finds side by side, the picker still
    // shows the whole tree.
    w->KzEdit3->setText(QStringLiteral("常见问题"));
    w->bn_SearchClick();
    // Both categories of that name match and hang directly under the root, without their real
    // parents.
    ASSERT_EQ(w->rootNode()->childCount(), 2);
    QStringList paths;
    TSelect_InfoTypeForm::setRunner([&](TSelect_InfoTypeForm &picker) {
        paths = pickerPaths(picker.KzTreeView1->topLevelItem(0));
        picker.bn_Cancel->click();
    });
    // Picker and article dialog are both cancelled, so this pass only reads the paths.
    TSetInfoForm::setRunner([](TSetInfoForm &d) {
        d.bn_Type->click();
        d.bn_Cancel->click();
    });
    w->KzTreeView1->setCurrentItem(w->nodeOf(serviceFaq));
    w->EditFolder();
    // Still the seven paths of the cases above: 保修条款 was added since, but it is an article without
    // categories below it.
    EXPECT_EQ(paths.size(), 7);
    EXPECT_TRUE(paths.contains(QStringLiteral("知识库/服务/常见问题")));
    EXPECT_EQ(parentOf(returns), productFaq);
}

// The knowledge base over real databases: an item saved in one unit with
// exactly the files its page names, pages written as UTF-8 beside their
// attachments, subtree deletes, moves under the item itself refused, and the
// search with quotes and percent signs.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "OfficeFixture.h"
#include "client/office/InfoManagerDM.h"
#include "client/widgets/KzDHTMLEdit.h"

namespace {

class InfoManagerDM : public OfficeFixture
{
protected:
    void prepareSuite() override { info = std::make_unique<TInfoManagerDMForm>(); }
    void TearDown() override
    {
        info.reset();
        OfficeFixture::TearDown();
    }
    QString save(const QString &parent, const QString &title, const QString &html = TInfoManagerDMForm::NewItemPage(),
                 const QStringList &files = {}, const QString &kind = TInfoManagerDMForm::kFolderKind)
    {
        return info->SaveItem(QString(), parent, kind, title, html, files);
    }
    std::unique_ptr<TInfoManagerDMForm> info;
};

INSTANTIATE_TEST_SUITE_P(Roads, InfoManagerDM, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// A new category is one folder row and one page row; an article whose page
// names two local images keeps exactly two attachments, whatever it had; a
// save that fails keeps nothing of the three tables.
TEST_P(InfoManagerDM, AnItemIsSavedWithExactlyTheFilesItsPageNames)
{
    const QString category = save(QString(), QStringLiteral(" 产品资料 "));
    EXPECT_EQ(rows(QStringLiteral("Document_Folder"),
                   QStringLiteral("Folder_Type = 2 and Folder_Parent_ID = "
                                  "'ftInfoRoot' and Folder_Name = '产品资料'")),
              1);
    EXPECT_EQ(rows(QStringLiteral("Document_File"), QStringLiteral("Document_File_Type = 'Info_Folder'")), 1);
    EXPECT_EQ(rows(QStringLiteral("Document_Attachment")), 0);

    // The page as the editor gives it back, with two pictures beside it.
    writeFile(scratch.filePath(QStringLiteral("a.png")), "A");
    writeFile(scratch.filePath(QStringLiteral("b.png")), "BB");
    writeFile(scratch.filePath(QStringLiteral("c.png")), "CCC");
    const QString article =
        save(category, QStringLiteral("安装说明"), QStringLiteral("<p>步骤</p><img src=\"a.png\"><img src=\"b.png\">"),
             {scratch.filePath(QStringLiteral("a.png")), scratch.filePath(QStringLiteral("b.png"))},
             TInfoManagerDMForm::kArticleKind);
    EXPECT_EQ(info->AttachmentCount(article), 2);
    info->SaveItem(article, category, TInfoManagerDMForm::kArticleKind, QStringLiteral("安装说明"),
                   QStringLiteral("<img src=\"c.png\">"), {scratch.filePath(QStringLiteral("c.png"))});
    EXPECT_EQ(info->AttachmentCount(article), 1);
    EXPECT_EQ(rows(QStringLiteral("Document_Attachment"),
                   QStringLiteral("Document_Attachment_Name = 'c.png' and "
                                  "Document_Attachment_Size = 3")),
              1);

    // A failing attachment insert: the title and the page stay as they were.
    failOn(QStringLiteral("Document_Attachment"), QStringLiteral("insert"));
    EXPECT_FALSE(errorOf([&] {
                     info->SaveItem(article, category, TInfoManagerDMForm::kArticleKind, QStringLiteral("改了"),
                                    QStringLiteral("<p>new</p>"), {scratch.filePath(QStringLiteral("a.png"))});
                 }).isEmpty());
    dropFailure(QStringLiteral("Document_Attachment"), QStringLiteral("insert"));
    EXPECT_EQ(info->Title(article), QStringLiteral("安装说明"));
    EXPECT_EQ(info->AttachmentCount(article), 1);
}

// A page is written as UTF-8 saying so, whatever charset the stored text
// named, beside its attachments in a private folder of its own, and the
// editor shows it.
TEST_P(InfoManagerDM, APageIsWrittenAsUtf8BesideItsAttachments)
{
    writeFile(scratch.filePath(QStringLiteral("pic.png")), "PNG");
    const QString key =
        save(QString(), QStringLiteral("旧文章"),
             QStringLiteral("<META http-equiv=Content-Type content=\"text/html; charset=gb2312\"><P>中文正文</P>"
                            "<IMG src=\"pic.png\">"),
             {scratch.filePath(QStringLiteral("pic.png"))}, TInfoManagerDMForm::kArticleKind);
    const QString page = info->WritePage(key);
    ASSERT_FALSE(page.isEmpty());
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("<meta charset=\"utf-8\">"));
    EXPECT_FALSE(bytes.contains("gb2312"));
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("中文正文")));
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(page).dir().filePath(QStringLiteral("pic.png"))));
    EXPECT_EQ(QFile::permissions(QFileInfo(page).absolutePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              0);
    // A second view gets a folder of its own.
    EXPECT_NE(QFileInfo(info->WritePage(key)).absolutePath(), QFileInfo(page).absolutePath());

    TKzDHTMLEdit viewer;
    viewer.setHtmlFile(page);
    EXPECT_TRUE(viewer.Editor()->toPlainText().contains(QStringLiteral("中文正文")));
    EXPECT_EQ(info->WritePage(TInfoManagerDMForm::kRootKey), QString());
}

// Deleting a category takes everything below it as the database holds it,
// with an item another session added after this one loaded the tree.
TEST_P(InfoManagerDM, ADeleteTakesTheWholeSubtree)
{
    const QString top = save(QString(), QStringLiteral("甲"));
    const QString child = save(top, QStringLiteral("甲一"));
    const QString keep = save(QString(), QStringLiteral("乙"));
    info->InitData();
    writeFile(scratch.filePath(QStringLiteral("x.png")), "X");
    save(child, QStringLiteral("后来的"), QStringLiteral("<img src=\"x.png\">"),
         {scratch.filePath(QStringLiteral("x.png"))}, TInfoManagerDMForm::kArticleKind);

    info->DeleteItem(top);
    EXPECT_EQ(rows(QStringLiteral("Document_Folder")), 1);
    EXPECT_EQ(rows(QStringLiteral("Document_File")), 1);
    EXPECT_EQ(rows(QStringLiteral("Document_Attachment")), 0);
    EXPECT_EQ(info->Title(keep), QStringLiteral("乙"));
}

// Moving under the item itself or one of its descendants is refused and
// changes nothing; elsewhere, and to the top, it moves.
TEST_P(InfoManagerDM, AMoveUnderTheItemItselfIsRefused)
{
    const QString a = save(QString(), QStringLiteral("甲"));
    const QString a1 = save(a, QStringLiteral("甲一"));
    const QString a11 = save(a1, QStringLiteral("甲一一"));
    const QString b = save(QString(), QStringLiteral("乙"));
    const struct
    {
        QString item, parent;
        bool moved;
    } cases[] = {
        {a, a, false},  {a, a1, false}, {a, a11, false}, {a1, b, true}, {a1, TInfoManagerDMForm::kRootKey, true},
        {a, a11, true}, // a11 is no longer below a
    };
    for (const auto &c : cases) {
        messages.errors.clear();
        EXPECT_EQ(info->MoveItem(c.item, c.parent), c.moved) << info->Title(c.item).toStdString();
        EXPECT_EQ(messages.errors.isEmpty(), c.moved);
        EXPECT_EQ(rows(QStringLiteral("Document_Folder"),
                       QStringLiteral("Folder_ID = %1 and Folder_Parent_ID = %2").arg(db().p(1), db().p(2)),
                       {c.item, c.parent}),
                  c.moved ? 1 : 0);
    }
}

// The search: trimmed, blank lists all; a quote is searched as itself; a
// percent sign is a wildcard as in every search box.
TEST_P(InfoManagerDM, TheSearchTakesQuotesAndPercentSigns)
{
    save(QString(), QStringLiteral("价格100%保证"));
    save(QString(), QStringLiteral("O'Brien的笔记"));
    save(QString(), QStringLiteral("普通"), QStringLiteral("<p>正文里的词</p>"), {}, TInfoManagerDMForm::kArticleKind);
    const struct
    {
        const char *keyword;
        int found;
    } cases[] = {
        {"", 3},     {"   ", 3}, {"'", 1},      {" O'Brien ", 1}, {"o'brien", 1},
        {"100%", 1}, {"%", 3},   {"正文里", 1}, {"没有", 0},
    };
    for (const auto &c : cases) {
        info->InitDataEx(QString::fromUtf8(c.keyword));
        EXPECT_EQ(info->FolderDataSet.RecordCount(), c.found) << c.keyword;
    }
}

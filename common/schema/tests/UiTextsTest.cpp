/*
 * Checks the parser for "key = text" files, both on the built-in texts and on small inputs written
 * here. Good input goes through kzParseUiTexts() and is looked up with textOf(); bad input goes
 * through uiTextsErrorOf(), which turns the thrown KzError into a message to compare. Both kinds
 * of input are parsed under the file name u.txt, which the error messages must begin with.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

// Returns the KzError message, or empty text when the input parses, so a case that is wrongly
// accepted fails the prefix check of its caller.
QString uiTextsErrorOf(const QString &text)
{
    try {
        kzParseUiTexts(text, QStringLiteral("u.txt"));
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

// Returns the first match. "<missing>" differs from empty text, so the check of A_Empty also
// proves that the key was read at all.
QString textOf(const QList<KzUiText> &texts, const QString &key)
{
    for (const KzUiText &t : texts)
        if (t.key == key)
            return t.text;
    return QStringLiteral("<missing>");
}

} // namespace

TEST(UiTexts, DefaultsLoadWithUniqueKeysAndTheTextsTheEngineNeeds)
{
    const QList<KzUiText> texts = kzDefaultUiTexts();
    QSet<QString> keys;
    for (const KzUiText &t : texts) {
        // The key is looked up before it is inserted, so the second use of a key fails and is
        // named in the output.
        EXPECT_FALSE(keys.contains(t.key)) << t.key.toStdString();
        EXPECT_FALSE(t.text.isEmpty()) << t.key.toStdString();
        keys.insert(t.key);
    }
    EXPECT_EQ(textOf(texts, QStringLiteral("RootForm_QueryMessageCaption")), QStringLiteral("询问"));
    EXPECT_EQ(textOf(texts, QStringLiteral("MainForm_NotRight")), QStringLiteral("你没有使用该功能的权限！"));
    EXPECT_EQ(textOf(texts, QStringLiteral("LoginForm_Caption")), QStringLiteral("用户登陆"));
    // A few captions of the system log's event and table lists.
    for (const char *key : {"SystemLogForm_Login", "SystemLogForm_Logout", "CustomerManagerForm_Caption",
                            "ProjectManagerForm_Project_Active_Chance", "UserForm_Department", "RightFormOperator",
                            "WorkPlanForm_TabUserList", "MarketManager_Name", "CustomFieldManagerForm_SelfInfo"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
}

TEST(UiTexts, EscapesAndBlocksKeepTextsWhole)
{
    // The input starts with a byte order mark and mixes CRLF with LF, and neither may end up in a
    // key or text. Plain blanks around a text are dropped, while \s stands for a blank that stays.
    // Only the first equals sign separates key from text, so A_Three keeps its second one.
    const QList<KzUiText> texts = kzParseUiTexts(QStringLiteral("\uFEFF# comment\r\n"
                                                                "A_One = 确定(&O)\r\n"
                                                                "A_Two =  \\sleading and trailing\\s \n"
                                                                "A_Three = line1\\nline2\\t\\\\ and = sign\n"
                                                                "A_Block = <<<\n"
                                                                "first line\n"
                                                                "  indented = kept\n"
                                                                "\n"
                                                                "# not a comment inside a block\n"
                                                                ">>>\n"
                                                                "A_Empty =\n"
                                                                "A_Percent = 确实要退出%s吗?\n"),
                                                 QStringLiteral("u.txt"));
    // The comment line adds no entry, and neither do the lines inside the block, although "
    // indented = kept" looks like one.
    ASSERT_EQ(texts.size(), 6);
    EXPECT_EQ(textOf(texts, QStringLiteral("A_One")), QStringLiteral("确定(&O)"));
    EXPECT_EQ(textOf(texts, QStringLiteral("A_Two")), QStringLiteral(" leading and trailing "));
    EXPECT_EQ(textOf(texts, QStringLiteral("A_Three")), QStringLiteral("line1\nline2\t\\ and = sign"));
    // Block lines are joined with line feeds and keep their indentation, blank lines and leading
    // #. No line feed follows the last line before the closing mark.
    EXPECT_EQ(textOf(texts, QStringLiteral("A_Block")),
              QStringLiteral("first line\n  indented = kept\n\n# not a comment inside a block"));
    EXPECT_EQ(textOf(texts, QStringLiteral("A_Empty")), QString());
    EXPECT_EQ(textOf(texts, QStringLiteral("A_Percent")), QStringLiteral("确实要退出%s吗?"));
    EXPECT_EQ(texts.first().key, QStringLiteral("A_One")); // file order is kept
}

TEST(UiTexts, RefusesMalformedFilesNamingTheLine)
{
    struct Case
    {
        const char *text;
        int line;
        const char *reason;
    };
    const Case cases[] = {
        {"A = 1\nno equals sign\n", 2, "expected \"key = text\""},
        {"A = 1\n = text\n", 2, "not a valid key"},
        {"A B = text\n", 1, "not a valid key"},
        {"A = 1\nB = 2\nA = 3\n", 3, "given twice"},
        {"A = bad \\x escape\n", 1, "bad escape"},
        {"A = ends in \\\n", 1, "bad escape"},
        {"A = 1\nB = <<<\nnever closed\n", 2, "no closing"},
    };
    for (const Case &c : cases) {
        const QString error = uiTextsErrorOf(QString::fromUtf8(c.text));
        EXPECT_TRUE(error.startsWith(QStringLiteral("u.txt:%1: ").arg(c.line)))
            << c.text << " => " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.text << " => " << error.toStdString();
    }
}

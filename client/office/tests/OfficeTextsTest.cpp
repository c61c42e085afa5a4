// Texts whose default the office's windows show, as stated for their keys:
// the bulletin pop-up's caption, the captions of the service cases' document
// tab, and the customer texts the office's dialogs share with the call
// windows.
#include <gtest/gtest.h>

#include "client/core/KzUiText.h"
#include "client/office/Bulletin_Read.h"
#include "client/testsupport/QStringPrinter.h"

TEST(OfficeTexts, TheStatedTextsHoldUnderTheirKeys)
{
    const std::pair<const char *, const char *> texts[] = {
        {"Bulletin_ReadForm_Caption", "阅读公告"},
        {"ProjectManagerForm_Grid_Document_Date", "最后修改日期"},
        {"ProjectManagerForm_Grid_Document_User", "创建者"},
        {"CustomerForm_Cust_Active_Msg", "活动内容"},
        {"CustomerForm_Cust_ID", "客户编号"},
        {"DocumentManagerForm_FileDeleteQuestion", "确实要删除该文件吗?"},
    };
    for (const auto &[key, text] : texts)
        EXPECT_EQ(kzDefaultUiText(QString::fromLatin1(key)), QString::fromUtf8(text)) << key;

    TBulletin_ReadForm popup;
    EXPECT_EQ(popup.windowTitle(), QStringLiteral("阅读公告"));
}

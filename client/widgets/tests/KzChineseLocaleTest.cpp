#include <QAbstractButton>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "client/core/DM_CustomField.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzWidgetServices.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

QStringList buttonTexts(const QWidget &w)
{
    QStringList texts;
    for (const QAbstractButton *b : w.findChildren<QAbstractButton *>())
        if (b->isVisibleTo(&w) && !b->text().isEmpty())
            texts << b->text();
    return texts;
}

// Whatever the system's locale (the tests run under C), what the user reads
// of Qt's own widgets is Chinese once the client installed its locale.
TEST(ChineseLocale, CalendarFileDialogAndMessageBoxesSpeakChinese)
{
    const QLocale before;
    ASSERT_TRUE(kzInstallChineseLocale()) << "qt6-translations-l10n (qtbase_zh_CN.qm) is needed";
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().territory(), QLocale::China);
    EXPECT_EQ(QLocale().monthName(12), QStringLiteral("十二月"));

    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 20));
    calendar.resize(320, 220);
    EXPECT_EQ(calendar.locale().language(), QLocale::Chinese);
    kzGrabWidget(&calendar, QStringLiteral("ChineseCalendar"));

    // Qt's own dialog, as on a desktop without a platform file dialog.
    QFileDialog files(nullptr, QStringLiteral("导出到Excel"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.resize(640, 420);
    files.show();
    const QStringList texts = buttonTexts(files);
    EXPECT_TRUE(texts.contains(QStringLiteral("取消"))) << texts.join(u'|').toStdString();
    for (const QString &english : {QStringLiteral("Cancel"), QStringLiteral("&Save"), QStringLiteral("Save")})
        EXPECT_FALSE(texts.contains(english)) << english.toStdString();
    kzGrabWidget(&files, QStringLiteral("ChineseFileDialog"));
    files.hide();

    // A road error as the user sees it: the UI text, titled with the product.
    QGuiApplication::setApplicationDisplayName(TDM_CustomFieldForm::productCaption());
    const auto box = kzMakeMessageBox(kzUiText(QStringLiteral("DM_DataAccessForm_NotConnected")), QString(),
                                      KzClientMessages::Kind::Error);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("澄岚启明客户关系管理系统"));
    EXPECT_EQ(box->text(), QStringLiteral("与服务器的连接已经断开，操作没有完成，修改仍然保留在本机！"));
    box->show();
    EXPECT_EQ(buttonTexts(*box), QStringList{QStringLiteral("确定")});
    kzGrabWidget(box.get(), QStringLiteral("RoadErrorBox"));
    QLocale::setDefault(before);
}

} // namespace

// A short message does not make the box narrower than its title: the frame
// would cut the product's name. Messages and questions alike.
TEST(ChineseLocale, MessageBoxesAreAsWideAsTheirTitle)
{
    const QString title = QStringLiteral("澄岚启明客户关系管理系统");
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<QMessageBox>()> make;
    } cases[] = {
        {"information",
         [&] { return kzMakeMessageBox(QStringLiteral("已保存！"), title, KzClientMessages::Kind::Information); }},
        {"error", [&] { return kzMakeMessageBox(QStringLiteral("失败！"), title, KzClientMessages::Kind::Error); }},
        {"question", [&] { return kzMakeQuestionBox(QStringLiteral("删除？"), title); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto box = c.make();
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        // A window manager draws the title bold beside three buttons about
        // one and a half lines high, with margins.
        QFont titleFont = box->font();
        titleFont.setBold(true);
        const QFontMetrics bold(titleFont);
        EXPECT_GE(box->width(), bold.horizontalAdvance(title) + bold.height() * 9 / 2 + 24)
            << "room for the title beside the frame's buttons";
        kzGrabWidget(box.get(), QStringLiteral("TitledBox_") + QLatin1String(c.name));
        box->hide();
    }
    const auto question = kzMakeQuestionBox(QStringLiteral("删除？"), title);
    EXPECT_EQ(question->defaultButton(), question->button(QMessageBox::No));
}

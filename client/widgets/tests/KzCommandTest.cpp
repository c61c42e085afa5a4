#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "client/core/DM_CustomField.h"
#include "client/core/KzClientMessages.h"
#include "client/testsupport/ErrorRecorder.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzWidgetServices.h"
#include "common/types/KzError.h"

namespace {

// A button whose command fails: the failure is shown, the window stays open
// and usable, and the next click runs the command again.
TEST(Commands, AFailingCommandIsShownAndTheWindowStaysUsable)
{
    ErrorRecorder recorder;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("保存"), &window);
    layout->addWidget(button);
    QAction action(&window);
    int runs = 0;
    const auto command = [&] {
        ++runs;
        if (runs % 2 == 1)
            throw KzError(QStringLiteral("客户编号重复！"));
    };
    kzConnectCommand(button, &QPushButton::clicked, &window, command);
    kzConnectCommand(&action, &QAction::triggered, &window, command);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(recorder.errors, QStringList{QStringLiteral("客户编号重复！")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(button->isEnabled());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(recorder.errors.size(), 1);

    action.trigger();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(recorder.errors.size(), 2);
}

// The start-up notice: a small window with the text and the busy cursor,
// both gone when the wait ends.
TEST(Commands, TheBusyNoticeShowsWhileTheProgramWaits)
{
    kzInstallMessageBoxes();
    ASSERT_TRUE(QApplication::topLevelWidgets().isEmpty());
    {
        KzClientMessages::BusyNotice notice(QStringLiteral("正在连接服务器，请稍候……"));
        QLabel *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("KzBusyNotice") && w->isVisible())
                shown = qobject_cast<QLabel *>(w);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), QStringLiteral("正在连接服务器，请稍候……"));
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        const QString artifacts = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
        if (!artifacts.isEmpty())
            shown->grab().save(artifacts + QStringLiteral("/busy-notice.png"));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("KzBusyNotice"));
    KzClientMessages::setPresenter({});
}

// A window's caption is its title, even when the window is a label; a label
// inside a window shows its caption as its text.
TEST(Commands, WindowCaptionsGoToTheTitle)
{
    kzInstallWindowCaptions();
    TDM_CustomFieldForm texts([](const QString &key) { return QStringLiteral("T:") + key; });
    QLabel topLevelLabel;
    QWidget window;
    QLabel inside(&window);
    texts.SetCustomValue(&topLevelLabel, QStringLiteral("A"));
    texts.SetCustomValue(&window, QStringLiteral("B"));
    texts.SetCustomValue(&inside, QStringLiteral("C"));
    EXPECT_EQ(topLevelLabel.windowTitle(), QStringLiteral("T:A"));
    EXPECT_TRUE(topLevelLabel.text().isEmpty());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("T:B"));
    EXPECT_EQ(inside.text(), QStringLiteral("T:C"));
    TDM_CustomFieldForm::setCaptionWriter({});
}

} // namespace

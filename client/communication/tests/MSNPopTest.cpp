// The pop-up notifier: where it shows, that it never takes the focus, its
// stay timer, its close mark; and the mail notice and progress window
// pictures.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "ModalDialogs.h"
#include "client/communication/MailProgress.h"
#include "client/communication/MailReceiveThread.h"
#include "client/communication/components/KzMSNPop.h"
#include "client/widgets/tests/KzWidgetGrab.h"

// With AnimateTime at 0 the geometry is read right after Popup(), so the notice must already stand
// at its final place. The stay then has to hide it without any click, and OnClose must run exactly
// once for that.
TEST(MSNPop, ShowsAtTheBottomRightWithoutTakingTheFocusAndHidesAfterItsStay)
{
    TKzMSNPopForm pop;
    pop.Title = QStringLiteral("提示  工作");
    pop.MessageText = QStringLiteral("成功收取3封邮件！");
    pop.AnimateTime = 0;
    pop.StayTime = 300;
    int closed = 0;
    pop.OnClose = [&] { ++closed; };
    pop.Popup();
    QWidget *w = pop.window();
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is left + width - 1 on both sides, so the off-by-one cancels out: on an area
    // ending at x = 1919 the notice ends at 1901. At the bottom there is no gap.
    EXPECT_EQ(w->geometry().right(), area.right() - 18);
    EXPECT_EQ(w->geometry().bottom(), area.bottom());
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lbl_text"))->text(), pop.MessageText);
    kzGrabWidget(w, QStringLiteral("kz-mail-notice"));
    // The 5000 is only an upper bound; the expectation after it is what fails if the notice never
    // hides.
    waitUntil([&] { return !w->isVisible(); }, 5000);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(closed, 1);
}

TEST(MSNPop, TheCloseMarkHidesAtOnceAndAPlacedNoticeStaysWhereItWasPut)
{
    TKzMSNPopForm pop;
    pop.AnimateTime = 400;
    // Far longer than the waits below, so the stay cannot run out during the test and a hidden
    // window can only come from a click.
    pop.StayTime = 90000000;
    pop.AutoPosition = false;
    pop.PositionX = 40;
    pop.PositionY = 50;
    int closed = 0;
    pop.OnClose = [&] { ++closed; };
    pop.Popup();
    QWidget *w = pop.window();
    // AnimateTime is not 0 here, so the placed position is awaited before the click.
    waitUntil([&] { return w->pos() == QPoint(40, 50); }, 5000);
    EXPECT_EQ(w->pos(), QPoint(40, 50));
    // Four pixels inside the mark's left and top edges. The checks follow without a wait, so this
    // way of closing may not run the 400 animation first.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(TKzMSNPopForm::kCloseLeft + 4, TKzMSNPopForm::kCloseTop + 4));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(closed, 1);
    // A click elsewhere hides only with ClickHide.
    int clicks = 0;
    pop.OnClick = [&] { ++clicks; };
    pop.AnimateTime = 0;
    pop.Popup();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(60, 80));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(w->isVisible());
    // Set while the notice still shows; popping it up again and clicking the same point now hides
    // it.
    pop.ClickHide = true;
    pop.Popup();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(60, 80));
    EXPECT_FALSE(w->isVisible());
}

TEST(MSNPop, TheProgressWindowFollowsTheCodesAndClosesOnlyAtTheEnd)
{
    // Nothing here deletes the form. The QPointer turns null when it is destroyed, which proves
    // that the form frees itself after Ended.
    auto *form = new TMailProgressForm;
    QPointer<TMailProgressForm> alive(form);
    form->Label1->setText(QStringLiteral("ann@example.com"));
    form->show();
    EXPECT_FALSE(form->close()); // still connecting
    form->WMMailProgress(KzMailProgressCode::Started, 0);
    form->WMMailProgress(KzMailProgressCode::Connected, 0);
    form->WMMailProgress(KzMailProgressCode::NewCount, 3);
    // The bar's value is the transferred amount itself, not a percentage: 1000 of 2000 must read
    // 1000, not 50. The label takes its 3 from NewCount and its 2 from MailIndex.
    form->WMMailProgress(KzMailProgressCode::MailSize, 2000);
    form->WMMailProgress(KzMailProgressCode::MailIndex, 2);
    form->WMMailProgress(KzMailProgressCode::Transfer, 1000);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("共3封邮件，正在收取第2封..."));
    EXPECT_EQ(form->cxProgressBar1->value(), 1000);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("正在收取邮件..."));
    kzGrabWidget(form, QStringLiteral("kz-mail-progress"));
    EXPECT_FALSE(form->close());
    // No close() call follows: the Ended code alone has to close and free the window.
    form->WMMailProgress(KzMailProgressCode::Ended, 0);
    waitUntil([&] { return alive.isNull(); }, 5000);
    EXPECT_TRUE(alive.isNull());
}

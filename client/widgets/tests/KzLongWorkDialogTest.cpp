/*
 * Checks that kzRunLongWork runs its work on another thread, keeps the main thread's events going
 * under a modal progress dialog, and lets a failure of the work come out of the call. The fixture
 * installs the dialog before each test and clears the indicator afterwards, as that setting does
 * not belong to the fixture and would reach later tests. The call returns only when the work is
 * over, so the dialog is observed from a timer that fires in the meantime.
 */
#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "client/core/KzLongWork.h"
#include "client/widgets/KzWidgetServices.h"
#include "common/types/KzError.h"

namespace {

// The progress dialog of long work is the widget side's.
class LongWork : public ::testing::Test
{
protected:
    void SetUp() override { kzInstallLongWorkDialog(); }
    void TearDown() override { kzSetLongWorkIndicator({}); }
};

QProgressDialog *visibleProgress()
{
    // A dialog that is hidden but not yet deleted is still listed among the top-level widgets, so
    // visibility decides.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

TEST_F(LongWork, RunsOffTheMainThreadWhileTheWindowsKeepWorkingAndAProgressDialogShows)
{
    // These two are shared between the threads: the work stores its thread and polls release,
    // which the timer sets. The plain variables below are touched by the main thread alone.
    std::atomic<QThread *> workThread = nullptr;
    std::atomic<bool> release = false;
    int ticks = 0;
    QString shownLabel;
    bool modal = false;

    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The main thread's timers run during the work: it is not blocked.
        ++ticks;
        if (QProgressDialog *p = visibleProgress()) {
            shownLabel = p->findChild<QLabel *>() ? p->findChild<QLabel *>()->text() : QString();
            modal = p->isModal();
        }
        // Both conditions are needed: five ticks show that events keep running, and a label that
        // has been read shows that the dialog was up before the work may end.
        if (ticks >= 5 && !shownLabel.isEmpty())
            release = true;
    });
    tick.start();

    // The wait is bounded at 2000 rounds of 5 ms, about 10 seconds. If the main thread were
    // blocked, the work would still end and the check on release would fail instead of the test
    // hanging.
    kzRunLongWork(QStringLiteral("正在备份数据库"), [&] {
        workThread = QThread::currentThread();
        // Ends only when the main thread has shown that it runs meanwhile.
        for (int i = 0; i < 2000 && !release; ++i)
            QThread::msleep(5);
    });
    tick.stop();

    EXPECT_NE(workThread.load(), nullptr);
    EXPECT_NE(workThread.load(), QThread::currentThread());
    EXPECT_TRUE(release.load()) << "the main thread did not run during the work";
    EXPECT_EQ(shownLabel, QStringLiteral("正在备份数据库"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(visibleProgress(), nullptr) << "the progress dialog stays after the work";
}

TEST_F(LongWork, AFailureOfTheWorkReachesTheCaller)
{
    struct Case
    {
        const char *name;
        std::function<void()> work;
        QString message;
    };
    const QList<Case> cases{
        {"KzError", [] { throw KzError(QStringLiteral("备份数据库失败：磁盘已满")); },
         QStringLiteral("备份数据库失败：磁盘已满")},
        {"other exception", [] { throw std::runtime_error("boom"); }, QStringLiteral("boom")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty when nothing is thrown, so a swallowed failure does not match the expected
        // message. The dialog must be gone after a failure as well.
        QString caught;
        try {
            kzRunLongWork(QStringLiteral("x"), c.work);
        } catch (const KzError &e) {
            caught = e.message();
        } catch (const std::exception &e) {
            caught = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(caught, c.message);
        EXPECT_EQ(visibleProgress(), nullptr);
    }
}

TEST_F(LongWork, QuickWorkEndsAtOnce)
{
    // A plain int is enough, because it is read only after the call has returned and the work is
    // done.
    int runs = 0;
    kzRunLongWork(QStringLiteral("x"), [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(visibleProgress(), nullptr);
}

} // namespace

#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

#include "client/core/KzLongWork.h"
#include "common/types/KzError.h"

namespace {

// The core runs the work on a worker and tells the installed indicator when
// it starts and ends; a failure of the work reaches the caller.
TEST(LongWorkCore, WorksOnAWorkerBetweenTheIndicatorsBeginningAndEnd)
{
    QStringList events;
    kzSetLongWorkIndicator([&](const QString &label) -> std::function<void()> {
        events << QStringLiteral("show ") + label;
        return [&] { events << QStringLiteral("hide"); };
    });
    QThread *workThread = nullptr;
    kzRunLongWork(QStringLiteral("备份"), [&] {
        workThread = QThread::currentThread();
        events << QStringLiteral("work");
    });
    EXPECT_NE(workThread, QThread::currentThread());
    // The indicator frames the work: shown before it starts, hidden after.
    EXPECT_EQ(events, QStringList({QStringLiteral("show 备份"), QStringLiteral("work"), QStringLiteral("hide")}));

    events.clear();
    try {
        kzRunLongWork(QStringLiteral("x"), [] { throw KzError(QStringLiteral("磁盘已满")); });
        ADD_FAILURE() << "the failure was lost";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("磁盘已满"));
    }
    EXPECT_EQ(events.last(), QStringLiteral("hide"));
    kzSetLongWorkIndicator({});

    // Without an indicator the work still runs.
    int runs = 0;
    kzRunLongWork(QStringLiteral("x"), [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

} // namespace

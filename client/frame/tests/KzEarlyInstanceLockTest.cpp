#include "client/frame/KzEarlyInstanceLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

class EarlyInstanceLock : public ::testing::Test
{
protected:
    QString lockPath() const { return QDir(folder.path()).filePath(QStringLiteral("instance")); }

    // Takes its time, as a lock made durable on a busy disk does.
    std::function<QLockFile *()> slowAcquire() const
    {
        return [path = lockPath()]() -> QLockFile * {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            auto lock = std::make_unique<QLockFile>(path);
            lock->setStaleLockTime(0);
            return lock->tryLock(0) ? lock.release() : nullptr;
        };
    }

    bool anotherCanLock() const
    {
        QLockFile other(lockPath());
        other.setStaleLockTime(0);
        return other.tryLock(0);
    }

    QTemporaryDir folder;
};

} // namespace

// Asked at once, the start waits for the attempt and holds the lock from then
// on; the lock goes with its holder.
TEST_F(EarlyInstanceLock, TheFirstAskWaitsForTheLockAndHoldsIt)
{
    KzEarlyInstanceLock attempt(slowAcquire());
    std::unique_ptr<QLockFile> lock = attempt.take();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->isLocked());
    EXPECT_FALSE(anotherCanLock());
    lock.reset();
    EXPECT_TRUE(anotherCanLock());
}

TEST_F(EarlyInstanceLock, AnotherInstanceHoldingItGivesNone)
{
    QLockFile held(lockPath());
    ASSERT_TRUE(held.tryLock(0));
    KzEarlyInstanceLock attempt(slowAcquire());
    EXPECT_EQ(attempt.take(), nullptr);
}

// A start that ends before it asks (a missing folder argument) leaves neither
// the lock held nor its file behind.
TEST_F(EarlyInstanceLock, ALockNobodyTookIsLetGo)
{
    {
        const KzEarlyInstanceLock attempt(slowAcquire());
    }
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    EXPECT_TRUE(anotherCanLock());
}

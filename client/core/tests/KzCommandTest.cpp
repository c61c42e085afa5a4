/*
 * Feeds kzRunCommand one command per case, from clean success to a thrown int, and checks both its
 * return value and the messages recorded. An exception without usable text must still produce a
 * general message, so no failure passes unseen.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ClientTestSupport.h"
#include "client/core/KzCommand.h"
#include "common/types/KzError.h"

namespace {

// Whatever a command raises is shown with its text, and nothing escapes.
TEST(CommandCatchPoint, AFailureIsShownWithItsTextAndGoesNoFurther)
{
    const struct
    {
        const char *name;
        std::function<void()> command;
        bool ok;
        QStringList shown;
    } cases[] = {
        {"success", [] {}, true, {}},
        {"KzError", [] { throw KzError(QStringLiteral("客户编号重复！")); }, false, {QStringLiteral("客户编号重复！")}},
        {"std::exception", [] { throw std::runtime_error("disk full"); }, false, {QStringLiteral("disk full")}},
        {"without a text", [] { throw 42; }, false, {QStringLiteral("操作没有完成。")}},
        {"KzError without a text", [] { throw KzError(QString()); }, false, {QStringLiteral("操作没有完成。")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case keeps one command's message out of the next comparison.
        MessageRecorder messages;
        // Starts as the opposite of the expected result, so the comparison below also fails if an
        // exception escapes before the assignment.
        bool ok = !c.ok;
        EXPECT_NO_THROW(ok = kzRunCommand(c.command));
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(messages.errors, c.shown);
    }
}

} // namespace

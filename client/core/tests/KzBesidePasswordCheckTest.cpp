// A password check in process runs on a worker thread while the main thread
// does the work installed beside it: the outcome is the check's, whatever
// the work does, and the check's error reaches the caller.
#include "client/core/KzBesidePasswordCheck.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "common/types/KzError.h"

namespace {

// The two flags vary independently, so the four rows below cover each pairing of check result and
// work failure.
struct BesideCase
{
    const char *name;
    bool outcome;
    bool workFails;
};

class BesidePasswordCheck : public ::testing::TestWithParam<BesideCase>
{
protected:
    // The installed work captures a test's locals by reference, so it is cleared after each case;
    // left installed, a later check could call it over variables that no longer exist.
    void TearDown() override { kzSetWorkBesidePasswordCheck({}); }
};

} // namespace

TEST_P(BesidePasswordCheck, TheOutcomeIsTheChecksAndTheWorkRunsBesideIt)
{
    const BesideCase c = GetParam();
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id checkedOn, workedOn;
    // The work notes its thread before it throws, so the thread expectations hold for the failing
    // rows too.
    kzSetWorkBesidePasswordCheck([&] {
        workedOn = std::this_thread::get_id();
        if (c.workFails)
            throw std::runtime_error("no icon theme");
    });
    const bool outcome = kzCheckPasswordBeside([&] {
        checkedOn = std::this_thread::get_id();
        return c.outcome;
    });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(workedOn, caller);
    EXPECT_NE(checkedOn, caller);
    // A default id stands for no thread. Without this line a check that never ran would also
    // differ from the caller and pass.
    EXPECT_NE(checkedOn, std::thread::id());
}

INSTANTIATE_TEST_SUITE_P(Cases, BesidePasswordCheck,
                         ::testing::Values(BesideCase{"Right", true, false}, BesideCase{"Wrong", false, false},
                                           BesideCase{"RightThoughTheWorkFailed", true, true},
                                           BesideCase{"WrongThoughTheWorkFailed", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BesidePasswordCheckAlone, WithoutWorkTheCheckRunsHereAndItsErrorReachesTheCaller)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id checkedOn;
    EXPECT_TRUE(kzCheckPasswordBeside([&] {
        checkedOn = std::this_thread::get_id();
        return true;
    }));
    EXPECT_EQ(checkedOn, caller);

    // An empty lambda is still installed work, unlike the {} below, which removes it; the throwing
    // check is thus tested with work beside it.
    kzSetWorkBesidePasswordCheck([] {});
    EXPECT_THROW(kzCheckPasswordBeside([]() -> bool { throw KzError(QStringLiteral("密码库无法加载")); }), KzError);
    kzSetWorkBesidePasswordCheck({});
}

// A library reached through the program's own entries is loaded by the
// first call, not before; the first call of each function carries every
// kind of argument to it and its result back; a library that cannot be
// loaded fails the call with a message the user can read, again on every
// call, and the program goes on.
#include <QString>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <thread>
#include <vector>

#include "client/core/lazy/probe/KzLazyProbe.h"
#include "common/types/KzError.h"

bool kzLazyLibraryLoaded_probe_many();
bool kzLazyLibraryLoaded_absent();

namespace {

bool probeMapped()
{
    int found = 0;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libkzlazyprobe"))
                ++*static_cast<int *>(data);
            return 0;
        },
        &found);
    return found > 0;
}

} // namespace

// One test, as the library is loaded once per process. The probe's
// functions have entries of their own each, so each call below is the
// first through its loader, which runs between the caller and the library.
TEST(KzLazyLibrary, TheFirstCallLoadsTheLibraryAndEveryArgumentArrives)
{
    ASSERT_FALSE(probeMapped());
    ASSERT_FALSE(kzLazyLibraryLoaded_probe_many());

    // Integer and vector registers, and both on the stack.
    double expected = 0;
    for (int i = 0; i < 8; ++i)
        expected += double(i + 1) * (i + 1);
    for (int i = 0; i < 9; ++i)
        expected += (0.5 + i) * (i + 11);
    EXPECT_DOUBLE_EQ(kz_probe_many(1, 0.5, 2, 1.5, 3, 2.5, 4, 3.5, 5, 4.5, 6, 5.5, 7, 6.5, 8, 7.5, 8.5), expected);
    EXPECT_TRUE(probeMapped());
    EXPECT_TRUE(kzLazyLibraryLoaded_probe_many());

    // A variable number of arguments (the count of vector registers in %al).
    EXPECT_DOUBLE_EQ(kz_probe_sum(3, 1.25, 2.5, 4.0), 7.75);
    EXPECT_DOUBLE_EQ(kz_probe_sum(0), 0.0);

    // First calls from several threads at once: the same results.
    std::vector<std::thread> threads;
    std::vector<long> sums(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &sums] { sums[i] = kz_probe_add(i, 1000); });
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sums[i], 1000 + i);

    // Loaded once, whichever entries reached it.
    EXPECT_EQ(kz_probe_loads(), 1);
}

TEST(KzLazyLibrary, AMissingLibraryFailsEachCallWithAMessage)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            kz_probe_absent(1);
            FAIL() << "the call returned";
        } catch (const KzError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法加载程序库 libkz-absent-probe.so.1")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("libkz-absent-probe.so.1: cannot open")))
                << e.message().toStdString();
        }
    }
    EXPECT_FALSE(kzLazyLibraryLoaded_absent());
}

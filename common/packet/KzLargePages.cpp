#include "common/packet/KzLargePages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) * 1024 * 1024;
// The C library maps a block this large on its own and unmaps it when it is
// freed, so the advice leaves with the packet. A smaller block may be carved
// from the heap, which would keep the advice for whatever is put there next.
constexpr qsizetype kWorthFrom = qsizetype(32) * 1024 * 1024;
// A smaller range has too few fresh pages for a call to save anything.
constexpr qsizetype kReadyFrom = qsizetype(64) * 1024;
const std::uintptr_t kSmallPage = std::uintptr_t(sysconf(_SC_PAGESIZE));
#ifdef MADV_POPULATE_WRITE
constexpr int kMakeReadyAdvice = MADV_POPULATE_WRITE;
#else
constexpr int kMakeReadyAdvice = 23; // Linux 5.14; older kernels refuse it, which changes nothing
#endif
} // namespace

void kzAskForLargePages(char *data, qsizetype bytes)
{
#ifdef MADV_HUGEPAGE
    if (bytes < kWorthFrom)
        return;
    const std::uintptr_t start = (std::uintptr_t(data) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + std::uintptr_t(bytes)) & ~(kHugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), size_t(end - start), MADV_HUGEPAGE); // a hint: failure changes nothing
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

void kzMakeReadyToFill(char *data, qsizetype bytes)
{
    kzAskForLargePages(data, bytes);
    if (bytes < kReadyFrom)
        return;
    // Whole pages: the first and last may hold bytes of others, which
    // making a page ready leaves as they are.
    const std::uintptr_t start = std::uintptr_t(data) & ~(kSmallPage - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + std::uintptr_t(bytes) + kSmallPage - 1) & ~(kSmallPage - 1);
    madvise(reinterpret_cast<void *>(start), size_t(end - start), kMakeReadyAdvice); // a hint: faults do the same
}

void kzAskForLargePagesOfMapping(char *data, qsizetype bytes)
{
#ifdef MADV_HUGEPAGE
    madvise(data, size_t(bytes), MADV_HUGEPAGE); // a hint: failure changes nothing
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

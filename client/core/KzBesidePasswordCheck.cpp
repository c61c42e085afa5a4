/*
 * Runs a password check on a second thread while the calling thread does the installed work.
 */
#include "client/core/KzBesidePasswordCheck.h"

#include <future>
#include <utility>

namespace {

std::function<void()> &besideWork()
{
    static std::function<void()> work;
    return work;
}

} // namespace

void kzSetWorkBesidePasswordCheck(std::function<void()> work)
{
    besideWork() = std::move(work);
}

bool kzCheckPasswordBeside(const std::function<bool()> &check)
{
    if (!besideWork())
        return check();
    std::future<bool> outcome = std::async(std::launch::async, check);
    try {
        besideWork()();
    } catch (...) {
        // Done again where it is needed, which reports what fails.
    }
    // Waits for the worker, and rethrows here whatever exception the check threw.
    return outcome.get();
}

#pragma once
// A C library that only some windows use, loaded when one of its functions
// is first called instead of at every start. The program calls the
// library's functions as usual; for each of them the program carries a small
// entry of its own (made by kz_lazy_library in client/CMakeLists.txt) that
// jumps through a table. The table first leads to KzLazyLibrary::resolve,
// which loads the library, fills the table with its functions and hands on
// the call; from then on the entries jump straight into the library.
//
// A library that cannot be loaded (not installed, a function missing) makes
// the call throw KzError with a message for the user, as a failed database
// call does, instead of ending the program.
#include <QString>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

class KzLazyLibrary
{
public:
    // soname: the file to load; names: the functions, in the order of the
    // entries' table; slots: the table the entries jump through.
    KzLazyLibrary(const char *soname, const char *const *names, std::size_t count, void **slots);
    KzLazyLibrary(const KzLazyLibrary &) = delete;
    KzLazyLibrary &operator=(const KzLazyLibrary &) = delete;

    // The address of function `index`, loading the library on the first
    // call. Throws KzError when the library or the function is missing.
    void *resolve(std::size_t index);

    // True once the library was loaded by a call through its entries.
    bool loaded() const { return m_loaded.load(std::memory_order_acquire); }

private:
    void load();

    const char *m_soname;
    const char *const *m_names;
    std::size_t m_count;
    void **m_slots;
    std::once_flag m_once;
    std::atomic<bool> m_loaded{false};
    std::vector<void *> m_functions;
    QString m_failure;
};

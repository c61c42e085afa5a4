/*
 * Loads a shared library at the first call that needs it and resolves its functions into a table.
 * Calls arrive in resolve, which runs load once and then hands out the stored addresses or throws.
 */
#include "client/core/KzLazyLibrary.h"

#include <dlfcn.h>

#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

KzLazyLibrary::KzLazyLibrary(const char *soname, const char *const *names, std::size_t count, void **slots)
    : m_soname(soname), m_names(names), m_count(count), m_slots(slots)
{
}

void KzLazyLibrary::load()
{
    // Never unloaded: the program keeps pointers into it.
    void *handle = dlopen(m_soname, RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        // dlerror clears its message once read, so the text is copied for the calls that fail
        // later.
        const char *why = dlerror();
        m_failure = why ? QString::fromLocal8Bit(why) : QString();
        qWarning("KzClient: cannot load %s: %s", m_soname, qUtf8Printable(m_failure));
        return;
    }
    m_functions.resize(m_count);
    for (std::size_t i = 0; i < m_count; ++i) {
        void *function = dlsym(handle, m_names[i]);
        m_functions[i] = function;
        // A function this build of the library lacks keeps leading here,
        // where its call fails with a message.
        if (function)
            __atomic_store_n(&m_slots[i], function, __ATOMIC_RELEASE);
    }
    m_loaded.store(true, std::memory_order_release);
}

void *KzLazyLibrary::resolve(std::size_t index)
{
    // A failed load returns normally, which also uses up the once flag: the library is not tried
    // again, and later calls throw with the stored reason.
    std::call_once(m_once, [this] { load(); });
    void *function = index < m_functions.size() ? m_functions[index] : nullptr;
    if (function)
        return function;
    const QString why = m_functions.empty() ? m_failure : QString::fromLatin1(m_names[index]);
    throw KzError(kzUiText(QStringLiteral("KzClient_LibraryMissing")).arg(QString::fromLatin1(m_soname), why));
}

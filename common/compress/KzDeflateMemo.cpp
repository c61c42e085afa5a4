#include "common/compress/KzDeflateMemo.h"

#include <QByteArray>

#include <cstring>
#include <iterator>
#include <list>
#include <mutex>

namespace {

struct MemoEntry
{
    QByteArray payload;
    QByteArray compressed;
    qsizetype bytes() const { return payload.size() + compressed.size(); }
};

struct Memo
{
    std::mutex mutex;
    std::list<MemoEntry> entries; // the most recently used first
    qsizetype held = 0;
};

Memo &memo()
{
    static Memo m;
    return m;
}

std::list<MemoEntry>::iterator findLocked(Memo &m, const char *data, qsizetype size)
{
    for (auto it = m.entries.begin(); it != m.entries.end(); ++it)
        if (it->payload.size() == size && std::memcmp(it->payload.constData(), data, size_t(size)) == 0)
            return it;
    return m.entries.end();
}

} // namespace

namespace KzDeflateMemo {

QByteArray find(const char *data, qsizetype size)
{
    if (size < MinSize)
        return {};
    Memo &m = memo();
    std::lock_guard lock(m.mutex);
    const auto it = findLocked(m, data, size);
    if (it == m.entries.end())
        return {};
    m.entries.splice(m.entries.begin(), m.entries, it);
    return it->compressed;
}

void keep(const char *data, qsizetype size, const QByteArray &compressed)
{
    if (size < MinSize || size + compressed.size() > HeldMax / 2)
        return;
    // Copies made outside the lock (other threads' look-ups go on); the form
    // without the room a deflate's output buffer had for the worst case.
    MemoEntry entry{QByteArray(data, size), QByteArray(compressed.constData(), compressed.size())};
    Memo &m = memo();
    std::lock_guard lock(m.mutex);
    // Two threads that deflated the same payload at once keep it once.
    if (findLocked(m, data, size) != m.entries.end())
        return;
    m.held += entry.bytes();
    m.entries.push_front(std::move(entry));
    while (m.held > HeldMax) {
        m.held -= m.entries.back().bytes();
        m.entries.pop_back();
    }
}

qsizetype heldBytes()
{
    Memo &m = memo();
    std::lock_guard lock(m.mutex);
    return m.held;
}

} // namespace KzDeflateMemo

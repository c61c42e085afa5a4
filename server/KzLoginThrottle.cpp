/*
 * Slows down repeated failed logins, counted per user and address together and per address alone.
 * mayTry waits for its turn, refuses while either count is closed, and otherwise marks a check as
 * running in both tables. The caller then reports the outcome once through failed, succeeded or
 * released, which all end in finish: it ends the check, updates the counts and wakes the waiters.
 * One mutex guards both tables, the clock and the turn wait.
 */
#include "server/KzLoginThrottle.h"

#include <chrono>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QUuid>

#include <cstring>

namespace {

// N must be a multiple of eight, or the last memcpy would read past the array.
template <std::size_t N>
std::size_t hashBytes(const std::array<quint8, N> &bytes)
{
    // The keys are GUIDs and addresses: mixing their words is enough.
    std::size_t h = 0;
    for (std::size_t i = 0; i < N; i += sizeof(quint64)) {
        quint64 word = 0;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        h ^= word + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    }
    return h;
}

} // namespace

std::size_t KzLoginThrottle::KeyHash::operator()(const PairKey &k) const noexcept
{
    return hashBytes(k.user) * 31 + hashBytes(k.address);
}

std::size_t KzLoginThrottle::KeyHash::operator()(const AddressKey &k) const noexcept
{
    return hashBytes(k);
}

template <typename Key>
KzLoginThrottle::Count *KzLoginThrottle::Table<Key>::find(const Key &key)
{
    const auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &it->second->count;
}

template <typename Key>
const KzLoginThrottle::Count *KzLoginThrottle::Table<Key>::find(const Key &key) const
{
    const auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &it->second->count;
}

// Keeps m_order sorted by last try, oldest in front. With a cap of 3 and A, B, C held, touching A
// gives B, C, A, and adding D then drops B. The cap must be at least 1, since a full table is
// taken to have a front entry.
template <typename Key>
KzLoginThrottle::Count &KzLoginThrottle::Table<Key>::touch(const Key &key, qint64 now)
{
    auto it = m_index.find(key);
    if (it != m_index.end()) {
        // Splicing moves the node without invalidating its iterator, so the index entry stays
        // right.
        m_order.splice(m_order.end(), m_order, it->second);
    } else {
        if (m_index.size() >= m_cap) {
            // The index entry goes first, as its key is read from the node removed next.
            m_index.erase(m_order.front().key);
            m_order.pop_front();
        }
        m_order.push_back(Node{key, Count()});
        it = m_index.emplace(key, std::prev(m_order.end())).first;
    }
    Count &count = it->second->count;
    count.lastTry = now;
    return count;
}

template <typename Key>
void KzLoginThrottle::Table<Key>::erase(const Key &key)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return;
    m_order.erase(it->second);
    m_index.erase(it);
}

template <typename Key>
void KzLoginThrottle::Table<Key>::forgetStale(qint64 now)
{
    while (!m_order.empty()) {
        const Node &oldest = m_order.front();
        // The front holds the oldest try, so the first entry young enough ends the sweep. An entry
        // with a check running ends it as well, because finish still has to find it.
        if (now - oldest.count.lastTry <= kForgetAfterMs || oldest.count.checking > 0)
            return;
        m_index.erase(oldest.key);
        m_order.pop_front();
    }
}

KzLoginThrottle::KzLoginThrottle()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // The timer is shared so that the lambda can be copied and each copy reads the same start.
    m_clock = [timer] { return timer->elapsed(); };
}

void KzLoginThrottle::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Times already stored came from the former clock, so a new one belongs before the first try.
    m_clock = std::move(clock);
}

void KzLoginThrottle::setTurnWaitMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_turnWaitMs = ms;
}

qint64 KzLoginThrottle::waitAfter(int failures)
{
    if (failures <= 0)
        return 0;
    // 1 to 3 failures wait 3 seconds, 4 wait 20 and 5 wait 25. The cast comes before the product
    // so that it cannot overflow an int.
    return failures < 4 ? 3000 : qint64(failures) * 5000;
}

bool KzLoginThrottle::isWellFormedUserId(const QString &userId)
{
    // Checks the length only; an ID that is no GUID passes too.
    return !userId.isEmpty() && userId.size() <= kMaxUserIdLength;
}

// Leaves the key untouched when it returns false. Using a GUID's bytes gives its upper and lower
// case spellings the same key.
bool KzLoginThrottle::pairKeyOf(const QString &userId, const QString &peer, PairKey *key)
{
    if (!isWellFormedUserId(userId))
        return false;
    // A GUID by its bytes; an ID of another form (older data) by its digest.
    const QUuid uuid = QUuid::fromString(userId);
    const QByteArray user =
        uuid.isNull() ? QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Md5) : uuid.toRfc4122();
    std::memcpy(key->user.data(), user.constData(), key->user.size());
    key->address = addressKeyOf(peer);
    return true;
}

KzLoginThrottle::AddressKey KzLoginThrottle::addressKeyOf(const QString &peer)
{
    AddressKey key{};
    const QHostAddress address(peer);
    if (!address.isNull()) {
        // An IPv4 address becomes its IPv4-mapped IPv6 form, so a peer named in either form has
        // one key.
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        std::memcpy(key.data(), v6.c, key.size());
        return key;
    }
    // A transport that names its peer otherwise ("local"): the name's digest.
    const QByteArray digest = QCryptographicHash::hash(peer.toUtf8(), QCryptographicHash::Md5);
    std::memcpy(key.data(), digest.constData(), key.size());
    return key;
}

// After true, the caller must report exactly once with the same user and peer. Otherwise the check
// stays marked as running, and later tries of that pair wait out their time and are refused.
bool KzLoginThrottle::mayTry(const QString &userId, const QString &peer)
{
    PairKey key;
    if (!pairKeyOf(userId, peer, &key))
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Looks both entries up afresh at each wake, as they may be gone by then. A pair gets one
    // check at a time; an address does so only from kAddressAllowance failures on, so that
    // parallel tries cannot all pass before the next failure closes it.
    const auto busy = [&] {
        const Count *pair = m_pairs.find(key);
        const Count *address = m_addresses.find(key.address);
        return (pair && pair->checking > 0)
            || (address && address->failures >= kAddressAllowance && address->checking > 0);
    };
    if (!m_turn.wait_for(lock, std::chrono::milliseconds(m_turnWaitMs), [&] { return !busy(); }))
        return false;
    // Read after the wait, which may have taken a while.
    const qint64 now = m_clock();
    m_pairs.forgetStale(now);
    m_addresses.forgetStale(now);
    // A refusal returns before touch, so it neither lengthens the closing time nor renews the last
    // try.
    if (const Count *pair = m_pairs.find(key); pair && now < pair->closedUntil)
        return false;
    if (const Count *address = m_addresses.find(key.address); address && now < address->closedUntil)
        return false;
    ++m_pairs.touch(key, now).checking;
    ++m_addresses.touch(key.address, now).checking;
    return true;
}

void KzLoginThrottle::failed(const QString &userId, const QString &peer)
{
    finish(userId, peer, true, false);
}

void KzLoginThrottle::succeeded(const QString &userId, const QString &peer)
{
    finish(userId, peer, false, true);
}

void KzLoginThrottle::released(const QString &userId, const QString &peer)
{
    finish(userId, peer, false, false);
}

void KzLoginThrottle::finish(const QString &userId, const QString &peer, bool failure, bool success)
{
    PairKey key;
    if (!pairKeyOf(userId, peer, &key))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 now = m_clock();
    // The test for zero matters when an entry was dropped during its check and created anew: the
    // count must not go negative.
    const auto endTry = [](Count *count) {
        if (count && count->checking > 0)
            --count->checking;
    };
    const auto countFailure = [now](Count &count) {
        if (now - count.lastTry > kForgetAfterMs)
            count.failures = 0;
        ++count.failures;
    };
    Count *pair = m_pairs.find(key);
    Count *address = m_addresses.find(key.address);
    // Waiters for different users share one condition variable, so all are woken and each tests
    // its own entries again.
    endTry(pair);
    endTry(address);
    // The waiters wake once this lock is let go, and see the state this call leaves.
    m_turn.notify_all();
    if (failure) {
        // A pair or address dropped meanwhile (the tables were full) starts again.
        if (pair) {
            // Counted before touch, which sets lastTry to now; the other way round, the age test
            // in countFailure would not see the old time.
            countFailure(*pair);
            pair = &m_pairs.touch(key, now);
        } else {
            pair = &m_pairs.touch(key, now);
            pair->failures = 1;
        }
        pair->closedUntil = now + waitAfter(pair->failures);
        if (address) {
            countFailure(*address);
            address = &m_addresses.touch(key.address, now);
        } else {
            address = &m_addresses.touch(key.address, now);
            address->failures = 1;
        }
        // The allowance is subtracted first: the first failure beyond it closes the address for 3
        // seconds, the fourth for 20.
        if (address->failures > kAddressAllowance)
            address->closedUntil = now + waitAfter(address->failures - kAddressAllowance);
        return;
    }
    // A success clears the pair's failures. A released try removes the pair only if it has none,
    // so giving up a check does not wipe earlier failures.
    if (pair && (success || (pair->failures == 0 && pair->checking == 0)))
        m_pairs.erase(key);
    // A success says nothing about guesses at other users from the address.
    if (address && address->failures == 0 && address->checking == 0)
        m_addresses.erase(key.address);
}

int KzLoginThrottle::failures(const QString &userId, const QString &peer) const
{
    PairKey key;
    if (!pairKeyOf(userId, peer, &key))
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Count *pair = m_pairs.find(key);
    return pair ? pair->failures : 0;
}

int KzLoginThrottle::addressFailures(const QString &peer) const
{
    const AddressKey key = addressKeyOf(peer);
    std::lock_guard<std::mutex> lock(m_mutex);
    const Count *address = m_addresses.find(key);
    return address ? address->failures : 0;
}

// Includes stale entries, which are swept out only when mayTry runs.
std::size_t KzLoginThrottle::pairCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pairs.size();
}

std::size_t KzLoginThrottle::addressCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_addresses.size();
}

#pragma once

#include <QString>

#include <array>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>

// The growing wait after wrong passwords, kept by the server for each user and
// peer address, so that a client cannot skip the login dialog's wait by
// talking to the server directly. After a failure the pair is closed for
// 3000 ms while fewer than four failures were counted, then for the count
// times 5000 ms; a proof asked inside the wait fails without being checked
// and does not lengthen it. A success forgets the pair.
//
// A try is reserved: from mayTry until failed, succeeded or released the pair
// is busy: a second proof for it waits its turn (at most kTurnWaitMs), so
// guesses sent at once from one address are checked one at a time, in turn,
// and the ones after a wrong guess meet its wait; the same right password sent
// twice at once is checked twice and passes twice. An address also has a count of its own over all users: past
// kAddressAllowance failures it waits by the same schedule and is checked one
// guess at a time, so guessing many users' passwords from one address costs
// as much as guessing one. Another address is never held up.
//
// Only IDs that fit the user ID column are counted, by 16 bytes (the caller
// further counts only users that exist), both tables have a hard cap and drop their oldest entry when
// full, and entries an hour without a try are forgotten, oldest first: every
// call costs the same whatever the tables hold, and nothing under the lock
// walks a table.
class KzLoginThrottle
{
public:
    // Milliseconds of a monotonic clock; tests step their own.
    using Clock = std::function<qint64()>;

    static constexpr int kAddressAllowance = 10;
    static constexpr std::size_t kMaxPairs = 16384;
    static constexpr std::size_t kMaxAddresses = 16384;
    static constexpr qint64 kForgetAfterMs = 3600 * 1000;
    static constexpr int kTurnWaitMs = 10000;

    KzLoginThrottle();

    void setClock(Clock clock);
    // How long a proof waits for the try under way for its pair (tests that
    // check the reservation from one thread set 0).
    void setTurnWaitMs(int ms);

    // The wait that follows the given number of failures.
    static qint64 waitAfter(int failures);

    // Whether the text can be a user ID at all: the column User_ID holds 36
    // characters (a GUID). Nothing longer is ever looked up or counted.
    static constexpr int kMaxUserIdLength = 36;
    static bool isWellFormedUserId(const QString &userId);

    // Whether a proof may be checked now for the user from the address, after
    // the try under way for them has ended; when it may, the try is reserved
    // until failed, succeeded or released.
    bool mayTry(const QString &userId, const QString &peer);
    void failed(const QString &userId, const QString &peer);
    void succeeded(const QString &userId, const QString &peer);
    // Ends a reserved try that proved nothing (no such user, the check broke).
    void released(const QString &userId, const QString &peer);

    // For tests and the log.
    int failures(const QString &userId, const QString &peer) const;
    int addressFailures(const QString &peer) const;
    std::size_t pairCount() const;
    std::size_t addressCount() const;

private:
    using AddressKey = std::array<quint8, 16>;
    struct PairKey
    {
        std::array<quint8, 16> user;
        AddressKey address;
        bool operator==(const PairKey &) const = default;
    };
    struct Count
    {
        int failures = 0;
        int checking = 0;
        qint64 closedUntil = 0;
        qint64 lastTry = 0;
    };
    struct KeyHash
    {
        std::size_t operator()(const PairKey &k) const noexcept;
        std::size_t operator()(const AddressKey &k) const noexcept;
    };

    // A table of counts, its entries in the order of their last try (oldest
    // first), so the oldest is dropped and the stale are forgotten in O(1).
    template <typename Key>
    class Table
    {
    public:
        explicit Table(std::size_t cap) : m_cap(cap) {}
        Count *find(const Key &key);
        const Count *find(const Key &key) const;
        // The key's count, made when missing (dropping the oldest when full),
        // moved to the newest place.
        Count &touch(const Key &key, qint64 now);
        void erase(const Key &key);
        // Forgets, from the oldest, entries an hour without a try and with no
        // try under way.
        void forgetStale(qint64 now);
        std::size_t size() const { return m_index.size(); }

    private:
        struct Node
        {
            Key key;
            Count count;
        };
        std::size_t m_cap;
        std::list<Node> m_order;
        std::unordered_map<Key, typename std::list<Node>::iterator, KeyHash> m_index;
    };

    static bool pairKeyOf(const QString &userId, const QString &peer, PairKey *key);
    static AddressKey addressKeyOf(const QString &peer);
    void finish(const QString &userId, const QString &peer, bool failure, bool success);

    mutable std::mutex m_mutex;
    // Signalled whenever a try ends: the proofs waiting for their turn look again.
    std::condition_variable m_turn;
    int m_turnWaitMs = kTurnWaitMs;
    Clock m_clock;
    Table<PairKey> m_pairs{kMaxPairs};
    Table<AddressKey> m_addresses{kMaxAddresses};
};

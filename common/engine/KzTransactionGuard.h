#pragma once

#include <functional>

class TKzDataBase;

// A scoped transaction: opened by the constructor, rolled back by the
// destructor unless commit() ran first. Write
//
//     KzTransactionGuard work(db);
//     ... statements that may throw ...
//     work.commit();
//
// instead of a begin / try / catch / rollback / rethrow block; an exception
// (or an early return) anywhere before commit() undoes the work.
//
// On a TKzDataBase the guard opens a transaction, or a savepoint when one is
// already open, and only ever ends its own level: when a failure already
// rolled back the levels below (a failed commit of the outermost level rolls
// everything back), the destructor has nothing left to do.
//
// The second constructor puts any other begin/commit/rollback triple under
// the same rule (a road's unit of work: BeginWork, CommitWork, RollbackWork).
//
// Not copyable, not movable; one thread at a time, like the connection.
class KzTransactionGuard
{
public:
    explicit KzTransactionGuard(TKzDataBase &db);
    // Runs `begin` at once. `rollback` must not need a prior failure to be
    // safe to call; an exception it throws is swallowed by the destructor.
    KzTransactionGuard(const std::function<void()> &begin, std::function<void()> commit,
                       std::function<void()> rollback);
    ~KzTransactionGuard();
    KzTransactionGuard(const KzTransactionGuard &) = delete;
    KzTransactionGuard &operator=(const KzTransactionGuard &) = delete;

    // Makes the work permanent. When the commit itself fails, the work is
    // rolled back and the error raised; the guard is finished either way.
    void commit();
    // Undoes the work now (errors of the rollback are raised); a later
    // destructor does nothing.
    void rollback();
    // True until commit() or rollback() ran.
    bool isActive() const { return m_active; }

private:
    void rollbackOwnLevel();

    TKzDataBase *m_db = nullptr;
    int m_depth = 0; // the connection's depth once this guard's level is open
    std::function<void()> m_commit;
    std::function<void()> m_rollback;
    bool m_active = false;
};

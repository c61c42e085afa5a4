#pragma once

class TDM_DataAccessForm;

// A unit of work as a scope: all-or-nothing work of the client (a review with
// its stock and money postings, a save across several tables) runs in one
// database transaction on the road.
//
//     KzUnitOfWork work(*DM_DataAccessForm);
//     ... UpdateData / ExecSQL ...
//     work.commit();
//
// A scope opened while a unit is open joins it: its commit does nothing, and
// the outermost scope decides. A scope that opened the unit and ends without
// commit() (an exception, an early return) rolls it back. Rolling back never
// throws from the destructor; the failure that ended the scope is what the
// user sees.
class KzUnitOfWork
{
public:
    explicit KzUnitOfWork(TDM_DataAccessForm &dataAccess);
    ~KzUnitOfWork();
    KzUnitOfWork(const KzUnitOfWork &) = delete;
    KzUnitOfWork &operator=(const KzUnitOfWork &) = delete;

    // Commits the unit this scope opened; KzError when the commit fails (the
    // unit is then over, rolled back).
    void commit();
    // This scope opened the unit (false: it joined an open one).
    bool ownsUnit() const { return m_owner; }

private:
    TDM_DataAccessForm &m_dataAccess;
    bool m_owner = false;
    bool m_finished = false;
};

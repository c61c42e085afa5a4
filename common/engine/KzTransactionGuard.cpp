/*
 * Ties one transaction level to a scope: construction opens it, and commit, rollback or the
 * destructor ends it. With a TKzDataBase the guard compares the connection's depth with the one it
 * noted, to learn whether its level is still open; with callbacks it has only its active flag.
 */
#include "common/engine/KzTransactionGuard.h"

#include "common/engine/KzEngineLog.h"
#include "common/engine/TKzDataBase.h"
#include "common/types/KzError.h"

KzTransactionGuard::KzTransactionGuard(TKzDataBase &db) : m_db(&db)
{
    db.BeginTrans();
    // Read after BeginTrans: inside one open transaction the depth goes from 1 to 2, and 2 marks
    // this level.
    m_depth = db.transactionDepth();
    m_active = true;
}

KzTransactionGuard::KzTransactionGuard(const std::function<void()> &begin, std::function<void()> commit,
                                       std::function<void()> rollback)
    : m_commit(std::move(commit)), m_rollback(std::move(rollback))
{
    begin();
    m_active = true;
}

KzTransactionGuard::~KzTransactionGuard()
{
    if (!m_active)
        return;
    try {
        rollbackOwnLevel();
    } catch (const KzError &e) {
        qCWarning(kzEngineLog) << "rollback failed:" << e.message();
    } catch (...) {
        qCWarning(kzEngineLog) << "rollback failed";
    }
}

void KzTransactionGuard::commit()
{
    if (!m_active)
        throw KzError(QStringLiteral("没有进行中的事务！"));
    try {
        if (m_db) {
            // Someone below already ended this level: committing would
            // report success for work that is gone.
            if (m_db->transactionDepth() < m_depth)
                throw KzError(QStringLiteral("事务中的操作失败，全部更改已撤销！"));
            m_db->CommitTrans();
        } else {
            m_commit();
        }
    } catch (...) {
        // A rollback error is dropped so that the commit's own error reaches the caller.
        try {
            rollbackOwnLevel();
        } catch (...) {
        }
        m_active = false;
        throw;
    }
    m_active = false;
}

void KzTransactionGuard::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    rollbackOwnLevel();
}

void KzTransactionGuard::rollbackOwnLevel()
{
    // Cleared first, so a rollback that throws is not repeated by the destructor.
    m_active = false;
    if (!m_db) {
        m_rollback();
        return;
    }
    // Levels opened above this one and left open are undone with it.
    while (m_db->transactionDepth() >= m_depth && m_db->transactionDepth() > 0)
        m_db->RollbackTrans();
}

#include "client/core/KzUnitOfWork.h"

#include "client/core/DM_DataAccess.h"

KzUnitOfWork::KzUnitOfWork(TDM_DataAccessForm &dataAccess) : m_dataAccess(dataAccess)
{
    if (m_dataAccess.InWork())
        return;
    m_dataAccess.BeginWork();
    m_owner = true;
}

KzUnitOfWork::~KzUnitOfWork()
{
    if (!m_owner || m_finished)
        return;
    try {
        m_dataAccess.RollbackWork();
    } catch (...) {
        // The road may be gone, and the peer rolled the unit back with it.
    }
}

void KzUnitOfWork::commit()
{
    if (!m_owner || m_finished)
        return;
    m_finished = true;
    m_dataAccess.CommitWork();
}

/*
 * Builds connected engines for the server's database and lends them out, either plainly or counted
 * against a user's share. A counted loan takes the share first and the engine second, and the
 * return runs in the opposite order. Which database is used is decided from the data folder each
 * time an engine is built.
 */
#include "server/TKzPoolerManager.h"

#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/util/KzFormatSettings.h"

#include <QDir>
#include <QFileInfo>

// m_limits reads the member m_config because the parameter has already been moved from, so
// m_config must stay declared before it.
TKzPoolerManager::TKzPoolerManager(KzServerConfig config, QString dataFolder, int timeoutMs)
    : m_config(std::move(config)), m_dataFolder(std::move(dataFolder)), m_limits(KzServerLimits::fromConfig(m_config))
{
    KzFormatSettings::applyProgramDefaults();
    m_userShares = std::make_unique<KzUserShares>(m_limits.enginesPerUser(m_config.poolSize()),
                                                  m_limits.workUnitsPerUser(m_config.poolSize()));
    m_pool = std::make_unique<Pool>(
        m_config.poolSize(), [this] { return CreateNewInstance(); }, timeoutMs,
        [](const TKzRemoteObject &engine) { return engine.isConnected(); });
}

// Defined here because the header only forward-declares TKzRemoteObject.
TKzPoolerManager::~TKzPoolerManager() = default;

TKzRemoteObject *TKzPoolerManager::LockRDM()
{
    return m_pool->LockRDM();
}

TKzRemoteObject *TKzPoolerManager::RenewRDM(TKzRemoteObject *engine)
{
    return m_pool->RenewRDM(engine);
}

void TKzPoolerManager::UnLockRDM(TKzRemoteObject *engine)
{
    m_pool->UnLockRDM(engine);
}

TKzRemoteObject *TKzPoolerManager::LockRDM(const QString &user)
{
    // Stays outside the try block: if this throws, no share was taken and none may be given back.
    m_userShares->takeEngine(user, m_pool->timeoutMs());
    try {
        return m_pool->LockRDM();
    } catch (...) {
        // Without this, each failed wait for an engine would cost the user one share for good.
        m_userShares->giveEngine(user);
        throw;
    }
}

// The user must be the one given to LockRDM, or the wrong count drops.
void TKzPoolerManager::UnLockRDM(TKzRemoteObject *engine, const QString &user)
{
    if (!engine)
        return;
    m_pool->UnLockRDM(engine);
    m_userShares->giveEngine(user);
}

void TKzPoolerManager::Login(const QString &clientId, bool wait)
{
    Q_UNUSED(clientId);
    m_pool->Login(wait);
}

QString TKzPoolerManager::embeddedDatabasePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("KzData.kz"));
}

TKzDBType TKzPoolerManager::databaseType() const
{
    return QFileInfo(embeddedDatabasePath(m_dataFolder)).isFile() ? TKzDBType::Jet : TKzDBType::ADO;
}

QString TKzPoolerManager::GetConnectionString(TKzDBType type) const
{
    if (type == TKzDBType::Jet)
        return QFileInfo(embeddedDatabasePath(m_dataFolder)).absoluteFilePath();
    return kzServerPgConnectionString(m_config);
}

std::unique_ptr<TKzRemoteObject> TKzPoolerManager::CreateNewInstance() const
{
    auto engine = std::make_unique<TKzRemoteObject>();
    const TKzDBType type = databaseType();
    // Kind and connection string come from one lookup, so they agree even if the file appears
    // meanwhile.
    engine->setDataBaseType(type);
    engine->setLockWaitMs(m_limits.lockWaitMs);
    engine->ConnectDB(GetConnectionString(type));
    return engine;
}

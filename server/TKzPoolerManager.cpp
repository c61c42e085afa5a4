#include "server/TKzPoolerManager.h"

#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/util/KzFormatSettings.h"

#include <QDir>
#include <QFileInfo>

TKzPoolerManager::TKzPoolerManager(KzServerConfig config, QString dataFolder, int timeoutMs)
    : m_config(std::move(config)), m_dataFolder(std::move(dataFolder))
{
    KzFormatSettings::applyProgramDefaults();
    m_pool = std::make_unique<Pool>(m_config.poolSize(), [this] { return CreateNewInstance(); }, timeoutMs);
}

TKzPoolerManager::~TKzPoolerManager() = default;

TKzRemoteObject *TKzPoolerManager::LockRDM()
{
    return m_pool->LockRDM();
}

void TKzPoolerManager::UnLockRDM(TKzRemoteObject *engine)
{
    m_pool->UnLockRDM(engine);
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

QString TKzPoolerManager::connectionString(const KzServerConfig &config, const QString &dataFolder, TKzDBType type)
{
    if (type == TKzDBType::Jet)
        return QFileInfo(embeddedDatabasePath(dataFolder)).absoluteFilePath();
    // "NT" stands for the operating-system account (peer or socket authentication).
    const bool osAccount = config.GetServerConfig(QStringLiteral("WindowsNT")) == QLatin1String("NT");
    return kzPgConnectionString(config.GetServerConfig(QStringLiteral("ServerName")),
                                config.GetServerConfig(QStringLiteral("DBName")),
                                osAccount ? QString() : config.GetServerConfig(QStringLiteral("UserName")),
                                osAccount ? QString() : config.GetServerConfig(QStringLiteral("DBPassword")));
}

std::unique_ptr<TKzRemoteObject> TKzPoolerManager::CreateNewInstance() const
{
    auto engine = std::make_unique<TKzRemoteObject>();
    const TKzDBType type = databaseType();
    engine->setDataBaseType(type);
    engine->ConnectDB(GetConnectionString(type));
    return engine;
}

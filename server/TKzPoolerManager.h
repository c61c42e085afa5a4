#pragma once

#include "common/engine/TKzDBType.h"
#include "common/settings/KzServerConfig.h"
#include "server/KzEnginePool.h"
#include "server/KzLoginThrottle.h"
#include "server/KzServerLimits.h"
#include "server/KzUserShares.h"

#include <QString>

#include <functional>
#include <memory>

class TKzRemoteObject;

// The server's pool of data engines: its settings, the database kind and
// connection, and the pool that lends one engine per call.
class TKzPoolerManager
{
public:
    using Pool = KzEnginePool<TKzRemoteObject>;

    // `dataFolder` holds KzData.kz when the server runs on the embedded
    // database. `timeoutMs` is the longest wait for a free engine.
    TKzPoolerManager(KzServerConfig config, QString dataFolder, int timeoutMs = Pool::kDefaultTimeoutMs);
    ~TKzPoolerManager();

    TKzRemoteObject *LockRDM();
    void UnLockRDM(TKzRemoteObject *engine);
    // The same within the share of a proven user (empty: not counted): the
    // user's own engines are waited for first, then the pool.
    TKzRemoteObject *LockRDM(const QString &user);
    void UnLockRDM(TKzRemoteObject *engine, const QString &user);
    // A fresh engine in the place of a lent one whose connection broke (the
    // old one is destroyed); KzError when none can be connected.
    TKzRemoteObject *RenewRDM(TKzRemoteObject *engine);
    // Admission of a client; the TCP road waits, the UDP road does not.
    void Login(const QString &clientId, bool wait);

    // Jet (the SQLite file KzData.kz) when that file lies in the data folder,
    // otherwise ADO (PostgreSQL from the settings).
    TKzDBType databaseType() const;
    // The embedded file's absolute path, or the PostgreSQL connection string.
    QString GetConnectionString(TKzDBType type) const;
    // A connected engine of the server's database.
    std::unique_ptr<TKzRemoteObject> CreateNewInstance() const;

    QString GetServerConfig(const QString &name) const { return m_config.GetServerConfig(name); }
    const KzServerConfig &config() const { return m_config; }
    const QString &dataFolder() const { return m_dataFolder; }
    Pool &pool() { return *m_pool; }
    // The wait after wrong passwords, shared by every session of the server.
    KzLoginThrottle &loginThrottle() { return m_loginThrottle; }
    // What one user may hold of the pool, and the longest unit of work.
    KzUserShares &userShares() { return *m_userShares; }
    const KzServerLimits &limits() const { return m_limits; }

    static QString embeddedDatabasePath(const QString &dataFolder);

private:
    KzServerConfig m_config;
    QString m_dataFolder;
    KzServerLimits m_limits;
    std::unique_ptr<KzUserShares> m_userShares;
    std::unique_ptr<Pool> m_pool;
    KzLoginThrottle m_loginThrottle;
};

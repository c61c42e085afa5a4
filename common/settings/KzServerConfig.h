#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class KzSecretBox;
struct KzPgRestoreTarget;

// The rows of table ServerConfig (configname, configvalue) of ServerConfig.kz,
// read once at start and only read afterwards. The application server reads
// it, and so does the client when it works on the PostgreSQL database itself. Names are looked up ignoring
// case; a missing name or a null value reads as empty text. Secrets are kept
// sealed in the file and unsealed here.
class KzServerConfig
{
public:
    static constexpr int kDefaultPort = 3553;

    // The settings stored sealed (KzSecretBox).
    static const QStringList &secretNames();
    static bool isSecretName(const QString &name);

    // KzError "丢失服务器配置文件！" when the file is missing; other KzErrors
    // when it is not a settings file or a secret cannot be unsealed. `box` may
    // be null when no secret is stored.
    static KzServerConfig load(const QString &configFile, const KzSecretBox *box);
    // The settings file of `dataFolder`, unsealed with the folder's key file
    // when there is one.
    static KzServerConfig loadFromFolder(const QString &dataFolder);
    static KzServerConfig fromValues(const QHash<QString, QString> &values);

    static QString filePathIn(const QString &dataFolder);    // ServerConfig.kz
    static QString keyFilePathIn(const QString &dataFolder); // the key that seals the secrets

    // Writes one setting, sealing secrets with `box`; creates the file and its
    // table when absent.
    static void store(const QString &configFile, const QString &name, const QString &value, const KzSecretBox *box);

    QString GetServerConfig(const QString &name) const;
    bool contains(const QString &name) const;

    int port() const;     // Port, 3553 when missing; KzError when not a port number
    int poolSize() const; // PoolSize; KzError when missing, not a number or below 1
    QString protocol() const { return GetServerConfig(QStringLiteral("Protocol")); }
    bool isTcp() const { return protocol() == QLatin1String("TCP"); }

private:
    QHash<QString, QString> m_values; // keys lower case
};

// The libpq connection string of the PostgreSQL database the settings name
// (ServerName "host" or "host:port", DBName, UserName, DBPassword). WindowsNT
// "NT" means the operating-system account: no user name or password is sent.
QString kzServerPgConnectionString(const KzServerConfig &config);

// The same database as a target of the PostgreSQL client tools (pg_dump,
// pg_restore), the password kept for the tool's environment.
KzPgRestoreTarget kzPgTargetFromConfig(const KzServerConfig &config);

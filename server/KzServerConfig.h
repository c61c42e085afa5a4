#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class KzSecretBox;

// The rows of table ServerConfig (configname, configvalue) of ServerConfig.kz,
// read once at start and only read afterwards. Names are looked up ignoring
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
    static KzServerConfig fromValues(const QHash<QString, QString> &values);

    // Writes one setting, sealing secrets with `box`; creates the file and its
    // table when absent.
    static void store(const QString &configFile, const QString &name, const QString &value,
                      const KzSecretBox *box);

    QString GetServerConfig(const QString &name) const;
    bool contains(const QString &name) const;

    int port() const;      // Port, 3553 when missing; KzError when not a port number
    int poolSize() const;  // PoolSize; KzError when missing, not a number or below 1
    QString protocol() const { return GetServerConfig(QStringLiteral("Protocol")); }
    bool isTcp() const { return protocol() == QLatin1String("TCP"); }

private:
    QHash<QString, QString> m_values; // keys lower case
};

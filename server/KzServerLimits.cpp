#include "server/KzServerLimits.h"

#include "common/types/KzError.h"

#include <cmath>

namespace {

// The setting's value as a positive number, `fallback` when it is not set.
double positive(const KzServerConfig &config, const char *name, double fallback, double most)
{
    const QString text = config.GetServerConfig(QLatin1String(name)).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0 || value > most)
        throw KzError(QStringLiteral("配置项 %1 的值“%2”不是有效的正数").arg(QLatin1String(name), text));
    return value;
}

} // namespace

KzServerLimits KzServerLimits::fromConfig(const KzServerConfig &config)
{
    KzServerLimits limits;
    constexpr double kMaxSeconds = 24 * 3600;
    limits.preLoginBlockBytes =
        qint64(positive(config, "PreLoginBlockSize", double(limits.preLoginBlockBytes), 256.0 * 1024 * 1024));
    limits.preLoginTimeoutMs =
        int(std::ceil(positive(config, "PreLoginTimeout", limits.preLoginTimeoutMs / 1000.0, kMaxSeconds) * 1000));
    limits.blockTimeoutMs =
        int(std::ceil(positive(config, "BlockTimeout", limits.blockTimeoutMs / 1000.0, kMaxSeconds) * 1000));
    limits.maxConnectionsPerAddress =
        int(positive(config, "MaxConnectionsPerAddress", limits.maxConnectionsPerAddress, 1e6));
    limits.receiveMemoryBytes = qint64(
        positive(config, "ReceiveMemoryMB", double(limits.receiveMemoryBytes >> 20), 1024.0 * 1024) * 1024 * 1024);
    limits.userReceiveMemoryBytes = qint64(positive(config, "UserReceiveMemoryMB", 0, 1024.0 * 1024) * 1024 * 1024);
    limits.userPoolShare = int(std::ceil(positive(config, "UserPoolShare", 0, 1e6)));
    limits.userWorkUnits = int(std::ceil(positive(config, "UserWorkUnits", 0, 1e6)));
    limits.maxWorkMs = int(std::ceil(positive(config, "MaxWorkTime", limits.maxWorkMs / 1000.0, kMaxSeconds) * 1000));
    // The statement time-out (180 s) ends a longer wait anyway.
    limits.lockWaitMs = int(std::ceil(positive(config, "LockWait", limits.lockWaitMs / 1000.0, 179) * 1000));
    return limits;
}

qint64 KzServerLimits::receiveShareBytes() const
{
    return userReceiveMemoryBytes > 0 ? userReceiveMemoryBytes : qMax<qint64>(1, receiveMemoryBytes / 2);
}

int KzServerLimits::enginesPerUser(int poolSize) const
{
    // A pool of three or fewer is too small to keep an engine back: one
    // client's unit of work and the calls of its other objects may need
    // them all at once.
    if (userPoolShare > 0)
        return userPoolShare;
    return poolSize <= 3 ? qMax(1, poolSize) : poolSize - 1;
}

int KzServerLimits::workUnitsPerUser(int poolSize) const
{
    return userWorkUnits > 0 ? userWorkUnits : enginesPerUser(poolSize);
}

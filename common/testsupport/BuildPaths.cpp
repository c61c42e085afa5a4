/*
 * Finds the build folder, source tree and built programs while the program runs. An environment
 * variable wins where one is offered; otherwise the search climbs from the executable to a
 * CMakeCache.txt, and the source folder is read out of that cache. Both found folders are kept in
 * function statics, while the environment is read again on each call.
 */
#include "common/testsupport/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString fromEnvironment(const char *name)
{
    return qEnvironmentVariable(name);
}

// The cache line "CMAKE_HOME_DIRECTORY:INTERNAL=<folder>".
QString sourceDirOfCache(const QString &buildDir)
{
    QFile cache(QDir(buildDir).filePath(QStringLiteral("CMakeCache.txt")));
    if (!cache.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QByteArray key = QByteArrayLiteral("CMAKE_HOME_DIRECTORY:INTERNAL=");
    while (!cache.atEnd()) {
        // readLine keeps the line end, which would otherwise become part of the returned folder.
        const QByteArray line = cache.readLine().trimmed();
        if (line.startsWith(key))
            return QString::fromLocal8Bit(line.mid(key.size()));
    }
    return QString();
}

} // namespace

QString kzBuildDir()
{
    static const QString dir = [] {
        // Resolving the link gives the binary's real folder, so the working directory has no
        // influence.
        QDir d = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absoluteDir();
        // The binary's own folder is tested before any parent; cdUp fails at the root and ends the
        // search.
        do {
            if (d.exists(QStringLiteral("CMakeCache.txt")))
                return d.absolutePath();
        } while (d.cdUp());
        return QString();
    }();
    return dir;
}

QString kzSourceDir()
{
    const QString given = fromEnvironment("KZ_SOURCE_DIR");
    if (!given.isEmpty())
        return given;
    static const QString fromCache = sourceDirOfCache(kzBuildDir());
    return fromCache;
}

QString kzSourcePath(const QString &relative)
{
    return kzSourceDir() + QLatin1Char('/') + relative;
}

QString kzBuiltProgram(const QString &relative)
{
    return kzBuildDir() + QLatin1Char('/') + relative;
}

QString kzClientPath()
{
    const QString given = fromEnvironment("KZ_CLIENT_PATH");
    return given.isEmpty() ? kzBuiltProgram(QStringLiteral("client/KzClient")) : given;
}

QString kzAppServerPath()
{
    const QString given = fromEnvironment("KZ_APPSERVER_PATH");
    return given.isEmpty() ? kzBuiltProgram(QStringLiteral("server/KzAppServer")) : given;
}

/*
 * Gives files their mode in the very call that creates them. Both file routines share one open
 * helper that refuses a path already in use, so a copy that fails later can remove its target
 * knowing that it made that file itself.
 */
#include "common/util/KzOwnerOnlyFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/types/KzError.h"

namespace {

int openNewOwnerOnly(const QString &path)
{
    // O_EXCL makes the call fail when anything, even a symbolic link, has the name, so an older
    // file with a wider mode is not reused.
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

void kzCreateOwnerOnlyFile(const QString &path)
{
    const int fd = openNewOwnerOnly(path);
    if (fd < 0)
        throw KzError(QStringLiteral("无法创建文件 %1：%2")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
}

bool kzCopyToOwnerOnlyFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const int fd = openNewOwnerOnly(target);
    if (fd < 0)
        return false;
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 || !writeAll(fd, buffer, n)) {
            ok = false;
            break;
        }
    }
    // The close stands first so that it runs after a failed copy too; its own error counts, since
    // some file systems report a failed write only here.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        QFile::remove(target);
    return ok;
}

bool kzMakeOwnerOnlyFolder(const QString &path)
{
    return QDir().mkpath(path)
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void kzRemoveSqliteFileSet(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

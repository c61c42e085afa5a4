#include "client/kit/KzDocumentFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "client/core/KzUiText.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace KzDocumentFiles {

namespace {

Opener &opener()
{
    static Opener o;
    return o;
}

const QFileDevice::Permissions kOwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kAnyExecute =
    QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Kinds a desktop runs, or hands to an interpreter, when asked to open them.
const QSet<QString> &executableSuffixes()
{
    static const QSet<QString> suffixes = {
        // launchers
        QStringLiteral("desktop"),
        QStringLiteral("kdelnk"),
        QStringLiteral("lnk"),
        QStringLiteral("url"),
        // shells and interpreters
        QStringLiteral("sh"),
        QStringLiteral("bash"),
        QStringLiteral("zsh"),
        QStringLiteral("csh"),
        QStringLiteral("ksh"),
        QStringLiteral("fish"),
        QStringLiteral("command"),
        QStringLiteral("py"),
        QStringLiteral("pyw"),
        QStringLiteral("pyc"),
        QStringLiteral("pl"),
        QStringLiteral("rb"),
        QStringLiteral("php"),
        QStringLiteral("lua"),
        QStringLiteral("tcl"),
        QStringLiteral("js"),
        QStringLiteral("jar"),
        QStringLiteral("run"),
        // programs and libraries
        QStringLiteral("bin"),
        QStringLiteral("appimage"),
        QStringLiteral("elf"),
        QStringLiteral("so"),
        QStringLiteral("out"),
        QStringLiteral("exe"),
        QStringLiteral("com"),
        QStringLiteral("bat"),
        QStringLiteral("cmd"),
        QStringLiteral("msi"),
        QStringLiteral("ps1"),
        QStringLiteral("vbs"),
        QStringLiteral("vbe"),
        QStringLiteral("wsf"),
        QStringLiteral("scr"),
        QStringLiteral("pif"),
        QStringLiteral("hta"),
        QStringLiteral("cpl"),
    };
    return suffixes;
}

// File systems take names of at most 255 bytes; a stored name may be longer.
constexpr int kMaxNameBytes = 200;

// The name cut to `limit` bytes of UTF-8 on a character boundary, its
// extension (up to 20 characters) kept.
QString cutToBytes(const QString &name, int limit)
{
    if (name.toUtf8().size() <= limit)
        return name;
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString suffix = dot > 0 && name.size() - dot <= 21 ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - suffix.size());
    const int room = limit - int(suffix.toUtf8().size());
    // Whole characters only: a surrogate pair is never split.
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + suffix;
}

} // namespace

QString safeBaseName(const QString &storedName)
{
    QString name = storedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : std::as_const(name)) {
        // Control characters (line breaks, tabs, escape sequences) and the
        // bidirectional overrides that disguise a name's real extension.
        const QChar::Category cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Other_Format || c == QChar(0x2028) || c == QChar(0x2029))
            continue;
        clean.append(c);
    }
    clean = clean.trimmed();
    if (clean.isEmpty() || clean == QStringLiteral(".") || clean == QStringLiteral(".."))
        return QStringLiteral("document");
    return cutToBytes(clean, kMaxNameBytes);
}

bool IsExecutableKind(const QString &fileName, const QByteArray &body)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (executableSuffixes().contains(suffix))
        return true;
    if (body.startsWith("\x7f"
                        "ELF")
        || body.startsWith("#!"))
        return true;
    // A launcher under another name is still read as one by some desktops.
    const QByteArray head = body.left(4096);
    return head.contains("[Desktop Entry]");
}

QString WriteForViewing(const QString &tempDir, const QString &baseName, const QByteArray &body)
{
    if (tempDir.isEmpty())
        return QString();
    // A folder of its own per view: an earlier view's file (open in its
    // program, or replaced by a link meanwhile) is never written through.
    const QString folder = QDir(tempDir).filePath(QStringLiteral("Documents/") + NewGUIDText());
    if (!QDir().mkpath(folder))
        return QString();
    if (!QFile::setPermissions(QDir(tempDir).filePath(QStringLiteral("Documents")), kOwnerFolder)
        || !QFile::setPermissions(folder, kOwnerFolder))
        return QString();
    const QString path = QDir(folder).filePath(baseName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString();
    const bool written = file.setPermissions(kOwnerFile) && file.write(body) == body.size() && file.flush();
    file.close();
    if (!written || (QFile::permissions(path) & kAnyExecute)) {
        QFile::remove(path);
        return QString();
    }
    return path;
}

void setOpener(Opener o)
{
    opener() = std::move(o);
}

bool Open(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void View(const QString &tempDir, const QString &storedName, const QByteArray &body)
{
    const QString name = safeBaseName(storedName);
    if (IsExecutableKind(name, body))
        throw KzError(kzUiText(QStringLiteral("CustomerForm_DocumentNotSafe")).arg(name));
    const QString path = WriteForViewing(tempDir, name, body);
    if (path.isEmpty())
        throw KzError(kzUiText(QStringLiteral("CustomerForm_DocumentWriteError")).arg(name));
    if (!Open(path))
        throw KzError(kzUiText(QStringLiteral("CustomerForm_DocumentOpenError")).arg(name));
}

} // namespace KzDocumentFiles

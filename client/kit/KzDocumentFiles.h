#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// Where a stored document is written to be looked at, and what may be opened.
// The name and the body come from the database, so neither decides where the
// file goes or whether it runs: the file gets the stored name's last part
// only, in a folder of its own that only the user can enter, without an
// execute bit; programs, scripts and launchers are never handed to the desktop.
namespace KzDocumentFiles {

// The stored name's last part (after any / or \), control characters
// dropped; "document" when nothing usable is left ("..", "", "/"); at most
// 200 bytes of UTF-8, cut on a character boundary keeping the extension.
QString safeBaseName(const QString &storedName);

// The name or the body marks something the desktop would run: a launcher
// (.desktop), a script or program by its extension, a body starting with
// the ELF magic or "#!", or a launcher's "[Desktop Entry]".
bool IsExecutableKind(const QString &fileName, const QByteArray &body);

// Writes the body as `baseName` into a new owner-only folder under
// `tempDir`, owner read and write only; the path, or an empty text when
// the folder or the file could not be made.
QString WriteForViewing(const QString &tempDir, const QString &baseName, const QByteArray &body);

// Opens a local file with the desktop's program for its kind; false when
// none took it. QDesktopServices::openUrl unless a test installed its own.
using Opener = std::function<bool(const QUrl &url)>;
void setOpener(Opener opener);
bool Open(const QString &path);

// The whole view of a stored document: its safe base name, refused when it
// is an executable kind, written for viewing under `tempDir` and opened.
// KzError with the user's message (naming the file) when it is refused or
// cannot be written or opened.
void View(const QString &tempDir, const QString &storedName, const QByteArray &body);

} // namespace KzDocumentFiles

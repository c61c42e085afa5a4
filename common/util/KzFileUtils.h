#pragma once

#include <QString>
#include <QStringList>

// File, settings-store and file-type helpers. What the original kept in the
// registry lives in the programs' shared QSettings store (organisation and
// application "KzCRM"); file types come from the shared MIME database.

// "<data folder>/<name>/", creating that one folder when missing; empty when
// it can be neither found nor created, or when `name` is not a plain folder
// name (empty, ".", "..", or holding a separator).
QString GetAppSubFolder(const QString &name);

// The file's size in bytes; -1 when there is no such file.
qint64 GetFileSizeByName(const QString &fileName);

// "major.minor.release.build" of this program's build when `fileName` is the
// running program; empty for any other file (no version resource on Linux).
QString GetFileVersionText(const QString &fileName);

enum class KzRegistryRoot { CurrentUser, LocalMachine };

// The text of a value in the settings store: `keyPath` uses "\" or "/" between
// its parts, an empty value name means the key's default value. Empty when the
// value does not exist.
QString ReadRegistryString(KzRegistryRoot root, const QString &keyPath, const QString &valueName);

// The description of a file type (".txt" gives the MIME comment "plain text
// document" in the user's language); empty for an unknown extension.
QString GetFileTypeName(const QString &extension);

// The theme icon name of a file's type, looked up by the name alone (the file
// need not exist), for QIcon::fromTheme; an unknown type gives the icon of
// plain binary data.
QString GetFileIconIndex(const QString &fileName);

// Clears `list` and fills it with the database hosts configured under
// "Database/ServerList" of the settings store (the user's, then the
// machine-wide one). False when the store cannot be read.
bool GetSQLServerList(QStringList &list);

#pragma once

#include <QString>
#include <QStringList>

class QLockFile;

// The files KzClient keeps in its data folder.
inline constexpr char kzUserConfigFileName[] = "UserConfig.kz";
inline constexpr char kzLocalDatabaseFileName[] = "KzData.kz";
inline constexpr char kzServerConfigFileName[] = "ServerConfig.kz";
// The folder of the data folder that the automatic backup on closing fills.
inline constexpr char kzAutomaticBackupFolderName[] = "MoravelCRM_Backup";
// The key that seals the account passwords kept in UserConfig.kz.
inline constexpr char kzUserConfigKeyFileName[] = "UserConfig.key";
// The name of the single-instance lock.
inline constexpr char kzClientInstanceName[] = "MoravelCRM_V2.1_Client";

// First run: creates the data folder when missing and, when it holds none of
// the client's files, UserConfig.kz (tables userconfig and UISetting with the
// default rows) and an empty single-user database KzData.kz with the built-in
// system user and an empty password. A folder that already holds UserConfig.kz
// is left as it is; a missing UserConfig.kz beside existing databases is
// created alone. KzError when a file cannot be created. Returns true when it
// created anything.
bool kzPrepareClientDataFolder(const QString &dataFolder);

// Whether the folder holds a database the engine opens in process (KzData.kz
// or the settings of a PostgreSQL database, ServerConfig.kz).
bool kzHasLocalDatabase(const QString &dataFolder);

// Creates UserConfig.kz with its tables and default rows.
void kzCreateUserConfig(const QString &path);

// The settings of UserConfig.kz that hold account passwords; they are kept
// sealed under the key file kzUserConfigKeyFileName (owner-only).
bool kzIsUserConfigSecret(const QString &name);
// Writes one row of table userconfig (replacing the row of that name),
// sealing an account password. KzError on failure.
void kzStoreUserConfig(const QString &dataFolder, const QString &name, const QString &value);

// The client's temporary folder, "temp" in the data folder (documents being
// viewed, recordings being played, report files).
QString kzClientTempFolder(const QString &dataFolder);
// Empties it: at shutdown, and at start-up for what a crashed run left. The
// folder itself stays.
void kzEmptyClientTempFolder(const QString &dataFolder);
// The rows of UserConfig.kz that pick a server (Protocol, ServerName,
// ServerPort, UDPPort) and were changed from a fresh file's values, when
// KzData.kz lies in the same folder: that file wins and they have no effect.
// Empty otherwise, also when UserConfig.kz cannot be read.
QStringList kzIgnoredServerSettings(const QString &dataFolder);

// Makes a database file of the data folder writable for its owner, as a
// start needs it; KzError "数据库文件处于只读状态！…" when that is impossible.
void kzMakeDatabaseFileWritable(const QString &path);

// The single-instance guard in the runtime folder; null when another running
// instance holds it.
QLockFile *kzAcquireClientInstanceLock();

// Why a database file of the data folder cannot be used: it is empty, it is no
// SQLite database (or a damaged one), or it lacks one of `tables` (names
// compared ignoring case). Empty when none of these is found.
QString kzDatabaseFileProblem(const QString &path, const QStringList &tables);
// A failure's message followed, on a line of its own, by the file and the
// reason it cannot be used.
QString kzFileUnusableMessage(const QString &message, const QString &path, const QString &reason);

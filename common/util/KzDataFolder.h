#pragma once

#include <QString>
#include <QStringList>

// The program's data folder, which holds what the programs keep "beside the
// program" (settings files, the single-user database, backups, logs):
// "--data-dir DIR" on the command line, else $KZ_DATA_DIR, else the per-user
// application data location.
class KzDataFolder
{
public:
    // Takes "--data-dir DIR" or "--data-dir=DIR" from the program's arguments.
    // Returns false (and changes nothing) when "--data-dir" has no value.
    static bool setFromArguments(const QStringList &arguments);
    // Sets the folder directly; an empty path goes back to the default lookup.
    static void setPath(const QString &path);

    // The folder's absolute path, without a trailing separator.
    static QString path();
    // A file or folder name inside the data folder.
    static QString filePath(const QString &name);
    // Creates the folder (with its parents) when missing.
    static bool ensureExists();
};

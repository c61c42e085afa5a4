#pragma once

#include <QString>

// Files that hold the database or the user's own data (backups, recordings,
// temporary copies) are the owner's alone from their first byte: they are
// created with mode 0600, never widened later, so a crash or a reader racing
// the writer never finds them open to others.

// Creates the new, empty file `path` with mode 0600; KzError with the
// system's reason when it exists already or cannot be made.
void kzCreateOwnerOnlyFile(const QString &path);

// Copies `source` into the new file `target`, created 0600 before anything is
// written into it. False when either side fails; a partly written target is
// then removed.
bool kzCopyToOwnerOnlyFile(const QString &source, const QString &target);

// Makes the folder (and its missing parents) and sets it to mode 0700. False
// when it cannot be made or its mode set.
bool kzMakeOwnerOnlyFolder(const QString &path);

// Removes an SQLite file with the side files SQLite keeps beside it
// ("-journal", "-wal", "-shm"): what a failed or abandoned copy leaves.
void kzRemoveSqliteFileSet(const QString &path);

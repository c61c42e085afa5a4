#pragma once

#include <QString>

#include "common/engine/TKzDBType.h"

// Creates a fresh main database from the built-in schema: tables, seed rows,
// the query catalogue, the default UI texts and the built-in system user
// with `systemPassword` stored as a salted hash.
// ADO: `connStr` names an existing, empty PostgreSQL database.
// Jet: `connStr` is the path of a SQLite file that does not exist yet (or is
// empty). An empty password is accepted only for such a single-user file.
// KzError on any failure; a half-made SQLite file is removed.
void kzCreateDatabase(TKzDBType type, const QString &connStr, const QString &systemPassword);

#pragma once

#include "common/types/KzDialect.h"

// The database kind of a data engine. The names are kept from the original
// platform: ADO is the server database (PostgreSQL here), Jet the embedded
// file (SQLite here). Uni is declared for completeness; nothing selects it.
enum class TKzDBType {
    ADO = 0,
    Jet = 1,
    Uni = 2,
};

// The SQL dialect a database kind speaks. Uni has none: KzError.
KzDialect kzDialectOf(TKzDBType type);

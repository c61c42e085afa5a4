#pragma once

// The two SQL dialects the data engine speaks: PostgreSQL stands in for the
// server database, SQLite for the single-user and settings files.
enum class KzDialect {
    PostgreSQL,
    SQLite,
};

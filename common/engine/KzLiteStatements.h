#pragma once

#include <QByteArray>
#include <QHash>
#include <sqlite3.h>

// The prepared statements of one SQLite connection, kept by text and reused:
// a statement is reset (no lock held) and its bindings cleared between uses.
// SQLite prepares a kept statement again by itself when the schema changes.
class KzLiteStatements
{
public:
    KzLiteStatements() = default;
    ~KzLiteStatements() { clear(); }
    KzLiteStatements(const KzLiteStatements &) = delete;
    KzLiteStatements &operator=(const KzLiteStatements &) = delete;

    // A statement for the first statement of `sql`, ready to bind; null for
    // a text without a statement. A text in use already gets a statement of
    // its own. KzError with SQLite's message when the text does not compile.
    sqlite3_stmt *acquire(sqlite3 *db, const QByteArray &sql);
    // Ends a use of a statement from acquire: resets a kept one, finalizes
    // any other.
    void release(sqlite3_stmt *stmt);
    // Finalizes every kept statement (one in use, when its use ends).
    void clear();
    int preparedCount() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        sqlite3_stmt *stmt = nullptr;
        bool busy = false;
    };
    QHash<QByteArray, Entry> m_entries;
    QHash<sqlite3_stmt *, QByteArray> m_keys;
};

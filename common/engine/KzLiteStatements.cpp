/*
 * Lends out prepared SQLite statements by their exact SQL text and takes them back for reuse. The
 * two maps mirror each other and must change together: release finalizes a statement it cannot
 * find in m_keys.
 */
#include "common/engine/KzLiteStatements.h"

#include <QString>

#include "common/types/KzError.h"

namespace {

constexpr qsizetype kMaxKept = 200;

} // namespace

sqlite3_stmt *KzLiteStatements::acquire(sqlite3 *db, const QByteArray &sql)
{
    auto it = m_entries.find(sql);
    if (it != m_entries.end() && !it->busy) {
        it->busy = true;
        return it->stmt;
    }
    // False only while the kept statement of this text is busy; the extra one enters neither map.
    const bool keep = it == m_entries.end();
    if (keep && m_entries.size() >= kMaxKept)
        clear();
    sqlite3_stmt *stmt = nullptr;
    const unsigned flags = keep ? SQLITE_PREPARE_PERSISTENT : 0;
    if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), flags, &stmt, nullptr) != SQLITE_OK)
        throw KzError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Blank or comment-only text compiles to a null statement, which is not kept.
    if (stmt && keep) {
        m_entries.insert(sql, Entry{stmt, true});
        m_keys.insert(stmt, sql);
    }
    return stmt;
}

void KzLiteStatements::release(sqlite3_stmt *stmt)
{
    if (!stmt)
        return;
    const auto key = m_keys.constFind(stmt);
    if (key == m_keys.constEnd()) {
        sqlite3_finalize(stmt);
        return;
    }
    // A reset alone would leave the old bindings in place.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    m_entries[*key].busy = false;
}

void KzLiteStatements::clear()
{
    // A statement in use is finalized by its release instead.
    for (const Entry &e : std::as_const(m_entries))
        if (!e.busy)
            sqlite3_finalize(e.stmt);
    m_entries.clear();
    m_keys.clear();
}

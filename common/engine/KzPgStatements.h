#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <libpq-fe.h>
#include <vector>

// The named statements of one PostgreSQL connection. A text (with its
// parameter types) is prepared the second time it runs, so that statements
// built from literals and run once cost no extra round trip, and is run by
// name from then on. A text whose run takes long (ran()) runs unnamed from
// then on. Names are never reused; statements dropped while the transaction
// has failed are deallocated as soon as the connection can.
class KzPgStatements
{
public:
    // The name to run `sql` under, preparing it now when this is its second
    // use; empty when it runs unprepared this time. KzError when the server
    // refuses the text (the message it would give for running it).
    QByteArray nameFor(PGconn *conn, const QByteArray &sql, const std::vector<Oid> &types);
    // As nameFor, without asking the server anything: when `prepareNow` is
    // set the caller prepares the text under `name` together with its run
    // (one round trip) and then tells prepared() or refused().
    struct Use
    {
        QByteArray name; // empty: runs unprepared this time
        bool prepareNow = false;
    };
    Use useFor(PGconn *conn, const QByteArray &sql, const std::vector<Oid> &types);
    void prepared(const QByteArray &sql, const std::vector<Oid> &types, const QByteArray &name);
    void refused(const QByteArray &sql, const std::vector<Oid> &types);
    // A run of `sql` took `elapsedMs` to answer (`byName`: run by its name,
    // not its first runs, which also plan). Naming a statement saves its
    // planning, which only a quick run notices; a text whose every run so far
    // took long runs unnamed from then on and its name is dropped: the server
    // process that keeps the plans of large analyses was seen taking twice
    // the CPU on their runs (their memory came afresh from the system each
    // time), while their planning was a few per cent of the run. The
    // quickest run decides, so that a quick lookup slowed once by a loaded
    // machine keeps its name.
    void ran(PGconn *conn, const QByteArray &sql, const std::vector<Oid> &types, qint64 elapsedMs, bool byName);
    static constexpr qint64 kLongRunMs = 10;
    // From how long a run is long, for every connection of the process
    // (kLongRunMs unless set; tests pin it).
    static void setLongRunMs(qint64 ms);
    static qint64 longRunMs();
    // The name `sql` already runs under; empty when it is not prepared. Asks
    // nothing of the server and changes nothing.
    QByteArray preparedName(const QByteArray &sql, const std::vector<Oid> &types) const;
    // Forgets one statement (its plan no longer fits the tables).
    void forget(PGconn *conn, const QByteArray &name);
    // Forgets every statement.
    void forgetAll(PGconn *conn);
    // The connection closed: its statements went with it.
    void reset();
    int preparedCount() const { return m_prepared; }

private:
    struct Entry
    {
        QByteArray name; // empty until prepared
        int uses = 0;
        bool unnamed = false;   // its runs were long: never prepared
        qint64 quickestMs = -1; // the quickest run so far; -1: none timed
    };
    void dropPending(PGconn *conn);

    QHash<QByteArray, Entry> m_entries; // text + parameter types -> entry
    QList<QByteArray> m_pendingDrops;   // names, or empty for "all"
    quint64 m_counter = 0;
    int m_prepared = 0;
};

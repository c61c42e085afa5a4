#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <functional>
#include <libpq-fe.h>
#include <vector>

// The named statements of one PostgreSQL connection. A text (with its
// parameter types) is prepared the second time it runs, so that statements
// built from literals and run once cost no extra round trip, and is run by
// name from then on. A text whose runs take long and whose planning is a
// small share of them (ran()) runs unnamed from then on. Names are never reused; statements dropped while the
// transaction has failed are deallocated as soon as the connection can.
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
    // planning, which only a quick run notices, while the server process
    // that keeps the plans of large analyses was seen taking twice the CPU
    // on their runs (their memory came afresh from the system each time).
    // A text whose every run so far took long is judged at its first run by
    // name on its planning share: `planningMs`, when given, is asked once for
    // the server's planning time of the text. A text whose planning is at
    // least a kPlanningShare-th of its quickest run keeps its name; one whose
    // planning is smaller (a large analysis) runs unnamed from then on and
    // its name is dropped. The limit lies where no analysis runs, between
    // those of 10 ms (30 ms on a loaded machine) and those of 150 ms and
    // more: at 10 ms one timing decided and the same text ran named one day
    // and unnamed the next. The large ones plan for a fiftieth of their run
    // or less (1 to 6 ms); named or not, their runs took alike.
    // planningMs answers kPlanningNotNow when it cannot ask yet (the name
    // stays and the next run by name asks again) and kPlanningUnknown when
    // the server cannot tell (the run times alone decide, as they do without
    // planningMs). The quickest run decides, so that a quick lookup slowed
    // once by a loaded machine keeps its name.
    static constexpr double kPlanningNotNow = -2;
    static constexpr double kPlanningUnknown = -1;
    static constexpr int kPlanningShare = 32;
    void ran(PGconn *conn, const QByteArray &sql, const std::vector<Oid> &types, qint64 elapsedMs, bool byName,
             const std::function<double()> &planningMs = {});
    static constexpr qint64 kLongRunMs = 50;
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
        bool judged = false;    // its planning share kept its name for good
    };
    void dropPending(PGconn *conn);

    QHash<QByteArray, Entry> m_entries; // text + parameter types -> entry
    QList<QByteArray> m_pendingDrops;   // names, or empty for "all"
    quint64 m_counter = 0;
    int m_prepared = 0;
};

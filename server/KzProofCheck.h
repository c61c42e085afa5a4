#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <atomic>

class TKzRemoteObject;
struct KzSessionIdentity;

// Keeps a session's password proof true to the operator row it was made on.
// A user who is forbidden, deleted, moved to another group or given a new
// password after proving himself loses the proof. The row is read again when
// this server wrote the tables that decide it (every session sees the change
// at its next call) and otherwise at most every kRecheckMs, for changes made
// past this server; in between a call costs two integer compares.
class KzProofCheck
{
public:
    static constexpr qint64 kRecheckMs = 3000;
    // The interval in force: kRecheckMs unless set (tests shorten it rather
    // than sleep through it).
    static qint64 recheckMs();
    static void setRecheckMs(qint64 ms);

    // Whether a write to these tables (a delta's table names, or the tables
    // a statement writes) can change who a proven user is.
    static bool decidesProofs(const QStringList &tables);
    static bool statementDecidesProofs(const QString &sqlText);

    // The proof was made on the operator row whose stored password is `hash`.
    void proved(const QString &hash);
    void forget();

    // False when the proof no longer holds; reads the operator row only when
    // it is due.
    bool holds(TKzRemoteObject &ro, const KzSessionIdentity &who);
    bool due() const;

    // This session wrote tables that decide proofs: every session re-reads at
    // its next call, or, inside a unit of work, once the unit is committed.
    // The session's own new password stays proved: it proved the old one.
    void wrote(TKzRemoteObject &ro, const KzSessionIdentity &who, bool inUnit);
    void unitEnded(bool committed);

private:
    struct Row
    {
        bool found = false;
        QString groupId;
        QString hash;
    };
    static Row readRow(TKzRemoteObject &ro, const KzSessionIdentity &who);
    static void changed();

    static std::atomic<quint64> s_generation;
    static std::atomic<qint64> s_recheckMs;

    QString m_hash;
    quint64 m_seen = 0;
    QElapsedTimer m_lastRead;
    bool m_unitWrote = false;
};

#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

#include "common/packet/DataPacket.h"
#include "common/types/KzDialect.h"

// One database connection: PostgreSQL through libpq or SQLite through its C
// API. No Qt Sql, so the object may move between threads (one at a time).
// Statements take positional binds ($1.. on PostgreSQL, ?1.. on SQLite);
// results carry the schema's spelling of column names and exact types.
struct KzSqlStatement;

// What a statement that waited too long for another user's lock tells the
// user (the database's own text goes to the log).
QString kzLockBusyMessage();

class TKzDataBase
{
public:
    explicit TKzDataBase(KzDialect dialect);
    ~TKzDataBase();
    TKzDataBase(const TKzDataBase &) = delete;
    TKzDataBase &operator=(const TKzDataBase &) = delete;

    KzDialect dialect() const { return m_dialect; }

    // PostgreSQL: a libpq keyword/value string; SQLite: a file path. With
    // `create` a missing SQLite file is created. KzError with the driver's
    // message on failure. Fills `tableList` with the user tables.
    void ConnectDB(const QString &connStr, QStringList *tableList = nullptr, bool create = false);
    void DisConnectDB();
    bool isConnected() const;

    // How long a statement waits for a row or table another connection holds
    // locked before it fails with kzLockBusyMessage() (PostgreSQL's
    // lock_timeout, SQLite's busy time-out). Kept below the statement
    // time-out, so that one user's open unit of work cannot hold everybody
    // who needs the same row for minutes. Applies at once and to later
    // connections of this object.
    static constexpr int kDefaultLockWaitMs = 30 * 1000;
    void setLockWaitMs(int ms);
    int lockWaitMs() const { return m_lockWaitMs; }

    // User tables only, in the schema's spelling where the schema knows them.
    QStringList tables();
    // Column names of a table in the schema's spelling ("select * ... where 1=2").
    QStringList columnNames(const QString &table);

    // Nesting-safe: an inner Begin opens a savepoint.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    // Rolls back every open level.
    void RollbackAll();
    int transactionDepth() const { return m_depth; }
    // Statements completed on this object so far. Two readings that agree
    // show that nothing ran in between (a caller may then repeat a call whose
    // connection broke without running anything twice).
    quint64 statementsCompleted() const { return m_statementsCompleted; }

    // One or more ';'-separated statements. Returns rows affected by the last.
    qint64 exec(const QString &sql, const QVariantList &binds = {});
    // One SELECT.
    KzDataPacket query(const QString &sql, const QVariantList &binds = {});

    // The same through statements kept for the next run of the same text:
    // PostgreSQL named statements (prepared on a text's second run, so a
    // text run once costs no extra round trip), SQLite statements prepared
    // once. For texts that come again and again: catalogue queries, delta
    // rows. Results and errors are those of exec / query.
    qint64 execPrepared(const QString &sql, const QVariantList &binds = {});
    KzDataPacket queryPrepared(const QString &sql, const QVariantList &binds = {});
    // The rows of query / queryPrepared as a data packet's bytes, without the
    // fields `dropped` names. On PostgreSQL the bytes are written straight
    // from the result (no columns in between); the bytes are always those
    // kzEncodePacket writes for the packet query returns, less those fields.
    QByteArray queryPacket(const QString &sql, const QVariantList &binds, bool prepared,
                           const std::function<bool(const QString &)> &dropped = {});
    // A prepared statement whose answer the caller need not wait for. On
    // PostgreSQL it is sent at once and answered in a pipeline together with
    // the ones queued after it; flushQueued() waits for them all. Elsewhere it
    // runs now. `checked` sees the rows each statement changed. The first
    // failure (the statement's error with `errorSuffix` appended, or the
    // KzError its check raised) comes out of flushQueued(), or of this call
    // where the statement runs at once; the server skips what follows it.
    void execQueued(const QString &sql, const QVariantList &binds, const std::function<void(qint64 affected)> &checked,
                    const QString &errorSuffix = {});
    // The same for one statement already cut as kzSplitStatements cuts a
    // text (no ';' outside literals, parameters numbered from 1 in order of
    // first use, each with its value): a text that comes again for many rows
    // is not cut again for each.
    void execQueuedStatement(const KzSqlStatement &statement, const std::function<void(qint64 affected)> &checked,
                             const QString &errorSuffix = {});
    void flushQueued();
    // PostgreSQL only: writes rows of `columns` (`values` row after row, one
    // value a column, bound as execQueued binds them) into `table` with
    // COPY, after what is queued. The rows go in together, and a failure
    // says no more than that one of them failed: callers that must name the
    // row write them one by one again.
    void copyRows(const QString &table, const QStringList &columns, const QVariantList &values);
    // Ends queued work that is being given up, without its errors.
    void dropQueued() noexcept;
    // Drops every kept statement (the catalogue was reseeded or reloaded).
    void forgetPrepared();
    // Statements kept now.
    int preparedCount() const;

    // Sees every statement before it runs (tests use it to watch writes).
    void setTrace(std::function<void(const QString &)> trace) { m_trace = std::move(trace); }

    // The positional placeholder for bind number n (1-based) in this dialect.
    QString placeholder(int n) const;

private:
    struct Pg;
    struct Lite;
    void traceSql(const QString &sql) const;

    KzDialect m_dialect;
    std::unique_ptr<Pg> m_pg;
    std::unique_ptr<Lite> m_lite;
    int m_depth = 0;
    quint64 m_statementsCompleted = 0;
    int m_lockWaitMs = kDefaultLockWaitMs;
    std::function<void(const QString &)> m_trace;
};

// A libpq keyword/value connection string with each value quoted and
// escaped. `server` is "host" or "host:port"; an empty user means the
// operating-system account.
QString kzPgConnectionString(const QString &server, const QString &database, const QString &user,
                             const QString &password);

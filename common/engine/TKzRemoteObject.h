#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

#include "common/engine/TKzDBType.h"
#include "common/packet/DataPacket.h"

class TKzDataBase;
struct KzDefaultReport;
struct KzExistingSchema;
class TSystemLog;

// The data engine: one database connection and every data operation of the
// system on it (catalogued reads and statements, delta application, the
// catalogue cache, database check and seeding). One thread at a time may use
// an object; the server lends each pooled object to one call at a time.
//
// Every failure is raised as KzError with a message the caller can show.
class TKzRemoteObject
{
public:
    TKzRemoteObject();
    ~TKzRemoteObject();
    TKzRemoteObject(const TKzRemoteObject &) = delete;
    TKzRemoteObject &operator=(const TKzRemoteObject &) = delete;

    // Set once, before ConnectDB.
    void setDataBaseType(TKzDBType type);
    // How long a statement (the connect's own checks included) waits for a
    // lock another connection holds; see TKzDataBase::setLockWaitMs.
    void setLockWaitMs(int ms);
    TKzDBType DataBaseType() const { return m_type; }
    KzDialect dialect() const;

    // PostgreSQL: a libpq keyword/value string (see kzPgConnectionString);
    // SQLite: the file path (the file must exist). Checks, seeds and upgrades
    // a main database. A failure to open gives "连接SQL Server数据库失败！".
    void ConnectDB(const QString &connStr);
    void DisConnect();
    bool isConnected() const;
    // Statements the connection completed so far (TKzDataBase::statementsCompleted).
    quint64 statementsCompleted() const;
    // True when the database holds the catalogue table SQLText.
    bool IsMainDB() const;
    // The user tables of the database, in the schema's spelling where known.
    const QStringList &tableList() const { return m_tableList; }
    bool hasTable(const QString &name) const; // ignoring case

    // Catalogued read. `params` names with their operator characters,
    // `paramValues` the parallel values, `customParams` a comma list of
    // placeholder names, `customParamValues` a QVariantList of their values.
    KzDataPacket GetData(const QString &queryName, const QVariantList &params, const QVariantList &paramValues,
                         const QString &customParams, const QVariant &customParamValues);
    // The same read as a data packet's bytes, without the fields `dropped`
    // names: on PostgreSQL written straight from the result.
    QByteArray GetDataPacket(const QString &queryName, const QVariantList &params, const QVariantList &paramValues,
                             const QString &customParams, const QVariant &customParamValues,
                             const std::function<bool(const QString &)> &dropped);
    // A ready SELECT text (the engine's own reads; binds positional).
    KzDataPacket GetData(const QString &sqlText, const QVariantList &binds = {});

    // Catalogued statement of "go"-ended batches, all in one transaction;
    // a non-empty logTableName writes one "delete" log entry.
    void ExecSQL(const QString &queryName, const QVariantList &params, const QVariantList &paramValues,
                 const QString &customParams, const QVariant &customParamValues, const QString &logTableName);
    // A ready text of "go"-ended batches in one transaction.
    void ExecSQL(const QString &sqlText, const QVariantList &binds = {});

    // Applies one delta packet per table, all tables in one transaction.
    // `tableNames` and `primaryKeys` are comma lists (keys trimmed). An empty
    // packet skips its table. A name containing "InsertLog" only writes a
    // log event (primaryKeys is then the operation).
    void UpdateData(const QString &tableNames, const QString &primaryKeys, const QList<KzDeltaPacket> &dataTables,
                    const QString &logTableName);
    // The same with packets as they travel: each element a QByteArray
    // holding an encoded delta, or null / empty for no changes.
    void UpdateData(const QString &tableNames, const QString &primaryKeys, const QVariantList &dataTables,
                    const QString &logTableName);

    // The clock of the machine that runs the engine.
    QDateTime GetDateTime() const;
    // 2 for the client version 2.69, -1 for any other.
    int GetVersion(const QString &clientIp, double param) const;

    // The catalogue (table SQLText) and the default UI texts.
    QString GetSQLText(const QString &queryName);
    KzDataPacket OpenSQLText(const QString &queryName);
    // Refills table SQLText from the program's catalogue, in one transaction
    // under a lock, and reloads this object's cache. Does nothing on a
    // database that is not a main database.
    void ReSetSQLText();
    // Brings the default wordings of the UI texts up to the program's; the
    // users' own wordings (U_Entry) are kept.
    void ReSetCustomField();

    // Database check, seeding and upgrade, run by ConnectDB on a main database.
    void UpdateSQLAndCustom();
    // Puts back the program's own query texts and default UI texts and
    // records the program's catalogue version, whatever the database held
    // and whatever version it claimed (a restored file's rows are not the
    // program's). The users' own wordings (U_Entry) are kept.
    void ReseedProgramTexts();
    void CheckDatabase();
    void UpdateDBStructure();
    void UpdateRight();

    // A unit of work: every call until CommitWork / RollbackWork runs in one
    // transaction. A failing call inside it rolls the whole unit back, closes
    // it and raises its error.
    void BeginWork();
    void CommitWork();
    void RollbackWork();
    bool inWork() const { return m_inWork; }
    // A call inside the unit failed and rolled it back; until RollbackWork
    // (or CommitWork, which reports the failure) every call is refused, so
    // that the rest of the unit's work is never saved on its own.
    bool workFailed() const { return m_workFailed; }

    // The log writer of whoever serves the current call (not owned).
    void setSystemLog(TSystemLog *log) { m_systemLog = log; }
    TSystemLog *systemLog() const { return m_systemLog; }

    // The connection, for the engine's helpers and tests.
    TKzDataBase &database();
    // Sees every statement the engine runs, from the next ConnectDB on
    // (tests use it to check which statements write).
    void setStatementTrace(std::function<void(const QString &)> trace);

private:
    struct Cache;

    void requireConnected() const;
    // Runs one operation; inside a unit of work a failure rolls the whole
    // unit back before it is raised.
    void guard(const std::function<void()> &work);
    bool reseedIfNeeded();
    bool catalogueLacksAName();
    // Type-7 templates still holding the stand-in of earlier builds get the
    // installed template.
    void replacePlaceholderReports();
    // Installs a report type's default template (and the type when missing).
    void addDefaultReport(const KzDefaultReport &report);
    void addNewRightClasses();
    // Conversions of older databases' forms (column types, contents), given
    // the database's columns.
    QStringList olderFormUpgrades(const KzExistingSchema &existing);
    void runStatements(const QStringList &statements);
    // Runs `work` in one transaction holding the reseed lock (PostgreSQL: an
    // advisory lock; SQLite: the file's write lock), so that what `work`
    // reads is what every other engine's finished reseed left.
    void underReseedLock(const std::function<void()> &work);
    void loadCache();
    KzDataPacket readWithRetry(const QString &sql, const QVariantList &binds);
    // A catalogued read: the query's text built with the parameters, run by
    // `read(text, binds, prepared)`, logged when it fails.
    template <typename Read>
    auto readCatalogued(const QString &queryName, const QVariantList &params, const QVariantList &paramValues,
                        const QString &customParams, const QVariant &customParamValues, Read &&read);
    void execWithRetry(const QString &sqlText, const QVariantList &binds, const std::function<void()> &after);
    void runBatches(const QString &sqlText, const QVariantList &binds);
    void applyDeltas(const QString &tableNames, const QString &primaryKeys, const QList<KzDeltaPacket> &packets,
                     const QString &logTableName);
    // The columns of a table a delta packet is written to.
    QStringList columnsFor(const QString &table, const KzDeltaPacket &packet);
    void writeLog(const QString &queryName, const QString &tableName, const QString &operation);
    QString lookupValue(const QString &fieldName);
    // Sets the SQLVersion row to the program's version (adds it when
    // `stored`, the value read, is null).
    void storeProgramVersion(const QString &stored);

    TKzDBType m_type = TKzDBType::ADO;
    bool m_typeSet = false;
    std::unique_ptr<TKzDataBase> m_db;
    int m_lockWaitMs = -1; // negative: the database object's own default
    std::unique_ptr<Cache> m_cache;
    QStringList m_tableList;
    TSystemLog *m_systemLog = nullptr;
    bool m_inWork = false;
    bool m_workFailed = false;
    bool m_reseeding = false;
};

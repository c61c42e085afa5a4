/*
 * Runs named and free SQL reads, statements and row changes over one connection, m_db. A named
 * call takes its template from table SQLText through GetSQLText(), BuildSQL() turns it into text
 * and binds, and m_db runs it, all inside guard(). Outside a unit of work, a failed batch run or
 * unprepared read may reseed the catalogue and try once more. BeginWork() and CommitWork() or
 * RollbackWork() bracket several calls; the first guarded failure between them undoes them all and
 * blocks later guarded calls until that state is cleared. Cached texts and column lists live in
 * m_cache, which a disconnect empties.
 */
#include "common/engine/TKzRemoteObject.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <utility>

#include "common/engine/KzDbValue.h"
#include "common/engine/KzDeltaWriter.h"
#include "common/engine/KzEngineLog.h"
#include "common/engine/KzSharedQueryTexts.h"
#include "common/engine/KzSqlSplit.h"
#include "common/engine/KzTransactionGuard.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TSystemLog.h"
#include "common/packet/PacketCodec.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

Q_LOGGING_CATEGORY(kzEngineLog, "kz.engine")

namespace {

// Serialises catalogue reseeds of all engines on one PostgreSQL database.
constexpr qint64 kCatalogueLockKey = 0x4B7A535154; // "KzSQT"

// The one catalogue query that readCatalogued() hands on as not prepared, so its text is not kept
// for a next run.
const QLatin1String kLikeCustomerQuery("DM_Client_GetLikeCustomer");

QStringList splitLines(const QString &text)
{
    // The two-character break must come first in the pattern. With it "a\r\ngo" splits into "a"
    // and "go"; with \r first there would be an empty line between them. No \r is left on a line,
    // so the exact comparison with "go" works for texts from any platform.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

} // namespace

// The catalogue cache: the rows of table SQLText, loaded on the first lookup
// and reloaded after a reseed; the texts are shared with the process's other
// engines that read the same rows.
struct TKzRemoteObject::Cache
{
    // Kept apart from the map's size, so that an empty SQLText table counts as loaded and is not
    // read again at each lookup.
    bool loaded = false;
    // Starts as an empty map and not as null, because GetSQLText() dereferences it without a
    // check.
    std::shared_ptr<const KzQueryTexts> texts = std::make_shared<const KzQueryTexts>();
    // Filled by columnsFor(). It must be cleared wherever a table's columns may have changed or a
    // change of them may have been rolled back.
    QHash<QString, QStringList> columns; // table, lower case -> its columns
};

TKzRemoteObject::TKzRemoteObject() : m_cache(std::make_unique<Cache>())
{
}

// DisConnect() may roll back and so may throw; an exception leaving a destructor would end the
// process, so it stops here.
TKzRemoteObject::~TKzRemoteObject()
{
    try {
        DisConnect();
    } catch (...) {
    }
}

void TKzRemoteObject::setDataBaseType(TKzDBType type)
{
    // Comes before any member changes, so a refused type leaves the object as it was.
    const KzDialect dialect = kzDialectOf(type); // refuses Uni
    if (m_db && m_db->isConnected())
        throw KzError(QStringLiteral("数据库已连接，不能更改数据库类型！"));
    m_type = type;
    m_typeSet = true;
    // The old connection object goes, and its trace and statement count with it. Only the lock
    // wait is carried over to the new one.
    m_db = std::make_unique<TKzDataBase>(dialect);
    // A negative value means that no wait was chosen: the new object then keeps its own default of
    // 30 * 1000 ms, that is 30 seconds.
    if (m_lockWaitMs >= 0)
        m_db->setLockWaitMs(m_lockWaitMs);
}

void TKzRemoteObject::setLockWaitMs(int ms)
{
    // Remembered here as well, because m_db may not exist yet and setDataBaseType() replaces it.
    m_lockWaitMs = ms;
    if (m_db)
        m_db->setLockWaitMs(ms);
}

KzDialect TKzRemoteObject::dialect() const
{
    return kzDialectOf(m_type);
}

void TKzRemoteObject::ConnectDB(const QString &connStr)
{
    // m_db is made by setDataBaseType() alone, so a caller that never chose a type gets the
    // connection for the preset m_type here.
    if (!m_typeSet)
        setDataBaseType(m_type);
    DisConnect();
    try {
        m_db->ConnectDB(connStr, &m_tableList);
    } catch (const KzError &e) {
        // The driver's own message goes to the log only; the caller gets a fixed text.
        qCWarning(kzEngineLog) << "connect failed:" << e.message();
        m_db->DisConnectDB();
        m_tableList.clear();
        throw KzError(QStringLiteral("连接SQL Server数据库失败！"));
    }
    m_cache = std::make_unique<Cache>();
    // A database without the table SQLText is connected as it stands, with no seeding, structure
    // check or rights check.
    if (!IsMainDB())
        return;
    // The checks and seeds of a connect are never logged.
    TSystemLog *const log = std::exchange(m_systemLog, nullptr);
    // The log was detached just above, so writeLog() does nothing during these steps. Both ways
    // out must put the pointer back, or logging would stay off for the rest of the connection.
    try {
        UpdateSQLAndCustom();
        UpdateDBStructure();
        UpdateRight();
    } catch (...) {
        m_systemLog = log;
        throw;
    }
    m_systemLog = log;
    m_cache->columns.clear(); // the checks may have added some
}

void TKzRemoteObject::DisConnect()
{
    if (!m_db)
        return;
    // An open unit of work is given up, not committed. The rollback has to run while the
    // connection still exists. Both flags are then reset, so a failure in the old connection does
    // not block the next one.
    if (m_inWork)
        m_db->RollbackAll();
    m_inWork = false;
    m_workFailed = false;
    m_db->DisConnectDB();
    m_tableList.clear();
    m_cache = std::make_unique<Cache>();
}

bool TKzRemoteObject::isConnected() const
{
    return m_db && m_db->isConnected();
}

quint64 TKzRemoteObject::statementsCompleted() const
{
    return m_db ? m_db->statementsCompleted() : 0;
}

bool TKzRemoteObject::IsMainDB() const
{
    // Answered from the table list filled at connect, without a query, so it is cheap enough to
    // ask at each lookup.
    return hasTable(QStringLiteral("SQLText"));
}

bool TKzRemoteObject::hasTable(const QString &name) const
{
    // Case is ignored because PostgreSQL folds unquoted names to lower case: "SQLText" must also
    // match "sqltext".
    return m_tableList.contains(name, Qt::CaseInsensitive);
}

TKzDataBase &TKzRemoteObject::database()
{
    // Statements run directly on the returned object do not pass through guard(), so their failure
    // does not mark the unit of work as failed.
    requireConnected();
    return *m_db;
}

void TKzRemoteObject::setStatementTrace(std::function<void(const QString &)> trace)
{
    if (!m_typeSet)
        setDataBaseType(m_type);
    m_db->setTrace(std::move(trace));
}

void TKzRemoteObject::requireConnected() const
{
    if (!isConnected())
        throw KzError(QStringLiteral("数据库未连接！"));
}

// Wraps the public reads and writes. Outside a unit of work it only checks the connection and
// turns standard exceptions into KzError. Inside one, any of these failures rolls back every level
// at once and sets m_workFailed, so later calls cannot run on their own as if the earlier changes
// were still there.
void TKzRemoteObject::guard(const std::function<void()> &work)
{
    try {
        requireConnected();
        // m_inWork is already false in this state, so the handler below passes this error on
        // without a second rollback.
        if (m_workFailed)
            throw KzError(QStringLiteral("事务中的操作失败，全部更改已撤销！"));
        work();
    } catch (const KzError &) {
        if (m_inWork) {
            m_db->RollbackAll();
            m_cache->columns.clear(); // a change of a table may be undone
            m_inWork = false;
            m_workFailed = true;
        }
        throw;
    } catch (const std::exception &e) {
        if (m_inWork) {
            m_db->RollbackAll();
            m_cache->columns.clear();
            m_inWork = false;
            m_workFailed = true;
        }
        throw KzError(QString::fromLocal8Bit(e.what()));
    }
}

// ------------------------------------------------------------- reads

template <typename Read>
auto TKzRemoteObject::readCatalogued(const QString &queryName, const QVariantList &params,
                                     const QVariantList &paramValues, const QString &customParams,
                                     const QVariant &customParamValues, Read &&read)
{
    // The result type is whatever the reader returns for such a call, which lets GetData() and
    // GetDataPacket() share this path for rows and for bytes.
    decltype(read(QString(), QVariantList(), true)) result;
    guard([&] {
        const QString templ = GetSQLText(queryName);
        if (templ.isEmpty())
            throw KzError(queryName + QStringLiteral(" Not Find!"));
        const KzCatalogueEntry *known = KzCatalogue::builtIn().find(queryName);
        // Until BuildSQL() succeeds the log can show only the template; afterwards it shows the
        // text that was really sent.
        QString sqlForLog = templ;
        try {
            const KzBuiltSql built = BuildSQL(dialect(), templ, known ? known->placeholders : KzPlaceholderSpecs(),
                                              params, paramValues, customParams, customParamValues);
            sqlForLog = built.text;
            result = read(built.text, built.binds, queryName != kLikeCustomerQuery);
        } catch (const KzError &e) {
            qCWarning(kzEngineLog).noquote() << "query" << queryName << "failed:" << e.message() << "\n" << sqlForLog;
            throw;
        }
    });
    return result;
}

KzDataPacket TKzRemoteObject::GetData(const QString &queryName, const QVariantList &params,
                                      const QVariantList &paramValues, const QString &customParams,
                                      const QVariant &customParamValues)
{
    // Only the unprepared branch goes through readWithRetry(). A prepared read that fails reports
    // its error at once.
    return readCatalogued(queryName, params, paramValues, customParams, customParamValues,
                          [&](const QString &sql, const QVariantList &binds, bool prepared) {
                              return prepared ? m_db->queryPrepared(sql, binds) : readWithRetry(sql, binds);
                          });
}

QByteArray TKzRemoteObject::GetDataPacket(const QString &queryName, const QVariantList &params,
                                          const QVariantList &paramValues, const QString &customParams,
                                          const QVariant &customParamValues,
                                          const std::function<bool(const QString &)> &dropped)
{
    return readCatalogued(queryName, params, paramValues, customParams, customParamValues,
                          [&](const QString &sql, const QVariantList &binds, bool prepared) {
                              if (prepared)
                                  return m_db->queryPacket(sql, binds, true, dropped);
                              try {
                                  return m_db->queryPacket(sql, binds, false, dropped);
                              } catch (const KzError &) {
                                  // As readWithRetry: once more after the catalogue was reseeded.
                                  if (m_inWork || !reseedIfNeeded())
                                      throw;
                              }
                              // Reached only when the first try failed and the catalogue was
                              // brought up to date. This run stands outside the try block, so a
                              // second failure goes to the caller.
                              return m_db->queryPacket(sql, binds, false, dropped);
                          });
}

KzDataPacket TKzRemoteObject::GetData(const QString &sqlText, const QVariantList &binds)
{
    KzDataPacket result;
    guard([&] { result = readWithRetry(sqlText, binds); });
    return result;
}

// The second try sends the same text and binds; a text built from a template is not built again.
// It can therefore succeed only where something in the database has changed, such as the rows of
// SQLText.
KzDataPacket TKzRemoteObject::readWithRetry(const QString &sql, const QVariantList &binds)
{
    try {
        return m_db->query(sql, binds);
    } catch (const KzError &) {
        // Inside a unit of work the transaction is spoilt: no second try.
        if (m_inWork || !reseedIfNeeded())
            throw;
    }
    return m_db->query(sql, binds);
}

// ---------------------------------------------------------- statements

void TKzRemoteObject::ExecSQL(const QString &queryName, const QVariantList &params, const QVariantList &paramValues,
                              const QString &customParams, const QVariant &customParamValues,
                              const QString &logTableName)
{
    guard([&] {
        const QString templ = GetSQLText(queryName);
        if (templ.isEmpty())
            throw KzError(queryName + QStringLiteral(" Not Find!"));
        const KzCatalogueEntry *known = KzCatalogue::builtIn().find(queryName);
        const KzBuiltSql built = BuildSQL(dialect(), templ, known ? known->placeholders : KzPlaceholderSpecs(), params,
                                          paramValues, customParams, customParamValues);
        // The log entry is written as the last step inside the transaction of the batches, so the
        // two are committed together.
        execWithRetry(built.text, built.binds, [&] {
            if (!logTableName.isEmpty())
                writeLog(QString(), logTableName, QStringLiteral("delete"));
        });
    });
}

void TKzRemoteObject::ExecSQL(const QString &sqlText, const QVariantList &binds)
{
    guard([&] { execWithRetry(sqlText, binds, {}); });
}

void TKzRemoteObject::execWithRetry(const QString &sqlText, const QVariantList &binds,
                                    const std::function<void()> &after)
{
    // A text whose last statement is not closed by a "go" line is refused
    // before anything runs: silently dropping it would lose the change.
    const QStringList lines = splitLines(sqlText);
    // Tells whether text stands after the latest "go". For "a", "go", "b" it ends true and the
    // whole text is refused; for "a", "go", "b", "go" it ends false and two batches run. Blank
    // lines do not count.
    bool pending = false;
    bool anyBatch = false;
    for (const QString &line : lines) {
        // The match is exact: "GO" or "go" with a space beside it is ordinary statement text and
        // closes nothing.
        if (line == u"go") {
            anyBatch = anyBatch || pending;
            pending = false;
        } else if (!line.trimmed().isEmpty()) {
            pending = true;
        }
    }
    if (pending)
        throw KzError(QStringLiteral("SQL语句必须以单独一行的go结束，最后一个go之后的语句不会执行！"));
    // With no batch but a callback the transaction is still opened, because the log entry has to
    // be written.
    if (!anyBatch && !after)
        return;
    // A text that may change a table's columns lets the kept ones go.
    static const QRegularExpression ddl(QStringLiteral("\\b(alter|create|drop)\\s+table\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (sqlText.contains(ddl))
        m_cache->columns.clear();

    // All batches and the callback share one transaction, so a second attempt can start again from
    // the first batch without repeating changes that were kept.
    auto attempt = [&] {
        KzTransactionGuard work(*m_db);
        runBatches(sqlText, binds);
        if (after)
            after();
        work.commit();
    };
    try {
        attempt();
        return;
    } catch (const KzError &) {
        // A retry needs both conditions: no unit of work is open, and the catalogue lacked a name.
        // With a complete catalogue the first error is passed on unchanged.
        if (m_inWork || !reseedIfNeeded())
            throw;
    }
    attempt();
}

// Sends the lines before each "go" as one batch and gives every batch the same binds. Lines after
// the last "go" would not be sent, which is why execWithRetry() refuses such a text beforehand.
void TKzRemoteObject::runBatches(const QString &sqlText, const QVariantList &binds)
{
    QString batch;
    for (const QString &line : splitLines(sqlText)) {
        if (line != u"go") {
            batch += line;
            batch += u'\n';
            continue;
        }
        if (!batch.trimmed().isEmpty()) {
            try {
                m_db->execPrepared(batch, binds);
            } catch (const KzError &e) {
                qCWarning(kzEngineLog).noquote() << "batch failed:" << e.message() << "\n" << batch;
                throw;
            }
        }
        batch.clear();
    }
}

// ------------------------------------------------------------ catalogue

QString TKzRemoteObject::GetSQLText(const QString &queryName)
{
    requireConnected();
    if (!IsMainDB())
        return {};
    if (!m_cache->loaded)
        loadCache();
    // Reads through m_cache at each call, because loadCache() replaces the shared map and an
    // iterator kept from before would point into the old one.
    auto lookup = [&]() -> QString {
        const auto it = m_cache->texts->constFind(queryName);
        if (it == m_cache->texts->constEnd())
            return {};
        // The pair holds the columns SQLText and AccessText in that order; the Jet type takes the
        // second.
        return m_type == TKzDBType::Jet ? it->second : it->first;
    };
    QString text = lookup();
    // Reseed only for a name the program knows and the table lacks; an
    // unknown name fails without touching the catalogue. When the table is
    // complete, another engine reseeded it after this cache was loaded.
    if (!m_cache->texts->contains(queryName) && KzCatalogue::builtIn().find(queryName)) {
        // A successful reseed has already reloaded the cache. When it reports false, the cache may
        // merely be older than the table, so it is loaded here before the second lookup.
        if (!reseedIfNeeded())
            loadCache();
        text = lookup();
    }
    return text;
}

void TKzRemoteObject::loadCache()
{
    // The texts may have changed: statements prepared from the old ones go.
    m_db->forgetPrepared();
    const KzDataPacket p = m_db->query(QStringLiteral("select QueryName, SQLText, AccessText from SQLText"));
    KzQueryTexts texts;
    texts.reserve(p.rows.size());
    for (const KzRow &row : p.rows) {
        const QString name = row.at(0).toString();
        if (!texts.contains(name)) // the first row of a name counts
            texts.insert(name, {row.at(1).toString(), row.at(2).toString()});
    }
    m_cache->texts = KzSharedQueryTexts::share(std::move(texts));
    // Set last, so that a failed read leaves the cache unloaded and the next lookup tries again.
    m_cache->loaded = true;
}

KzDataPacket TKzRemoteObject::OpenSQLText(const QString &queryName)
{
    if (queryName.isEmpty())
        return GetData(QStringLiteral("select * from SQLText"));
    return GetData(QStringLiteral("select * from SQLText where QueryName=") + database().placeholder(1), {queryName});
}

// Looks only for built-in names that are absent. Extra rows, or texts that differ from the
// built-in ones, do not count as a lack.
bool TKzRemoteObject::catalogueLacksAName()
{
    const KzDataPacket p = m_db->query(QStringLiteral("select QueryName from SQLText"));
    QSet<QString> stored;
    stored.reserve(p.rows.size());
    for (const KzRow &row : p.rows)
        stored.insert(row.at(0).toString());
    for (const KzCatalogueEntry &e : KzCatalogue::builtIn().entries())
        if (!stored.contains(e.name))
            return true;
    return false;
}

// True means that the catalogue was brought up to date, by this engine or by another one just
// before, and that a retry makes sense. The cheap checks come first; the names are read only when
// they pass. m_reseeding stops a failure during a reseed from starting another.
bool TKzRemoteObject::reseedIfNeeded()
{
    if (m_reseeding || !IsMainDB() || !catalogueLacksAName())
        return false;
    // Another engine may have reseeded since: look again under the lock.
    underReseedLock([this] {
        if (catalogueLacksAName())
            ReSetSQLText();
        else
            loadCache();
    });
    return true;
}

// The advisory lock belongs to the transaction, so PostgreSQL frees it at commit or rollback and
// no unlock call is needed. ReSetSQLText() takes it again when called from reseedIfNeeded(); that
// does not block, since a session may take a lock it already holds.
void TKzRemoteObject::underReseedLock(const std::function<void()> &work)
{
    KzTransactionGuard tx(*m_db);
    if (dialect() == KzDialect::PostgreSQL)
        m_db->query(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kCatalogueLockKey));
    work();
    tx.commit();
}

void TKzRemoteObject::ReSetSQLText()
{
    requireConnected();
    if (!IsMainDB() || m_reseeding)
        return;
    m_reseeding = true;
    try {
        // Deleting and refilling in one transaction keeps other connections from seeing an empty
        // or half-filled catalogue.
        underReseedLock([this] {
            m_db->exec(QStringLiteral("delete from SQLText"));
            const QString insert =
                QStringLiteral("insert into SQLText (QueryName, SQLText, AccessText) values (%1,%2,%3)")
                    .arg(m_db->placeholder(1), m_db->placeholder(2), m_db->placeholder(3));
            // The third value, the SQLite text, goes into AccessText, the column GetSQLText()
            // reads for the Jet type.
            for (const KzCatalogueEntry &e : KzCatalogue::builtIn().entries())
                m_db->exec(insert, {e.name, e.sqlText, e.text(KzDialect::SQLite)});
        });
        loadCache();
    } catch (...) {
        // Must be reset on failure too, or this object would refuse every later reseed.
        m_reseeding = false;
        throw;
    }
    m_reseeding = false;
}

// ---------------------------------------------------------------- deltas

void TKzRemoteObject::UpdateData(const QString &tableNames, const QString &primaryKeys,
                                 const QList<KzDeltaPacket> &dataTables, const QString &logTableName)
{
    guard([&] { applyDeltas(tableNames, primaryKeys, dataTables, logTableName); });
}

void TKzRemoteObject::UpdateData(const QString &tableNames, const QString &primaryKeys, const QVariantList &dataTables,
                                 const QString &logTableName)
{
    // Decoding happens inside guard(), so a malformed packet within a unit of work undoes that
    // unit like a failed statement. A null or empty value becomes an empty packet and keeps its
    // place in the list.
    guard([&] {
        QList<KzDeltaPacket> packets;
        packets.reserve(dataTables.size());
        for (const QVariant &v : dataTables) {
            if (kzIsNull(v)) {
                packets.append(KzDeltaPacket());
            } else if (v.metaType().id() == QMetaType::QByteArray) {
                const QByteArray bytes = v.toByteArray();
                packets.append(bytes.isEmpty() ? KzDeltaPacket() : kzDecodeDelta(bytes));
            } else {
                throw KzError(QStringLiteral("数据包格式错误！"));
            }
        }
        applyDeltas(tableNames, primaryKeys, packets, logTableName);
    });
}

// Tables, keys and packets belong together by position. With tables "A,B" and an empty first
// packet, A is skipped and B still takes the second key and the second packet. One transaction
// covers them all, so an error at B also undoes A.
void TKzRemoteObject::applyDeltas(const QString &tableNames, const QString &primaryKeys,
                                  const QList<KzDeltaPacket> &packets, const QString &logTableName)
{
    if (tableNames.contains(QLatin1String("InsertLog"))) {
        // A window event of the client: nothing changes but the log. With the
        // log off no transaction is opened (on SQLite it would wait for the
        // file's writer).
        if (m_systemLog && m_systemLog->Actived()) {
            KzTransactionGuard work(*m_db);
            // In this form the arguments change their meaning: tableNames is logged as the query
            // name and primaryKeys as the operation.
            writeLog(tableNames, QString(), primaryKeys);
            work.commit();
        }
        return;
    }
    const QStringList tables = tableNames.split(u',');
    QStringList keys = primaryKeys.split(u',');
    for (QString &k : keys)
        k = k.trimmed();

    KzTransactionGuard work(*m_db);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        if (i >= packets.size())
            throw KzError(QStringLiteral("数据包的个数少于表的个数！"));
        const KzDeltaPacket &packet = packets.at(i);
        if (packet.isEmpty())
            continue;
        const QString &table = tables.at(i);
        // The name goes into SQL text as an identifier and cannot be a bind, so it must be plain
        // and in the list of known tables before it is used.
        if (!kzIsPlainIdentifier(table) || !hasTable(table))
            throw KzError(QStringLiteral("表%1不存在！").arg(table));
        if (i >= keys.size())
            throw KzError(QStringLiteral("主键字段的个数少于表的个数！"));
        const QStringList columns = columnsFor(table, packet);
        // The caller's log name applies to this one table; the others, and this one when the name
        // is empty, are logged under their own name.
        const QString logName = table == u"Cust_Active_List" ? logTableName : QString();
        KzDeltaWriter writer(*m_db, table, columns, KzSchemaNames::instance().isGuarded(table));
        // Without a log to write after each statement, the statements go out
        // without waiting for one another.
        KzDeltaWriter::LogFn log;
        // Left empty when logging is off, which tells the writer that nothing has to follow each
        // statement. The lambda holds references to locals of this loop pass, so it must not
        // outlive apply().
        if (m_systemLog && m_systemLog->Actived())
            log = [&](const QString &operation) {
                writeLog(QString(), logName.isEmpty() ? table : logName, operation);
            };
        writer.apply(keys.at(i), packet, log);
    }
    work.commit();
}

QStringList TKzRemoteObject::columnsFor(const QString &table, const KzDeltaPacket &packet)
{
    // Read once per table and connection. A packet naming a field the kept
    // list lacks reads them again: the field may be a column added since
    // (by another connection too), which must not be left out.
    const QString name = table.toLower();
    const auto kept = m_cache->columns.constFind(name);
    if (kept != m_cache->columns.constEnd()) {
        // Compared without case, since a packet may spell a field differently from the schema. A
        // field that is no column at all fails this test each time, so such packets read the
        // columns again on every call.
        const bool known = std::all_of(packet.fields.cbegin(), packet.fields.cend(), [&](const KzFieldDef &f) {
            return kept->contains(f.name, Qt::CaseInsensitive);
        });
        if (known)
            return *kept;
    }
    QStringList columns = m_db->columnNames(table);
    m_cache->columns.insert(name, columns);
    return columns;
}

void TKzRemoteObject::writeLog(const QString &queryName, const QString &tableName, const QString &operation)
{
    if (m_systemLog)
        m_systemLog->CreateLog(*this, queryName, tableName, operation);
}

// ------------------------------------------------------------------ misc

QDateTime TKzRemoteObject::GetDateTime() const
{
    return kzWallClockNow();
}

int TKzRemoteObject::GetVersion(const QString &clientIp, double param) const
{
    Q_UNUSED(clientIp);
    // An exact comparison of doubles: 2.69 gives 2, while 2.7 or no match of any kind gives -1.
    return param == 2.69 ? 2 : -1;
}

// --------------------------------------------------------- unit of work

void TKzRemoteObject::BeginWork()
{
    requireConnected();
    if (m_inWork)
        throw KzError(QStringLiteral("事务已经开始，不能重复开始！"));
    // The flags change only after the transaction has begun, so a failed begin leaves no unit of
    // work marked as open. Starting anew also clears a failure left from the unit before.
    m_db->BeginTrans();
    m_inWork = true;
    m_workFailed = false;
}

void TKzRemoteObject::CommitWork()
{
    requireConnected();
    if (!m_inWork) {
        // The rollback was already done by guard(). The failure is reported once here and then
        // cleared: a second CommitWork() says that no transaction is open.
        if (m_workFailed) {
            m_workFailed = false;
            throw KzError(QStringLiteral("事务中的操作失败，全部更改已撤销！"));
        }
        throw KzError(QStringLiteral("没有进行中的事务！"));
    }
    // Cleared before the commit, so the unit counts as ended even when the commit throws.
    m_inWork = false;
    m_db->CommitTrans();
}

void TKzRemoteObject::RollbackWork()
{
    // Clears a failed unit too, so callers may call this after any error; with nothing open it
    // returns quietly.
    m_workFailed = false;
    if (!m_inWork)
        return;
    m_inWork = false;
    m_db->RollbackAll();
    m_cache->columns.clear(); // a change of a table may be undone
}

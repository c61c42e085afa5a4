#include "server/TKzServer.h"

#include "common/engine/PasswordHash.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzFormatSettings.h"
#include "server/KzCallRights.h"
#include "server/KzGroupRights.h"
#include "server/KzMailboxGuard.h"
#include "server/KzMessageRelay.h"
#include "server/KzReviewGuard.h"
#include "server/KzSettingsGuard.h"
#include "server/KzStatementGuard.h"
#include "server/KzTableRights.h"
#include "server/KzWriteGuard.h"
#include "server/TKzPoolerManager.h"

#include <QScopeGuard>
#include <QtDebug>
#include <algorithm>
#include <utility>

namespace {

const QString kNotVerified = QStringLiteral("尚未通过用户身份验证，服务器拒绝此操作！");
const QString kWorkOpen = QStringLiteral("事务已经开始，不能重复开始！");
const QString kNoWork = QStringLiteral("没有正在进行的事务，无法提交！");
const QString kSetUserName = QStringLiteral("InsertLog_SetUserName");
const QString kWorkLost = QStringLiteral("与数据库的连接已断开，事务中的全部更改已撤销！");
const QString kWorkFailed = QStringLiteral("事务中的操作失败，全部更改已撤销！");

QString workTooLongMessage(int maxWorkMs)
{
    return QStringLiteral("事务超过%1秒仍未完成，已被撤销，全部更改未保存！").arg((maxWorkMs + 999) / 1000);
}

bool isList(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QVariantList || id == QMetaType::QStringList;
}

QVariantList toList(const QVariant &v)
{
    if (isList(v))
        return v.toList();
    if (kzIsNull(v))
        return {};
    return {v};
}

// The parameter names as an ordered list; one Null element means none.
QVariantList paramNames(const QVariant &params)
{
    QVariantList list = toList(params);
    if (list.size() == 1 && kzIsNull(list.first()))
        return {};
    return list;
}

QList<KzDeltaPacket> decodeDeltas(const QVariant &dataTables)
{
    QList<KzDeltaPacket> deltas;
    for (const QVariant &element : toList(dataTables)) {
        const QByteArray bytes = kzIsNull(element) ? QByteArray() : element.toByteArray();
        deltas.append(bytes.isEmpty() ? KzDeltaPacket() : kzDecodeDelta(bytes));
    }
    return deltas;
}

} // namespace

class TKzServer::Call
{
public:
    explicit Call(TKzServer &server) : m_lock(server.m_mutex) {}

private:
    std::lock_guard<std::mutex> m_lock;
};

const QStringList &TKzServer::loginQueries()
{
    static const QStringList names{QStringLiteral("LoginDM_DepartmentList"), QStringLiteral("LoginDM_UserList"),
                                   QStringLiteral("LoginDM_UserWithoutGroup")};
    return names;
}

namespace {

// Reads of Lookup rows that the client needs before anyone has logged in: the
// UI texts (every caption of the login dialog) and the ShowUser option. They
// go through general queries, so they are admitted only with exactly the
// parameters that ask for those rows, never for other Lookup rows.
struct PreLoginLookupRead
{
    QString query;
    QStringList names;
    QStringList values;
};

const QList<PreLoginLookupRead> &preLoginLookupReads()
{
    static const QList<PreLoginLookupRead> reads{
        {QStringLiteral("DM_DataAccess_GetCustomField"),
         {QStringLiteral("fieldname")},
         {QStringLiteral("CustomField")}},
        {QStringLiteral("LookupForm_GetData"),
         {QStringLiteral("fieldname"), QStringLiteral("fieldname<>"), QStringLiteral("fieldvalue")},
         {QStringLiteral("SystemOptions"), QStringLiteral("CustomField"), QStringLiteral("ShowUser")}},
    };
    return reads;
}

bool sameTexts(const QVariantList &given, const QStringList &expected)
{
    if (given.size() != expected.size())
        return false;
    for (int i = 0; i < given.size(); ++i)
        if (given[i].typeId() != QMetaType::QString || given[i].toString() != expected[i])
            return false;
    return true;
}

bool mentionsPassword(const QVariant &v)
{
    return v.typeId() == QMetaType::QString && v.toString().contains(kzUserRightPasswordColumn, Qt::CaseInsensitive);
}

// Conditions from field/value pairs: a field name, or a raw expression among
// the values, that names the password column.
bool conditionsReachPassword(const QVariantList &names, const QVariantList &values)
{
    if (std::any_of(names.cbegin(), names.cend(), mentionsPassword))
        return true;
    return std::any_of(values.cbegin(), values.cend(), [](const QVariant &v) {
        return mentionsPassword(v) && v.toString().startsWith(QLatin1String(RawValueMarker));
    });
}

// The value of a where-kind placeholder: [names, values] or [names, values, joiner].
bool isWhereValue(const QVariant &v, QVariantList *names, QVariantList *values)
{
    if (v.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList parts = v.toList();
    if ((parts.size() != 2 && parts.size() != 3) || !isList(parts[0]) || !isList(parts[1]))
        return false;
    *names = parts[0].toList();
    *values = parts[1].toList();
    return true;
}

// Results never carry a stored password, and neither may a filter reach one:
// a condition on the hash column would let a client read it out a character
// at a time. Refused wherever a request can name a column: parameter names,
// raw expressions among the values, custom placeholder values, and the
// field names and raw values of a where placeholder's pairs.
void refuseFiltersOnPasswords(const QVariantList &names, const QVariantList &values, const QVariant &customValues)
{
    bool refused = conditionsReachPassword(names, values);
    for (const QVariant &v : toList(customValues)) {
        QVariantList whereNames, whereValues;
        if (isWhereValue(v, &whereNames, &whereValues)) {
            refused = refused || conditionsReachPassword(whereNames, whereValues);
            continue;
        }
        const QVariantList items = toList(v);
        refused = refused || std::any_of(items.cbegin(), items.cend(), mentionsPassword);
    }
    if (refused)
        throw KzError(QStringLiteral("不允许按密码字段查询！"));
}

} // namespace

bool TKzServer::isPreLoginRead(const QString &QueryName, const QVariantList &names, const QVariantList &values,
                               const QString &CustomParams)
{
    if (loginQueries().contains(QueryName))
        return true;
    if (!CustomParams.isEmpty())
        return false;
    for (const PreLoginLookupRead &read : preLoginLookupReads())
        if (read.query == QueryName && sameTexts(names, read.names) && sameTexts(values, read.values))
            return true;
    return false;
}

TKzServer::TKzServer(TKzPoolerManager &pool, KzSessionTicker *ticker, bool waitForAdmission, KzMessageRelay *relay)
    : m_pool(pool), m_ticker(ticker), m_waitForAdmission(waitForAdmission), m_relay(relay)
{
    KzFormatSettings::applyProgramDefaults();
    if (m_ticker)
        m_ticker->add(this);
}

TKzServer::~TKzServer()
{
    // First stop the idle clock (waits for a tick in progress), then end the session.
    if (m_ticker)
        m_ticker->remove(this);
    std::lock_guard lock(m_mutex);
    logoutLocked(true);
}

template <typename F>
auto TKzServer::withEngine(F &&operation, Repeat repeat)
{
    // Every call that reaches the database first checks that its user still is who he proved to be.
    const auto proven = [&](TKzRemoteObject &ro) {
        requireProof(ro);
        return operation(ro);
    };
    try {
        if (m_workEngine) {
            endWorkIfTooLong();
            try {
                return proven(*m_workEngine);
            } catch (...) {
                // A failing call ends the unit of work: nothing of it is kept.
                const bool lost = !m_workEngine->isConnected();
                endWork(false);
                m_workFailed = true;
                if (lost)
                    throw KzError(kWorkLost);
                throw;
            }
        }
        // Counted against the user the session proved when the engine was
        // lent: a proof inside the call changes nothing of what it gives back.
        const QString user = shareKey();
        TKzRemoteObject *engine = m_pool.LockRDM(user);
        const auto giveBack = qScopeGuard([&] {
            engine->setSystemLog(nullptr);
            m_pool.UnLockRDM(engine, user);
        });
        engine->setSystemLog(&m_systemLog);
        const quint64 before = engine->statementsCompleted();
        try {
            return proven(*engine);
        } catch (...) {
            // The database went away under an idle connection (a restart, a
            // backend ended, a network cut): the call is tried once more on a
            // fresh connection, unless part of a write may already have run.
            const bool repeatable = repeat == Repeat::Read || engine->statementsCompleted() == before;
            if (engine->isConnected() || !repeatable)
                throw;
            qWarning("KzAppServer: the database connection broke; the call is repeated on a new connection");
        }
        engine->setSystemLog(nullptr);
        engine = m_pool.RenewRDM(engine);
        engine->setSystemLog(&m_systemLog);
        return proven(*engine);
    } catch (const KzError &) {
        throw;
    } catch (const std::exception &e) {
        throw KzError(QString::fromLocal8Bit(e.what()));
    }
}

void TKzServer::requireVerified() const
{
    if (!m_identity.verified)
        throw KzError(kNotVerified);
}

void TKzServer::requireProof(TKzRemoteObject &engine)
{
    if (!m_identity.verified || m_proof.holds(engine, m_identity))
        return;
    qWarning("KzAppServer: user %s was forbidden, deleted, moved or given a new password; the session's proof is "
             "dropped",
             qUtf8Printable(m_identity.userName));
    m_identity = KzSessionIdentity();
    m_proof.forget();
    if (m_relay)
        m_relay->leave(this);
    throw KzError(kzProofLostMessage());
}

void TKzServer::requireUnitIntact() const
{
    if (m_workFailed)
        throw KzError(m_workEndedBy.isEmpty() ? kWorkFailed : m_workEndedBy);
}

QString TKzServer::shareKey() const
{
    return m_identity.verified ? m_identity.userId : QString();
}

bool TKzServer::workTooLong() const
{
    return m_workEngine && m_workClock.hasExpired(m_pool.limits().maxWorkMs);
}

void TKzServer::endWorkIfTooLong()
{
    if (!workTooLong())
        return;
    qWarning("KzAppServer: a unit of work of %s stayed open longer than %d ms; rolled back",
             qUtf8Printable(m_remoteAddress), m_pool.limits().maxWorkMs);
    endWork(false);
    m_workFailed = true;
    m_workEndedBy = workTooLongMessage(m_pool.limits().maxWorkMs);
    throw KzError(m_workEndedBy);
}

void TKzServer::endWork(bool commit)
{
    TKzRemoteObject *engine = m_workEngine;
    if (!engine)
        return;
    m_workEngine = nullptr;
    const QString user = std::exchange(m_workUser, QString());
    const auto giveBack = qScopeGuard([&] {
        engine->setSystemLog(nullptr);
        m_pool.UnLockRDM(engine, user);
        m_pool.userShares().giveUnit(user);
    });
    if (commit) {
        try {
            engine->CommitWork();
            m_proof.unitEnded(true);
            return;
        } catch (...) {
            rollBackLent(*engine);
            throw;
        }
    }
    m_proof.unitEnded(false);
    rollBackLent(*engine);
}

void TKzServer::rollBackLent(TKzRemoteObject &engine)
{
    // Also a unit that a failed call already rolled back: the engine goes
    // back to the pool without its refusal of further calls.
    if (!engine.inWork() && !engine.workFailed())
        return;
    try {
        engine.RollbackWork();
    } catch (const std::exception &e) {
        qWarning("Rolling back a unit of work failed: %s", e.what());
    }
}

void TKzServer::logoutLocked(bool explicitLogout)
{
    m_logined = false;
    endWork(false);
    m_workFailed = false;
    m_workEndedBy.clear();
    if (explicitLogout) {
        m_identity = KzSessionIdentity();
        m_proof.forget();
        // No user, no messages: the session is off line.
        if (m_relay)
            m_relay->leave(this);
    }
}

void TKzServer::Login(const QString &ClientID)
{
    Call call(*this);
    m_clientId = ClientID;
    m_logined = true;
    m_pool.Login(ClientID, m_waitForAdmission);
}

QVariant TKzServer::GetData(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                            const QString &CustomParams, const QVariant &CustomParamValues)
{
    Call call(*this);
    const QVariantList names = paramNames(Params);
    const QVariantList values = names.isEmpty() ? QVariantList() : toList(ParamValues);
    if (!m_identity.verified && !isPreLoginRead(QueryName, names, values, CustomParams))
        throw KzError(kNotVerified);
    refuseFiltersOnPasswords(names, values, CustomParamValues);
    requireUnitIntact();
    m_loopCount = 0;
    return withEngine(
        [&](TKzRemoteObject &ro) {
            // The mailbox guard's own message comes first; the right is judged
            // on what the client sent, before the guard narrows a mail read.
            const QVariant custom = m_identity.verified
                ? KzMailboxGuard::checkRead(ro, m_identity, QueryName, names, values, CustomParams, CustomParamValues)
                : CustomParamValues;
            const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(QueryName);
            if (m_identity.verified)
                KzCallRights::check(ro, m_identity, entry, CustomParams, CustomParamValues);
            // No stored password ever leaves the server, nor a column the
            // session's rights do not show.
            const auto withheld = KzCallRights::withheldColumns(ro, m_identity, entry);
            const auto dropped = [&withheld](const QString &column) {
                return KzWriteGuard::isPasswordColumn(column) || (withheld && withheld(column));
            };
            QByteArray packet = ro.GetDataPacket(QueryName, names, values, CustomParams, custom, dropped);
            KzCallRights::checkRows(ro, m_identity, entry, packet);
            return QVariant(std::move(packet));
        },
        Repeat::Read);
}

void TKzServer::UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QVariant &DataTables,
                           QString &LogTableName)
{
    Call call(*this);
    requireVerified();
    requireUnitIntact();
    m_loopCount = 0;
    if (TableNames == kSetUserName) {
        // The log's user is the session's proven user, whatever name is sent.
        Q_UNUSED(PrimaryKeys);
        withEngine(
            [&](TKzRemoteObject &ro) {
                m_systemLog.UserName = m_identity.userName;
                m_systemLog.SourceIP = m_remoteAddress;
                m_systemLog.Init(ro);
                return 0;
            },
            Repeat::Read);
        return;
    }
    withEngine(
        [&](TKzRemoteObject &ro) {
            QList<KzDeltaPacket> deltas = decodeDeltas(DataTables);
            const QStringList tables = TableNames.split(QLatin1Char(','));
            const QStringList keys = PrimaryKeys.split(QLatin1Char(','));
            KzWriteGuard::checkDeltas(ro, m_identity, tables, keys, deltas);
            KzSettingsGuard::checkDeltas(ro, m_identity, tables, keys, deltas);
            KzMailboxGuard::checkDeltas(ro, m_identity, tables, keys, deltas);
            KzTableRights::checkDeltas(ro, m_identity, tables, keys, deltas);
            KzReviewGuard::checkDeltas(ro, m_identity, tables, keys, deltas);
            ro.UpdateData(TableNames, PrimaryKeys, deltas, LogTableName);
            if (KzProofCheck::decidesProofs(tables))
                m_proof.wrote(ro, m_identity, m_workEngine != nullptr);
            if (KzGroupRights::touchesRights(TableNames))
                KzGroupRights::forgetAll();
            return 0;
        },
        Repeat::Write);
}

void TKzServer::ExecSQL(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                        const QString &CustomParams, const QVariant &CustomParamValues, QString &LogTableName)
{
    Call call(*this);
    requireVerified();
    requireUnitIntact();
    m_loopCount = 0;
    const QVariantList names = paramNames(Params);
    const QVariantList values = names.isEmpty() ? QVariantList() : toList(ParamValues);
    withEngine(
        [&](TKzRemoteObject &ro) {
            const QString templateText = ro.GetSQLText(QueryName);
            const bool logPurge = KzWriteGuard::isLogPurge(ro, QueryName, templateText);
            KzWriteGuard::checkStatement(ro, m_identity, templateText, logPurge);
            bool writesProofs = KzProofCheck::statementDecidesProofs(templateText);
            // Placeholders may name tables: check the finished text too.
            if (!templateText.isEmpty()) {
                KzCatalogueEntry entry;
                if (const KzCatalogueEntry *known = KzCatalogue::builtIn().find(QueryName))
                    entry = *known;
                entry.name = QueryName;
                entry.sqlText = templateText;
                entry.accessText = templateText;
                KzBuiltSql built;
                bool builtOk = true;
                try {
                    built = BuildSQL(ro.dialect(), entry, names, values, CustomParams, CustomParamValues);
                } catch (const KzError &) {
                    builtOk = false; // the engine refuses the same request with its own message
                }
                if (builtOk) {
                    KzWriteGuard::checkStatement(ro, m_identity, built.text, logPurge);
                    writesProofs = writesProofs || KzProofCheck::statementDecidesProofs(built.text);
                }
            }
            KzSettingsGuard::checkStatement(ro, m_identity, QueryName);
            KzMailboxGuard::checkStatement(ro, m_identity, QueryName, CustomParams, CustomParamValues);
            // The guards' own messages (another user's rows, a reviewed
            // document) come before the general right message.
            KzStatementGuard::checkStatement(ro, m_identity, QueryName, names, values, CustomParams, CustomParamValues);
            KzCallRights::check(ro, m_identity, QueryName, CustomParams, CustomParamValues);
            ro.ExecSQL(QueryName, names, values, CustomParams, CustomParamValues, LogTableName);
            if (writesProofs)
                m_proof.wrote(ro, m_identity, m_workEngine != nullptr);
            if (KzGroupRights::touchesRights(templateText))
                KzGroupRights::forgetAll();
            return 0;
        },
        Repeat::Write);
}

QDateTime TKzServer::GetDateTime()
{
    Call call(*this);
    m_loopCount = 0;
    return withEngine([](TKzRemoteObject &ro) { return ro.GetDateTime(); }, Repeat::Read);
}

int TKzServer::GetVersion(double Param)
{
    Call call(*this);
    return withEngine([&](TKzRemoteObject &ro) { return ro.GetVersion(m_remoteAddress, Param); }, Repeat::Read);
}

void TKzServer::SetIPAddress(const QString &IPAddress)
{
    Call call(*this);
    // The transport hands in the peer's address before the client can say
    // anything; a client may not rewrite where its log entries say it is.
    if (!m_remoteAddress.isEmpty()) {
        if (IPAddress != m_remoteAddress)
            qWarning("KzAppServer: a client at %s tried to change its address; ignored",
                     qUtf8Printable(m_remoteAddress));
        return;
    }
    m_remoteAddress = IPAddress;
    m_systemLog.SourceIP = IPAddress;
}

void TKzServer::ReSetCustomField()
{
    Call call(*this);
    requireVerified();
    withEngine(
        [this](TKzRemoteObject &ro) {
            KzSettingsGuard::checkTextReset(ro, m_identity);
            ro.ReSetCustomField();
            return 0;
        },
        Repeat::Write);
}

void TKzServer::Logout(const QString &ClientID)
{
    Call call(*this);
    Q_UNUSED(ClientID);
    logoutLocked(true);
}

bool TKzServer::VerifyUser(const QString &UserID, const QString &Password)
{
    Call call(*this);
    // An ID that cannot be a user's (longer than the column) fails at once:
    // it is never looked up and never counted.
    if (!KzLoginThrottle::isWellFormedUserId(UserID))
        return false;
    // Inside the wait after a wrong password, or while another proof for the
    // same user from the same address is being checked, the proof fails
    // unchecked.
    KzLoginThrottle &throttle = m_pool.loginThrottle();
    if (!throttle.mayTry(UserID, m_remoteAddress))
        return false;
    bool counted = false;
    const auto release = qScopeGuard([&] {
        if (!counted)
            throttle.released(UserID, m_remoteAddress);
    });
    const KzDataPacket rows = withEngine(
        [&](TKzRemoteObject &ro) {
            const QString p1 = ro.database().placeholder(1);
            return ro.GetData(
                QStringLiteral("select r.Right_UserRight_ID, r.Right_Module_ID, r.Right_UserRight_PassWord, "
                               "u.User_Name from Right_UserRight r inner join Users u on u.User_ID = r.User_ID "
                               "where r.User_ID = %1 and r.Right_UserRight_IsForbid = 0")
                    .arg(p1),
                {UserID});
        },
        Repeat::Read);
    // No such user (or only forbidden operator rows): nothing to guess, nothing counted.
    if (rows.rows.isEmpty())
        return false;
    KzRow proved;
    for (const KzRow &row : rows.rows) {
        if (!kzIsNull(row.value(2)) && kzVerifyPassword(Password, row.value(2).toString())) {
            proved = row;
            break;
        }
    }
    counted = true;
    if (proved.isEmpty()) {
        throttle.failed(UserID, m_remoteAddress);
        return false;
    }
    throttle.succeeded(UserID, m_remoteAddress);
    m_identity.verified = true;
    m_identity.userId = UserID;
    m_identity.operatorRowId = proved.value(0).toString();
    m_identity.groupId = proved.value(1).toString();
    m_identity.userName = proved.value(3).toString();
    m_proof.proved(proved.value(2).toString());
    KzGroupRights::forgetGroup(m_identity.groupId);
    m_systemLog.UserName = m_identity.userName;
    m_systemLog.SourceIP = m_remoteAddress;
    if (m_relay)
        m_relay->join(this, m_identity.userName);
    return true;
}

void TKzServer::BeginWork()
{
    Call call(*this);
    requireVerified();
    if (m_workEngine)
        throw KzError(kWorkOpen);
    m_workFailed = false;
    m_workEndedBy.clear();
    m_loopCount = 0;
    const QString user = shareKey();
    KzUserShares &shares = m_pool.userShares();
    shares.takeUnit(user, m_pool.pool().timeoutMs());
    TKzRemoteObject *engine = nullptr;
    try {
        engine = m_pool.LockRDM(user);
    } catch (...) {
        shares.giveUnit(user);
        throw;
    }
    try {
        try {
            engine->BeginWork();
        } catch (...) {
            if (engine->isConnected())
                throw;
            // Nothing had begun: start the unit on a new connection.
            engine = m_pool.RenewRDM(engine);
            engine->BeginWork();
        }
    } catch (...) {
        m_pool.UnLockRDM(engine, user);
        shares.giveUnit(user);
        throw;
    }
    engine->setSystemLog(&m_systemLog);
    m_workEngine = engine;
    m_workUser = user;
    // Calls inside the unit do not move this clock: a unit ends in time
    // however busy its client keeps it.
    m_workClock.start();
}

void TKzServer::CommitWork()
{
    Call call(*this);
    if (!m_workEngine) {
        const QString endedBy = std::exchange(m_workEndedBy, QString());
        m_workFailed = false;
        throw KzError(endedBy.isEmpty() ? kNoWork : endedBy);
    }
    m_loopCount = 0;
    try {
        endWorkIfTooLong();
        endWork(true);
    } catch (const KzError &) {
        throw;
    } catch (const std::exception &e) {
        throw KzError(QString::fromLocal8Bit(e.what()));
    }
}

void TKzServer::RollbackWork()
{
    Call call(*this);
    m_workFailed = false;
    m_workEndedBy.clear();
    m_loopCount = 0;
    endWork(false);
}

void TKzServer::requireRelay()
{
    requireVerified();
    if (!m_relay)
        throw KzError(QStringLiteral("此连接不转发即时消息！"));
    // Messages need no engine; one is borrowed only when the proof is due a look.
    if (m_proof.due())
        withEngine([](TKzRemoteObject &) { return 0; }, Repeat::Read);
}

bool TKzServer::SendMsg(const QString &SendUserName, const QString &ReceiveUserName, const QString &Msg)
{
    Call call(*this);
    requireRelay();
    // The sender is the proven user, whatever name a client writes.
    if (SendUserName != m_identity.userName)
        throw KzError(QStringLiteral("发送者不是当前用户，服务器拒绝转发此消息！"));
    if (Msg.size() > kMaxMessageLength)
        throw KzError(QStringLiteral("即时消息不能超过%1个字符！").arg(kMaxMessageLength));
    if (ReceiveUserName.isEmpty() || Msg.isEmpty())
        return false;
    if (!m_relay->withinRate(m_identity.userName))
        throw KzError(QStringLiteral("发送即时消息过于频繁，请稍后再发！"));
    return m_relay->deliver(m_identity.userName, ReceiveUserName, Msg) > 0;
}

QVariant TKzServer::ReceiveMsg()
{
    Call call(*this);
    requireRelay();
    QVariantList users;
    for (const QString &name : m_relay->onlineUsers())
        users.append(name);
    QVariantList messages;
    for (const KzMessageRelay::Message &m : m_relay->take(this))
        messages << m.from << m.to << m.text;
    return QVariantList{QVariant(users), QVariant(messages)};
}

void TKzServer::tick()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    // A session that holds an engine for a unit of work idles out too, logged
    // in or not: otherwise a client could keep an engine from the pool forever.
    if (!lock.owns_lock())
        return;
    expireWorkLocked();
    if (!m_logined && !m_workEngine)
        return;
    if (++m_loopCount > kIdleTicks)
        logoutLocked(false);
}

void TKzServer::expireWork()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (lock.owns_lock())
        expireWorkLocked();
}

void TKzServer::expireWorkLocked()
{
    // The engine goes back now; the client hears of it at its next call.
    try {
        endWorkIfTooLong();
    } catch (const KzError &) {
    }
}

bool TKzServer::logined() const
{
    std::lock_guard lock(m_mutex);
    return m_logined;
}

int TKzServer::loopCount() const
{
    std::lock_guard lock(m_mutex);
    return m_loopCount;
}

bool TKzServer::inWork() const
{
    std::lock_guard lock(m_mutex);
    return m_workEngine != nullptr;
}

QString TKzServer::clientId() const
{
    std::lock_guard lock(m_mutex);
    return m_clientId;
}

QString TKzServer::remoteAddress() const
{
    std::lock_guard lock(m_mutex);
    return m_remoteAddress;
}

KzSessionIdentity TKzServer::identity() const
{
    std::lock_guard lock(m_mutex);
    return m_identity;
}

bool TKzServer::userProved() const
{
    std::lock_guard lock(m_mutex);
    return m_identity.verified;
}

QString TKzServer::provedUser() const
{
    std::lock_guard lock(m_mutex);
    return shareKey();
}

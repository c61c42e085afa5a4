#include "client/core/DM_DataAccess.h"

#include "common/protocol/KzSessionProof.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "client/core/DM_Connection.h"
#include "client/core/DM_CustomField.h"
#include "client/core/KzClientFiles.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDatabaseFailure.h"
#include "client/core/KzRoad.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/UDPConnection.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/KzRowTable.h"
#include "common/protocol/SocketConnection.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"
#include "common/util/KzFormatSettings.h"

namespace {

// The UI texts of a call the database refused in its own words.
const QString kSaveFailedKey = QStringLiteral("DM_DataAccessForm_SaveFailed");
const QString kDatabaseFailedKey = QStringLiteral("DM_DataAccessForm_DatabaseFailed");

// A UI-text key in lower case. Keys are ASCII names: those are lowered here
// without the Unicode tables (thousands at every start); any other goes
// through QString::toLower, which gives the same for ASCII.
QString lowerKey(const QString &key)
{
    QString lower = key;
    char16_t *c = nullptr;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t u = key.at(i).unicode();
        if (u >= 0x80)
            return key.toLower();
        if (u >= u'A' && u <= u'Z') {
            if (!c)
                c = reinterpret_cast<char16_t *>(lower.data());
            c[i] = char16_t(u + (u'a' - u'A'));
        }
    }
    return lower;
}

} // namespace

TDM_DataAccessForm *DM_DataAccessForm = nullptr;

TDM_DataAccessForm::TDM_DataAccessForm(const QString &dataFolder, QObject *owner)
    : TDM_RootForm(owner), m_dataFolder(dataFolder)
{
    DM_DataAccessForm = this;
    const KzRestoreOnFailure onFailure([&] {
        setSystemLogWriter({});
        DM_DataAccessForm = nullptr;
    });
    FUISetting = 3;
    KzFormatSettings::applyProgramDefaults();
    FLocalServer = nullptr;

    const QString userConfigPath = QDir(m_dataFolder).filePath(QString::fromLatin1(kzUserConfigFileName));
    if (!QFileInfo::exists(userConfigPath)) {
        QString message;
        CheckFile(m_dataFolder, &message);
        throw KzError(message);
    }
    kzMakeDatabaseFileWritable(userConfigPath);

    try {
        FUserConfigConnection = std::make_unique<TKzRemoteObject>();
        FUserConfigConnection->setDataBaseType(TKzDBType::Jet);
        FUserConfigConnection->ConnectDB(userConfigPath);
        UserConfig.setName(QStringLiteral("UserConfig"));
        UserConfig.setData(FUserConfigConnection->GetData(QStringLiteral("select * from userconfig")));
    } catch (const KzError &e) {
        // A damaged or empty file is named, with what is wrong with it.
        const QString problem = kzDatabaseFileProblem(userConfigPath, {QStringLiteral("userconfig")});
        if (problem.isEmpty())
            throw;
        throw KzError(kzFileUnusableMessage(e.message(), userConfigPath, problem));
    }

    LoopTimer = new QTimer(this);
    LoopTimer->setInterval(serverClockIntervalMs());
    connect(LoopTimer, &QTimer::timeout, this, &TDM_DataAccessForm::LoopTimerTimer);

    setSystemLogWriter([this](const QString &Logname) { UpdateData(Logname, QString(), {}, QString()); });
    m_connection = new TDM_ConnectionForm(*this, m_dataFolder, this);

    // A set-up that stopped before it chose a mode, or a road that did
    // not open, leaves the module without UI texts: the start ends.
    KzRoad *opened = road();
    if (!opened || !opened->isOpen())
        return;
    if (opened->isLocal())
        FLocalServer = m_connection->LocalServer.get();
    if (m_connection->UDPClient)
        m_connection->UDPClient->askReconnect = [this](const QString &question) { return askReconnectOnce(question); };

    FCustomField.setName(QStringLiteral("FCustomField"));
    GetCustomData();
    m_customField = new TDM_CustomFieldForm(
        [this](const QString &CustomFieldName) { return GetCustomFieldValue(CustomFieldName); }, this);
    ECustomFieldNotFound = FCustomList.value(QStringLiteral("exception_ecustomfieldnotfound"));
    // The status bar's clock shows the server's time from the start on.
    LoopTimerTimer();
}

TDM_DataAccessForm::~TDM_DataAccessForm()
{
    // The modules created here go first, while this one still answers them.
    delete m_customField;
    m_customField = nullptr;
    delete m_connection;
    m_connection = nullptr;
    FLocalServer = nullptr;
    if (DM_DataAccessForm == this) {
        setSystemLogWriter({});
        DM_DataAccessForm = nullptr;
    }
}

bool TDM_DataAccessForm::CheckFile(const QString &dataFolder, QString *message)
{
    const QFileInfo folder(dataFolder);
    if (!folder.isDir() || !folder.isWritable()) {
        if (message)
            *message = kzUiText(QStringLiteral("DM_DataAccessForm_DataFolderUnusable"))
                           .replace(QLatin1String("%s"), QDir::toNativeSeparators(dataFolder));
        return false;
    }
    const QString name = QString::fromLatin1(kzUserConfigFileName);
    if (!QFileInfo::exists(QDir(dataFolder).filePath(name))) {
        if (message)
            *message = QStringLiteral("File  ") + name + QStringLiteral("   Not Found!");
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ roads

KzRoad *TDM_DataAccessForm::road() const
{
    return m_connection ? m_connection->road() : nullptr;
}

bool TDM_DataAccessForm::roadOpen() const
{
    const KzRoad *r = road();
    return r && r->isOpen();
}

IKzServer *TDM_DataAccessForm::socketServer() const
{
    return m_connection ? m_connection->SocketConnection1.get() : nullptr;
}

void TDM_DataAccessForm::raiseNoRoad() const
{
    throw KzError(kzUiText(QStringLiteral("DM_DataAccessForm_NotConnected")));
}

bool TDM_DataAccessForm::askReconnect()
{
    m_lossTold = true;
    m_reconnectRefused =
        QueryMessage(kzUiText(QStringLiteral("DM_DataAccessForm_ReconnectQuestion"))) != KzClientMessages::Yes;
    return !m_reconnectRefused;
}

void TDM_DataAccessForm::noteProofLost(const KzError &e)
{
    if (e.message() != kzProofLostMessage() || !onProofLost)
        return;
    // Queued: the failed call's message comes first, and the dialog does not
    // open inside the call that failed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (onProofLost)
                onProofLost();
        },
        Qt::QueuedConnection);
}

bool TDM_DataAccessForm::askReconnectOnce(const QString &question)
{
    // Timers keep running while the question is open and after No: one lost
    // connection is one question, never a box per tick.
    if (m_lossTold)
        return false;
    m_lossTold = true;
    m_reconnectRefused = KzClientMessages::ask(question, QString()) != KzClientMessages::Yes;
    return !m_reconnectRefused;
}

bool TDM_DataAccessForm::reopenQuietly(KzRoad &r)
{
    try {
        r.reopen();
    } catch (const KzError &e) {
        // Open again but with a lost unit of work: that the caller must hear.
        if (r.isOpen()) {
            m_lossTold = false;
            throw;
        }
        qWarning("KzClient: reconnecting: %s", qUtf8Printable(e.message()));
        return false;
    }
    m_lossTold = false;
    return true;
}

KzRoad &TDM_DataAccessForm::openRoad()
{
    KzRoad *r = road();
    if (!r || !r->isOpen()) {
        // The caller shows this message: the user has been told.
        m_lossTold = true;
        raiseNoRoad();
    }
    return *r;
}

KzRoad *TDM_DataAccessForm::openRoadOrAsk()
{
    KzRoad *r = road();
    if (r && r->isOpen()) {
        m_lossTold = false;
        return r;
    }
    if (!r) {
        if (!askReconnect())
            return nullptr;
        raiseNoRoad();
    }
    // The server may be back (a restart, a dropped line): then nobody needs
    // to be asked.
    if (reopenQuietly(*r))
        return r;
    // Told once already (the clock says 未连接): the read gives nothing, as
    // after No, and no second message.
    if (m_lossTold)
        return nullptr;
    if (!askReconnect())
        return nullptr;
    r->reopen();
    m_lossTold = false;
    return r;
}

template <typename Result, typename Call>
Result TDM_DataAccessForm::readOnRoad(Result none, Call call)
{
    KzRoad *r = openRoadOrAsk();
    if (!r)
        return none;
    try {
        return call(*r);
    } catch (const KzError &e) {
        noteProofLost(e);
        // A server's refusal leaves the road open and untold of any loss.
        if (r->isOpen() && !m_lossTold) {
            kzRaiseIfDatabaseText(e, kDatabaseFailedKey);
            throw;
        }
        // The UDP client asked in this call: No gives the empty result, a
        // Yes that could not reconnect its message.
        if (!r->isOpen() && m_lossTold) {
            if (m_reconnectRefused)
                return none;
            throw;
        }
    }
    // The connection went under the call. Reopened by the UDP client's
    // question, or reopened here; the read is made once more.
    if (!r->isOpen()) {
        r = openRoadOrAsk();
        if (!r)
            return none;
    }
    m_lossTold = false;
    return call(*r);
}

template <typename Call>
void TDM_DataAccessForm::writeOnRoad(const QString &failureKey, Call call)
{
    KzRoad &r = openRoad();
    try {
        call(r);
    } catch (const KzError &e) {
        noteProofLost(e);
        // A save is never repeated (it may have been done): its caller
        // shows the failure, which tells the user of the loss.
        if (!r.isOpen())
            m_lossTold = true;
        else
            kzRaiseIfDatabaseText(e, failureKey);
        throw;
    }
}

IKzServer *TDM_DataAccessForm::FAppServer()
{
    if (m_connection && m_connection->socketConnected())
        return socketServer();
    KzRoad *r = road();
    if (!r || r->isLocal() || !openRoadOrAsk())
        return nullptr;
    return socketServer();
}

KzDataPacket TDM_DataAccessForm::GetData(const QString &QueryName, const QVariantList &Params,
                                         const QVariantList &ParamValues, const QString &CustomParams,
                                         const QVariantList &CustomParamValues)
{
    return readOnRoad(KzDataPacket(), [&](KzRoad &r) {
        return r.GetData(QueryName, Params, ParamValues, CustomParams, CustomParamValues);
    });
}

KzDataPacket TDM_DataAccessForm::GetData(const QString &QueryName, const QVariantList &Params,
                                         const QVariantList &ParamValues)
{
    return GetData(QueryName, Params, ParamValues, QString(), QVariantList{kzNull()});
}

void TDM_DataAccessForm::UpdateData(const QString &TableNames, const QString &PrimaryKeys,
                                    const QList<KzDataSet *> &DataSets, const QString &LogTableName)
{
    const QList<KzDeltaPacket> deltas = PendingDeltas(DataSets);
    // Without a road nothing is sent: the changes stay in the datasets,
    // unmerged.
    writeOnRoad(kSaveFailedKey, [&](KzRoad &r) { r.UpdateData(TableNames, PrimaryKeys, deltas, LogTableName); });
    if (!InWork()) {
        MergeChangeLogs(DataSets);
        return;
    }
    for (KzDataSet *ds : DataSets) {
        if (ds && ds->Active())
            m_unitSaves.merged(*ds);
    }
}

QList<KzDeltaPacket> TDM_DataAccessForm::PendingDeltas(const QList<KzDataSet *> &DataSets)
{
    QList<KzDeltaPacket> deltas;
    for (KzDataSet *ds : DataSets) {
        if (!ds || !ds->Active()) {
            deltas.append(KzDeltaPacket());
            continue;
        }
        if (ds->State() == KzDataSetState::Edit || ds->State() == KzDataSetState::Insert)
            ds->Post();
        deltas.append(ds->ChangeCount() == 0 ? KzDeltaPacket() : ds->Delta());
    }
    return deltas;
}

void TDM_DataAccessForm::MergeChangeLogs(const QList<KzDataSet *> &DataSets)
{
    for (KzDataSet *ds : DataSets) {
        if (ds && ds->Active())
            ds->MergeChangeLog();
    }
}

void TDM_DataAccessForm::ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                                 const QString &CustomParams, const QVariantList &CustomParamValues,
                                 const QString &LogTableName)
{
    writeOnRoad(kSaveFailedKey, [&](KzRoad &r) {
        r.ExecSQL(QueryName, Params, ParamValues, CustomParams, CustomParamValues, LogTableName);
    });
}

void TDM_DataAccessForm::ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                                 const QString &LogTableName)
{
    ExecSQL(QueryName, Params, ParamValues, QString(), QVariantList{kzNull()}, LogTableName);
}

void TDM_DataAccessForm::BeginWork()
{
    // A unit that ended without a commit (its connection was lost) saved
    // nothing.
    m_unitSaves.rolledBack();
    writeOnRoad(kDatabaseFailedKey, [](KzRoad &r) { r.BeginWork(); });
}

void TDM_DataAccessForm::CommitWork()
{
    {
        const KzRestoreOnFailure onFailure([&] {
            // A failed commit ends the unit, rolled back.
            m_unitSaves.rolledBack();
        });
        writeOnRoad(kSaveFailedKey, [](KzRoad &r) { r.CommitWork(); });
    }
    m_unitSaves.committed();
}

void TDM_DataAccessForm::RollbackWork()
{
    // Whether or not the road still answers, the unit's work is not stored.
    m_unitSaves.rolledBack();
    writeOnRoad(kDatabaseFailedKey, [](KzRoad &r) { r.RollbackWork(); });
}

void TDM_DataAccessForm::whenRolledBack(std::function<void()> undo)
{
    if (InWork())
        m_unitSaves.whenRolledBack(std::move(undo));
}

bool TDM_DataAccessForm::InWork() const
{
    const KzRoad *r = road();
    return r && r->inWork();
}

quint64 TDM_DataAccessForm::WorkNumber() const
{
    const KzRoad *r = road();
    return r && r->inWork() ? r->workNumber() : 0;
}

void TDM_DataAccessForm::RunInWork(const std::function<void()> &work)
{
    KzUnitOfWork unit(*this);
    work();
    unit.commit();
}

bool TDM_DataAccessForm::VerifyUserPassword(const QString &UserID, const QString &Password)
{
    return openRoad().VerifyUser(UserID, Password);
}

// ------------------------------------------------------------------ clock

QDateTime TDM_DataAccessForm::GetDateTime()
{
    if (const KzRoad *r = road(); r && r->isLocal())
        return kzWallClockNow();
    return m_clock.read([this] {
        // A read like any other: it reconnects when the server is back.
        const QDateTime now = readOnRoad(QDateTime(), [](KzRoad &r) { return r.GetDateTime(); });
        if (!now.isValid())
            raiseNoRoad();
        return now;
    });
}

int TDM_DataAccessForm::serverClockIntervalMs() const
{
    QString text;
    bool ok = false;
    const int ms = userConfigValue(QStringLiteral("ServerClockInterval"), &text) ? text.trimmed().toInt(&ok) : 0;
    return ok && ms > 0 ? ms : DefaultServerClockIntervalMs;
}

QDateTime TDM_DataAccessForm::knownServerTime() const
{
    const KzRoad *r = road();
    if (r && r->isLocal())
        return kzWallClockNow();
    if (!r || !r->isOpen())
        return QDateTime();
    return m_clock.estimate();
}

void TDM_DataAccessForm::LoopTimerTimer()
{
    LoopTimer->stop();
    m_clock.invalidate();
    // A closed road is reopened by the user's next read, never by the clock.
    if (roadOpen()) {
        try {
            GetDateTime();
        } catch (const std::exception &e) {
            // The clock is fetched again at the next read or tick.
            qWarning("KzClient: server clock: %s", e.what());
        }
    }
    LoopTimer->start();
}

bool TDM_DataAccessForm::GetShowUserbySystemOption()
{
    const KzDataPacket rows =
        GetData(QStringLiteral("LookupForm_GetData"),
                {QStringLiteral("fieldname"), QStringLiteral("fieldname<>"), QStringLiteral("fieldvalue")},
                {QStringLiteral("SystemOptions"), QStringLiteral("CustomField"), QStringLiteral("ShowUser")});
    if (rows.rows.isEmpty())
        return true;
    const int entry = rows.fieldIndex(QStringLiteral("Entry"));
    return entry >= 0 && rows.rows.first().value(entry).toString() == QLatin1String("yes");
}

// ------------------------------------------------------------------ UI texts

KzFirstRead TDM_DataAccessForm::customFieldRead()
{
    return {
        QStringLiteral("DM_DataAccess_GetCustomField"), {QStringLiteral("fieldname")}, {QStringLiteral("CustomField")}};
}

void TDM_DataAccessForm::GetCustomData()
{
    // At the start the texts were read ahead, while the connecting notice was made.
    std::optional<KzDataPacket> ahead = m_connection ? m_connection->takeFirstRead() : std::nullopt;
    if (ahead) {
        FCustomField.setData(std::move(*ahead));
    } else {
        const KzFirstRead read = customFieldRead();
        FCustomField.setData(GetData(read.query, read.names, read.values));
    }
    CreateCustomList();
}

void TDM_DataAccessForm::CreateCustomList()
{
    QHash<QString, QString> list;
    KzField *key = FCustomField.FindField(QStringLiteral("fieldvalue"));
    KzField *text = FCustomField.FindField(QStringLiteral("U_Entry"));
    if (key && text) {
        // The whole text of a row, line breaks included, belongs to its key.
        const KzDataPacket rows = FCustomField.data();
        const int k = rows.fieldIndex(QStringLiteral("fieldvalue"));
        const int t = rows.fieldIndex(QStringLiteral("U_Entry"));
        // Two cells a row: a whole row made every column's value, a few
        // thousand rows at every start.
        const KzRowTable &table = rows.rows;
        list.reserve(table.size());
        for (qsizetype r = 0; r < table.size(); ++r) {
            QString name = lowerKey(table.cell(r, k).toString());
            if (!list.contains(name))
                list.emplace(std::move(name), table.cell(r, t).toString());
        }
    }
    FCustomList = std::move(list);
}

QString TDM_DataAccessForm::GetCustomFieldValue(const QString &CustomFieldName)
{
    const QString key = lowerKey(CustomFieldName);
    auto it = FCustomList.constFind(key);
    if (it != FCustomList.constEnd())
        return *it;
    // Older versions kept texts in the settings file; clear them out.
    FUserConfigConnection->ExecSQL(QStringLiteral("delete from UISetting where UIName='CustomField'\r\ngo\r\n"
                                                  "delete from userconfig where ConfigName='CustomDate'\r\ngo"));
    GetCustomData();
    it = FCustomList.constFind(key);
    if (it != FCustomList.constEnd())
        return *it;
    throw KzError(QString(ECustomFieldNotFound).replace(QLatin1String("%s"), CustomFieldName));
}

// ------------------------------------------------------------------ options

bool TDM_DataAccessForm::userConfigValue(const QString &configName, QString *value) const
{
    const KzDataPacket rows = UserConfig.data();
    const int n = rows.fieldIndex(QStringLiteral("configname"));
    const int v = rows.fieldIndex(QStringLiteral("configvalue"));
    if (n < 0 || v < 0)
        return false;
    for (const KzRow &row : rows.rows) {
        if (row.value(n).toString() == configName) {
            if (value)
                *value = kzIsNull(row.value(v)) ? QString() : row.value(v).toString();
            return true;
        }
    }
    return false;
}

bool TDM_DataAccessForm::readFlag(const QString &name) const
{
    QString value;
    return userConfigValue(name, &value) && value == QLatin1String("yes");
}

void TDM_DataAccessForm::writeConfig(const QString &name, const QString &value)
{
    if (UserConfig.Locate(QStringLiteral("configname"), name)) {
        UserConfig.Edit();
    } else {
        UserConfig.Append();
        UserConfig.FieldByName(QStringLiteral("configname")).setValue(name);
    }
    UserConfig.FieldByName(QStringLiteral("configvalue")).setValue(value);
    UserConfig.Post();
    if (UserConfig.ChangeCount() > 0) {
        FUserConfigConnection->UpdateData(QStringLiteral("userconfig"), QStringLiteral("configname"),
                                          QList<KzDeltaPacket>{UserConfig.Delta()}, QString());
        UserConfig.MergeChangeLog();
    }
}

int TDM_DataAccessForm::SysFontSize() const
{
    QString value;
    if (!userConfigValue(QStringLiteral("sysfontsize"), &value))
        return 8;
    bool ok = false;
    const int size = value.trimmed().toInt(&ok);
    if (!ok)
        throw KzError(kzUiText(QStringLiteral("DM_DataAccessForm_InvalidInteger")).replace(QLatin1String("%s"), value));
    return size;
}

void TDM_DataAccessForm::setSysFontSize(int size)
{
    writeConfig(QStringLiteral("sysfontsize"), QString::number(size));
}

bool TDM_DataAccessForm::HideCustomerList() const
{
    return readFlag(QStringLiteral("HideCustomerList"));
}
void TDM_DataAccessForm::setHideCustomerList(bool on)
{
    writeFlag(QStringLiteral("HideCustomerList"), on);
}
bool TDM_DataAccessForm::InComing() const
{
    return readFlag(QStringLiteral("InComing"));
}
void TDM_DataAccessForm::setInComing(bool on)
{
    writeFlag(QStringLiteral("InComing"), on);
}
bool TDM_DataAccessForm::TrayIcon() const
{
    return readFlag(QStringLiteral("TrayIcon"));
}
void TDM_DataAccessForm::setTrayIcon(bool on)
{
    writeFlag(QStringLiteral("TrayIcon"), on);
}
bool TDM_DataAccessForm::ShowWorktable() const
{
    return readFlag(QStringLiteral("Worktable"));
}
void TDM_DataAccessForm::setShowWorktable(bool on)
{
    writeFlag(QStringLiteral("Worktable"), on);
}
bool TDM_DataAccessForm::Showbbs() const
{
    return readFlag(QStringLiteral("Showbbs"));
}
void TDM_DataAccessForm::setShowbbs(bool on)
{
    writeFlag(QStringLiteral("Showbbs"), on);
}

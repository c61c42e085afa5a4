#include "client/core/DM_DataAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "client/core/DM_Connection.h"
#include "client/core/DM_CustomField.h"
#include "client/core/KzClientFiles.h"
#include "client/core/KzDatabaseFailure.h"
#include "client/core/KzRoad.h"
#include "client/core/KzUnitOfWork.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/protocol/SocketConnection.h"
#include "common/types/KzError.h"
#include "common/types/KzWallClock.h"
#include "common/types/KzVariant.h"
#include "common/util/KzFormatSettings.h"

TDM_DataAccessForm *DM_DataAccessForm = nullptr;

TDM_DataAccessForm::TDM_DataAccessForm(const QString &dataFolder, QObject *owner)
    : TDM_RootForm(owner), m_dataFolder(dataFolder)
{
    DM_DataAccessForm = this;
    try {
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
        LoopTimer->setInterval(30000);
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

        FCustomField.setName(QStringLiteral("FCustomField"));
        GetCustomData();
        m_customField = new TDM_CustomFieldForm(
            [this](const QString &CustomFieldName) { return GetCustomFieldValue(CustomFieldName); }, this);
        ECustomFieldNotFound = FCustomList.value(QStringLiteral("exception_ecustomfieldnotfound"));
        LoopTimer->start();
    } catch (...) {
        setSystemLogWriter({});
        DM_DataAccessForm = nullptr;
        throw;
    }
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
    return QueryMessage(kzUiText(QStringLiteral("DM_DataAccessForm_ReconnectQuestion"))) == KzClientMessages::Yes;
}

KzRoad &TDM_DataAccessForm::openRoad() const
{
    KzRoad *r = road();
    if (!r || !r->isOpen())
        raiseNoRoad();
    return *r;
}

KzRoad *TDM_DataAccessForm::openRoadOrAsk()
{
    KzRoad *r = road();
    if (r && r->isOpen())
        return r;
    if (!askReconnect())
        return nullptr;
    if (!r)
        raiseNoRoad();
    r->reopen();
    return r;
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
    KzRoad *r = openRoadOrAsk();
    if (!r)
        return KzDataPacket();
    try {
        return r->GetData(QueryName, Params, ParamValues, CustomParams, CustomParamValues);
    } catch (const KzError &e) {
        kzRaiseIfDatabaseText(e, QStringLiteral("DM_DataAccessForm_DatabaseFailed"));
        throw;
    }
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
    try {
        openRoad().UpdateData(TableNames, PrimaryKeys, deltas, LogTableName);
    } catch (const KzError &e) {
        kzRaiseIfDatabaseText(e, QStringLiteral("DM_DataAccessForm_SaveFailed"));
        throw;
    }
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

void TDM_DataAccessForm::ExecSQL(const QString &QueryName, const QVariantList &Params,
                                 const QVariantList &ParamValues, const QString &CustomParams,
                                 const QVariantList &CustomParamValues, const QString &LogTableName)
{
    try {
        openRoad().ExecSQL(QueryName, Params, ParamValues, CustomParams, CustomParamValues, LogTableName);
    } catch (const KzError &e) {
        kzRaiseIfDatabaseText(e, QStringLiteral("DM_DataAccessForm_SaveFailed"));
        throw;
    }
}

void TDM_DataAccessForm::ExecSQL(const QString &QueryName, const QVariantList &Params,
                                 const QVariantList &ParamValues, const QString &LogTableName)
{
    ExecSQL(QueryName, Params, ParamValues, QString(), QVariantList{kzNull()}, LogTableName);
}

void TDM_DataAccessForm::BeginWork()
{
    // A unit that ended without a commit (its connection was lost) saved
    // nothing.
    m_unitSaves.rolledBack();
    try {
        openRoad().BeginWork();
    } catch (const KzError &e) {
        kzRaiseIfDatabaseText(e, QStringLiteral("DM_DataAccessForm_DatabaseFailed"));
        throw;
    }
}

void TDM_DataAccessForm::CommitWork()
{
    try {
        openRoad().CommitWork();
    } catch (const KzError &e) {
        // A failed commit ends the unit, rolled back.
        m_unitSaves.rolledBack();
        kzRaiseIfDatabaseText(e, QStringLiteral("DM_DataAccessForm_SaveFailed"));
        throw;
    } catch (...) {
        m_unitSaves.rolledBack();
        throw;
    }
    m_unitSaves.committed();
}

void TDM_DataAccessForm::RollbackWork()
{
    // Whether or not the road still answers, the unit's work is not stored.
    m_unitSaves.rolledBack();
    try {
        openRoad().RollbackWork();
    } catch (const KzError &e) {
        kzRaiseIfDatabaseText(e, QStringLiteral("DM_DataAccessForm_DatabaseFailed"));
        throw;
    }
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
    return m_clock.read([this] { return openRoad().GetDateTime(); });
}

void TDM_DataAccessForm::LoopTimerTimer()
{
    LoopTimer->stop();
    m_clock.invalidate();
    try {
        GetDateTime();
    } catch (...) {
        // The clock is fetched again at the next read or tick.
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

void TDM_DataAccessForm::GetCustomData()
{
    FCustomField.setData(GetData(QStringLiteral("DM_DataAccess_GetCustomField"), {QStringLiteral("fieldname")},
                                 {QStringLiteral("CustomField")}));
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
        for (const KzRow &row : rows.rows) {
            const QString name = row.value(k).toString().toLower();
            if (!list.contains(name))
                list.insert(name, row.value(t).toString());
        }
    }
    FCustomList = std::move(list);
}

QString TDM_DataAccessForm::GetCustomFieldValue(const QString &CustomFieldName)
{
    const QString key = CustomFieldName.toLower();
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

bool TDM_DataAccessForm::HideCustomerList() const { return readFlag(QStringLiteral("HideCustomerList")); }
void TDM_DataAccessForm::setHideCustomerList(bool on) { writeFlag(QStringLiteral("HideCustomerList"), on); }
bool TDM_DataAccessForm::InComing() const { return readFlag(QStringLiteral("InComing")); }
void TDM_DataAccessForm::setInComing(bool on) { writeFlag(QStringLiteral("InComing"), on); }
bool TDM_DataAccessForm::TrayIcon() const { return readFlag(QStringLiteral("TrayIcon")); }
void TDM_DataAccessForm::setTrayIcon(bool on) { writeFlag(QStringLiteral("TrayIcon"), on); }
bool TDM_DataAccessForm::ShowWorktable() const { return readFlag(QStringLiteral("Worktable")); }
void TDM_DataAccessForm::setShowWorktable(bool on) { writeFlag(QStringLiteral("Worktable"), on); }
bool TDM_DataAccessForm::Showbbs() const { return readFlag(QStringLiteral("Showbbs")); }
void TDM_DataAccessForm::setShowbbs(bool on) { writeFlag(QStringLiteral("Showbbs"), on); }

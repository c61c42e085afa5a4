/*
 * Keeps the state of a logged-in client session and answers the questions screens ask of it:
 * rights, options, serial numbers, names by ID, server date and folders. Setting the right module
 * ID loads rights and options, moves neglected customers at most once a day, purges old log rows
 * and starts the bulletin timer. The user's name and ID should be set before that, because this
 * work already uses them. Reads and writes go as named queries through one data access module.
 * LookupDataSet is shared, and each GetLookupdata call replaces its rows, so use them before the
 * next call.
 */
#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QUrlQuery>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "client/core/KzClientPeriods.h"
#include "client/core/KzCurrency.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzSerialNumbers.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/UDPConnection.h"
#include "client/faces/KzAdminServices.h"
#include "client/faces/KzOfficeServices.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzOwnerOnlyFiles.h"
#include "common/util/KzUtils.h"

// Points to the module built last. It is null before the first one and after that one is
// destroyed.
TDM_ClientForm *DM_ClientForm = nullptr;

namespace {

// The hooks are function-local statics, created on first use and shared by all instances, so they
// can be set before a module exists. An empty function means that no hook is set.
std::function<int()> &screenWidthSource()
{
    static std::function<int()> source;
    return source;
}

std::function<bool(const QUrl &)> &urlOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

TDM_ClientForm::CityPicker &cityPicker()
{
    static TDM_ClientForm::CityPicker picker;
    return picker;
}

// The lines of a text box that hold something, trimmed (phone numbers, chat
// accounts: one a line).
QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    // The two-character break stands first in the pattern, so it is taken as one break. "a\r\n\n b
    // " gives "a" and "b".
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

} // namespace

TDM_ClientForm::TDM_ClientForm(TDM_DataAccessForm *dataAccess, QObject *owner)
    : TDM_RootForm(owner), m_access(dataAccess), m_gridUI(dataAccess)
{
    DM_ClientForm = this;
    if (m_access && m_access->ConnectionForm())
        KzVersion = TKzVersion(m_access->ConnectionForm()->Version);
    LookupDataSource = new KzDataSource(&LookupDataSet, this);
    AgentTimer = new QTimer(this);
    AgentTimer->setInterval(AgentTimerIntervalMs);
    // Qt does not support exceptions leaving a slot for the event loop, so a KzError is shown here
    // instead. The timer is only prepared in this constructor; InitData starts it.
    connect(AgentTimer, &QTimer::timeout, this, [this] {
        try {
            AgentTimerTimer();
        } catch (const KzError &e) {
            KzClientMessages::showError(e.message());
        }
    });
}

// What the stock services see of this module: its login fields, options,
// the server date and the Lookup rows of one list.
struct TDM_ClientForm::StockParts final : IKzStockClient
{
    StockParts(TDM_ClientForm &client, TDM_DataAccessForm &access) : client(client), data(access), services(*this, data)
    {
    }
    QString UserID() const override { return client.User_ID(); }
    QString UserName() const override { return client.User_Name(); }
    bool IsSystemAccount() const override { return client.IsSystemAccount(); }
    bool UseIntegral() const override { return client.UseIntegral(); }
    QDate GetDate() override { return client.GetDate(); }
    // This overwrites the shared LookupDataSet on the way: a list the module had loaded before is
    // gone after a stock service asks for one.
    KzDataPacket GetLookupdata(const QString &FieldName) override
    {
        client.GetLookupdata(FieldName);
        return client.LookupDataSet.data();
    }

    TDM_ClientForm &client;
    // Has to stay declared before services, which is constructed from it; members are initialised
    // in declaration order and destroyed in reverse.
    KzDataAccessStockData data;
    KzStockServices services;
};

// Built on first use and kept, so later calls return the same services. It dereferences m_access,
// so the module needs a data access module by then.
KzStockServices &TDM_ClientForm::StockServices()
{
    if (!m_stock)
        m_stock = std::make_unique<StockParts>(*this, *m_access);
    return m_stock->services;
}

IKzStockClient &TDM_ClientForm::StockClient()
{
    // Called for its side effect: it creates m_stock, which the next line dereferences.
    StockServices();
    return *m_stock;
}

TDM_ClientForm::~TDM_ClientForm()
{
    // The registered modules are cleared first, while this module and DM_ClientForm can still be
    // reached.
    FDataModuleList.clear();
    // Viewed documents and played recordings live only as long as the session.
    if (m_access)
        kzEmptyClientTempFolder(m_access->dataFolder());
    // A module built later may have taken over the global pointer; in that case it is left alone.
    if (DM_ClientForm == this)
        DM_ClientForm = nullptr;
}

// ---------------------------------------------------------------- login fields

void TDM_ClientForm::setUser_Name(const QString &Value)
{
    FUser_Name = Value;
    // The data side learns the name before the login entry is logged; in the other order the entry
    // would go out ahead of it.
    m_access->UpdateData(QStringLiteral("InsertLog_SetUserName"), Value, {}, QString());
    SetSystemLog(QStringLiteral("InsertLog_Login"));
    TDM_ConnectionForm *connection = m_access->ConnectionForm();
    if (connection && connection->UDPClient && connection->UDPClient->Active()) {
        // Messaging is switched off around the change of name and on again afterwards, so it
        // becomes active under the new name. An inactive client is left as it is.
        connection->UDPClient->setIMActive(false);
        connection->UDPClient->UserName = Value;
        connection->UDPClient->setIMActive(true);
    }
    // On the TCP road the server knows the user from the password proof.
    if (connection && connection->socketConnected())
        connection->setSocketMessagesActive(true);
}

void TDM_ClientForm::setRight_Module_ID(const QString &Value)
{
    if (Value == FRight_Module_ID)
        return;
    // Stored before InitData because the rights query there reads it. If InitData throws, it is
    // emptied again; otherwise a retry with the same ID would end at the comparison above and load
    // nothing.
    FRight_Module_ID = Value;
    const KzRestoreOnFailure onFailure([&] {
        // A login that failed here is tried again in full, not taken as done.
        FRight_Module_ID.clear();
    });
    InitData();
}

void TDM_ClientForm::setUser_ID(const QString &Value)
{
    FUser_ID = Value;
    syncGridUIUser();
}

void TDM_ClientForm::InitData()
{
    // InitData can run again for another login, so options and registered modules of the previous
    // one are dropped, not reused.
    delete FSystemOptions;
    FSystemOptions = new TSystemOptions(this);
    FDataModuleList.clear();
    RightDataSet.setData(m_access->GetData(QStringLiteral("RightDM_UserRight"),
                                           {QStringLiteral("Right_Group.Right_Module_ID")}, {FRight_Module_ID}));
    RightClass.setData(m_access->GetData(QStringLiteral("RightDM_Right_Class"), {}, {}));
    ERightNameNotFound = kzUiText(QStringLiteral("Exception_ERightNameNotFound"));
    CXSCREEN = screenWidthSource() ? screenWidthSource()() : 0;
    // Stopped here and started below only for users who may receive bulletins, so a timer left
    // running by an earlier login does not carry over.
    AgentTimer->stop();
    InitSystemOptions();
    PurgeSystemLog();
    if (FSystemOptions->CanReceiveAffiche)
        AgentTimer->start();
    // setUser_ID has synchronised this before, but Field_Order comes from the options, which are
    // loaded only now.
    syncGridUIUser();
}

// ---------------------------------------------------------------- rights

bool TDM_ClientForm::CheckRight(const QString &RightName, TRightSetType Righttype, TUserRightOper RightOper)
{
    return CheckRight(FRight_Module_ID, RightName, Righttype, RightOper, RightDataSet);
}

bool TDM_ClientForm::CheckRight(const QString &Right_Module_ID, const QString &RightName, TRightSetType Righttype,
                                TUserRightOper RightOper, KzDataSet &RightGroupDataSet)
{
    // Before InitData has filled the cached text, it is fetched directly, so a check made early
    // still has its message.
    const QString pattern =
        ERightNameNotFound.isEmpty() ? kzUiText(QStringLiteral("Exception_ERightNameNotFound")) : ERightNameNotFound;
    // The address decides, not the content: the module's own rights are answered by RightIndex,
    // while any other set is handed to kzCheckRight together with RightClass.
    if (&RightGroupDataSet == &RightDataSet)
        return RightIndex.CheckRight(Right_Module_ID, RightName, Righttype, RightOper, pattern);
    return kzCheckRight(RightClass, Right_Module_ID, RightName, Righttype, RightOper, RightGroupDataSet, pattern);
}

bool TDM_ClientForm::HasRight(const QString &RightName, TRightSetType Righttype, TUserRightOper RightOper)
{
    return RightIndex.HasRight(FRight_Module_ID, RightName, Righttype, RightOper);
}

bool TDM_ClientForm::IsSystemAccount()
{
    // No rights loaded, a field that is absent and a null value all count as an ordinary account.
    // The flag is read from the current row.
    if (!RightDataSet.Active() || RightDataSet.IsEmpty())
        return false;
    KzField *field = RightDataSet.FindField(QStringLiteral("Right_Module_IsSystem"));
    return field && !field->IsNull() && field->AsBoolean();
}

QString TDM_ClientForm::SystemUserID()
{
    return QString(kzSystemUserId);
}

bool TDM_ClientForm::IsSystemUser(const QString &AUser_ID) const
{
    return AUser_ID.compare(SystemUserID(), Qt::CaseInsensitive) == 0;
}

void TDM_ClientForm::DisEnabledTableView(IKzRightTableView &TableView, TUserRightOper RightType, bool RightValue)
{
    // Grid editing is passed as not allowed until options have been loaded.
    kzDisEnabledTableView(TableView, RightType, RightValue, FSystemOptions && FSystemOptions->CanGridEdit);
}

QString TDM_ClientForm::DataScopeParams()
{
    return QStringLiteral("&User_ID,&Right_Module_ID");
}

QVariantList TDM_ClientForm::DataScopeValues() const
{
    // The order must match the names in DataScopeParams, as the two lists are paired by position.
    // Both values are given as finished SQL literals, quotes included.
    return {QuotedLiteral(FUser_ID), QuotedLiteral(FRight_Module_ID)};
}

QString TDM_ClientForm::QuotedLiteral(const QString &text)
{
    // Doubling inner quotes keeps the text one literal: O'Brien becomes 'O''Brien'. An empty text
    // becomes '', which is still a valid literal.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// ---------------------------------------------------------------- options

bool TDM_ClientForm::UseIntegral() const
{
    return FSystemOptions && FSystemOptions->UseIntegral();
}

void TDM_ClientForm::InitSystemOptions()
{
    if (!FSystemOptions)
        FSystemOptions = new TSystemOptions(this);
    // ExecStrategy looks for its date mark in these same rows, so no other lookup may be loaded
    // between here and that call.
    GetLookupdata(QStringLiteral("SystemOptions"));
    FSystemOptions->load(LookupDataSet);
    ExecStrategy();
}

QString TDM_ClientForm::StrategyLastDate()
{
    if (LookupDataSet.Active()
        && LookupDataSet.Locate(QStringLiteral("FieldValue"), QStringLiteral("StrategyLastDate")))
        return LookupDataSet.FieldByName(QStringLiteral("Entry")).AsString();
    // Dates are compared as yyyyMMdd text. This value starts with 0 and so sorts before any
    // present-day date, which makes an absent mark count as long overdue.
    return QStringLiteral("000000");
}

void TDM_ClientForm::setStrategyLastDate(const QString &)
{
    // The argument is ignored: the mark written is the server's current date.
    const QString today = GetDate().toString(QStringLiteral("yyyyMMdd"));
    // Locate also moves to the row it finds, which is the one Edit then changes. Without such a
    // row a new one is added with its own ID, so a database that never had the mark gets it on the
    // first pass.
    if (LookupDataSet.Locate(QStringLiteral("FieldValue"), QStringLiteral("StrategyLastDate"))) {
        LookupDataSet.Edit();
    } else {
        LookupDataSet.Append();
        LookupDataSet.FieldByName(QStringLiteral("Lookup_ID")).setValue(NewGUIDText());
        LookupDataSet.FieldByName(QStringLiteral("FieldName")).setValue(QStringLiteral("SystemOptions"));
        LookupDataSet.FieldByName(QStringLiteral("FieldValue")).setValue(QStringLiteral("StrategyLastDate"));
    }
    LookupDataSet.FieldByName(QStringLiteral("Entry")).setValue(today);
    LookupDataSet.Post();
    m_access->UpdateData(QStringLiteral("lookup"), QStringLiteral("lookup_id"), {&LookupDataSet}, QString());
}

QString TDM_ClientForm::CurrentDisplayFormat() const
{
    return KzCurrency::displayFormat(KzCurrency::decimals(), KzCurrency::currencyString());
}

QString TDM_ClientForm::CurrentEditFormat() const
{
    return KzCurrency::editFormat(KzCurrency::decimals());
}

// ---------------------------------------------------------------- serial numbers

QString TDM_ClientForm::GetMaxStr(int Len) const
{
    return KzSerialNumbers::GetMaxStr(Len);
}

QString TDM_ClientForm::GetSerialNO(const QString &InitializeStr, int Len) const
{
    return KzSerialNumbers::GetSerialNO(InitializeStr, Len);
}

QString TDM_ClientForm::GetProductSerialNO()
{
    return GetNextSerialNO(QStringLiteral("ProductNO"));
}

QString TDM_ClientForm::GetNextSerialNO(const QString &OptionKey)
{
    return serialClaim(OptionKey).next();
}

QString TDM_ClientForm::ClaimSerialNO(const QString &OptionKey, const QString &Typed, const QString &TakenMessage)
{
    return serialClaim(OptionKey).claim(Typed, TakenMessage);
}

KzSerialClaim TDM_ClientForm::serialClaim(const QString &OptionKey)
{
    QString prefix;
    int length = 8;
    // The options of the session come first. Before they exist, or when they do not know the kind,
    // a fresh TSystemOptions supplies its defaults; a kind unknown to both is an error, not a
    // number with an invented prefix.
    if (!FSystemOptions || !FSystemOptions->serialSettings(OptionKey, &prefix, &length)) {
        TSystemOptions defaults;
        if (!defaults.serialSettings(OptionKey, &prefix, &length))
            throw KzError(kzUiText(QStringLiteral("KzSerialClaim_UnknownKind")).arg(OptionKey));
    }
    return KzSerialClaim(KzSerialCalls::of(*m_access), OptionKey, prefix, length);
}

// ---------------------------------------------------------------- registry

TDM_RootForm *TDM_ClientForm::GetDataModule(const QString &DataModule_Name) const
{
    return FDataModuleList.find(DataModule_Name);
}

TDM_RootForm *TDM_ClientForm::GetDataModule(const QString &DataModule_Name,
                                            const std::function<TDM_RootForm *()> &create)
{
    return FDataModuleList.get(DataModule_Name, create);
}

// ---------------------------------------------------------------- server date

QDateTime TDM_ClientForm::GetDateTime()
{
    // A date source that has been set takes the server's place, and GetDate and the daily jobs
    // follow it.
    return m_dateTimeSource ? m_dateTimeSource() : m_access->GetDateTime();
}

QDate TDM_ClientForm::GetDate()
{
    return GetDateTime().date();
}

QVariant TDM_ClientForm::GetKzDate(const QDate &ADate) const
{
    const QString day = ADate.toString(QStringLiteral("yyyy-MM-dd"));
    // The Jet versions get a CDate expression behind RawValueMarker, the others the plain day
    // text. An invalid date formats to an empty text and is not caught here.
    if (IsAccess())
        return QString::fromLatin1(RawValueMarker) + QStringLiteral("CDate('") + day + QStringLiteral("')");
    return day;
}

QVariant TDM_ClientForm::GetKzDate()
{
    return GetKzDate(GetDate());
}

bool TDM_ClientForm::IsAccess() const
{
    return KzVersion == JetSingle || KzVersion == JetLAN || KzVersion == JetInternet;
}

// ---------------------------------------------------------------- users and lookups

KzDataSet &TDM_ClientForm::UserList()
{
    // Each call queries again and refills the one shared set, so a reference returned earlier sees
    // the new rows and a moved cursor.
    UsersDataSet.setData(m_access->GetData(QStringLiteral("DM_Client_GetUserInfo"), {}, {}));
    return UsersDataSet;
}

QStringList TDM_ClientForm::UserNames()
{
    KzDataSet &users = UserList();
    QStringList names;
    // The field is looked up once and reads whichever row the set stands on, so it follows the
    // loop.
    KzField &name = users.FieldByName(QStringLiteral("User_Name"));
    for (users.First(); !users.Eof(); users.Next())
        names << name.AsString();
    return names;
}

QString TDM_ClientForm::lookupValue(const ValueLookup &lookup, const QString &value)
{
    // One query filtered by one value; the first row returned wins when several match, such as two
    // customers of the same name. No match gives an empty text. TempDataSet is overwritten by each
    // such lookup.
    TempDataSet.setData(
        m_access->GetData(QString::fromLatin1(lookup.query), {QString::fromLatin1(lookup.param)}, {value}));
    if (TempDataSet.IsEmpty())
        return QString();
    TempDataSet.First();
    return TempDataSet.FieldByName(QString::fromLatin1(lookup.result)).AsString();
}

QString TDM_ClientForm::GetUser_IDByName(const QString &AUser_Name)
{
    // The three texts are the query, the field filtered by and the field returned, in that order.
    // The opposite lookup below uses the same query with the last two swapped.
    return lookupValue({"DM_Client_GetUserInfo", "User_Name", "User_ID"}, AUser_Name);
}

QString TDM_ClientForm::GetUser_NameByID(const QString &AUser_ID)
{
    return lookupValue({"DM_Client_GetUserInfo", "User_ID", "User_Name"}, AUser_ID);
}

QString TDM_ClientForm::GetCust_IDByName(const QString &ACust_Name)
{
    return lookupValue({"DM_Client_GetCust_ID", "Cust_Name", "Cust_ID"}, ACust_Name);
}

QString TDM_ClientForm::GetCust_NameByID(const QString &ACust_ID)
{
    return lookupValue({"DM_Client_GetCust_Name", "Cust_ID", "Cust_Name"}, ACust_ID);
}

QString TDM_ClientForm::GetCust_IDByActive_ID(const QString &Active_ID)
{
    return lookupValue({"SchedulerDM_GetCust_ID", "Cust_Active_ID", "Cust_ID"}, Active_ID);
}

QString TDM_ClientForm::GetChannel_IDByName(const QString &AChannel_Name)
{
    return lookupValue({"DM_Client_GetChannel_Name", "Channel_Name", "Channel_ID"}, AChannel_Name);
}

QString TDM_ClientForm::GetChannel_NameByID(const QString &AChannel_ID)
{
    return lookupValue({"DM_Client_GetChannel_Name", "Channel_ID", "Channel_Name"}, AChannel_ID);
}

QString TDM_ClientForm::GetProvide_IDByName(const QString &AProvide_Name)
{
    return lookupValue({"DM_Client_GetProvide_Name", "Provide_Name", "Provide_ID"}, AProvide_Name);
}

QString TDM_ClientForm::GetProvide_NameByID(const QString &AProvide_ID)
{
    return lookupValue({"DM_Client_GetProvide_Name", "Provide_ID", "Provide_Name"}, AProvide_ID);
}

void TDM_ClientForm::GetLookupdata(const QString &AFieldName)
{
    // A filter left by an earlier user of the shared set would hide rows of the new list.
    LookupDataSet.setFiltered(false);
    LookupDataSet.setData(m_access->GetData(QStringLiteral("LookupForm_GetData"),
                                            {QStringLiteral("fieldname"), QStringLiteral("fieldname<>")},
                                            {AFieldName, QStringLiteral("CustomField")}));
}

// Loads the list as the overload above does, with the parent value as a third condition, and
// replaces the same shared rows.
void TDM_ClientForm::GetLookupdata(const QString &AFieldName, const QString &AParentValue)
{
    LookupDataSet.setFiltered(false);
    LookupDataSet.setData(
        m_access->GetData(QStringLiteral("LookupForm_GetData"),
                          {QStringLiteral("fieldname"), QStringLiteral("fieldname<>"), QStringLiteral("%Entry%")},
                          {AFieldName, QStringLiteral("CustomField"), AParentValue}));
}

// ---------------------------------------------------------------- periods

QStringList TDM_ClientForm::StatwheelNames() const
{
    return KzClientPeriods::names();
}

void TDM_ClientForm::StatwheelChange(QDate &AStart, QDate &AEnd, int AIndex)
{
    // Both dates stay as they were for an index outside the list, such as the -1 of a combo box
    // with no selection.
    if (AIndex < 0 || AIndex >= KzClientPeriods::keys().size())
        return;
    KzClientPeriods::range(AIndex, GetDate(), AStart, AEnd);
}

// ---------------------------------------------------------------- folders

QString TDM_ClientForm::GetTempDir()
{
    // Temporary files may hold exported customer data: the owner's alone.
    const QString path = kzClientTempFolder(m_access->dataFolder());
    // An empty result means the folder could not be made. Callers should check for it: a file name
    // appended to an empty text would be a relative path. The slash added otherwise lets a name be
    // appended directly.
    if (!kzMakeOwnerOnlyFolder(path))
        return QString();
    return path + u'/';
}

QString TDM_ClientForm::GetRecordDir(const QString &AFileName)
{
    // Recordings are the customers' calls: the owner's alone, folder and files.
    const QString folder = QDir(m_access->dataFolder()).filePath(QStringLiteral("RecordFile"));
    if (!kzMakeOwnerOnlyFolder(folder))
        return QString();
    // A fresh GUID names the copy, so recordings from sources of the same name do not replace one
    // another. AFileName is copied, not moved.
    const QString target = QDir(folder).filePath(NewGUIDText() + QStringLiteral(".wav"));
    if (QFile::exists(target) && !QFile::remove(target))
        return QString();
    // A path to a copy that does not exist would lose the recording later.
    return kzCopyToOwnerOnlyFile(AFileName, target) ? target : QString();
}

// ---------------------------------------------------------------- contacts and chats

QString TDM_ClientForm::NormalisePhones(const QString &text)
{
    return nonEmptyLines(text).join(u',');
}

QString TDM_ClientForm::ContactPhone(const QString &work, const QString &mobile)
{
    const QString w = NormalisePhones(work);
    const QString m = NormalisePhones(mobile);
    // The comma goes in only when both sides hold a number: work "010-1" and mobile " 138 " give
    // "010-1,138", while an empty work field gives just "138".
    if (!w.isEmpty() && !m.isEmpty())
        return w + u',' + m;
    return w.isEmpty() ? m : w;
}

QString TDM_ClientForm::GetContactPhone(KzDataSet &ADataSet) const
{
    return ContactPhone(ADataSet.FieldByName(QStringLiteral("Contact_PhoneWork")).AsString(),
                        ADataSet.FieldByName(QStringLiteral("Contact_Mobile")).AsString());
}

bool TDM_ClientForm::IsEmailAddress(const QString &text)
{
    // The leading :: selects the global function; without it this member would call itself without
    // end.
    return ::IsEmailAddress(text);
}

namespace {

void openLinks(const KzField &DataField, const std::function<QList<QUrl>(const QString &)> &links)
{
    // A field without a data set, or in an empty one, has no current record to take links from.
    KzDataSet *dataSet = DataField.DataSet();
    if (!dataSet || dataSet->IsEmpty())
        return;
    // The opener is tested first because calling an empty std::function throws. A link that fails
    // gets its own message and the rest are still tried.
    for (const QUrl &url : links(DataField.AsString()))
        if (!urlOpener() || !urlOpener()(url))
            KzClientMessages::showError(kzUiText(QStringLiteral("DM_ClientForm_CannotOpenLink")).arg(url.toString()));
}

} // namespace

QList<QUrl> TDM_ClientForm::QQLinks(const QString &text)
{
    QList<QUrl> links;
    for (const QString &line : nonEmptyLines(text)) {
        bool ok = false;
        // Lines that are not whole numbers are skipped. The link is written from the parsed
        // number, so "0012345" goes out as 12345.
        const qint64 uin = line.toLongLong(&ok);
        if (!ok)
            continue;
        QUrl url(QStringLiteral("http://wpa.qq.com/msgrd"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("uin"), QString::number(uin));
        query.addQueryItem(QStringLiteral("Site"), QStringLiteral("曦榕科技"));
        query.addQueryItem(QStringLiteral("Menu"), QStringLiteral("yes"));
        url.setQuery(query);
        links << url;
    }
    return links;
}

QList<QUrl> TDM_ClientForm::MSNLinks(const QString &text)
{
    QList<QUrl> links;
    for (const QString &line : nonEmptyLines(text)) {
        if (!IsEmailAddress(line))
            continue;
        // Characters with a meaning in a link are encoded, so a '+' becomes %2B and cannot change
        // the query, while '@' is exempted and stays readable.
        links << QUrl(QStringLiteral("msnim:chat?contact=") + QString::fromLatin1(QUrl::toPercentEncoding(line, "@")));
    }
    return links;
}

void TDM_ClientForm::OpenQQ(KzField &DataField)
{
    openLinks(DataField, &TDM_ClientForm::QQLinks);
}

void TDM_ClientForm::OpenMSN(KzField &DataField)
{
    openLinks(DataField, &TDM_ClientForm::MSNLinks);
}

// ---------------------------------------------------------------- jobs

namespace {

// One rule for moving customers: a switch, a number of days and two statements that share one
// cut-off date. Parameters are paired with values by position, so the date condition has to be
// first in both lists. A second condition gets a fixed value: true for the first statement, null
// for the second.
struct Strategy
{
    bool enabled;
    int days;
    const char *reasonTab;
    const char *first;
    QVariantList firstParams;
    const char *second;
    QVariantList secondParams;
};

} // namespace

void TDM_ClientForm::ExecStrategy()
{
    if (!FSystemOptions)
        return;
    const QDate today = GetDate();
    // At most one pass a day: every login of the day after the first finds
    // the mark at today.
    if (StrategyLastDate() >= today.toString(QStringLiteral("yyyyMMdd")))
        return;
    const QString publicName = GetUser_NameByID(QString::fromLatin1(PublicAccountUserID));
    const TSystemOptions &o = *FSystemOptions;
    // The active strategy runs one statement twice under different conditions: last contact before
    // the cut-off, then registered before it and with no contact. The other two use a separate
    // second statement with only the registration date.
    const QList<Strategy> strategies = {
        {o.ActiveStrategyEnabled,
         o.ActiveStrategy,
         "CustomerManagerForm_TabDetailActive",
         "DM_Client_ActiveStrategy",
         {QStringLiteral("Cust_LastTime<")},
         "DM_Client_ActiveStrategy",
         {QStringLiteral("Cust_RegTime<"), QStringLiteral("Cust_LastTime")}},
        {o.SaleStrategyEnabled,
         o.SaleStrategy,
         "CustomerManagerForm_TabDetailSale",
         "DM_Client_SaleStrategy",
         {QStringLiteral("Sale_Order_Date<"), QStringLiteral("Sale_Order_Review")},
         "DM_Client_SaleStrategy_1",
         {QStringLiteral("Cust_RegTime<")}},
        {o.SalesForecastStrategyEnabled,
         o.SalesForecastStrategy,
         "CustomerManagerForm_TabDetailProduct",
         "DM_Client_SalesForecastStrategy",
         {QStringLiteral("SalesForecast_CompletedDate<"), QStringLiteral("SalesForecast_Completed")},
         "DM_Client_SalesForecastStrategy_1",
         {QStringLiteral("Cust_RegTime<")}},
    };
    // Opened before the lock is requested and committed after the mark is written. An error or the
    // early return below leaves the scope without reaching commit.
    KzUnitOfWork work(*m_access);
    // Two clients logging in together: the second waits here for the first
    // pass and then finds the mark at today.
    m_access->ExecSQL(QStringLiteral("DM_Client_LockSerialSeries"), {}, {}, QStringLiteral("&Series"),
                      {QuotedLiteral(QStringLiteral("StrategyLastDate"))}, QString());
    // Read again now that the lock is held: the rows loaded before it may lack the mark another
    // client has written meanwhile.
    GetLookupdata(QStringLiteral("SystemOptions"));
    if (StrategyLastDate() >= today.toString(QStringLiteral("yyyyMMdd")))
        return;
    // Without the public account (a database that lacks it) customers would
    // pass to an owner nobody is: then no strategy runs.
    if (!publicName.isEmpty()) {
        const QDateTime now = GetDateTime();
        for (const Strategy &s : strategies) {
            if (!s.enabled)
                continue;
            // With 30 days on 31 March the cut-off is 1 March, and the conditions ask for dates
            // before that day.
            const QVariant cutOff = GetKzDate(today.addDays(-s.days));
            const QString reason = kzUiText(QStringLiteral("SystemOptionsForm_Tab_Customer")) + u'-'
                + kzUiText(QString::fromLatin1(s.reasonTab));
            // These follow the order of customNames. The texts are quoted as SQL literals; the
            // time is passed as a date value and needs no quoting.
            const QVariantList custom = {now, QuotedLiteral(FUser_Name), QuotedLiteral(publicName),
                                         QuotedLiteral(reason)};
            const QString customNames = QStringLiteral("&datetime,&User_Name,&New_User_Name,&Cust_Move_Reason");
            QVariantList firstValues = {cutOff};
            // A second condition here is Sale_Order_Review or SalesForecast_Completed, which has
            // to be true. The active strategy has only the date in its first list, so it gets a
            // single value.
            if (s.firstParams.size() > 1)
                firstValues << true;
            m_access->ExecSQL(QString::fromLatin1(s.first), s.firstParams, firstValues, customNames, custom, QString());
            QVariantList secondValues = {cutOff};
            if (s.secondParams.size() > 1)
                secondValues << QVariant(); // never contacted
            m_access->ExecSQL(QString::fromLatin1(s.second), s.secondParams, secondValues, customNames, custom,
                              QString());
        }
    }
    // Written even when no strategy is enabled or the public account is absent, so later logins
    // that day do not go through this again.
    setStrategyLastDate();
    work.commit();
}

void TDM_ClientForm::PurgeSystemLog()
{
    // Runs at each login and deletes entries older than three months. addMonths stays within the
    // target month: 31 May goes back to the last day of February.
    m_access->ExecSQL(QStringLiteral("SystemLogForm_Delete"), {QStringLiteral("SystemLog_Time<")},
                      {GetDateTime().addMonths(-3)}, QString());
}

void TDM_ClientForm::CheckBackup()
{
    // Only the two single-user versions back up from the client; for the others this does nothing.
    if (KzVersion != JetSingle && KzVersion != SQLSingle)
        return;
    const QString lastDate = QStringLiteral("LastDate");
    QString mark;
    // A user with no stored mark gets an empty one, which counts as not yet backed up.
    if (!m_access->userConfigValue(lastDate, &mark)) {
        m_access->setUserConfigValue(lastDate, QString());
        mark.clear();
    }
    const int day = GetDateTime().date().dayOfWeek();
    const bool backupDay = day == Qt::Tuesday || day == Qt::Friday;
    if (!mark.isEmpty()) {
        // Today's backup is done; the mark lasts until the next other day.
        if (!backupDay)
            m_access->setUserConfigValue(lastDate, QString());
        return;
    }
    if (!backupDay)
        return;
    const QString folder = BackupFolder();
    if (QDir().mkpath(folder)) {
        // The mark is set after the backup, so an exception from BackupDB leaves the day unmarked
        // and the next check tries again.
        m_access->ConnectionForm()->BackupDB(folder);
        m_access->setUserConfigValue(lastDate, QStringLiteral("Yes"));
    } else if (KzAdminServices::ShowBackupDialog()) {
        // Reached when the folder cannot be made. The day counts as done only if the dialog
        // returns true; otherwise the next check that day asks again.
        m_access->setUserConfigValue(lastDate, QStringLiteral("Yes"));
    }
}

void TDM_ClientForm::AgentTimerTimer()
{
    // Stopped for the duration of the work: if reading or showing a bulletin runs an event loop, a
    // second tick would otherwise start on top of this one.
    AgentTimer->stop();
    // Whatever happens below, the next tick comes.
    const auto restart = qScopeGuard([this] { AgentTimer->start(); });
    // Never into a save in progress: the next tick tries again. A lost
    // connection is reopened by the user's next read, never by a timer (the
    // user was told once).
    if (m_access->InWork() || !m_access->roadOpen())
        return;
    KzDataSet unread;
    unread.setData(m_access->GetData(QStringLiteral("Bulletin_ReadBulletin"),
                                     {QStringLiteral("User_ID"), QStringLiteral("Bulletin_List_Readed")},
                                     {FUser_ID, false}));
    if (unread.IsEmpty())
        return;
    // One bulletin is shown per tick, the first returned; further unread ones wait for later
    // ticks.
    unread.First();
    KzOfficeServices::ReadBulletin(unread.FieldByName(QStringLiteral("Bulletin_ID")).AsString());
}

// ---------------------------------------------------------------- layouts

void TDM_ClientForm::syncGridUIUser()
{
    m_gridUI.setUser({FUser_ID, IsSystemUser(FUser_ID), FSystemOptions && FSystemOptions->Field_Order});
}

void TDM_ClientForm::SaveMainBarUI(const QString &barName, const QByteArray &arrangement)
{
    // Synchronised before each save and load, because options can change after login and
    // Field_Order is read from them.
    syncGridUIUser();
    m_gridUI.SaveMainBarUI(barName, arrangement);
}

std::optional<QByteArray> TDM_ClientForm::LoadMainBarUI(const QString &barName)
{
    syncGridUIUser();
    return m_gridUI.LoadMainBarUI(barName);
}

// ---------------------------------------------------------------- hooks

void TDM_ClientForm::setScreenWidthSource(std::function<int()> source)
{
    // InitData reads the width, so a source set after login takes effect at the next InitData;
    // with none set CXSCREEN is 0.
    screenWidthSource() = std::move(source);
}

void TDM_ClientForm::setUrlOpener(std::function<bool(const QUrl &)> opener)
{
    // The opener reports whether the link was opened; openLinks turns false, or no opener at all,
    // into a message.
    urlOpener() = std::move(opener);
}

void TDM_ClientForm::setCityPicker(CityPicker picker)
{
    cityPicker() = std::move(picker);
}

void TDM_ClientForm::SelectCountry_City(KzField *Country, KzField *Province, KzField *City, QObject *owner)
{
    // Without a picker this throws before any of the three fields is touched.
    if (!cityPicker())
        throw KzError(kzUiText(QStringLiteral("DM_ClientForm_NoCityPicker")));
    cityPicker()(Country, Province, City, owner);
}

QString TDM_ClientForm::BackupFolder() const
{
    // A folder set explicitly wins; otherwise backups go to a fixed subfolder of the data folder.
    return m_backupFolder.isEmpty()
        ? QDir(m_access->dataFolder()).filePath(QString::fromLatin1(kzAutomaticBackupFolderName))
        : m_backupFolder;
}

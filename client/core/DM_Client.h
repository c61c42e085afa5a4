#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

#include "client/core/DM_ClientGridUI.h"
#include "client/core/DM_Connection.h"
#include "client/core/DM_Root.h"
#include "client/core/KzDataModuleRegistry.h"
#include "client/core/KzRights.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzSystemOptions.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class KzField;
class QTimer;
class TDM_DataAccessForm;
class IKzStockClient;
class KzStockServices;

// The client services module: who is logged in and what the user's group may
// do, the system options and serial numbers, the registry of data modules and
// the small services every module needs (server date, key and name lookups,
// lookup lists, periods, folders, contact phones, chat links), the customer
// strategies and log purge at login, the bulletin timer and the automatic
// backup of the single-user modes. One instance from the first login until
// the program ends; reached through DM_ClientForm.
class TDM_ClientForm : public TDM_RootForm
{
    Q_OBJECT
public:
    // The user to whom the customer strategies pass customers.
    static constexpr const char *PublicAccountUserID = "654946B9-E368-4148-A58D-7EE32AD84112";
    // The bulletin pop-up's period.
    static constexpr int AgentTimerIntervalMs = 90000;

    explicit TDM_ClientForm(TDM_DataAccessForm *dataAccess, QObject *owner = nullptr);
    ~TDM_ClientForm() override;

    // ---- login fields, set by the login in this order: User_Name,
    // Right_Module_ID (loads the rights), User_Sex, User_ID, Department.
    const QString &User_Name() const { return FUser_Name; }
    // Stores the name, gives it to the data engine for the system log, logs
    // the login and renews the instant-message presence under the name.
    void setUser_Name(const QString &Value);
    const QString &Right_Module_ID() const { return FRight_Module_ID; }
    // A different group is stored and InitData runs.
    void setRight_Module_ID(const QString &Value);
    const QString &User_Sex() const { return FUser_Sex; }
    void setUser_Sex(const QString &Value) { FUser_Sex = Value; }
    const QString &User_ID() const { return FUser_ID; }
    void setUser_ID(const QString &Value);
    const QString &Department() const { return FDepartment; }
    void setDepartment(const QString &Value) { FDepartment = Value; }

    // (Re)loads the login state: new options object, data modules freed,
    // rights and right classes, the right-test message, the screen width, the
    // options and strategies, the log purge and the bulletin timer.
    void InitData() override;

    // ---- rights
    // The logged-in group's right; KzError "Exception_ERightNameNotFound" with
    // the name when the class or the group's row is missing.
    bool CheckRight(const QString &RightName, TRightSetType Righttype, TUserRightOper RightOper);
    // The same for any group and any dataset of Right_Group rows.
    bool CheckRight(const QString &Right_Module_ID, const QString &RightName, TRightSetType Righttype,
                    TUserRightOper RightOper, KzDataSet &RightGroupDataSet);
    // The logged-in group's right, false (not an error) when the class or the
    // group's row is missing: for "hide what the group may not use".
    bool HasRight(const QString &RightName, TRightSetType Righttype, TUserRightOper RightOper);
    // The logged-in group is the system group.
    bool IsSystemAccount();
    // The user is the built-in system user.
    bool IsSystemUser(const QString &AUser_ID) const;
    // The seeded system user's key.
    static QString SystemUserID();
    // Applies one answered right to a grid view under the option CanGridEdit.
    void DisEnabledTableView(IKzRightTableView &TableView, TUserRightOper RightType, bool RightValue);

    // ---- data scopes: the logged-in user and group as the list queries'
    // custom parameters, each value a quoted literal.
    static QString DataScopeParams(); // "&User_ID,&Right_Module_ID"
    QVariantList DataScopeValues() const;
    // The text as one quoted literal ('a''b').
    static QString QuotedLiteral(const QString &text);

    // ---- system options
    TSystemOptions *SystemOptions() const { return FSystemOptions; }
    bool UseIntegral() const;
    // Loads the options (and then runs the customer strategies).
    void InitSystemOptions();
    // yyyymmdd of the last strategy pass; "000000" when never.
    QString StrategyLastDate();
    // Stores today's server date, whatever the value given.
    void setStrategyLastDate(const QString &Value = QString());

    // ---- money formats from the process-wide decimals and currency
    QString CurrentDisplayFormat() const;
    QString CurrentEditFormat() const;

    // ---- serial numbers
    QString GetMaxStr(int Len) const;
    QString GetSerialNO(const QString &InitializeStr, int Len) const;
    // The next product number, prefix included.
    QString GetProductSerialNO();
    // The next number of a kind ("CustomerNO", "ProductNO"...) from the
    // highest in use, with the kind's prefix and length from the options.
    QString GetNextSerialNO(const QString &OptionKey);
    // Inside the saving unit of work: locks the kind's series until the unit
    // ends and returns the number to save. An empty Typed gives the next free
    // number; a typed number already in use fails with TakenMessage (KzError).
    QString ClaimSerialNO(const QString &OptionKey, const QString &Typed = QString(),
                          const QString &TakenMessage = QString());

    // ---- registry of data modules (names ignoring case)
    TDM_RootForm *GetDataModule(const QString &DataModule_Name) const;
    TDM_RootForm *GetDataModule(const QString &DataModule_Name, const std::function<TDM_RootForm *()> &create);
    template <typename T>
    void GetDataModule(const QString &DataModule_Name, T *&DataModule)
    {
        DataModule = static_cast<T *>(GetDataModule(DataModule_Name, [] { return new T(nullptr); }));
    }
    int DataModuleCount() const { return FDataModuleList.count(); }

    // ---- server date
    QDateTime GetDateTime();
    QDate GetDate();
    // The date as a query parameter: a Jet date expression after the raw
    // marker on SQLite, "yyyy-MM-dd" text on PostgreSQL.
    QVariant GetKzDate(const QDate &ADate) const;
    QVariant GetKzDate();
    bool IsAccess() const;

    // ---- users and lookups
    // All users (User_ID, User_Name), fetched at every read.
    KzDataSet &UserList();
    QStringList UserNames();
    QString GetUser_IDByName(const QString &AUser_Name);
    QString GetUser_NameByID(const QString &AUser_ID);
    QString GetCust_IDByName(const QString &ACust_Name);
    QString GetCust_NameByID(const QString &ACust_ID);
    QString GetCust_IDByActive_ID(const QString &Active_ID);
    QString GetChannel_IDByName(const QString &AChannel_Name);
    QString GetChannel_NameByID(const QString &AChannel_ID);
    QString GetProvide_IDByName(const QString &AProvide_Name);
    QString GetProvide_NameByID(const QString &AProvide_ID);
    // The rows of a Lookup list into LookupDataSet (never UI-text rows).
    void GetLookupdata(const QString &AFieldName);
    void GetLookupdata(const QString &AFieldName, const QString &AParentValue);

    // ---- periods: the eight period names and the range of one
    QStringList StatwheelNames() const;
    static constexpr int StatwheelDefaultIndex = 3;
    // Sets the dates to the period's first and last day from the server date;
    // other indexes change nothing.
    void StatwheelChange(QDate &AStart, QDate &AEnd, int AIndex);

    // ---- folders in the data folder
    // "temp" with a trailing separator, owner-only; empty when it cannot be made.
    QString GetTempDir();
    // Copies a recording into "RecordFile" under a new name; empty when the
    // copy fails.
    QString GetRecordDir(const QString &AFileName);

    // ---- contacts and chats
    // Work phones and mobiles of the current contact, each normalised, joined by ",".
    QString GetContactPhone(KzDataSet &ADataSet) const;
    static QString ContactPhone(const QString &work, const QString &mobile);
    static QString NormalisePhones(const QString &text);
    static bool IsEmailAddress(const QString &text);
    // The links OpenQQ and OpenMSN open for a field's text.
    static QList<QUrl> QQLinks(const QString &text);
    static QList<QUrl> MSNLinks(const QString &text);
    void OpenQQ(KzField &DataField);
    void OpenMSN(KzField &DataField);

    // ---- jobs without a window
    void ExecStrategy();
    // Deletes system-log entries older than three months.
    void PurgeSystemLog();
    // The automatic backup of the single-user modes when the program closes.
    void CheckBackup();
    void AgentTimerTimer();
    QTimer *AgentTimer = nullptr;

    // ---- stock, cost and order-review services (serials, journal, average
    // cost, stock rows, ratings, warehouse look-ups)
    KzStockServices &StockServices();
    // What those services see of this module; the document reviews run on it.
    IKzStockClient &StockClient();

    // ---- layouts of grids and bars, per user or shared
    TDM_ClientGridUI &GridUI() { return m_gridUI; }
    void SaveGridUI(const QList<IKzGridLayoutView *> &views)
    {
        syncGridUIUser();
        m_gridUI.SaveGridUI(views);
    }
    void LoadGridUI(const QList<IKzGridLayoutView *> &views)
    {
        syncGridUIUser();
        m_gridUI.LoadGridUI(views);
    }
    void SaveScheduler(int ViewMode)
    {
        syncGridUIUser();
        m_gridUI.SaveScheduler(ViewMode);
    }
    int LoadScheduler()
    {
        syncGridUIUser();
        return m_gridUI.LoadScheduler();
    }
    void SaveMainBarUI(const QString &barName, const QByteArray &arrangement);
    std::optional<QByteArray> LoadMainBarUI(const QString &barName);
    void SavePrintSetting(const QString &layoutName)
    {
        syncGridUIUser();
        m_gridUI.SavePrintSetting(layoutName);
    }

    // ---- what the widget side and tests install
    // The screen width in pixels (0 without one).
    static void setScreenWidthSource(std::function<int()> source);
    // Opens a link in the desktop's program for it; false when it could not.
    static void setUrlOpener(std::function<bool(const QUrl &)> opener);
    // The city picker (a dialog, so the widget side installs it): it stays a
    // hook because the core links no widgets and lies below the kit's dialogs.
    using CityPicker = std::function<void(KzField *Country, KzField *Province, KzField *City, QObject *owner)>;
    static void setCityPicker(CityPicker picker);
    // Lets the user pick country, province and city into the fields given
    // (province and city may be null).
    void SelectCountry_City(KzField *Country, KzField *Province, KzField *City, QObject *owner = nullptr);
    // Stands in for the server clock (tests on set dates); empty: the server's.
    void setDateTimeSource(std::function<QDateTime()> source) { m_dateTimeSource = std::move(source); }
    // Where CheckBackup puts its backups; default the data folder's "MoravelCRM_Backup".
    void setBackupFolder(const QString &folder) { m_backupFolder = folder; }
    QString BackupFolder() const;

    // ---- login state
    KzDataSet RightDataSet;
    KzDataSet RightClass;
    // The logged-in group's right tests by key; follows every change of the
    // two tables above (a re-login, a refresh, rows edited in place).
    KzRightIndex RightIndex{RightClass, RightDataSet};
    QString FRight_Module_ID;
    QString FUser_ID;
    QString FUser_Name;
    QString FUser_Sex;
    QString FDepartment;
    QString ERightNameNotFound;

    // ---- services' state
    TSystemOptions *FSystemOptions = nullptr;
    KzDataModuleRegistry FDataModuleList;
    TKzVersion KzVersion = TKzVersion::JetSingle;
    QObject *MainForm = nullptr;
    int CXSCREEN = 0;
    qint16 CPE_ID = -1;
    bool RecordEnabled = false;
    KzDataSet TempDataSet;
    KzDataSet UsersDataSet;
    KzDataSet LookupDataSet;
    KzDataSource *LookupDataSource = nullptr;

private:
    void syncGridUIUser();
    KzSerialClaim serialClaim(const QString &OptionKey);
    // One value found by another: the query, its parameter and the column
    // of the answer.
    struct ValueLookup
    {
        const char *query;
        const char *param;
        const char *result;
    };
    QString lookupValue(const ValueLookup &lookup, const QString &value);

    TDM_DataAccessForm *m_access;
    TDM_ClientGridUI m_gridUI;
    struct StockParts;
    std::unique_ptr<StockParts> m_stock;
    std::function<QDateTime()> m_dateTimeSource;
    QString m_backupFolder;
};

// The one instance, while it exists.
extern TDM_ClientForm *DM_ClientForm;

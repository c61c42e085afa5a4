#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzRights.h"
#include "client/customers/CustomerLists.h"
#include "client/customers/CustomerTabSheetType.h"
#include "client/faces/ISyncActive.h"
#include "client/faces/KzCustomersServices.h"
#include "client/kit/KzModuleCommands.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QAction;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TKzGrid;

// What the last change of a dataset was; the save of that dataset reads it.
enum TCustomerState { csDeleteCustomer, csInsertCustomer, csEditCustomer, csCustomerNull };
enum TContactState { csDeleteContact, csInsertContact, csEditContact, csContactNull };
enum TCust_ActiveState { csDeleteCust_Active, csInsertCust_Active, csEditCust_Active, csCust_ActiveNull };
enum TProjectState { csDeleteProject, csInsertProject, csEditProject, csProjectNull };
enum TSalesForecastState { csDeleteSalesForecast, csInsertSalesForecast, csEditSalesForecast, csSalesForecastNull };

class TCustomerManagerDMForm;

// The contact dialog asked for (kzModuleDialogs().ask) on the module's
// ContactDataSet for a customer's contact: a new one (appended already) or
// the current one.
struct KzCustomerContactEditing
{
    TCustomerManagerDMForm &dm;
    QString parentName;
    bool newContact = false;
};

// The data module behind the customer window: the list of customers the user
// may see, one dataset per detail tab, the window's commands as actions, and
// the default entries of the customer tree. One instance per login, kept in
// the client services' registry as "CustomerManagerDMForm".
class TCustomerManagerDMForm : public TDM_RootForm, public ISyncActive, public ICustomerManagerDM
{
    Q_OBJECT
public:
    // The registry names of the modules whose open lists a change is
    // mirrored into (declared at registration, checked at the start).
    static QStringList SyncPartnerModules();
    static constexpr const char *RegistryName = "CustomerManagerDMForm";
    // The delay of the detail loading after the current customer changed.
    static constexpr int DetailDelayMs = 300;

    // Needs DM_ClientForm and DM_DataAccessForm: loads the first list.
    explicit TCustomerManagerDMForm(QObject *owner = nullptr);
    ~TCustomerManagerDMForm() override;

    // The registry's one instance, made on first use.
    static TCustomerManagerDMForm *Instance() { return kzDataModule<TCustomerManagerDMForm>(); }

    void InitData() override;

    // ISyncActive: while another module mirrors rows into these lists, the
    // detail grids stay detached and the row checks and saves stand aside.
    void BeginSyncActive() override;
    void EndSyncActive() override;

    // Loads CustomerDataSet with a list of the kind; names and values are
    // where-parameters (for the keyword list, the first value is the keyword).
    // The AfterScroll handler, the filter and the data source are put back
    // also when the fetch fails, and the error passes on.
    void GetCustomerList(KzCustomerListKind kind, const QVariantList &Params, const QVariantList &ParamValues);
    void GetCustomerByCust_ID(const QString &Cust_ID);
    // The worktable lists: the customers whose date is today (server date).
    void GetContactCustomer_My() { GetCustomerListByDate(false, QStringLiteral("Cust_NextTime")); }
    void GetContactCustomer_System() { GetCustomerListByDate(true, QStringLiteral("Cust_NextTime")); }
    void GetContactedCustomer_My() { GetCustomerListByDate(false, QStringLiteral("Cust_LastTime")); }
    void GetContactedCustomer_System() { GetCustomerListByDate(true, QStringLiteral("Cust_LastTime")); }
    void GetNewCustomer_My() { GetCustomerListByDate(false, QStringLiteral("Cust_RegTime")); }
    void GetNewCustomer_System() { GetCustomerListByDate(true, QStringLiteral("Cust_RegTime")); }
    void GetCustomerListByDate(bool AllVisible, const QString &DateField);

    // ---- detail loading
    // Loads the detail of the tab for the current customer; only the
    // registered instance, and only while CanGetDetail is set. A failed query
    // leaves the tab's grid attached and passes the error on.
    void GetDetailData(TCustomerTabSheetType TabSheetType);
    // Posts pending edits of contacts, activities, projects and forecasts.
    virtual void UpdateDetailData();
    // Posts pending edits of the customer and its contacts.
    void UpdateMainData();
    // Runs the row check of the current tab's detail (raises its message).
    virtual void CheckDetailData();
    // Moves the contacts to the first one named exactly so.
    void LocateContact(const QString &Contact_Name);
    // The window's current tab (ctsNull without a window); set by the tabs.
    std::function<TCustomerTabSheetType()> CurrentTabSheetType;
    TCustomerTabSheetType GetTabSheetType() const;

public Q_SLOTS:
    // The lookup button of a grid column, by its "BE_" key.
    void EditLookup(const QString &LookupKey);

public:
    // The query each tab loads with, in the order they run.
    static QStringList detailQueryNames(TCustomerTabSheetType TabSheetType);
    // ---- the tabs' own loading, by their queries (the tab rows name them)
    // The customer's activities, open or done, with those of its contracts.
    void LoadActivities(TCustomerTabSheetType TabSheetType, const QStringList &queries, const QVariant &Cust_ID);
    // The opportunities, projects or after-sale cases of the tab.
    void LoadProjects(TCustomerTabSheetType TabSheetType, const QStringList &queries, const QVariant &Cust_ID);
    // The customer's documents, then those of its projects and contracts.
    void LoadDocuments(TCustomerTabSheetType TabSheetType, const QStringList &queries, const QVariant &Cust_ID);
    // The dataset a tab shows (null for ctsNull).
    KzDataSet *DetailDataSet(TCustomerTabSheetType TabSheetType);

    // Reloads the values under the group node of the field in CustomerTree,
    // when that node was expanded.
    void FillTreeNodeByFieldName(const QString &FieldName);
    // The Lookup list a group field's values come from.
    static QString groupLookupList(const QString &FieldName, bool Country_City_Touch);

    // The command of the name ("NewCustomer"); null for an unknown name.
    QAction *Action(const QString &name) const;
    const QList<QAction *> &Actions() const { return m_commands.actions(); }
    // The commands made from the module's table (the window joins its own).
    KzModuleCommands &Commands() { return m_commands; }

    // ---- customer window
    // Loads the visible customers among Cust_IDs, quoted IDs separated by
    // commas ('id1','id2'); the data engine refuses any other text.
    void GetCustomerListByCust_IDs(const QString &Cust_IDs);
    // The field-group rights of the window's grids: each applies one answered
    // right of its group to the group's columns.
    virtual void SetCustomersBaseRight(TUserRightOper RightType, bool RightValue);
    virtual void SetCustomersDetailRight(TUserRightOper RightType, bool RightValue);
    virtual void SetCustomersFinanceRight(TUserRightOper RightType, bool RightValue);
    virtual void SetCustomersDemandRight(TUserRightOper RightType, bool RightValue);
    virtual void SetCustomersCustomRight(TUserRightOper RightType, bool RightValue);
    virtual void SetContactBaseRight(TUserRightOper RightType, bool RightValue);
    virtual void SetContactDetailRight(TUserRightOper RightType, bool RightValue);
    virtual void SetContractBaseRight(TUserRightOper RightType, bool RightValue);
    virtual void SetContractDetailRight(TUserRightOper RightType, bool RightValue);
    virtual void SetContractDescribingRight(TUserRightOper RightType, bool RightValue);
    virtual void SetContractMemoRight(TUserRightOper RightType, bool RightValue);
    // The edit rights of the customer groups once the focus left the new-item row.
    virtual void SetEditCustomerRight();
    // The grids the field-group rights act on, set by the window and its tabs.
    QPointer<TKzGrid> CustomerGridView;
    QPointer<TKzGrid> ContactGridView;
    QPointer<TKzGrid> ContractGridView;
    // The lookup buttons' handler: Sender is the grid or editor, LookupKey
    // its list ("BE_Country"...).
    virtual void EditLookup(QObject *Sender, const QString &LookupKey);

    // A save of this module in progress: the delayed detail loading waits.
    bool Saving() const { return m_savingDepth > 0; }
    class SavingScope
    {
    public:
        explicit SavingScope(TCustomerManagerDMForm &dm) : m_dm(dm) { ++m_dm.m_savingDepth; }
        ~SavingScope() { --m_dm.m_savingDepth; }
        SavingScope(const SavingScope &) = delete;
        SavingScope &operator=(const SavingScope &) = delete;

    private:
        TCustomerManagerDMForm &m_dm;
    };

    // ---- datasets and their data sources
    KzDataSet CustomerDataSet;
    KzDataSet ContactDataSet;
    KzDataSet Cust_ActiveDataSet;
    KzDataSet Cust_Active_ListDataSet;
    KzDataSet ProjectDataSet;
    KzDataSet SalesForecastDataSet;
    KzDataSet DocumentDataSet;
    KzDataSet ShareDataSet;
    KzDataSet MoveDataSet;
    KzDataSet SaleDataSet;
    KzDataSet ContractDataSet;
    KzDataSet ExpenseDataSet;
    KzDataSet QuoteDataSet;
    KzDataSet ConsignmentDataSet;
    KzDataSet SalebackDataSet;
    KzDataSet SearchTemplateDataSet;
    KzDataSet CustomerGroupDataSet;
    KzDataSet TempDataSet;

    KzDataSource *CustomerDataSource = nullptr;
    KzDataSource *ContactSource = nullptr;
    KzDataSource *Cust_ActiveDataSource = nullptr;
    KzDataSource *Cust_Active_ListDataSource = nullptr;
    KzDataSource *ProjectDataSource = nullptr;
    KzDataSource *SalesForecastDataSource = nullptr;
    KzDataSource *DocumentDataSource = nullptr;
    KzDataSource *ShareDataSource = nullptr;
    KzDataSource *MoveDataSource = nullptr;
    KzDataSource *SaleDataSource = nullptr;
    KzDataSource *ContractDataSource = nullptr;
    KzDataSource *ExpenseDataSource = nullptr;
    KzDataSource *QuoteDataSource = nullptr;
    KzDataSource *ConsignmentDataSource = nullptr;
    KzDataSource *SalebackDataSource = nullptr;

    // Both single-shot after DetailDelayMs, stopped at start.
    QTimer *CustomerTimer = nullptr;
    QTimer *DetailTimer = nullptr;
    // The save dialog's filter for call recordings.
    static constexpr const char *RecordFileFilter = "*.wav|*.wav";

    // ---- state
    bool FSyncActive = false;
    TCustomerState FCustomerState = csCustomerNull;
    TContactState FContactState = csContactNull;
    TCust_ActiveState FCust_ActiveState = csCust_ActiveNull;
    TProjectState FProjectState = csProjectNull;
    TSalesForecastState FSalesForecastState = csSalesForecastNull;
    QString FDeletedCust_ID;
    QString FDeleteContact_ID;
    QString FDeleteCust_Active_ID;
    QString FDeleteProject_ID;
    QString FDeleteSalesForecast_ID;
    QString FEditCust_Active_ID;
    QString FInsertCust_Active_ID;
    bool CanGetDetail = false;
    QString TempFilterFieldName;
    QString FilterFieldName;
    QString FilterFieldValue;
    bool NewCustomerItemRecord = false;
    bool NewContactItemRecord = false;
    bool NewDetailItemRecord = false;
    // key=column lines of the default tree entries (created by InitData).
    std::unique_ptr<QStringList> MyGroupList;
    std::unique_ptr<QStringList> MyQueryList;
    std::unique_ptr<QStringList> SystemQueryList;

    // The customer window's tree, set by the window.
    QPointer<QTreeWidget> CustomerTree;

    // The default lines of the three tree branches.
    static QStringList defaultMyGroupList();
    static QStringList defaultMyQueryList();
    static QStringList defaultSystemQueryList();

    // ---- saving
    // The next customer number; inside a unit of work it claims the number.
    QString GetCust_SerialNO();
    // Raises the first failed check of the current customer row.
    void CheckCustomerData();
    // The current contact's customer has another contact of the same name.
    bool ContactIsExisted();
    // Raises the first failed check of the current contact row.
    void CheckContact();
    void AddContact();
    void NewContact();
    void EditContact();
    // Asks, then deletes; a deletion that cannot be saved keeps the row.
    void DeleteCustomer();
    void DeleteContact();
    // Today (server date) as the customer's last contact; an unknown ID
    // changes nothing.
    void UpdateCust_LastTime(const QString &Cust_ID) override;
    // Presets a new customer from the tree node selected in the window.
    void FillNewCustomerByTreeNode();

    void CustomerDataSetAfterInsert(KzDataSet &DataSet);
    void CustomerDataSetAfterEdit(KzDataSet &DataSet);
    void CustomerDataSetBeforePost(KzDataSet &DataSet);
    void CustomerDataSetAfterPost(KzDataSet &DataSet);
    void CustomerDataSetAfterDelete(KzDataSet &DataSet);
    void ContactDataSetAfterInsert(KzDataSet &DataSet);
    void ContactDataSetAfterEdit(KzDataSet &DataSet);
    void ContactDataSetBeforePost(KzDataSet &DataSet);
    void ContactDataSetAfterPost(KzDataSet &DataSet);
    void ContactDataSetAfterDelete(KzDataSet &DataSet);

    // ---- mirroring of changed records into the other open modules
    // Each copies the changed row (found by key in Source) into the open
    // partner modules' lists of that kind; nothing is saved.
    void SyncActive(const QString &Active_ID, KzDataSet &Source, TUpdateStatus SyncType) override;
    void SyncProject(const QString &Project_ID, KzDataSet &Source, TUpdateStatus SyncType) override;
    void SyncSalesForecast(const QString &SalesForecast_ID, KzDataSet &Source, TUpdateStatus SyncType) override;
    void SyncDocument(const QString &DocumentField, const QString &Document_ID, KzDataSet &Source,
                      TUpdateStatus SyncType) override;
    void SyncExpense(const QString &ExpenseField, const QString &Expense_ID, KzDataSet &Source,
                     TUpdateStatus SyncType) override;
    void SyncContract(const QString &ContractField, const QString &Contract_ID, KzDataSet &Source,
                      TUpdateStatus SyncType) override;
    void SyncSale(const QString &SaleField, const QString &Sale_ID, KzDataSet &Source, TUpdateStatus SyncType) override;
    // The lists a sale-order review writes into.
    KzDataSet &customerDataSet() override { return CustomerDataSet; }
    KzDataSource *customerDataSource() override { return CustomerDataSource; }
    KzDataSet &saleDataSet() override { return SaleDataSet; }
    // The datasets the mirroring changes here, by component name
    // ("Cust_ActiveDataSet"...); also "CustomerDataSet".
    KzDataSet *FindDataSet(const QString &Name) override;
    // One list of a partner module a Sync operation changes.
    struct SyncTarget
    {
        QString Module;  // registry name; empty for this module
        QString DataSet; // component name
    };
    // The lists of each operation, in the order they are changed.
    static QList<SyncTarget> SyncActiveTargets();
    static QList<SyncTarget> SyncProjectTargets();
    static QList<SyncTarget> SyncSalesForecastTargets();
    static QList<SyncTarget> SyncDocumentTargets();
    static QList<SyncTarget> SyncExpenseTargets();
    static QList<SyncTarget> SyncContractTargets();
    static QList<SyncTarget> SyncSaleTargets();
    // Mirrors one row into one list of one partner, between the partner's
    // BeginSyncActive and EndSyncActive (ended also when the change fails).
    // Nothing without a partner, or when the list is the source itself.
    // SourceRow holds the source's row of the key (empty when it has none).
    void SyncDataSet(const QString &KeyField, const QString &KeyValue, TUpdateStatus SyncType, KzDataSet *Target,
                     const QString &TargetName, KzDataSet &Source, const QVariantMap &SourceRow, ISyncActive *Partner);
    // Applies the kind of change to the target's row of the key, unlogged
    // and without the target's events: its own pending changes stay pending
    // and nothing is saved. A target that is being edited keeps its typing
    // and is left as it is.
    void SyncRow(KzDataSet *Target, const QString &TargetName, const QString &KeyField, const QString &KeyValue,
                 TUpdateStatus SyncType, KzDataSet &Source, const QVariantMap &SourceRow);
    // Today (server date) as the last contact of the customer: shown in the
    // customer list when it lists the customer (the module that created the
    // activity saves it), otherwise saved here.
    void TouchCustomerLastTime(const QString &Cust_ID);

private:
    void syncToTargets(const QString &KeyField, const QString &KeyValue, KzDataSet &Source, TUpdateStatus SyncType,
                       const QList<SyncTarget> &Targets);

public:
    // ---- end of mirroring

    // ---- activities, projects and forecasts
    void NewCust_Active();
    void EditCust_Active();
    void DeleteCust_Active();
    void Active_Done();
    void RecordPlay();
    void RecordStop();
    void RecordSave();
    void RecordPlayEx(const QString &Shorthand_Record_ID);
    void RecordSaveEx(const QString &Shorthand_Record_ID);
    void RecordStopEx();
    void AddCallActive(const QString &Subject, const QString &Content, const QString &Shorthand_Record_ID);
    void CheckCust_Active(KzDataSet &DataSet);
    void NewProject();
    void EditProject();
    void DeleteProject();
    void CheckProject(KzDataSet &DataSet) override;
    void NewSalesForecast();
    void EditSalesForecast();
    void DeleteSalesForecast();
    void CheckSalesForecast(KzDataSet &DataSet);

    // The dataset events of activities, projects and forecasts.
    void Cust_ActiveDataSetAfterInsert(KzDataSet &DataSet);
    void Cust_ActiveDataSetBeforeEdit(KzDataSet &DataSet);
    void Cust_ActiveDataSetAfterEdit(KzDataSet &DataSet);
    void Cust_ActiveDataSetBeforePost(KzDataSet &DataSet);
    void Cust_ActiveDataSetAfterPost(KzDataSet &DataSet);
    void Cust_ActiveDataSetAfterDelete(KzDataSet &DataSet);
    void ProjectDataSetAfterInsert(KzDataSet &DataSet);
    void ProjectDataSetAfterEdit(KzDataSet &DataSet);
    void ProjectDataSetBeforePost(KzDataSet &DataSet);
    void ProjectDataSetAfterPost(KzDataSet &DataSet);
    void ProjectDataSetAfterDelete(KzDataSet &DataSet);
    void SalesForecastDataSetAfterInsert(KzDataSet &DataSet);
    void SalesForecastDataSetAfterEdit(KzDataSet &DataSet);
    void SalesForecastDataSetAfterPost(KzDataSet &DataSet);
    void SalesForecastDataSetAfterDelete(KzDataSet &DataSet);

    // The window's player of call recordings, made on first use by the
    // installed maker (Qt Multimedia unless a test installs its own). A sound
    // device, not a view: it stays a hook, so tests run without audio.
    class KzRecordPlayer *recordPlayer();
    using RecordPlayerMaker = std::function<std::unique_ptr<class KzRecordPlayer>()>;
    static void setRecordPlayerMaker(RecordPlayerMaker maker);

private:
    void connectActivityEvents();
    // The name the project saves log under, by the window's current tab.
    QString projectLogName() const;
    void saveNewCust_Active(KzDataSet &DataSet);
    void deleteCust_ActiveRecords(KzDataSet &DataSet);
    // The activity editor, modal over Cust_ActiveDataSet on its row.
    void showCust_ActiveEdit();
    // The call record of the ID into TempDataSet; false when there is none.
    bool loadRecord(const QString &Shorthand_Record_ID);
    std::shared_ptr<class KzRecordPlayer> m_recordPlayer;

public:
    // ---- end of activities, projects and forecasts

    // ---- documents, mail, short messages, telephone
    void NewDocument();
    void ViewDocument();
    void DeleteDocument();
    // The current customer's contacts' mail addresses, one per line (empty
    // after showing its message when there is none).
    QString GetContactMailList();
    void SendMail();
    void SearchMail();
    void SendNote();
    void SendMail_1();
    void SearchMail_1();
    void SendNote_1();
    void ToPhone();
    // ---- end of documents, mail, short messages, telephone

    // ---- sale orders, quotes, contracts, expenses, consignments, returns
    void NewSale();
    void EditSale();
    void DeleteSale();
    void ToSale();
    void ConvertContract();
    void NewConsignment();
    void NewQuote();
    void EditQuote();
    void DeleteQuote();
    void ToQuote();
    void ConvertSale();
    void DeleteQuoteByID(KzDataSet &QuoteDataSet, const QString &LogName) override;
    void ConvertSaleByQuoteID(const QString &Quote_ID, const QString &LogName, int SaleType) override;
    void ConvertContractByQuoteID(const QString &Quote_ID);
    void NewContract();
    void EditContract();
    void DeleteContract();
    void ToContract();
    void NewExpense();
    void EditExpense();
    void DeleteExpense();
    void NewConsignment_1();
    void EditConsignment();
    void DeleteConsignment();
    void NewSaleback();
    void EditSaleback();
    void DeleteSaleback();
    void ToSaleback();
    // ---- end of sale orders, quotes, contracts, expenses, consignments, returns

    // ---- customer dialog and lookup editing
    void NewCustomer();
    void EditCustomer();
    // The edit right of the detail grid of the window's current tab.
    virtual void SetEditDetailRight();
    // Opens the picker or the lookup list of a field of the dataset, then
    // refreshes the field's group in the tree (shared by the window's lookup
    // buttons and the customer dialog's).
    void editLookupField(KzDataSet &DataSet, const QString &FieldName);
    // The field of the dataset that a lookup key names ("BE_Country"
    // Cust_Country ...; the 43 keys of the window's and the dialogs' lookup
    // boxes); empty for any other key.
    static QString lookupKeyField(const QString &LookupKey);
    // The picker (country, province, city with Country_City_Touch) or the
    // lookup list of the field, without touching the tree.
    static void openLookupEditor(KzDataSet &DataSet, const QString &FieldName, QObject *Owner = nullptr);
    // The detail grid of a tab of the window by its name ("TabDetailActive"),
    // set by the window; empty without one.
    std::function<TKzGrid *(const QString &TabName)> DetailGridView;
    // Enables the Edit button of the grid's navigator when it is shown and
    // the dataset is open: exactly when the dataset has rows.
    static void EnableEditButton(TKzGrid *Grid, KzDataSet &DataSet);
    // ---- end of customer dialog and lookup editing

    // Deletes the customer with all its records in one unit of its own,
    // refusing while it has a reviewed order (the search centre's delete).
    void DeleteCustomerByID(const QString &Cust_ID) { deleteCustomerRecords(Cust_ID); }
    // The user's saved search templates, read again from the database.
    void ReloadSearchTemplates() { loadSearchTemplates(); }

private:
    void connectSavingEvents();
    void saveCustomerRow();
    // The checks of the current customer row with the number given.
    void checkCustomerRow(const QString &serialNO);
    // Registers with the open unit that a rollback takes the claimed number
    // out of the row again (back to `numberBefore`).
    void giveBackNumberOnRollback(const QString &Cust_ID, const QVariant &numberBefore);
    void deleteCustomerRecords(const QString &Cust_ID);
    // The unit of work a customer post runs in, from its BeforePost (which
    // claims the number) to its AfterPost (which saves and commits).
    std::shared_ptr<class KzUnitOfWork> m_customerSaveWork;

public:
protected:
    // Shows the searching pop-up ("SearchCenterForm_Hint") while a list loads
    // after the first; freed when the returned object is.
    virtual std::unique_ptr<QObject> ShowSearchHint();

private Q_SLOTS:
    // The delayed detail loading fires here; it never runs into a save.
    void CustomerTimerTimer();
    void DetailTimerTimer();

private:
    void createDataSources();
    void createTimers();
    // The module's commands from its one table (CustomerCommands.cpp).
    void createCommands();
    void connectDetailLoadingEvents();
    void ensureSchedulerDataModule();
    void loadSearchTemplates();
    void storeDefaultTreeEntries();
    KzCustomerListScope listScope() const;
    void loadCustomerList(const KzCustomerListRequest &request);

    KzModuleCommands m_commands;
    int m_savingDepth = 0;
};

// ---- a customer row of any dataset (the customer list, or another module's
// list of customers through the face's customer dialog)
// Trims the name and numbers the row as a save does (inside a unit the
// number is claimed); the number the row held before.
QVariant kzNumberCustomerRow(KzDataSet &DataSet);
// The checks of the row: text lengths, the name (under its lock row inside a
// unit), name and number held by another customer.
void kzCheckCustomerRow(KzDataSet &ds, const QString &serialNO);
// A rollback of the current unit puts the number back into the row.
void kzGiveBackCustomerNumber(KzDataSet &ds, const QString &Cust_ID, const QVariant &numberBefore);

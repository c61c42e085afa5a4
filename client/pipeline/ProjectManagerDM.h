#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/faces/ISyncActive.h"
#include "client/faces/KzFace.h"
#include "client/faces/KzPipelineServices.h"
#include "client/pipeline/ProjectTabSheetType.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class KzField;
class QTimer;
class TProjectManagerDMForm;

// What the data module asks of the window of its kind (the module's `PM`).
// The window may be gone: the module then loads nothing that needs it.
class IProjectManagerWindow
{
public:
    virtual ~IProjectManagerWindow() = default;
    // The kind of the window's current page.
    virtual TProjectTabSheetType GetTabSheetType() const = 0;
    // Binds the activity view of the page to Project_ActiveDataSource (the
    // open view for ptsActive, the history view for ptsActived) and unbinds
    // the other; any other page unbinds both.
    virtual void BindActiveViews(TProjectTabSheetType TabSheetType) = 0;
    // After a detail load: the list's edit button, the rights, the current
    // page's edit button by its rows, the activities' owner read-only.
    virtual void DetailDataLoaded(TProjectTabSheetType TabSheetType) = 0;
};

// The small dialogs the data module opens on its detail rows, positioned on
// the row (appended, or to edit). OK posts (the dataset's events check and
// save); Cancel and closing drop the row's unsaved changes.
class IKzProjectDetailDialogs
{
public:
    virtual ~IKzProjectDetailDialogs() = default;
    virtual void ShowProject_ContactEdit(KzDataSet &DataSet, TManagerType ManagerType,
                                         KzEditLookupHandler EditLookup) = 0;
    virtual void ShowProject_MemberEdit(KzDataSet &DataSet, TManagerType ManagerType,
                                        KzEditLookupHandler EditLookup) = 0;
    // The task dialog runs CheckTask (the module's) on the row before it posts.
    virtual void ShowProject_TaskEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup,
                                      std::function<void(KzDataSet &DataSet)> CheckTask) = 0;
    virtual void ShowProject_CompetitorEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup) = 0;
};

// Answers until the module's dialogs are installed: keeps a line per call
// and leaves the row as a cancelled dialog would.
class KzProjectDetailDialogsStandIn : public IKzProjectDetailDialogs
{
public:
    void ShowProject_ContactEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup) override;
    void ShowProject_MemberEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup) override;
    void ShowProject_TaskEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup,
                              std::function<void(KzDataSet &DataSet)> CheckTask) override;
    void ShowProject_CompetitorEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup) override;
    QStringList calls;
};

using KzProjectDetailDialogsFace = KzFace<IKzProjectDetailDialogs, KzProjectDetailDialogsStandIn>;

// The data module behind a project window: one instance per kind (the
// registry names of RegistryName), holding the projects of its kind the user
// may see, the detail lists of the current project (only the window's
// current page is loaded, Timer1DelayMs after the last move), every action of
// the window, and the save of each posted row. Other open modules are kept in
// step through the customer face's Sync operations.
class TProjectManagerDMForm : public TDM_RootForm, public ISyncActive
{
    Q_OBJECT
public:
    // The record state of each editable list; every save ends in the last one.
    enum TProjectState { psDeleteProject, psInsertProject, psEditProject, psProjectNull };
    enum TProject_ContactState {
        psDeleteProject_Contact,
        psInsertProject_Contact,
        psEditProject_Contact,
        psProject_ContactNull
    };
    enum TProject_MemberState {
        psDeleteProject_Member,
        psInsertProject_Member,
        psEditProject_Member,
        psProject_MemberNull
    };
    enum TProject_ActiveState {
        psDeleteProject_Active,
        psInsertProject_Active,
        psEditProject_Active,
        psProject_ActiveNull
    };
    enum TProject_TaskState { psDeleteProject_Task, psInsertProject_Task, psEditProject_Task, psProject_TaskNull };
    enum TSalesForecastState { psDeleteSalesForecast, psInsertSalesForecast, psEditSalesForecast, psSalesForecastNull };
    enum TProject_CompetitorState {
        psDeleteProject_Competitor,
        psInsertProject_Competitor,
        psEditProject_Competitor,
        psProject_CompetitorNull
    };

    static constexpr int Timer1DelayMs = 10;

    explicit TProjectManagerDMForm(TManagerType ManagerType, QObject *owner = nullptr);
    ~TProjectManagerDMForm() override;

    // The registry name of a kind's module: "ProductManagerDMFormChance",
    // "ProductManagerDMFormProject", "ProductManagerDMFormSaleAfter".
    static QString RegistryName(TManagerType ManagerType);
    // The registered module of the kind, made on first use (null before a login).
    static TProjectManagerDMForm *Instance(TManagerType ManagerType);
    // "chance_", "project_", "saleafter_": the start of every log name.
    static QString LogPrefix(TManagerType ManagerType);
    // "_Chance", "_Project", "_SaleAfter": the end of the kind's text keys.
    static QString TextSuffix(TManagerType ManagerType);

    // ---- datasets (FindDataSet answers by these names)
    KzDataSet ProjectDataSet;
    KzDataSet Project_ContactDataSet;
    KzDataSet Project_MemberDataSet;
    KzDataSet Project_ActiveDataSet;
    KzDataSet Project_Active_ListDataSet;
    KzDataSet Project_TaskDataSet;
    KzDataSet SalesForecastDataSet;
    KzDataSet Project_SalesDataSet;
    KzDataSet Project_CompetitorDataSet;
    KzDataSet ProjectDocumentDataSet;
    KzDataSet ExpenseDataSet;
    KzDataSet ContactDataSet;
    KzDataSet TempDataSet;

    KzDataSource *ProjectDataSource = nullptr;
    KzDataSource *Project_ContactDataSource = nullptr;
    KzDataSource *Project_MemberDataSource = nullptr;
    KzDataSource *Project_ActiveDataSource = nullptr;
    KzDataSource *Project_Active_ListDataSource = nullptr;
    KzDataSource *Project_TaskDataSource = nullptr;
    KzDataSource *SalesForecastDataSource = nullptr;
    KzDataSource *Project_SalesDataSource = nullptr;
    KzDataSource *Project_CompetitorDataSource = nullptr;
    KzDataSource *ProjectDocumentDataSource = nullptr;
    KzDataSource *ExpenseDataSource = nullptr;

    // One tick loads the current page (single shot; a burst of moves
    // restarts it and loads once).
    QTimer *Timer1 = nullptr;

    // ---- properties
    // The window of the module's kind; set before CanGetDetail becomes true.
    // A window that is a QObject is forgotten when it is destroyed.
    void setPM(IProjectManagerWindow *window);
    IProjectManagerWindow *PM() const { return m_pmTracked && !m_pmLife ? nullptr : m_pm; }
    // A change stores the value and restarts Timer1.
    void setCanGetDetail(bool value);
    bool CanGetDetail() const { return FCanGetDetail; }
    // The module's kind (set by InitDataEx).
    TManagerType ManagerType() const { return FManagerType; }
    // The contact names of the current project's customer (fetched each time).
    KzDataSet &ContactList();

    // ---- loading
    // The list of the kind the user may see and every detail list empty
    // with its fields.
    void InitDataEx(TManagerType ManagerType);
    // The lists of the window's current page for the current project.
    void GetDetailData();
    // Posts (and so saves) pending edits of the editable detail lists.
    void UpdateDetailData();

    // ---- checks
    // A task row: a name, and an end not before the start when both are given.
    void CheckTask(KzDataSet &DataSet);
    // The lookup buttons of the dialogs and the window's grids: the key is
    // the sender's name when it begins with "BE_", else LookupKey.
    void EditLookup(QObject *Sender, const QString &LookupKey);
    // The field a lookup key writes, and whether it is the sender's dataset
    // (project keys) or the module's own detail dataset; empty when none.
    struct LookupTarget
    {
        QString fieldName;
        KzDataSet *dataSet = nullptr; // null: the sender's dataset
    };
    LookupTarget lookupTarget(const QString &LookupKey);

    // ---- actions
    void ViewDetail();
    void NewProject();
    void EditProject();
    void DeleteProject();
    void ConvertChance();
    void ConvertProject();
    void ConvertAfterSale();
    void AddScheduler();

    void NewProject_Contact();
    void EditProject_Contact();
    void DeleteProject_Contact();
    void ViewProject_Contact();
    void NewProject_Member();
    void EditProject_Member();
    void DeleteProject_Member();
    void NewProject_Task();
    void EditProject_Task();
    void DeleteProject_Task();
    void NewProject_Competitor();
    void EditProject_Competitor();
    void DeleteProject_Competitor();

    void New_Project_Active();
    void Edit_Project_Active();
    void Delete_Project_Active();
    void Project_Active_Done();
    void NewSalesForecast();
    void EditSalesForecast();
    void DeleteSalesForecast();
    void NewDocument();
    void ViewDocument();
    void DeleteDocument();
    void NewExpense();
    void EditExpense();
    void DeleteExpense();

    // ---- the record states and the keys the next save deletes
    TProjectState FProjectState = psDeleteProject;
    TProject_ContactState FProject_ContactState = psDeleteProject_Contact;
    TProject_MemberState FProject_MemberState = psDeleteProject_Member;
    TProject_ActiveState FProject_ActiveState = psDeleteProject_Active;
    TProject_TaskState FProject_TaskState = psDeleteProject_Task;
    TSalesForecastState FSalesForecastState = psDeleteSalesForecast;
    TProject_CompetitorState FProject_CompetitorState = psDeleteProject_Competitor;
    QString DeleteProject_ID;
    QString DeleteProject_Contact_ID;
    QString DeleteProject_Member_ID;
    QString DeleteProject_Active_ID;
    QString DeleteProject_Task_ID;
    QString DeleteSalesForecast_ID;
    QString DeleteProject_Competitor_ID;
    QString EditProject_Active_ID;

    // ---- the module's own
    // "ProjectDataSet", "Project_ActiveDataSet", "SalesForecastDataSet",
    // "ProjectDocumentDataSet", "ExpenseDataSet" (the lists others mirror into).
    KzDataSet *FindDataSet(const QString &Name) override;
    // While another module mirrors a row in, the list sources stay detached
    // and the project and activity saves stand aside.
    void BeginSyncActive() override;
    void EndSyncActive() override;
    bool SyncActive() const { return FSyncActive; }

    // Asks a delete question (tests stand in); empty: QueryMessage.
    std::function<bool(const QString &question)> Ask;
    // Opens the lookup list over a field (tests stand in); empty: TLookupForm.
    std::function<void(KzField *field)> LookupListOpener;
    // Lets the user pick the field's value from its own lookup list.
    void OpenLookupList(KzField *field);
    // EditLookup as the dialogs take it.
    KzEditLookupHandler editLookupHandler();

    // What a page loads: its lists, each by its query and the where-parameter
    // naming the project (the activity lists also by their done flag).
    struct DetailLoad
    {
        TProjectTabSheetType tab;
        KzDataSet TProjectManagerDMForm::*dataSet;
        KzDataSource *TProjectManagerDMForm::*source;
        const char *query;
        const char *keyParam;
        bool withDone;
    };
    static const QList<DetailLoad> &detailLoads();

private:
    // Every detail list with its fields and no rows.
    void InitDetailDataSets();
    void createDataSources();
    void connectEvents();
    void connectProjectEvents();
    void connectContactEvents();
    void connectMemberEvents();
    void connectTaskEvents();
    void connectCompetitorEvents();
    void connectSalesForecastEvents();
    void connectActiveEvents();
    void connectDocumentEvents();
    void Timer1Timer();
    void restartTimer1();
    QString logName(const char *kindWord) const;
    QString question(const char *key) const;
    bool askYes(const char *key) const;

    void ProjectDataSetAfterPost(KzDataSet &DataSet);
    void SalesForecastDataSetAfterPost(KzDataSet &DataSet);
    void Project_ActiveDataSetAfterPost(KzDataSet &DataSet);
    void appendActiveLink(const QString &Cust_Active_ID);
    void convertTo(TManagerType target);
    bool storedExpenseReviewed(const QString &Expense_ID);

    // Throws away what a list holds unsaved (before a new row).
    static void dropUnsavedChanges(KzDataSet &DataSet);
    // Another row of the row's project has its name (the row's own key
    // excluded); reads the kind's list query into TempDataSet.
    bool hasDuplicate(const char *query, const QString &nameField, const QString &keyField, KzDataSet &DataSet);
    // The save of a posted contact, member, task or competitor row by its
    // state (the states of every kind share the ordinals 0 delete, 1 insert,
    // 2 edit, 3 nothing pending).
    template <class State>
    void saveRow(KzDataSet &DataSet, State &state, QString &deleteKey, const char *table, const char *key,
                 const char *logWord);
    // Asks the kind's question and deletes the current row of the first
    // dataset by `removeAndSave`; a failure puts every dataset back as it
    // was (the row listed, nothing pending) and `nothingPending` resets the
    // kind's state before the error passes on.
    void deleteRow(const QList<KzDataSet *> &DataSets, const char *questionKey, QString &deleteKey,
                   const char *keyField, const std::function<void()> &removeAndSave,
                   const std::function<void()> &nothingPending);

    TManagerType FManagerType = mtChance;
    IProjectManagerWindow *m_pm = nullptr;
    QPointer<QObject> m_pmLife;
    bool m_pmTracked = false;
    bool FCanGetDetail = false;
    bool FSyncActive = false;
};

/*
 * Loads and holds the data of one project window: the project list of a kind and the detail lists
 * of its pages. InitDataEx fills the list and gives the detail lists their fields; later,
 * restarting a one-shot timer leads to GetDetailData, which loads the lists of the page the window
 * shows. The table in detailLoads drives both the empty loads and the real ones. The window is
 * reached through the interface stored by setPM, and without it no details load. Data sources
 * stand between data sets and grids, and are detached while data is swapped.
 */
#include "client/pipeline/ProjectManagerDM.h"

#include <QScopeGuard>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

namespace {

const QString kProjectManagerDMProject_ID = QStringLiteral("Project_ID");

// The names of one kind: its key in the module registry, the start of its log names and the ending
// of its text keys.
struct KindRow
{
    const char *registryName;
    const char *logPrefix;
    const char *textSuffix;
};

// The rows are indexed by the enum's number, so their order must follow TManagerType. A value
// outside 0 to 2 falls back to the first row: 5 would give the chance_ names.
const KindRow &kindRow(TManagerType type)
{
    static const KindRow rows[] = {
        {"ProductManagerDMFormChance", "chance_", "_Chance"},
        {"ProductManagerDMFormProject", "project_", "_Project"},
        {"ProductManagerDMFormSaleAfter", "saleafter_", "_SaleAfter"},
    };
    const int index = int(type);
    return rows[index >= 0 && index <= 2 ? index : 0];
}

} // namespace

// Which lists a page loads, by which query and key (the loads of a page run
// in this order).
const QList<TProjectManagerDMForm::DetailLoad> &TProjectManagerDMForm::detailLoads()
{
    using DM = TProjectManagerDMForm;
    // The open and done activity pages name the same two data sets and differ in the tab and in
    // the done value sent, so loading one page replaces the rows of the other. The last member of
    // an entry says whether that done value is sent at all. The string before it is the query's
    // key parameter, which is not Project_ID everywhere.
    static const QList<DetailLoad> loads = {
        {ptsContact, &DM::Project_ContactDataSet, &DM::Project_ContactDataSource, "ProjectManagerDM_GetProject_Contact",
         "Project_ID", false},
        {ptsActive, &DM::Project_ActiveDataSet, &DM::Project_ActiveDataSource, "ProjectManagerDM_GetProject_Active",
         "Active_Sign", true},
        {ptsActive, &DM::Project_Active_ListDataSet, &DM::Project_Active_ListDataSource,
         "ProjectManagerDM_GetProject_Active_List", "Active_Sign", false},
        {ptsActived, &DM::Project_ActiveDataSet, &DM::Project_ActiveDataSource, "ProjectManagerDM_GetProject_Active",
         "Active_Sign", true},
        {ptsActived, &DM::Project_Active_ListDataSet, &DM::Project_Active_ListDataSource,
         "ProjectManagerDM_GetProject_Active_List", "Active_Sign", false},
        {ptsMember, &DM::Project_MemberDataSet, &DM::Project_MemberDataSource, "ProjectManagerDM_GetProject_Member",
         "Project_ID", false},
        {ptsTask, &DM::Project_TaskDataSet, &DM::Project_TaskDataSource, "ProjectManagerDM_GetProject_Task",
         "Project_ID", false},
        {ptsCompetitor, &DM::Project_CompetitorDataSet, &DM::Project_CompetitorDataSource,
         "ProjectManagerDM_GetProject_Competitor", "Project_ID", false},
        {ptsProduct, &DM::SalesForecastDataSet, &DM::SalesForecastDataSource, "ProjectManagerDM_GetSalesForecast",
         "Project_ID", false},
        {ptsProduct, &DM::Project_SalesDataSet, &DM::Project_SalesDataSource, "ProjectManagerDM_GetProject_Sales",
         "Project_ID", false},
        {ptsDocument, &DM::ProjectDocumentDataSet, &DM::ProjectDocumentDataSource, "ProjectManager_GetDocument",
         "Project_Document_List.Project_ID", false},
        {ptsExpense, &DM::ExpenseDataSet, &DM::ExpenseDataSource, "ProjectManagerDM_GetProject_Expense", "Project_ID",
         false},
    };
    return loads;
}

// ---------------------------------------------------------------- stand-in dialogs

void KzProjectDetailDialogsStandIn::ShowProject_ContactEdit(KzDataSet &DataSet, TManagerType ManagerType,
                                                            KzEditLookupHandler)
{
    // The call is recorded with the kind's number, then the data set's changes are discarded, so
    // no edit is carried out here. The lookup handler is not used; the other dialogs below work
    // the same way.
    calls << QStringLiteral("ShowProject_ContactEdit %1").arg(int(ManagerType));
    kzDiscardChanges(DataSet);
}

void KzProjectDetailDialogsStandIn::ShowProject_MemberEdit(KzDataSet &DataSet, TManagerType ManagerType,
                                                           KzEditLookupHandler)
{
    calls << QStringLiteral("ShowProject_MemberEdit %1").arg(int(ManagerType));
    kzDiscardChanges(DataSet);
}

void KzProjectDetailDialogsStandIn::ShowProject_TaskEdit(KzDataSet &DataSet, TManagerType ManagerType,
                                                         KzEditLookupHandler, std::function<void(KzDataSet &)>)
{
    calls << QStringLiteral("ShowProject_TaskEdit %1").arg(int(ManagerType));
    kzDiscardChanges(DataSet);
}

void KzProjectDetailDialogsStandIn::ShowProject_CompetitorEdit(KzDataSet &DataSet, KzEditLookupHandler)
{
    calls << QStringLiteral("ShowProject_CompetitorEdit");
    kzDiscardChanges(DataSet);
}

// ---------------------------------------------------------------- the module

TProjectManagerDMForm::TProjectManagerDMForm(TManagerType ManagerType, QObject *owner)
    : TDM_RootForm(owner), FManagerType(ManagerType)
{
    // The object name is the registry name that Instance looks the module up by.
    setObjectName(RegistryName(ManagerType));
    // The sources must exist before the event hooks are connected and before a window binds its
    // grids to them.
    createDataSources();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1DelayMs);
    // One shot per start: each timeout means one detail load, and the next needs restartTimer1.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connectEvents();
}

TProjectManagerDMForm::~TProjectManagerDMForm() = default;

QString TProjectManagerDMForm::RegistryName(TManagerType ManagerType)
{
    return QString::fromLatin1(kindRow(ManagerType).registryName);
}

QString TProjectManagerDMForm::LogPrefix(TManagerType ManagerType)
{
    return QString::fromLatin1(kindRow(ManagerType).logPrefix);
}

QString TProjectManagerDMForm::TextSuffix(TManagerType ManagerType)
{
    return QString::fromLatin1(kindRow(ManagerType).textSuffix);
}

TProjectManagerDMForm *TProjectManagerDMForm::Instance(TManagerType ManagerType)
{
    // Null before the client module exists. The cast below also gives null if the module held
    // under that name is of another class, so callers must test the result.
    if (!DM_ClientForm)
        return nullptr;
    return dynamic_cast<TProjectManagerDMForm *>(DM_ClientForm->GetDataModule(
        RegistryName(ManagerType), [ManagerType] { return new TProjectManagerDMForm(ManagerType); }));
}

// Gives each list its name, its source and its owner name. The names matter beyond debugging,
// since FindDataSet compares them.
void TProjectManagerDMForm::createDataSources()
{
    const std::pair<KzDataSet *, KzDataSource **> pairs[] = {
        {&ProjectDataSet, &ProjectDataSource},
        {&Project_ContactDataSet, &Project_ContactDataSource},
        {&Project_MemberDataSet, &Project_MemberDataSource},
        {&Project_ActiveDataSet, &Project_ActiveDataSource},
        {&Project_Active_ListDataSet, &Project_Active_ListDataSource},
        {&Project_TaskDataSet, &Project_TaskDataSource},
        {&SalesForecastDataSet, &SalesForecastDataSource},
        {&Project_SalesDataSet, &Project_SalesDataSource},
        {&Project_CompetitorDataSet, &Project_CompetitorDataSource},
        {&ProjectDocumentDataSet, &ProjectDocumentDataSource},
        {&ExpenseDataSet, &ExpenseDataSource},
    };
    // Runs parallel to pairs: entry n names pair n, so a list added to one must be added at the
    // same place in the other. Expense, for example, yields ExpenseDataSet and ExpenseDataSource.
    const char *const names[] = {
        "Project",      "Project_Contact", "Project_Member", "Project_Active",     "Project_Active_List",
        "Project_Task", "SalesForecast",   "Project_Sales",  "Project_Competitor", "ProjectDocument",
        "Expense"};
    int i = 0;
    for (const auto &[dataSet, source] : pairs) {
        const QString name = QString::fromLatin1(names[i++]);
        dataSet->setName(name + QStringLiteral("DataSet"));
        *source = new KzDataSource(dataSet, this);
        (*source)->setObjectName(name + QStringLiteral("DataSource"));
    }
    // These two get a name but no data source, so they are not in the pairs above.
    ContactDataSet.setName(QStringLiteral("ContactDataSet"));
    TempDataSet.setName(QStringLiteral("TempDataSet"));
    // The module's component name: the activity dialog tells a project's
    // activity (a customer's calendar entry) by it.
    for (KzDataSet *dataSet :
         {&ProjectDataSet, &Project_ContactDataSet, &Project_MemberDataSet, &Project_ActiveDataSet,
          &Project_Active_ListDataSet, &Project_TaskDataSet, &SalesForecastDataSet, &Project_SalesDataSet,
          &Project_CompetitorDataSet, &ProjectDocumentDataSet, &ExpenseDataSet, &ContactDataSet, &TempDataSet})
        dataSet->setOwnerName(QStringLiteral("ProjectManagerDMForm"));
}

void TProjectManagerDMForm::connectEvents()
{
    connectProjectEvents();
    connectContactEvents();
    connectMemberEvents();
    connectTaskEvents();
    connectCompetitorEvents();
    connectSalesForecastEvents();
    connectActiveEvents();
    connectDocumentEvents();
}

void TProjectManagerDMForm::setPM(IProjectManagerWindow *window)
{
    m_pm = window;
    // The interface is not itself a QObject, so this casts across to the window's QObject side. A
    // window without one, or a null window, leaves m_pmTracked false.
    m_pmLife = dynamic_cast<QObject *>(window);
    m_pmTracked = m_pmLife != nullptr;
}

// Setting the same value again does nothing. A change in either direction restarts the timer; when
// it fires after switching off, GetDetailData leaves a list with rows alone but still clears the
// page of an empty one.
void TProjectManagerDMForm::setCanGetDetail(bool value)
{
    if (FCanGetDetail == value)
        return;
    FCanGetDetail = value;
    restartTimer1();
}

// Starts the full delay afresh, so several calls in quick succession end in a single load after
// the last one.
void TProjectManagerDMForm::restartTimer1()
{
    Timer1->stop();
    Timer1->start();
}

void TProjectManagerDMForm::InitDataEx(TManagerType ManagerType)
{
    FManagerType = ManagerType;
    ProjectDataSet.DisableControls();
    // The guard turns the controls on again however the function is left, an exception included.
    // It runs at the very end, so the detail lists are also prepared while the list's controls are
    // off.
    const auto enable = qScopeGuard([this] { ProjectDataSet.EnableControls(); });
    // The kind is appended last to both the parameters and the values, which keeps the two lists
    // in step.
    ProjectDataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("ProjectManagerDM_GetProjectList"), {}, {},
                                   TDM_ClientForm::DataScopeParams() + QStringLiteral(",&Project_Type"),
                                   DM_ClientForm->DataScopeValues() << int(ManagerType)));
    // The filter repeats the kind on the client side: Project_Type=1 for kind number 1. A row
    // whose type is changed or added locally to another kind thus drops out of view.
    ProjectDataSet.setFilter(QStringLiteral("Project_Type=%1").arg(int(ManagerType)));
    ProjectDataSet.setFiltered(true);
    InitDetailDataSets();
}

void TProjectManagerDMForm::InitDetailDataSets()
{
    // A key no project has: each detail list gets its fields and no rows.
    const QString none = NewGUIDText();
    // The activity lists stand in the table twice, once for each activity page, so lists already
    // filled are skipped to save a second request.
    QList<KzDataSet *> done;
    for (const DetailLoad &load : detailLoads()) {
        KzDataSet *dataSet = &(this->*load.dataSet);
        if (done.contains(dataSet))
            continue;
        done << dataSet;
        dataSet->setData(
            DM_DataAccessForm->GetData(QString::fromLatin1(load.query), {QString::fromLatin1(load.keyParam)}, {none}));
    }
}

void TProjectManagerDMForm::GetDetailData()
{
    // Switched off, loading stops here only if there are projects. With an empty project list the
    // code goes on, so that the page can be cleared.
    if (!FCanGetDetail && kzHasRows(ProjectDataSet))
        return;
    IProjectManagerWindow *pm = PM();
    if (!pm)
        return;
    const TProjectTabSheetType tab = pm->GetTabSheetType();
    if (!kzHasRows(ProjectDataSet)) {
        // No project: no rows of an earlier one may stay on the page.
        for (const DetailLoad &load : detailLoads())
            if (load.tab == tab)
                (this->*load.dataSet).Close();
        return;
    }
    const QString id = kzFieldText(ProjectDataSet, kProjectManagerDMProject_ID);
    // The window is first told ptsContact whatever the page, and hears of an activity page again
    // at the end, once both activity lists are loaded.
    pm->BindActiveViews(ptsContact);
    for (const DetailLoad &load : detailLoads()) {
        if (load.tab != tab)
            continue;
        KzDataSet &dataSet = this->*load.dataSet;
        KzDataSource *source = this->*load.source;
        QVariantList params{QString::fromLatin1(load.keyParam)};
        QVariantList values{id};
        // The done page sends true and the open page false, as the second parameter after the
        // project's key. Names and values must be added in the same order.
        if (load.withDone) {
            params << QStringLiteral("Cust_Active_Done");
            values << (tab == ptsActived);
        }
        // With the source detached, what is bound to it does not follow the refill. The guard
        // attaches the data set again even if the request throws.
        source->setDataSet(nullptr);
        const auto attach = qScopeGuard([source, &dataSet] { source->setDataSet(&dataSet); });
        dataSet.setData(DM_DataAccessForm->GetData(QString::fromLatin1(load.query), params, values));
    }
    if (tab == ptsActive || tab == ptsActived)
        pm->BindActiveViews(tab);
}

// Posts edits still pending on the detail pages. The project list is not among them, so its own
// edits have to be posted elsewhere. Active is tested first, as a closed list has nothing to post.
void TProjectManagerDMForm::UpdateDetailData()
{
    KzDataSet *const editable[] = {&Project_ContactDataSet, &Project_MemberDataSet, &Project_ActiveDataSet,
                                   &Project_TaskDataSet,    &SalesForecastDataSet,  &Project_CompetitorDataSet};
    for (KzDataSet *dataSet : editable)
        if (dataSet->Active() && kzEditing(*dataSet))
            dataSet->Post();
}

void TProjectManagerDMForm::Timer1Timer()
{
    Timer1->stop();
    GetDetailData();
    // The window is asked for again after the load, and it is told even when GetDetailData
    // returned early, so DetailDataLoaded does not prove that new rows arrived.
    if (IProjectManagerWindow *pm = PM())
        pm->DetailDataLoaded(pm->GetTabSheetType());
}

// Matches the full component name without regard to case: expensedataset finds ExpenseDataSet.
// Lists outside these five give null, as Project_TaskDataSet does, so callers must test the
// result.
KzDataSet *TProjectManagerDMForm::FindDataSet(const QString &Name)
{
    KzDataSet *const mirrored[] = {&ProjectDataSet, &Project_ActiveDataSet, &SalesForecastDataSet,
                                   &ProjectDocumentDataSet, &ExpenseDataSet};
    for (KzDataSet *dataSet : mirrored)
        if (Name.compare(dataSet->Name(), Qt::CaseInsensitive) == 0)
            return dataSet;
    return nullptr;
}

// Detaches four sources so that bound views stay still while the lists are changed. EndSyncActive
// must follow, or the project list's source keeps no data set. The flag is a plain bool, so nested
// pairs end at the first EndSyncActive.
void TProjectManagerDMForm::BeginSyncActive()
{
    FSyncActive = true;
    ProjectDataSource->setDataSet(nullptr);
    Project_ActiveDataSource->setDataSet(nullptr);
    SalesForecastDataSource->setDataSet(nullptr);
    ProjectDocumentDataSource->setDataSet(nullptr);
}

void TProjectManagerDMForm::EndSyncActive()
{
    FSyncActive = false;
    ProjectDataSource->setDataSet(&ProjectDataSet);
    Project_ActiveDataSource->setDataSet(&Project_ActiveDataSet);
    SalesForecastDataSource->setDataSet(&SalesForecastDataSet);
    ProjectDocumentDataSource->setDataSet(&ProjectDocumentDataSet);
}

// For a project window the word Contact gives project_Contact.
QString TProjectManagerDMForm::logName(const char *kindWord) const
{
    return LogPrefix(FManagerType) + QString::fromLatin1(kindWord);
}

// The suffix goes on before the text is looked up, so each question needs one text per kind.
QString TProjectManagerDMForm::question(const char *key) const
{
    return kzUiText(QString::fromLatin1(key) + TextSuffix(FManagerType));
}

bool TProjectManagerDMForm::askYes(const char *key) const
{
    const QString text = question(key);
    // An Ask callback, when set, replaces the message box and its answer is returned as it is.
    // Otherwise any reply but Yes counts as no.
    if (Ask)
        return Ask(text);
    return QueryMessage(text) == KzClientMessages::Yes;
}

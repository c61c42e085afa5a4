/*
 * Owns the customer module's datasets and the data sources that connect them to the grids, and
 * loads the customer list, the saved tree entries and the values under the tree's group nodes. The
 * constructor wires everything up and then fetches a first list, so the module holds data before a
 * window asks for it. List requests meet in loadCustomerList, which detaches the grid and silences
 * the scroll handler while rows are replaced, then calls the handler once. Mirror runs bracket
 * their changes with BeginSyncActive and EndSyncActive, which share the FSyncActive flag.
 */
#include "client/customers/CustomerManagerDM.h"

#include <QAction>
#include <QDialog>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <exception>
#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/customers/CustomerPresets.h"
#include "client/customers/CustomerTreeNode.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzProgressWindows.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

// Serves both as the lookup key when the entries are read and as the FieldName of newly written
// rows, so the rows stored by one start are found by the next.
const QString kGroupInfo = QStringLiteral("Customer_GroupInfo");

// Gives the query presets the same "left=right" line form as the group list, with the key on both
// sides: a key K becomes "K=K".
QStringList keyEqualsKey(const QStringList &keys)
{
    QStringList lines;
    for (const QString &key : keys)
        lines << key + u'=' + key;
    return lines;
}

} // namespace

// InitData has to come last: it loads a customer list, which detaches and reattaches
// CustomerDataSource and may call the AfterScroll handler, so the sources, timers, handlers and
// flags must be in place by then.
TCustomerManagerDMForm::TCustomerManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    createDataSources();
    createTimers();
    createCommands();
    connectDetailLoadingEvents();
    connectSavingEvents();
    connectActivityEvents();
    // The activity editor tells whose activities it edits by the owner's name.
    Cust_ActiveDataSet.setOwnerName(QString::fromLatin1(RegistryName));
    CanGetDetail = false;
    FSyncActive = false;
    InitData();
}

TCustomerManagerDMForm::~TCustomerManagerDMForm()
{
    // The data sources go before the datasets they show.
    CustomerDataSet.AfterScroll = nullptr;
}

void TCustomerManagerDMForm::createDataSources()
{
    // The module is the QObject parent of each source and so deletes it. The object name repeats
    // the member name, so a source can also be found by name; keep the two in step.
    const auto source = [this](KzDataSet &ds, const char *name) {
        auto *s = new KzDataSource(&ds, this);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };
    CustomerDataSource = source(CustomerDataSet, "CustomerDataSource");
    ContactSource = source(ContactDataSet, "ContactSource");
    Cust_ActiveDataSource = source(Cust_ActiveDataSet, "Cust_ActiveDataSource");
    Cust_Active_ListDataSource = source(Cust_Active_ListDataSet, "Cust_Active_ListDataSource");
    ProjectDataSource = source(ProjectDataSet, "ProjectDataSource");
    SalesForecastDataSource = source(SalesForecastDataSet, "SalesForecastDataSource");
    DocumentDataSource = source(DocumentDataSet, "DocumentDataSource");
    ShareDataSource = source(ShareDataSet, "ShareDataSource");
    MoveDataSource = source(MoveDataSet, "MoveDataSource");
    SaleDataSource = source(SaleDataSet, "SaleDataSource");
    ContractDataSource = source(ContractDataSet, "ContractDataSource");
    ExpenseDataSource = source(ExpenseDataSet, "ExpenseDataSource");
    QuoteDataSource = source(QuoteDataSet, "QuoteDataSource");
    ConsignmentDataSource = source(ConsignmentDataSet, "ConsignmentDataSource");
    SalebackDataSource = source(SalebackDataSet, "SalebackDataSource");
}

void TCustomerManagerDMForm::createTimers()
{
    // Single-shot timers that are only prepared here, not started. Starting one that is already
    // running begins its interval again, so a quick burst of starts ends in one timeout.
    const auto timer = [this](const char *name) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(DetailDelayMs);
        t->setSingleShot(true);
        return t;
    };
    CustomerTimer = timer("CustomerTimer");
    DetailTimer = timer("DetailTimer");
    connect(CustomerTimer, &QTimer::timeout, this, &TCustomerManagerDMForm::CustomerTimerTimer);
    connect(DetailTimer, &QTimer::timeout, this, &TCustomerManagerDMForm::DetailTimerTimer);
}

QAction *TCustomerManagerDMForm::Action(const QString &name) const
{
    return m_commands.find(name);
}

// During a mirror run the detail grids are let go of their datasets, so that
// the change neither repaints them row by row nor reloads details; the
// activity and project events stay quiet while FSyncActive is set.
void TCustomerManagerDMForm::BeginSyncActive()
{
    // Set before the sources are detached, so that a handler reacting to the detaching already
    // sees the flag.
    FSyncActive = true;
    for (KzDataSource *source : {Cust_ActiveDataSource, ProjectDataSource, DocumentDataSource, SalesForecastDataSource,
                                 ContractDataSource, SaleDataSource})
        source->setDataSet(nullptr);
}

// Must follow each BeginSyncActive, also when the work in between fails, or the six sources stay
// without a dataset. The sources listed here and there have to match. The flag is a plain bool and
// does not count, so with nested pairs the first call here already ends the quiet period.
void TCustomerManagerDMForm::EndSyncActive()
{
    FSyncActive = false;
    Cust_ActiveDataSource->setDataSet(&Cust_ActiveDataSet);
    ProjectDataSource->setDataSet(&ProjectDataSet);
    DocumentDataSource->setDataSet(&DocumentDataSet);
    SalesForecastDataSource->setDataSet(&SalesForecastDataSet);
    ContractDataSource->setDataSet(&ContractDataSet);
    SaleDataSource->setDataSet(&SaleDataSet);
}

// ---------------------------------------------------------------- start-up

QStringList TCustomerManagerDMForm::defaultMyGroupList()
{
    // Each line has a text key on the left and the customer field it groups by on the right. The
    // sides are not always alike: CustomerForm_Country stands for Cust_Country.
    QStringList lines = {
        QStringLiteral("CustomerForm_Department=Department"),   QStringLiteral("CustomerForm_Cust_Rate=Cust_Rate"),
        QStringLiteral("CustomerForm_Cust_Habit=Cust_Habit"),   QStringLiteral("CustomerForm_Cust_Type=Cust_Type"),
        QStringLiteral("CustomerForm_Cust_Source=Cust_Source"), QStringLiteral("CustomerForm_Cust_Trade=Cust_Trade"),
        QStringLiteral("CustomerForm_Cust_Region=Cust_Region"), QStringLiteral("CustomerForm_Cust_Credit=Cust_Credit"),
        QStringLiteral("CustomerForm_Country=Cust_Country"),    QStringLiteral("CustomerForm_Province=Cust_Province"),
        QStringLiteral("CustomerForm_City=Cust_City"),
    };
    // arg() replaces both %1 marks at once, so i = 3 gives
    // "CustomerForm_Cust_Select3=Cust_Select3". With the eleven lines above this makes 17 entries.
    for (int i = 1; i <= 6; ++i)
        lines << QStringLiteral("CustomerForm_Cust_Select%1=Cust_Select%1").arg(i);
    return lines;
}

QStringList TCustomerManagerDMForm::defaultMyQueryList()
{
    return keyEqualsKey(kzMyQueryPresetKeys());
}

QStringList TCustomerManagerDMForm::defaultSystemQueryList()
{
    return keyEqualsKey(kzSystemQueryPresetKeys());
}

// The three lists are created first because storeDefaultTreeEntries writes through their pointers.
// The customer list is fetched last.
void TCustomerManagerDMForm::InitData()
{
    MyGroupList = std::make_unique<QStringList>();
    MyQueryList = std::make_unique<QStringList>();
    SystemQueryList = std::make_unique<QStringList>();
    NewCustomerItemRecord = false;
    NewContactItemRecord = false;
    NewDetailItemRecord = false;

    ensureSchedulerDataModule();
    loadSearchTemplates();
    storeDefaultTreeEntries();

    // The user's own and shared customers due to be contacted today.
    KzCustomerPreset today;
    // The preset is worked out for the date DM_ClientForm reports, and its parameter names and
    // values then go through the same path as any other standard list.
    kzCustomerPreset(QStringLiteral("CustomerManagerForm_DayContact"), DM_ClientForm->GetDate(), &today);
    GetCustomerList(KzCustomerListKind::Standard, today.where.Params, today.where.ParamValues);
}

void TCustomerManagerDMForm::ensureSchedulerDataModule()
{
    // Activities are shared with the calendar, so its module must exist.
    const KzSchedulerServices::MakeDataModuleFn &make = KzSchedulerServices::makeDataModule();
    // Called for its effect of getting the module in place; the result is not used. If no factory
    // has been registered, a plain TDM_RootForm is supplied under the same module name.
    DM_ClientForm->GetDataModule(
        QString::fromLatin1(KzSchedulerServices::DataModuleName),
        make ? make : [] { return new TDM_RootForm(nullptr); });
}

void TCustomerManagerDMForm::loadSearchTemplates()
{
    // The user ID travels as a quoted literal in the second pair of names and values; the first
    // pair stays empty.
    SearchTemplateDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("SearchCenterDM_SearchTemplate"), {}, {},
                                                             QStringLiteral("&FieldValue"),
                                                             {kzQuotedLiteral(DM_ClientForm->User_ID())}));
}

void TCustomerManagerDMForm::storeDefaultTreeEntries()
{
    *MyGroupList = defaultMyGroupList();
    *MyQueryList = defaultMyQueryList();
    *SystemQueryList = defaultSystemQueryList();

    // The member lists above hold the built-in defaults whether or not rows are stored; this query
    // only decides whether the defaults must be written as well.
    CustomerGroupDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("DM_DataAccess_GetCustomField"),
                                                            {QStringLiteral("FieldName")}, {kGroupInfo}));
    // All or nothing: a single existing row is enough to keep the defaults from being added.
    if (CustomerGroupDataSet.IsEmpty()) {
        const QList<QPair<QString, const QStringList *>> rows = {
            {QStringLiteral("MyGroup"), MyGroupList.get()},
            {QStringLiteral("MyQuery"), MyQueryList.get()},
            {QStringLiteral("SystemQuery"), SystemQueryList.get()},
        };
        for (const auto &[value, lines] : rows) {
            CustomerGroupDataSet.Append();
            // The client makes the key itself, since UpdateData below identifies rows by
            // Lookup_ID.
            CustomerGroupDataSet.FieldByName(QStringLiteral("Lookup_ID")).setValue(NewGUIDText());
            CustomerGroupDataSet.FieldByName(QStringLiteral("FieldName")).setValue(kGroupInfo);
            CustomerGroupDataSet.FieldByName(QStringLiteral("FieldValue")).setValue(value);
            // A whole list is kept in one field, one "left=right" entry per line.
            CustomerGroupDataSet.FieldByName(QStringLiteral("Entry")).setValue(lines->join(u'\n'));
            CustomerGroupDataSet.Post();
        }
    }
    // Sends nothing when the rows were there already.
    DM_DataAccessForm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&CustomerGroupDataSet},
                                  QString());
}

// ---------------------------------------------------------------- lists

KzCustomerListScope TCustomerManagerDMForm::listScope() const
{
    // Put together anew for each request, so a list follows the user, rights and hide setting in
    // force when it is asked for.
    return {DM_ClientForm->User_ID(), DM_ClientForm->Right_Module_ID(), DM_DataAccessForm->HideCustomerList()};
}

void TCustomerManagerDMForm::GetCustomerList(KzCustomerListKind kind, const QVariantList &Params,
                                             const QVariantList &ParamValues)
{
    loadCustomerList(kzCustomerListRequest(kind, Params, ParamValues, listScope()));
}

void TCustomerManagerDMForm::GetCustomerByCust_ID(const QString &Cust_ID)
{
    // The text is passed on unchanged as one single value, so a comma-separated run of quoted IDs
    // still counts as one parameter.
    GetCustomerList(KzCustomerListKind::SearchTemplate, {QStringLiteral("Cust_ID")}, {Cust_ID});
}

void TCustomerManagerDMForm::GetCustomerListByDate(bool AllVisible, const QString &DateField)
{
    loadCustomerList(kzCustomerListByDateRequest(AllVisible, DateField, DM_ClientForm->GetDate(), listScope()));
}

// The caller owns the hint and decides how long it lives; loadCustomerList drops it as soon as the
// fetch has ended.
std::unique_ptr<QObject> TCustomerManagerDMForm::ShowSearchHint()
{
    return kzPopUpProgress(kzUiText(QStringLiteral("SearchCenterForm_Hint")));
}

// Replaces the rows of the customer list. Handler, filter state and data source are saved or
// detached first and put back afterwards, whether the fetch succeeds or throws, so a failed search
// does not leave the grid disconnected.
void TCustomerManagerDMForm::loadCustomerList(const KzCustomerListRequest &request)
{
    // Neither the grid nor the detail loading may react while the rows are
    // replaced.
    const KzDataSetEvent afterScroll = CustomerDataSet.AfterScroll;
    const bool filtered = CustomerDataSet.Filtered();
    CustomerDataSet.AfterScroll = nullptr;
    CustomerDataSet.setFiltered(false);
    CustomerDataSource->setDataSet(nullptr);

    // The very first list, at start-up, loads before any window shows.
    std::unique_ptr<QObject> hint;
    // The exception is held back instead of passing straight through, so that the restoring steps
    // below run first; it is rethrown after them.
    std::exception_ptr failure;
    try {
        if (CustomerDataSet.Active())
            hint = ShowSearchHint();
        CustomerDataSet.setData(request.fetch(*DM_DataAccessForm));
    } catch (...) {
        failure = std::current_exception();
    }

    hint.reset();
    // A first load that fails can leave the dataset closed, and then there is no row to move to.
    if (CustomerDataSet.Active()) {
        CustomerDataSet.setFiltered(filtered);
        CustomerDataSet.First();
    }
    // Reattached only after the filter and the move to the first row, so the grid meets the list
    // in its final state.
    CustomerDataSource->setDataSet(&CustomerDataSet);
    // Put back after First(), which therefore ran without it. The explicit call at the end makes
    // up for that, so details load once for the new current row; after a failure the rethrow comes
    // before that call.
    CustomerDataSet.AfterScroll = afterScroll;
    if (failure)
        std::rethrow_exception(failure);
    if (CustomerDataSet.AfterScroll)
        CustomerDataSet.AfterScroll(CustomerDataSet);
}

// ---------------------------------------------------------------- tree

QString TCustomerManagerDMForm::groupLookupList(const QString &FieldName, bool Country_City_Touch)
{
    // The linked country, province and city lists keep their own rows.
    if (Country_City_Touch) {
        // Only province and city are redirected, in any letter case: with the option on,
        // "cust_city" gives "Cust_City_1". Cust_Country and all other fields are looked up under
        // their own name.
        if (FieldName.compare(QLatin1String("Cust_Province"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Cust_Province_1");
        if (FieldName.compare(QLatin1String("Cust_City"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Cust_City_1");
    }
    return FieldName;
}

// Rebuilds the value nodes below one group of the tree from the current lookup rows. Without a
// tree, without a matching group, or with a group not marked as expanded, it does nothing.
void TCustomerManagerDMForm::FillTreeNodeByFieldName(const QString &FieldName)
{
    if (!CustomerTree)
        return;
    QTreeWidgetItem *groupNode = nullptr;
    // Walks the whole tree, since a group can sit at any depth. The parent must be the tntMyGroup
    // node, because value nodes carry the same field name as their group and could match
    // otherwise. Unlike in groupLookupList, letter case counts here.
    for (QTreeWidgetItemIterator it(CustomerTree); *it; ++it) {
        const TCustomerTypeInfo *data = kzCustomerNodeData(*it);
        const TCustomerTypeInfo *parentData = kzCustomerNodeData((*it)->parent());
        if (data && parentData && parentData->TreeNodeType == tntMyGroup && data->CustomerType_TypeName == FieldName) {
            groupNode = *it;
            break;
        }
    }
    if (!groupNode || !kzCustomerNodeData(groupNode)->CustomerType_Expanded)
        return;

    // The values are read before the old children go, so a failed read
    // leaves the node as it was.
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    // Fills the LookupDataSet of DM_ClientForm, which is read below; another lookup made in
    // between could replace the rows.
    DM_ClientForm->GetLookupdata(groupLookupList(FieldName, options && options->Country_City_Touch));
    // takeChildren only unhooks the nodes, so they must be deleted here. Pointers to the old value
    // nodes are invalid from this point on.
    qDeleteAll(groupNode->takeChildren());
    KzDataSet &rows = DM_ClientForm->LookupDataSet;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString value = rows.FieldByName(QStringLiteral("FieldValue")).AsString();
        // The node keeps the real field name, not the redirected one: values read from Cust_City_1
        // still become nodes for Cust_City. The value serves as both caption and data.
        groupNode->addChild(new TCustomerTreeNode(value, tntEndPoint, FieldName, value, true));
    }
    kzSortCustomerTreeChildren(groupNode);
}

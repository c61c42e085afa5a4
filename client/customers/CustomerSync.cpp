// Mirroring of changed records into the other open modules. The module that
// saved a change calls one of the Sync operations here; each changes the
// record's row in every open list of that kind, in place and unlogged, so the
// partners' own pending changes stay theirs and none of their saving events
// runs for a change that is already saved.
#include "client/customers/CustomerManagerDM.h"

#include <QTimer>

#include <exception>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/faces/KzMainWindowServices.h"
#include "common/dataset/KzField.h"

namespace {

// The registry names of the partner modules.
const QString kChance = QStringLiteral("ProductManagerDMFormChance");
const QString kProject = QStringLiteral("ProductManagerDMFormProject");
const QString kSaleAfter = QStringLiteral("ProductManagerDMFormSaleAfter");
const QString kMarket = QStringLiteral("MarketManagerDMForm");
const QString kContract = QStringLiteral("ContractManagerDMForm");
const QString kExpense = QStringLiteral("ExpenseManagerDMForm");
const QString kSales = QStringLiteral("SalesManagerDMForm");
const QString kProvide = QStringLiteral("ProvideManagerDMForm");

using Targets = QList<TCustomerManagerDMForm::SyncTarget>;

// The same list in each of the three project modules.
Targets inProjectModules(const QString &dataSet)
{
    // The three modules are told apart only by registry name; each resolves the same dataset name
    // through its own FindDataSet. inProjectModules("ExpenseDataSet") therefore yields three
    // targets that lead to three separate lists.
    return {{kChance, dataSet}, {kProject, dataSet}, {kSaleAfter, dataSet}};
}

// Lists that only show records created in their own window: a record made
// elsewhere is not added to them.
bool takesNoMirroredInserts(const QString &targetName)
{
    // Asked only in the usInserted branch of SyncRow, so changes and deletions still reach these
    // lists. Case is ignored here as in FindDataSet, so a target name that finds its list also
    // matches its entry here.
    static const QStringList names = {QStringLiteral("Project_ActiveDataSet"), QStringLiteral("MarketActiveList"),
                                      QStringLiteral("ProjectDocumentDataSet"),
                                      QStringLiteral("ContractDocumentDataSet")};
    return names.contains(targetName, Qt::CaseInsensitive);
}

// Activities created in the calendar stay out of the module lists.
bool isCalendarSource(const KzDataSet &source)
{
    return source.Name().compare(QLatin1String("SchedulerDataSet"), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList TCustomerManagerDMForm::SyncPartnerModules()
{
    // kProvide stands here although no target list names it: SyncExpense restarts a timer in that
    // module instead of changing its rows.
    return {kChance, kProject, kSaleAfter, kMarket, kContract, kExpense, kSales, kProvide};
}

// ---------------------------------------------------------------- targets

QList<TCustomerManagerDMForm::SyncTarget> TCustomerManagerDMForm::SyncActiveTargets()
{
    // An empty module name means this module itself; syncToTargets then skips the registry lookup.
    // The result is six targets: the own list, three project lists, the market list and the
    // contract list.
    return Targets{{QString(), QStringLiteral("Cust_ActiveDataSet")}}
    + inProjectModules(QStringLiteral("Project_ActiveDataSet"))
        + Targets{{kMarket, QStringLiteral("MarketActiveList")}, {kContract, QStringLiteral("Contract_ActiveDataSet")}};
}

QList<TCustomerManagerDMForm::SyncTarget> TCustomerManagerDMForm::SyncProjectTargets()
{
    // All four targets carry the same dataset name. The saving list is still recognised among
    // them, because SyncDataSet compares addresses and not names.
    return Targets{{QString(), QStringLiteral("ProjectDataSet")}} + inProjectModules(QStringLiteral("ProjectDataSet"));
}

QList<TCustomerManagerDMForm::SyncTarget> TCustomerManagerDMForm::SyncSalesForecastTargets()
{
    return Targets{{QString(), QStringLiteral("SalesForecastDataSet")}}
    + inProjectModules(QStringLiteral("SalesForecastDataSet"));
}

QList<TCustomerManagerDMForm::SyncTarget> TCustomerManagerDMForm::SyncDocumentTargets()
{
    // Four of these five targets are named in takesNoMirroredInserts, so a new document can only
    // be appended to this module's DocumentDataSet, while a change or a deletion is passed to all
    // five.
    return Targets{{QString(), QStringLiteral("DocumentDataSet")}}
    + inProjectModules(QStringLiteral("ProjectDocumentDataSet"))
        + Targets{{kContract, QStringLiteral("ContractDocumentDataSet")}};
}

QList<TCustomerManagerDMForm::SyncTarget> TCustomerManagerDMForm::SyncExpenseTargets()
{
    return Targets{{QString(), QStringLiteral("ExpenseDataSet")}} + inProjectModules(QStringLiteral("ExpenseDataSet"))
        + Targets{{kExpense, QStringLiteral("ExpenseDataSet")}};
}

QList<TCustomerManagerDMForm::SyncTarget> TCustomerManagerDMForm::SyncContractTargets()
{
    return Targets{{QString(), QStringLiteral("ContractDataSet")}, {kContract, QStringLiteral("ContractDataSet")}};
}

QList<TCustomerManagerDMForm::SyncTarget> TCustomerManagerDMForm::SyncSaleTargets()
{
    // The same kind of row lives under three dataset names. The caller of SyncSale picks the key
    // field for all of them, and SyncRow passes over a list that lacks that field.
    return Targets{{QString(), QStringLiteral("SaleDataSet")},
                   {kContract, QStringLiteral("ContractSaleDataSet")},
                   {kSales, QStringLiteral("Sale_OrderDataSet")}};
}

// Finds a dataset of this module by name, ignoring case, and returns null for an unknown name,
// which SyncRow accepts as nothing to do. The pointer refers to a member of this object and is
// valid only as long as the module. A dataset missing from this table cannot be reached by a sync
// target, even when a target list names it.
KzDataSet *TCustomerManagerDMForm::FindDataSet(const QString &Name)
{
    // Not static, since the table holds the addresses of this instance's members.
    const std::pair<const char *, KzDataSet *> dataSets[] = {
        {"CustomerDataSet", &CustomerDataSet},
        {"ContactDataSet", &ContactDataSet},
        {"Cust_ActiveDataSet", &Cust_ActiveDataSet},
        {"Cust_Active_ListDataSet", &Cust_Active_ListDataSet},
        {"ProjectDataSet", &ProjectDataSet},
        {"SalesForecastDataSet", &SalesForecastDataSet},
        {"DocumentDataSet", &DocumentDataSet},
        {"ShareDataSet", &ShareDataSet},
        {"MoveDataSet", &MoveDataSet},
        {"SaleDataSet", &SaleDataSet},
        {"ContractDataSet", &ContractDataSet},
        {"ExpenseDataSet", &ExpenseDataSet},
        {"QuoteDataSet", &QuoteDataSet},
        {"ConsignmentDataSet", &ConsignmentDataSet},
        {"SalebackDataSet", &SalebackDataSet},
        {"SearchTemplateDataSet", &SearchTemplateDataSet},
        {"CustomerGroupDataSet", &CustomerGroupDataSet},
        {"TempDataSet", &TempDataSet},
    };
    for (const auto &[name, dataSet] : dataSets)
        if (Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return dataSet;
    return nullptr;
}

// ---------------------------------------------------------------- operations

void TCustomerManagerDMForm::SyncActive(const QString &Active_ID, KzDataSet &Source, TUpdateStatus SyncType)
{
    // Example: an activity inserted with MarketActiveList as its source. That list is skipped as
    // the source and the three Project_ActiveDataSet lists refuse inserts, which leaves
    // Cust_ActiveDataSet and Contract_ActiveDataSet to receive the row if they are open and not
    // being edited.
    syncToTargets(QStringLiteral("Cust_Active_ID"), Active_ID, Source, SyncType, SyncActiveTargets());
}

void TCustomerManagerDMForm::SyncProject(const QString &Project_ID, KzDataSet &Source, TUpdateStatus SyncType)
{
    syncToTargets(QStringLiteral("Project_ID"), Project_ID, Source, SyncType, SyncProjectTargets());
}

void TCustomerManagerDMForm::SyncSalesForecast(const QString &SalesForecast_ID, KzDataSet &Source,
                                               TUpdateStatus SyncType)
{
    syncToTargets(QStringLiteral("SalesForecast_ID"), SalesForecast_ID, Source, SyncType, SyncSalesForecastTargets());
}

void TCustomerManagerDMForm::SyncDocument(const QString &DocumentField, const QString &Document_ID, KzDataSet &Source,
                                          TUpdateStatus SyncType)
{
    // The key field comes from the caller and is used both to read the source row and to find the
    // row in each target, so it must exist in the source as well.
    syncToTargets(DocumentField, Document_ID, Source, SyncType, SyncDocumentTargets());
}

void TCustomerManagerDMForm::SyncExpense(const QString &, const QString &Expense_ID, KzDataSet &Source,
                                         TUpdateStatus SyncType)
{
    // Every expense list is keyed by Expense_ID, whatever field the caller names.
    syncToTargets(QStringLiteral("Expense_ID"), Expense_ID, Source, SyncType, SyncExpenseTargets());
    // The supplier window reloads its lists on its own timer.
    if (KzMainWindowServices::Exited() || !DM_ClientForm)
        return;
    // Starting a QTimer that already runs begins its interval anew, so several expenses saved in
    // quick succession postpone the reload instead of each causing one.
    if (TDM_RootForm *provide = DM_ClientForm->GetDataModule(kProvide))
        if (auto *timer = provide->findChild<QTimer *>(QStringLiteral("Timer1")))
            timer->start();
}

void TCustomerManagerDMForm::SyncContract(const QString &ContractField, const QString &Contract_ID, KzDataSet &Source,
                                          TUpdateStatus SyncType)
{
    syncToTargets(ContractField, Contract_ID, Source, SyncType, SyncContractTargets());
}

void TCustomerManagerDMForm::SyncSale(const QString &SaleField, const QString &Sale_ID, KzDataSet &Source,
                                      TUpdateStatus SyncType)
{
    syncToTargets(SaleField, Sale_ID, Source, SyncType, SyncSaleTargets());
}

// Common path of the Sync operations: reads the source row once, then offers it to each target in
// list order. A deletion needs the key alone, so its row stays empty; for a change or an insert an
// empty row makes SyncRow do nothing.
void TCustomerManagerDMForm::syncToTargets(const QString &KeyField, const QString &KeyValue, KzDataSet &Source,
                                           TUpdateStatus SyncType, const QList<SyncTarget> &Targets)
{
    if (KzMainWindowServices::Exited())
        return;
    // The source's row of the key, wherever its cursor stands; read once for
    // every target.
    const QVariantMap sourceRow = SyncType == usDeleted ? QVariantMap() : Source.ValuesByKey(KeyField, KeyValue);
    for (const SyncTarget &target : Targets) {
        TDM_RootForm *module = this;
        if (!target.Module.isEmpty())
            module = DM_ClientForm ? DM_ClientForm->GetDataModule(target.Module) : nullptr;
        if (!module)
            continue; // the partner's window was never opened
        // The cast yields null for a module that does not implement ISyncActive, and SyncDataSet
        // then leaves that module's list alone.
        SyncDataSet(KeyField, KeyValue, SyncType, module->FindDataSet(target.DataSet), target.DataSet, Source,
                    sourceRow, dynamic_cast<ISyncActive *>(module));
    }
}

void TCustomerManagerDMForm::SyncDataSet(const QString &KeyField, const QString &KeyValue, TUpdateStatus SyncType,
                                         KzDataSet *Target, const QString &TargetName, KzDataSet &Source,
                                         const QVariantMap &SourceRow, ISyncActive *Partner)
{
    // The source list already holds the change, so it is never its own target.
    if (!Partner || Target == &Source)
        return;
    // The partner is told before its rows move and again afterwards, so it can tell a mirrored
    // change from one made in its own window. The begin call stands before the guard, so the end
    // call is made only after a begin that succeeded.
    Partner->BeginSyncActive();
    {
        // The inner block ends the guard's life right after SyncRow, and the end call is made even
        // when SyncRow throws.
        const KzRestoreOnExit onExit([&] { Partner->EndSyncActive(); });
        SyncRow(Target, TargetName, KeyField, KeyValue, SyncType, Source, SourceRow);
    }
}

void TCustomerManagerDMForm::SyncRow(KzDataSet *Target, const QString &TargetName, const QString &KeyField,
                                     const QString &KeyValue, TUpdateStatus SyncType, KzDataSet &Source,
                                     const QVariantMap &SourceRow)
{
    // Each of these means there is no row to change: the list is unknown to the module, not
    // loaded, or has no such key column.
    if (KzMainWindowServices::Exited() || !Target || !Target->Active() || !Target->FindField(KeyField))
        return;
    // A row being typed in the partner's window is not overwritten; the
    // partner shows the saved change at its next load.
    if (Target->State() != KzDataSetState::Browse)
        return;
    switch (SyncType) {
    case usModified:
        // Without a source row there are no values to write, and the target keeps what it shows.
        if (!SourceRow.isEmpty())
            Target->ModifyUnloggedByKey(KeyField, KeyValue, SourceRow);
        break;
    case usInserted:
        if (isCalendarSource(Source) || takesNoMirroredInserts(TargetName))
            return;
        // The partner may have loaded the record from the server already; appending it again would
        // list it twice.
        if (SourceRow.isEmpty() || Target->ContainsKey(KeyField, KeyValue))
            return;
        Target->AppendUnloggedKeepingCurrent(SourceRow);
        // An activity created in another module for a customer of this list.
        if (TargetName.compare(QLatin1String("Cust_ActiveDataSet"), Qt::CaseInsensitive) == 0)
            TouchCustomerLastTime(SourceRow.value(QStringLiteral("Cust_ID")).toString());
        break;
    case usDeleted: Target->DeleteUnloggedByKey(KeyField, KeyValue); break;
    // Any other status, such as an unmodified row, changes nothing.
    default: break;
    }
}

// Sets a customer's last contact date to today after an activity was appended to this module's
// activity list. A customer in the loaded list is changed on screen only; any other customer is
// fetched, stamped and saved to the Customers table.
void TCustomerManagerDMForm::TouchCustomerLastTime(const QString &Cust_ID)
{
    if (Cust_ID.isEmpty())
        return;
    const QDate today = DM_ClientForm->GetDate();
    const QString lastTime = QStringLiteral("Cust_LastTime");
    if (CustomerDataSet.ContainsKey(QStringLiteral("Cust_ID"), Cust_ID)) {
        // Display only: the module that created the activity saves the date.
        // A customer row being typed keeps its typing.
        if (CustomerDataSet.State() == KzDataSetState::Browse && CustomerDataSet.FindField(lastTime))
            CustomerDataSet.ModifyUnloggedByKey(QStringLiteral("Cust_ID"), Cust_ID, {{lastTime, today}});
        // Returns even when the row was not changed because the list is being edited: a listed
        // customer never takes the saving path below.
        return;
    }
    // TempDataSet is a shared scratch member, also reachable through FindDataSet, so nothing kept
    // in it outlasts this call.
    TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetCustomer"),
                                                   {QStringLiteral("Cust_ID")}, {Cust_ID}));
    // No such customer came back, so there is nothing to stamp.
    if (TempDataSet.IsEmpty())
        return;
    TempDataSet.Edit();
    TempDataSet.FieldByName(lastTime).setValue(today);
    // The edit has to be posted first, because UpdateData is given the dataset and not the new
    // value.
    TempDataSet.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {&TempDataSet}, QString());
}

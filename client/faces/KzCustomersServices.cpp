/*
 * Stands in for the customer module by noting calls: nearly every method builds a line with
 * callLine from its name and its text or number arguments and appends it to calls, so the list
 * shows what was asked and in which order. Dataset and field arguments are left out of the lines.
 * The two editor methods also cancel the caller's pending row, and the search template methods
 * work on a dataset owned here, which is made at its first request.
 */
#include "client/faces/KzCustomersServices.h"

#include "common/dataset/KzDataSet.h"

namespace {

// Joins the name and the arguments with single spaces: "SyncActive" with 12 and 2 gives
// "SyncActive 12 2". Without arguments no space follows the name, but one empty argument still
// leaves a trailing space. Values are not quoted, so a name containing spaces cannot be told from
// several arguments.
QString callLine(const char *name, const QStringList &args = {})
{
    const QString head = QString::fromLatin1(name);
    return args.isEmpty() ? head : head + QLatin1Char(' ') + args.join(QLatin1Char(' '));
}

QString number(int value)
{
    return QString::number(value);
}

// Closed without saving: the row the editor was opened on is dropped.
void cancelRow(KzDataSet &DataSet)
{
    // A row in any other state has nothing pending, so the dataset is left alone.
    if (DataSet.State() == KzDataSetState::Insert || DataSet.State() == KzDataSetState::Edit)
        DataSet.Cancel();
}

} // namespace

// Answers false, as if the user chose nothing, and leaves the caller's fields as they were; they
// may be null, since they are never read.
bool KzCustomersServicesStandIn::SelectCustomer(KzField *, KzField *)
{
    calls.append(callLine("SelectCustomer"));
    return false;
}

// Unlike Cancel in the real picker, this leaves the contact fields uncleared.
bool KzCustomersServicesStandIn::SelectContact(KzField *, KzField *, KzField *, KzField *)
{
    calls.append(callLine("SelectContact"));
    return false;
}

void KzCustomersServicesStandIn::ShowContactEditor(KzDataSet &ContactDataSet, KzPartyKind Kind,
                                                   const QString &ParentName, bool NewContact)
{
    // The kind is written by its position in KzPartyKind and the flag as 1 or 0: a new contact of
    // channel Acme gives "ShowContactEditor 1 Acme 1". The line is kept before the row is
    // cancelled, so it stands ahead of any calls that the dataset's own events make from the
    // cancel.
    calls.append(callLine("ShowContactEditor", {number(int(Kind)), ParentName, number(NewContact)}));
    cancelRow(ContactDataSet);
}

void KzCustomersServicesStandIn::ShowActivityEditor(KzDataSet &ActiveDataSet, const QString &Cust_ID, int Active_Type)
{
    calls.append(callLine("ShowActivityEditor", {Cust_ID, number(Active_Type)}));
    cancelRow(ActiveDataSet);
}

void KzCustomersServicesStandIn::ShowCustomerByCust_ID(const QString &Cust_ID)
{
    calls.append(callLine("ShowCustomerByCust_ID", {Cust_ID}));
}

void KzCustomersServicesStandIn::ShowCustomerByCustName(const QString &CustName)
{
    calls.append(callLine("ShowCustomerByCustName", {CustName}));
}

void KzCustomersServicesStandIn::ShowCustomerByFieldName(const QString &FieldName, const QString &Value)
{
    calls.append(callLine("ShowCustomerByFieldName", {FieldName, Value}));
}

void KzCustomersServicesStandIn::SyncActive(const QString &Active_ID, KzDataSet &, TUpdateStatus SyncType)
{
    // The status is written as its number, so a deleted row 12 gives "SyncActive 12 3"; the source
    // row is not read.
    calls.append(callLine("SyncActive", {Active_ID, number(SyncType)}));
}

void KzCustomersServicesStandIn::SyncProject(const QString &Project_ID, KzDataSet &, TUpdateStatus SyncType)
{
    calls.append(callLine("SyncProject", {Project_ID, number(SyncType)}));
}

void KzCustomersServicesStandIn::SyncSalesForecast(const QString &SalesForecast_ID, KzDataSet &, TUpdateStatus SyncType)
{
    calls.append(callLine("SyncSalesForecast", {SalesForecast_ID, number(SyncType)}));
}

void KzCustomersServicesStandIn::SyncDocument(const QString &DocumentField, const QString &Document_ID, KzDataSet &,
                                              TUpdateStatus SyncType)
{
    calls.append(callLine("SyncDocument", {DocumentField, Document_ID, number(SyncType)}));
}

void KzCustomersServicesStandIn::SyncExpense(const QString &ExpenseField, const QString &Expense_ID, KzDataSet &,
                                             TUpdateStatus SyncType)
{
    calls.append(callLine("SyncExpense", {ExpenseField, Expense_ID, number(SyncType)}));
}

void KzCustomersServicesStandIn::SyncContract(const QString &ContractField, const QString &Contract_ID, KzDataSet &,
                                              TUpdateStatus SyncType)
{
    calls.append(callLine("SyncContract", {ContractField, Contract_ID, number(SyncType)}));
}

void KzCustomersServicesStandIn::SyncSale(const QString &SaleField, const QString &Sale_ID, KzDataSet &,
                                          TUpdateStatus SyncType)
{
    calls.append(callLine("SyncSale", {SaleField, Sale_ID, number(SyncType)}));
}

void KzCustomersServicesStandIn::UpdateCust_LastTime(const QString &Cust_ID)
{
    calls.append(callLine("UpdateCust_LastTime", {Cust_ID}));
}

void KzCustomersServicesStandIn::CheckProject(KzDataSet &)
{
    calls.append(callLine("CheckProject"));
}

void KzCustomersServicesStandIn::ConvertSaleByQuoteID(const QString &Quote_ID, const QString &LogName, int SaleType)
{
    calls.append(callLine("ConvertSaleByQuoteID", {Quote_ID, LogName, number(SaleType)}));
}

void KzCustomersServicesStandIn::DeleteQuoteByID(KzDataSet &, const QString &LogName)
{
    calls.append(callLine("DeleteQuoteByID", {LogName}));
}

void KzCustomersServicesStandIn::ShowShareDialog(KzPartyKind Kind, const QStringList &Ids)
{
    // Each ID becomes an argument of its own: suppliers 5 and 9 give "ShowShareDialog 2 5 9", and
    // an empty list leaves just the kind.
    calls.append(callLine("ShowShareDialog", QStringList{number(int(Kind))} + Ids));
}

void KzCustomersServicesStandIn::ShowAssignDialog(KzPartyKind Kind, const QString &Ids)
{
    // Ids is one text already separated by commas, so 5 and 9 stay together: "ShowAssignDialog 2
    // 5,9".
    calls.append(callLine("ShowAssignDialog", {number(int(Kind)), Ids}));
}

void KzCustomersServicesStandIn::ShowGroupsDialog(TGroupType Kind, IKzGroupTreeHost &)
{
    calls.append(callLine("ShowGroupsDialog", {number(Kind)}));
}

// Defined here, where KzDataSet is complete: the header only declares that class, and the
// unique_ptr member needs its full type to delete it.
KzCustomersServicesStandIn::KzCustomersServicesStandIn() = default;
KzCustomersServicesStandIn::~KzCustomersServicesStandIn() = default;

KzDataSet &KzCustomersServicesStandIn::SearchTemplateDataSet()
{
    // A dataset already placed in templates is kept; otherwise an empty one is made, and later
    // requests get the same one. The reference holds only until templates is reset or replaced.
    // This request leaves no line in calls.
    if (!templates)
        templates = std::make_unique<KzDataSet>();
    return *templates;
}

void KzCustomersServicesStandIn::SaveSearchTemplates()
{
    calls.append(callLine("SaveSearchTemplates"));
    // The line is kept even when there is nothing to merge: the dataset may not have been asked
    // for yet, or may not be active.
    if (templates && templates->Active())
        templates->MergeChangeLog();
}

void KzCustomersServicesStandIn::InitSelectTemplate()
{
    calls.append(callLine("InitSelectTemplate"));
}

void KzCustomersServicesStandIn::DeleteCustomerByID(const QString &Cust_ID)
{
    calls.append(callLine("DeleteCustomerByID", {Cust_ID}));
}

void KzCustomersServicesStandIn::RecordPlayEx(const QString &Shorthand_Record_ID)
{
    calls.append(callLine("RecordPlayEx", {Shorthand_Record_ID}));
}

void KzCustomersServicesStandIn::RecordSaveEx(const QString &Shorthand_Record_ID)
{
    calls.append(callLine("RecordSaveEx", {Shorthand_Record_ID}));
}

void KzCustomersServicesStandIn::RecordStopEx()
{
    calls.append(callLine("RecordStopEx"));
}

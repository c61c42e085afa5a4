// Saving, numbering and deleting customers and contacts: the dataset events
// of CustomerDataSet and ContactDataSet and the commands that start them.
#include <QTreeWidget>

#include <exception>
#include <utility>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDatabaseFailure.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzTextLengths.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerTreeNode.h"
#include "client/kit/KzModuleDialogs.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kCustomerNO = QStringLiteral("CustomerNO");

// A name is stored without surrounding blanks, so that "甲公司 " and "甲公司"
// are one name to the checks as to the user.
void trimText(KzDataSet &ds, const QString &name)
{
    KzField *f = ds.FindField(name);
    if (!f || f->IsNull())
        return;
    const QString text = f->AsString();
    const QString trimmed = text.trimmed();
    if (trimmed != text)
        f->setValue(trimmed);
}

// A query of the catalogue answers at least one row.
bool anyRow(const QString &QueryName, const KzWhereParams &where)
{
    return !DM_DataAccessForm->GetData(QueryName, where.Params, where.ParamValues).rows.isEmpty();
}

// Inside the save's unit the number is claimed: the series stays locked
// until the unit ends, so two clients saving at once never share one.
QString nextCustomerNumber()
{
    if (DM_DataAccessForm->InWork())
        return DM_ClientForm->ClaimSerialNO(kCustomerNO);
    return DM_ClientForm->GetNextSerialNO(kCustomerNO);
}

} // namespace

void TCustomerManagerDMForm::connectSavingEvents()
{
    const auto bind = [this](void (TCustomerManagerDMForm::*handler)(KzDataSet &)) {
        return [this, handler](KzDataSet &ds) { (this->*handler)(ds); };
    };
    CustomerDataSet.AfterInsert = bind(&TCustomerManagerDMForm::CustomerDataSetAfterInsert);
    CustomerDataSet.AfterEdit = bind(&TCustomerManagerDMForm::CustomerDataSetAfterEdit);
    CustomerDataSet.BeforePost = bind(&TCustomerManagerDMForm::CustomerDataSetBeforePost);
    CustomerDataSet.AfterPost = bind(&TCustomerManagerDMForm::CustomerDataSetAfterPost);
    CustomerDataSet.AfterDelete = bind(&TCustomerManagerDMForm::CustomerDataSetAfterDelete);
    ContactDataSet.AfterInsert = bind(&TCustomerManagerDMForm::ContactDataSetAfterInsert);
    ContactDataSet.AfterEdit = bind(&TCustomerManagerDMForm::ContactDataSetAfterEdit);
    ContactDataSet.BeforePost = bind(&TCustomerManagerDMForm::ContactDataSetBeforePost);
    ContactDataSet.AfterPost = bind(&TCustomerManagerDMForm::ContactDataSetAfterPost);
    ContactDataSet.AfterDelete = bind(&TCustomerManagerDMForm::ContactDataSetAfterDelete);
}

// ---------------------------------------------------------------- customers

void TCustomerManagerDMForm::CustomerDataSetAfterInsert(KzDataSet &DataSet)
{
    FCustomerState = csInsertCustomer;
    if (DataSet.FieldByName(QStringLiteral("Cust_ID")).IsNull()) {
        DataSet.FieldByName(QStringLiteral("Cust_ID")).setValue(NewGUIDText());
        kzSetIfPresent(DataSet, QStringLiteral("User_ID"), DM_ClientForm->User_ID());
        kzSetIfPresent(DataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
        kzSetIfPresent(DataSet, QStringLiteral("Department"), DM_ClientForm->Department());
        kzSetIfPresent(DataSet, QStringLiteral("Cust_Integral"), 0);
    }
    kzSetIfPresent(DataSet, QStringLiteral("Cust_Class"), 0);
    kzSetIfPresent(DataSet, QStringLiteral("Cust_RegTime"), DM_ClientForm->GetDate());
    for (int i = 1; i <= 24; ++i)
        kzSetIfPresent(DataSet, QStringLiteral("Cust_Demand%1").arg(i), false);
    FillNewCustomerByTreeNode();
}

void TCustomerManagerDMForm::FillNewCustomerByTreeNode()
{
    const TCustomerTypeInfo *node = CustomerTree ? kzCustomerNodeData(CustomerTree->currentItem()) : nullptr;
    if (!node)
        return;
    const QString &typeName = node->CustomerType_TypeName;
    // A group value: the value of a group field. Query lines are end nodes
    // too, with an empty name, and fall through to the date presets.
    if (node->TreeNodeType == tntEndPoint && !typeName.isEmpty() && !node->CustomerType_Name.isEmpty()
        && typeName != QLatin1String("Expanded")) {
        kzSetIfPresent(CustomerDataSet, typeName, node->CustomerType_Name);
        return;
    }
    // A customer made under a date query falls into it.
    static const QList<QPair<QStringList, QString>> datePresets = {
        {{QStringLiteral("CustomerManagerForm_DayContacted")}, QStringLiteral("Cust_LastTime")},
        {{QStringLiteral("CustomerManagerForm_DayContact"), QStringLiteral("CustomerManagerForm_WeekContact"),
          QStringLiteral("CustomerManagerForm_MonthContact")},
         QStringLiteral("Cust_NextTime")},
        {{QStringLiteral("CustomerManagerForm_DayReg"), QStringLiteral("CustomerManagerForm_WeekReg"),
          QStringLiteral("CustomerManagerForm_MonthReg")},
         QStringLiteral("Cust_RegTime")},
    };
    for (const auto &[keys, field] : datePresets) {
        if (keys.contains(typeName)) {
            kzSetIfPresent(CustomerDataSet, field, DM_ClientForm->GetDate());
            return;
        }
    }
}

void TCustomerManagerDMForm::CustomerDataSetAfterEdit(KzDataSet &DataSet)
{
    // A new row whose save failed is saved again as the new row it still is.
    FCustomerState = DataSet.UpdateStatus() == KzUpdateStatus::Inserted ? csInsertCustomer : csEditCustomer;
}

void TCustomerManagerDMForm::CustomerDataSetAfterDelete(KzDataSet &)
{
    FCustomerState = csDeleteCustomer;
}

QString TCustomerManagerDMForm::GetCust_SerialNO()
{
    return nextCustomerNumber();
}

void TCustomerManagerDMForm::CheckCustomerData()
{
    checkCustomerRow(kzFieldText(CustomerDataSet, "Cust_SerialNO"));
}

void TCustomerManagerDMForm::checkCustomerRow(const QString &serialNO)
{
    kzCheckCustomerRow(CustomerDataSet, serialNO);
}

void kzCheckCustomerRow(KzDataSet &ds, const QString &serialNO)
{
    kzCheckTextLengths(ds);
    const QString name = kzFieldText(ds, "Cust_Name");
    if (name.isEmpty())
        throw KzError(kzUiText(QStringLiteral("CustomerEdit_EmptyCustName")));
    const QString id = kzFieldText(ds, "Cust_ID");
    // Inside the save's unit the name is checked under its lock row, held
    // until the unit ends: another client saving the same name waits and
    // then finds it.
    if (DM_DataAccessForm->InWork())
        kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), QStringLiteral("Cust_Name"), name);
    const auto existed = [&id](const QString &field, const QString &value) {
        KzWhereParams where;
        where.add(field, value);
        where.add(QStringLiteral("Cust_ID<>"), id);
        return anyRow(QStringLiteral("CustomerManagerDM_CustomerExisted"), where);
    };
    if (existed(QStringLiteral("Cust_Name"), name))
        throw KzError(kzUiText(QStringLiteral("CustomerForm_CustomerIsExisted")));
    if (!serialNO.isEmpty() && existed(QStringLiteral("Cust_SerialNO"), serialNO))
        throw KzError(kzUiText(QStringLiteral("CustomerForm_Cust_SerialNOIsExisted")));
}

QVariant kzNumberCustomerRow(KzDataSet &DataSet)
{
    trimText(DataSet, QStringLiteral("Cust_Name"));
    KzField &serialNO = DataSet.FieldByName(QStringLiteral("Cust_SerialNO"));
    const QVariant numberBefore = serialNO.Value();
    const auto next = [] { return nextCustomerNumber(); };
    if (DataSet.State() == KzDataSetState::Insert || DataSet.UpdateStatus() == KzUpdateStatus::Inserted) {
        const TSystemOptions *options = DM_ClientForm->SystemOptions();
        if ((options && options->AutoCreateCust_SerialNO) || serialNO.AsString().isEmpty()) {
            serialNO.setValue(next());
        } else {
            // A typed number takes the series' lock too and is refused when
            // any customer holds it.
            DM_ClientForm->ClaimSerialNO(kCustomerNO, serialNO.AsString(),
                                         kzUiText(QStringLiteral("CustomerForm_Cust_SerialNOIsExisted")));
        }
    } else if (serialNO.AsString().trimmed().isEmpty()) {
        serialNO.setValue(next());
    }
    return numberBefore;
}

void TCustomerManagerDMForm::CustomerDataSetBeforePost(KzDataSet &DataSet)
{
    SavingScope saving(*this);
    // A post that failed after its BeforePost left its unit here.
    m_customerSaveWork.reset();

    trimText(DataSet, QStringLiteral("Cust_Name"));
    CheckDetailData();
    auto work = std::make_shared<KzUnitOfWork>(*DM_DataAccessForm);
    // A contact still being typed is saved (or refused) with the customer.
    if (kzEditing(ContactDataSet))
        ContactDataSet.Post();

    const QVariant numberBefore = kzNumberCustomerRow(DataSet);
    const KzField &serialNO = DataSet.FieldByName(QStringLiteral("Cust_SerialNO"));
    if (serialNO.AsString() != numberBefore.toString())
        giveBackNumberOnRollback(kzFieldText(DataSet, "Cust_ID"), numberBefore);
    CheckCustomerData();

    m_customerSaveWork = std::move(work);
    TempFilterFieldName = FilterFieldName;
    FilterFieldName.clear();
}

void TCustomerManagerDMForm::giveBackNumberOnRollback(const QString &Cust_ID, const QVariant &numberBefore)
{
    // The number claimed in a unit that rolls back is free again: the row
    // must not keep it, or the next save would claim it a second time.
    kzGiveBackCustomerNumber(CustomerDataSet, Cust_ID, numberBefore);
}

void kzGiveBackCustomerNumber(KzDataSet &ds, const QString &Cust_ID, const QVariant &numberBefore)
{
    DM_DataAccessForm->whenRolledBack([&ds, Cust_ID, numberBefore] {
        if (kzEditing(ds) && kzFieldText(ds, "Cust_ID") == Cust_ID)
            ds.FieldByName(QStringLiteral("Cust_SerialNO")).setValue(numberBefore);
        else if (ds.Active())
            ds.RewriteByKey(QStringLiteral("Cust_ID"), Cust_ID, {{QStringLiteral("Cust_SerialNO"), numberBefore}});
    });
}

void TCustomerManagerDMForm::saveCustomerRow()
{
    // Normally BeforePost opened the unit; a row posted without it gets one.
    std::shared_ptr<KzUnitOfWork> work = std::move(m_customerSaveWork);
    if (!work)
        work = std::make_shared<KzUnitOfWork>(*DM_DataAccessForm);
    QString triedNumber;
    try {
        const KzRestoreOnFailure rollBack([&] {
            // The number the save tried, before the rollback gives it back.
            triedNumber = kzFieldText(CustomerDataSet, "Cust_SerialNO");
            work.reset();
        });
        // The number is the one unique value of a customer besides its key.
        kzSaveWithExistsText(
            [this] {
                DM_DataAccessForm->UpdateData(QStringLiteral("Customers,Contact"), QStringLiteral("Cust_ID,Contact_ID"),
                                              {&CustomerDataSet, &ContactDataSet}, QString());
            },
            QStringLiteral("CustomerForm_Cust_SerialNOIsExisted"));
        work->commit();
    } catch (const KzError &) {
        // Another client saved the same name or number meanwhile: the
        // database refused the row, and the check now tells which.
        checkCustomerRow(triedNumber);
        throw;
    }
}

void TCustomerManagerDMForm::CustomerDataSetAfterPost(KzDataSet &DataSet)
{
    SavingScope saving(*this);
    const QString id = kzFieldText(DataSet, "Cust_ID");
    std::exception_ptr failure;
    try {
        const bool named = !kzFieldText(DataSet, "Cust_Name").isEmpty();
        if (FCustomerState == csInsertCustomer && named) {
            saveCustomerRow();
            NewCustomerItemRecord = false;
            if (DataSet.AfterScroll)
                DataSet.AfterScroll(DataSet);
            DM_ClientForm->StockServices().UpdateCust_Rate(id);
        } else if (FCustomerState == csEditCustomer && named) {
            saveCustomerRow();
            DM_ClientForm->StockServices().UpdateCust_Rate(id);
        } else if (FCustomerState == csDeleteCustomer && !FDeletedCust_ID.isEmpty()) {
            const QString deleted = std::exchange(FDeletedCust_ID, QString());
            deleteCustomerRecords(deleted);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_customerSaveWork.reset();

    // Also after a failed save: the window's filter applies anew and the
    // customer saved stays current.
    FilterFieldName = TempFilterFieldName;
    if (DataSet.Filtered()) {
        DataSet.setFiltered(false);
        DataSet.setFiltered(true);
        if (!id.isEmpty() && kzHasRows(DataSet))
            DataSet.Locate(QStringLiteral("Cust_ID"), id);
    }
    FCustomerState = csCustomerNull;
    if (failure)
        std::rethrow_exception(failure);
}

void TCustomerManagerDMForm::deleteCustomerRecords(const QString &Cust_ID)
{
    const QVariantList id{kzQuotedLiteral(Cust_ID)};
    KzUnitOfWork work(*DM_DataAccessForm);
    // The customer's orders and returns are held, in the order reviews lock
    // them (the document, then the party), before their review flags are
    // counted: a review still open elsewhere is waited for and counted, and
    // none can commit between the count and the deletion.
    const KzDataPacket documents = DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetOrderKeys"), {}, {},
                                                              QStringLiteral("&Cust_ID"), id);
    for (const KzRow &row : documents.rows)
        DM_DataAccessForm->GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                                   QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                                   {row.at(0), row.at(1), kzQuotedLiteral(row.at(2).toString())});
    DM_DataAccessForm->GetData(QStringLiteral("SalesManagerDM_LockCustomer"), {}, {}, QStringLiteral("&Cust_ID"), id);
    const KzDataPacket reviewed = DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_ReviewedOrderCount"), {},
                                                             {}, QStringLiteral("&Cust_ID"), id);
    if (!reviewed.rows.isEmpty() && reviewed.rows.first().first().toLongLong() > 0)
        throw KzError(kzUiText(QStringLiteral("CustomerManagerDM_ReviewedOrdersNoDelete")));
    DM_DataAccessForm->ExecSQL(QStringLiteral("CustomerManagerDM_DeleteCustomer"), {}, {}, QStringLiteral("&Cust_ID"),
                               id, QStringLiteral("customers"));
    work.commit();
}

void TCustomerManagerDMForm::DeleteCustomer()
{
    if (!kzHasRows(CustomerDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("CustomerForm_DeleteCustomerQuery"))) != KzClientMessages::Yes)
        return;
    SavingScope saving(*this);
    // The records go first, in one unit; only after its commit does the row
    // leave the list, so a failed deletion leaves the row and nothing pending
    // that a later save could apply to the customer alone.
    FDeletedCust_ID = kzFieldText(CustomerDataSet, "Cust_ID");
    FCustomerState = csDeleteCustomer;
    TempFilterFieldName = FilterFieldName;
    CustomerDataSetAfterPost(CustomerDataSet);

    CustomerDataSet.Delete();
    CustomerDataSet.MergeChangeLog();
    FCustomerState = csCustomerNull;
}

void TCustomerManagerDMForm::UpdateCust_LastTime(const QString &Cust_ID)
{
    KzDataSet customer;
    customer.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetCust_Lasttime"),
                                                {QStringLiteral("Cust_ID")}, {Cust_ID}));
    if (customer.IsEmpty())
        return;
    customer.Edit();
    customer.FieldByName(QStringLiteral("Cust_LastTime")).setValue(DM_ClientForm->GetDate());
    customer.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {&customer}, QString());
}

// ---------------------------------------------------------------- contacts

void TCustomerManagerDMForm::AddContact()
{
    if (!ContactDataSet.Active())
        ContactDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetNewContactList"),
                                                          {QStringLiteral("Contact.Cust_ID")}, {NewGUIDText()}));
    if (kzEditing(ContactDataSet))
        ContactDataSet.Cancel();
    if (ContactDataSet.ChangeCount() > 0)
        ContactDataSet.CancelUpdates();
    ContactDataSet.Append();
}

void TCustomerManagerDMForm::NewContact()
{
    if (!kzHasRows(CustomerDataSet))
        return;
    AddContact();
    KzCustomerContactEditing editing{*this, kzFieldText(CustomerDataSet, "Cust_Name"), true};
    kzModuleDialogs().ask(editing);
}

void TCustomerManagerDMForm::EditContact()
{
    if (!kzHasRows(CustomerDataSet) || !kzHasRows(ContactDataSet))
        return;
    KzCustomerContactEditing editing{*this, kzFieldText(CustomerDataSet, "Cust_Name"), false};
    kzModuleDialogs().ask(editing);
}

void TCustomerManagerDMForm::ContactDataSetAfterInsert(KzDataSet &DataSet)
{
    FContactState = csInsertContact;
    DataSet.FieldByName(QStringLiteral("Contact_ID")).setValue(NewGUIDText());
    if (kzHasRows(CustomerDataSet))
        DataSet.FieldByName(QStringLiteral("Cust_ID"))
            .setValue(CustomerDataSet.FieldByName(QStringLiteral("Cust_ID")).Value());
}

void TCustomerManagerDMForm::ContactDataSetAfterEdit(KzDataSet &)
{
    FContactState = csEditContact;
}

void TCustomerManagerDMForm::ContactDataSetAfterDelete(KzDataSet &)
{
    FContactState = csDeleteContact;
}

bool TCustomerManagerDMForm::ContactIsExisted()
{
    KzWhereParams where;
    where.add(QStringLiteral("Contact_Name"), kzFieldText(ContactDataSet, "Contact_Name"));
    where.add(QStringLiteral("Cust_ID"), kzFieldText(ContactDataSet, "Cust_ID"));
    where.add(QStringLiteral("Contact_ID<>"), kzFieldText(ContactDataSet, "Contact_ID"));
    return anyRow(QStringLiteral("CustomerManagerDM_ContactExisted"), where);
}

void TCustomerManagerDMForm::CheckContact()
{
    if (!ContactDataSet.Active() || (ContactDataSet.IsEmpty() && !kzEditing(ContactDataSet)))
        return;
    kzCheckTextLengths(ContactDataSet);
    if (kzFieldText(ContactDataSet, "Contact_Name").isEmpty())
        throw KzError(kzUiText(QStringLiteral("CustomerEdit_EmptyContactName")));
    if (ContactIsExisted())
        throw KzError(kzUiText(QStringLiteral("CustomerForm_ContactIsExisted")));
}

void TCustomerManagerDMForm::ContactDataSetBeforePost(KzDataSet &DataSet)
{
    SavingScope saving(*this);
    trimText(DataSet, QStringLiteral("Contact_Name"));
    CheckContact();
}

void TCustomerManagerDMForm::ContactDataSetAfterPost(KzDataSet &DataSet)
{
    SavingScope saving(*this);
    const bool save = FContactState == csInsertContact || FContactState == csEditContact
        || (FContactState == csDeleteContact && !FDeleteContact_ID.isEmpty());
    const bool deleting = FContactState == csDeleteContact;
    FContactState = csContactNull;
    if (!save)
        return;
    if (deleting)
        FDeleteContact_ID.clear();
    DM_DataAccessForm->UpdateData(QStringLiteral("Contact"), QStringLiteral("Contact_ID"), {&DataSet}, QString());
}

void TCustomerManagerDMForm::DeleteContact()
{
    if (!kzHasRows(ContactDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("CustomerForm_DeleteContactQuery"))) != KzClientMessages::Yes)
        return;
    SavingScope saving(*this);
    // A deletion the database refused brings the contact back, unless other
    // changes of the list wait too (they and the deletion are kept to save).
    const bool onlyThisChange = ContactDataSet.ChangeCount() == 0 && !kzEditing(ContactDataSet);
    FDeleteContact_ID = kzFieldText(ContactDataSet, "Contact_ID");
    ContactDataSet.Delete();
    {
        const KzRestoreOnFailure onFailure([&] {
            FDeleteContact_ID.clear();
            if (onlyThisChange)
                ContactDataSet.CancelUpdates();
        });
        ContactDataSetAfterPost(ContactDataSet);
    }
    ContactDataSet.MergeChangeLog();
}

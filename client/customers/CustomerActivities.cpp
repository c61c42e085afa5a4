// Activities of the current customer: the defaults of a new one, the row
// check, saving each posted change at once (a new activity with its link to
// the customer and the customer's date of last contact, a deletion with its
// links, contract links and call record), and the commands.
#include <QTimer>

#include <exception>
#include <memory>
#include <utility>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/customers/Cust_ActiveEdit.h"
#include "client/customers/CustomerDetailRows.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/widgets/TRootForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

using KzDetailRows::Snapshot;

namespace {

const QString kCust_Active_ID = QStringLiteral("Cust_Active_ID");

QString custText(const TCustomerManagerDMForm &dm, const char *name)
{
    return kzFieldText(dm.CustomerDataSet, QString::fromLatin1(name));
}

} // namespace

void TCustomerManagerDMForm::connectActivityEvents()
{
    const auto bind = [this](void (TCustomerManagerDMForm::*handler)(KzDataSet &)) {
        return [this, handler](KzDataSet &ds) { (this->*handler)(ds); };
    };
    Cust_ActiveDataSet.AfterInsert = bind(&TCustomerManagerDMForm::Cust_ActiveDataSetAfterInsert);
    Cust_ActiveDataSet.BeforeEdit = bind(&TCustomerManagerDMForm::Cust_ActiveDataSetBeforeEdit);
    Cust_ActiveDataSet.AfterEdit = bind(&TCustomerManagerDMForm::Cust_ActiveDataSetAfterEdit);
    Cust_ActiveDataSet.BeforePost = bind(&TCustomerManagerDMForm::Cust_ActiveDataSetBeforePost);
    Cust_ActiveDataSet.AfterPost = bind(&TCustomerManagerDMForm::Cust_ActiveDataSetAfterPost);
    Cust_ActiveDataSet.AfterDelete = bind(&TCustomerManagerDMForm::Cust_ActiveDataSetAfterDelete);
    ProjectDataSet.AfterInsert = bind(&TCustomerManagerDMForm::ProjectDataSetAfterInsert);
    ProjectDataSet.AfterEdit = bind(&TCustomerManagerDMForm::ProjectDataSetAfterEdit);
    ProjectDataSet.BeforePost = bind(&TCustomerManagerDMForm::ProjectDataSetBeforePost);
    ProjectDataSet.AfterPost = bind(&TCustomerManagerDMForm::ProjectDataSetAfterPost);
    ProjectDataSet.AfterDelete = bind(&TCustomerManagerDMForm::ProjectDataSetAfterDelete);
    SalesForecastDataSet.AfterInsert = bind(&TCustomerManagerDMForm::SalesForecastDataSetAfterInsert);
    SalesForecastDataSet.AfterEdit = bind(&TCustomerManagerDMForm::SalesForecastDataSetAfterEdit);
    SalesForecastDataSet.AfterPost = bind(&TCustomerManagerDMForm::SalesForecastDataSetAfterPost);
    SalesForecastDataSet.AfterDelete = bind(&TCustomerManagerDMForm::SalesForecastDataSetAfterDelete);
}

// ---------------------------------------------------------------- events

void TCustomerManagerDMForm::Cust_ActiveDataSetAfterInsert(KzDataSet &DataSet)
{
    FCust_ActiveState = csInsertCust_Active;
    kzSetIfPresent(DataSet, QStringLiteral("Cust_ID"), custText(*this, "Cust_ID"));
    kzSetIfPresent(DataSet, QStringLiteral("Cust_Name"), custText(*this, "Cust_Name"));
    FInsertCust_Active_ID = NewGUIDText();
    DataSet.FieldByName(kCust_Active_ID).setValue(FInsertCust_Active_ID);
    kzSetIfPresent(DataSet, QStringLiteral("Cust_Active_Edit"), true);
    kzSetIfPresent(DataSet, QStringLiteral("User_ID"), DM_ClientForm->User_ID());
    kzSetIfPresent(DataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    const QDateTime now = DM_ClientForm->GetDateTime();
    kzSetIfPresent(DataSet, QStringLiteral("Cust_Active_Start"), now);
    kzSetIfPresent(DataSet, QStringLiteral("Cust_Active_End"), now.addSecs(1800));
    kzSetIfPresent(DataSet, QStringLiteral("Cust_Active_Done"), false);
    kzSetIfPresent(DataSet, QStringLiteral("IsScheduler"), false);
}

void TCustomerManagerDMForm::Cust_ActiveDataSetBeforeEdit(KzDataSet &DataSet)
{
    FEditCust_Active_ID = kzFieldText(DataSet, kCust_Active_ID);
}

void TCustomerManagerDMForm::Cust_ActiveDataSetAfterEdit(KzDataSet &)
{
    if (FCust_ActiveState != csInsertCust_Active)
        FCust_ActiveState = csEditCust_Active;
}

void TCustomerManagerDMForm::Cust_ActiveDataSetAfterDelete(KzDataSet &)
{
    FCust_ActiveState = csDeleteCust_Active;
}

void TCustomerManagerDMForm::CheckCust_Active(KzDataSet &DataSet)
{
    if (!DataSet.Active() || DataSet.IsEmpty())
        return;
    if (kzFieldText(DataSet, QStringLiteral("Cust_Active_Name")).isEmpty())
        throw KzError(kzUiText(QStringLiteral("Cust_ActiveEdit_EmptyTitle")));
    const KzField *start = DataSet.FindField(QStringLiteral("Cust_Active_Start"));
    const KzField *end = DataSet.FindField(QStringLiteral("Cust_Active_End"));
    if (start && end && !start->IsNull() && !end->IsNull() && start->AsDateTime() > end->AsDateTime())
        throw KzError(kzUiText(QStringLiteral("Cust_ActiveEdit_DateTimeError")));
}

void TCustomerManagerDMForm::Cust_ActiveDataSetBeforePost(KzDataSet &DataSet)
{
    if (!FSyncActive)
        CheckCust_Active(DataSet);
}

void TCustomerManagerDMForm::Cust_ActiveDataSetAfterPost(KzDataSet &DataSet)
{
    if (FSyncActive)
        return;
    SavingScope saving(*this);
    // The row itself tells whether it is new. A new row whose first save
    // failed is posted again as an edit (the editor's OK once more): it is
    // saved with its link like any new one. A new row given up in the editor
    // leaves the insert state behind: the next edit of a saved row must not
    // add a link for the row that was never saved.
    const bool rowIsNew = DataSet.UpdateStatus() == KzUpdateStatus::Inserted;
    if (rowIsNew && FCust_ActiveState == csEditCust_Active) {
        FCust_ActiveState = csInsertCust_Active;
        FInsertCust_Active_ID = kzFieldText(DataSet, kCust_Active_ID);
    } else if (rowIsNew && FCust_ActiveState == csInsertCust_Active && !FInsertCust_Active_ID.isEmpty()) {
        FInsertCust_Active_ID = kzFieldText(DataSet, kCust_Active_ID);
    } else if (!rowIsNew && FCust_ActiveState == csInsertCust_Active) {
        FCust_ActiveState = csEditCust_Active;
        FInsertCust_Active_ID.clear();
    }
    std::exception_ptr failure;
    try {
        switch (FCust_ActiveState) {
        case csInsertCust_Active: saveNewCust_Active(DataSet); break;
        case csEditCust_Active:
            DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active"), kCust_Active_ID, {&DataSet}, QString());
            SyncActive(FEditCust_Active_ID, DataSet, usModified);
            break;
        case csDeleteCust_Active:
            if (!FDeleteCust_Active_ID.isEmpty())
                deleteCust_ActiveRecords(DataSet);
            break;
        case csCust_ActiveNull: break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    FCust_ActiveState = csCust_ActiveNull;
    if (failure)
        std::rethrow_exception(failure);
}

void TCustomerManagerDMForm::saveNewCust_Active(KzDataSet &DataSet)
{
    if (FInsertCust_Active_ID.isEmpty())
        throw KzError(kzUiText(QStringLiteral("Cust_ActiveEdit_EmptyTitle")));
    const QString activeId = std::exchange(FInsertCust_Active_ID, QString());
    FDeleteCust_Active_ID.clear();
    const QString custId = custText(*this, "Cust_ID");

    // One unit for the whole save: the customer's date of last contact (and
    // a number its save may claim), the activity and its link are stored
    // together or not at all. A rollback takes back what the save wrote into
    // the lists, so that a retry starts from the rows as they were.
    KzUnitOfWork work(*DM_DataAccessForm);
    bool customerEditedHere = false;
    if (kzHasRows(CustomerDataSet)) {
        const QString lastTime = QStringLiteral("Cust_LastTime");
        const QVariant before = CustomerDataSet.FieldByName(lastTime).Value();
        DM_DataAccessForm->whenRolledBack([this, custId, lastTime, before] {
            if (CustomerDataSet.State() == KzDataSetState::Browse)
                CustomerDataSet.RewriteByKey(QStringLiteral("Cust_ID"), custId, {{lastTime, before}});
        });
        if (!kzEditing(CustomerDataSet)) {
            CustomerDataSet.Edit();
            customerEditedHere = true;
        }
        // Its post (inside the save) runs the customer's own checks and saving.
        CustomerDataSet.FieldByName(lastTime).setValue(DM_ClientForm->GetDate());
    }
    if (Cust_Active_ListDataSet.Active()) {
        const QString linkId = NewGUIDText();
        Cust_Active_ListDataSet.Append();
        Cust_Active_ListDataSet.FieldByName(QStringLiteral("Cust_Active_List_ID")).setValue(linkId);
        Cust_Active_ListDataSet.FieldByName(kCust_Active_ID).setValue(activeId);
        Cust_Active_ListDataSet.FieldByName(QStringLiteral("Cust_ID")).setValue(custId);
        Cust_Active_ListDataSet.FieldByName(QStringLiteral("Active_Type")).setValue(0);
        Cust_Active_ListDataSet.Post();
        DM_DataAccessForm->whenRolledBack([this, linkId] {
            if (Cust_Active_ListDataSet.State() == KzDataSetState::Browse)
                Cust_Active_ListDataSet.DeleteUnloggedByKey(QStringLiteral("Cust_Active_List_ID"), linkId);
        });
    }

    CanGetDetail = false;
    std::exception_ptr failure;
    try {
        DM_DataAccessForm->UpdateData(QStringLiteral("Customers,Cust_Active,Cust_Active_List"),
                                      QStringLiteral("Cust_ID,Cust_Active_ID,Cust_Active_List_ID"),
                                      {&CustomerDataSet, &DataSet, &Cust_Active_ListDataSet}, QString());
        work.commit();
    } catch (...) {
        failure = std::current_exception();
        // A customer row this save put into edit mode is let go; the unit
        // rolls back below.
        if (customerEditedHere && kzEditing(CustomerDataSet))
            CustomerDataSet.Cancel();
    }
    // The customer row's post must not start a reload of the details.
    CustomerTimer->stop();
    CanGetDetail = true;
    if (failure)
        std::rethrow_exception(failure);
    SyncActive(activeId, DataSet, usInserted);
}

void TCustomerManagerDMForm::deleteCust_ActiveRecords(KzDataSet &DataSet)
{
    const QString activeId = FDeleteCust_Active_ID;
    // The customer links of the activity go with it (compared as values: the
    // key never becomes filter text).
    if (Cust_Active_ListDataSet.Active()) {
        Cust_Active_ListDataSet.First();
        while (!Cust_Active_ListDataSet.Eof()) {
            if (kzFieldText(Cust_Active_ListDataSet, kCust_Active_ID) == activeId)
                Cust_Active_ListDataSet.Delete();
            else
                Cust_Active_ListDataSet.Next();
        }
    }
    DM_DataAccessForm->UpdateData(
        QStringLiteral("Cust_Active,Cust_Active_List,Contract_ActiveList,Shorthand_Record"),
        QStringLiteral("Cust_Active_ID,Cust_Active_List_ID,Cust_Active_ID,Shorthand_Record_ID"),
        {&DataSet, &Cust_Active_ListDataSet, &DataSet, &DataSet}, QString());
    FDeleteCust_Active_ID.clear();
    SyncActive(activeId, DataSet, usDeleted);
}

// ---------------------------------------------------------------- commands

void TCustomerManagerDMForm::showCust_ActiveEdit()
{
    std::unique_ptr<TCust_ActiveEditForm> form(CreateForm<TCust_ActiveEditForm>());
    form->DataSource1->setDataSet(&Cust_ActiveDataSet);
    form->Cust_ID = custText(*this, "Cust_ID");
    kzRunCustomerDialog(form.get());
}

void TCustomerManagerDMForm::NewCust_Active()
{
    if (!kzHasRows(CustomerDataSet) || !Cust_ActiveDataSet.Active())
        return;
    Cust_ActiveDataSet.Append();
    showCust_ActiveEdit();
}

void TCustomerManagerDMForm::EditCust_Active()
{
    if (!kzHasRows(Cust_ActiveDataSet))
        return;
    showCust_ActiveEdit();
}

void TCustomerManagerDMForm::DeleteCust_Active()
{
    if (!kzHasRows(Cust_ActiveDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("CustomerForm_DeleteCust_ActiveQuery"))) != KzClientMessages::Yes)
        return;
    SavingScope saving(*this);
    if (kzEditing(Cust_ActiveDataSet))
        Cust_ActiveDataSet.Cancel();
    const QString activeId = kzFieldText(Cust_ActiveDataSet, kCust_Active_ID);
    Snapshot actives(Cust_ActiveDataSet);
    Snapshot links(Cust_Active_ListDataSet);
    FDeleteCust_Active_ID = activeId;
    {
        const KzRestoreOnFailure onFailure([&] {
            FDeleteCust_Active_ID.clear();
            FCust_ActiveState = csCust_ActiveNull;
            // Only a deletion the database did not take comes back.
            if (Cust_ActiveDataSet.ChangeCount() > 0) {
                actives.restore(kCust_Active_ID, activeId);
                links.restore();
            }
        });
        Cust_ActiveDataSet.Delete();
        Cust_ActiveDataSetAfterPost(Cust_ActiveDataSet);
    }
    Cust_ActiveDataSet.MergeChangeLog();
}

void TCustomerManagerDMForm::Active_Done()
{
    if (!kzHasRows(Cust_ActiveDataSet))
        return;
    const QString activeId = kzFieldText(Cust_ActiveDataSet, kCust_Active_ID);
    Snapshot actives(Cust_ActiveDataSet);
    {
        const KzRestoreOnFailure onFailure([&] {
            // Not saved: the activity stays open as it was.
            if (kzEditing(Cust_ActiveDataSet) || Cust_ActiveDataSet.ChangeCount() > 0)
                actives.restore(kCust_Active_ID, activeId);
        });
        if (!kzEditing(Cust_ActiveDataSet))
            Cust_ActiveDataSet.Edit();
        Cust_ActiveDataSet.FieldByName(QStringLiteral("Cust_Active_Done")).setValue(true);
        Cust_ActiveDataSet.Post();
    }
    // Done: it leaves the list of open activities, which deletes nothing.
    if (kzHasRows(Cust_ActiveDataSet) && kzFieldText(Cust_ActiveDataSet, kCust_Active_ID) == activeId)
        Cust_ActiveDataSet.DeleteUnlogged();
    Cust_ActiveDataSet.MergeChangeLog();
}

void TCustomerManagerDMForm::AddCallActive(const QString &Subject, const QString &Content,
                                           const QString &Shorthand_Record_ID)
{
    if (!kzHasRows(CustomerDataSet))
        return;
    if (!Cust_ActiveDataSet.Active() || !Cust_Active_ListDataSet.Active()) {
        // The activity tab was never shown: empty lists of its columns.
        const QVariantList none = {QStringLiteral(""), false};
        const QVariantList names = {QStringLiteral("Cust_ID"), QStringLiteral("Cust_Active_Done")};
        Cust_ActiveDataSet.setData(
            DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetCust_Active"), names, none));
        Cust_Active_ListDataSet.setData(
            DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetCust_Active_List"),
                                       {QStringLiteral("Cust_ID")}, {QStringLiteral("")}));
    }
    Cust_ActiveDataSet.Append();
    Cust_ActiveDataSet.FieldByName(QStringLiteral("Cust_Active_Name")).setValue(Subject);
    Cust_ActiveDataSet.FieldByName(QStringLiteral("Shorthand_Record_ID"))
        .setValue(Shorthand_Record_ID.isEmpty() ? QVariant() : QVariant(Shorthand_Record_ID));
    Cust_ActiveDataSet.FieldByName(QStringLiteral("Cust_Active_Msg")).setValue(Content);
    const KzRestoreOnFailure onFailure([&] {
        // A call that cannot be logged leaves no half-made row behind.
        if (kzEditing(Cust_ActiveDataSet))
            Cust_ActiveDataSet.Cancel();
        else if (Cust_ActiveDataSet.UpdateStatus() == KzUpdateStatus::Inserted)
            Cust_ActiveDataSet.CancelUpdates();
    });
    Cust_ActiveDataSet.Post();
}

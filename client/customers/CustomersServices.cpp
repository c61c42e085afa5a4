/*
 * Carries out what other modules ask of the customer module, by running its dialogs, bringing up
 * its window or forwarding to its data module. Sync calls reach only a data module that already
 * exists, while the other forwarded calls require one. Calls that show a customer go through the
 * main window's command and do nothing when it yields no window. The customer editor is the
 * involved path: it borrows the dataset's post events so that numbering, checks and saving share
 * one unit of work.
 */
#include "client/customers/CustomersServices.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDatabaseFailure.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUnitOfWork.h"
#include "client/customers/ContactEdit.h"
#include "client/customers/Cust_ActiveEdit.h"
#include "client/customers/CustomerAssign.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerEdit.h"
#include "client/customers/CustomerManager.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerTree.h"
#include "client/customers/Select_Contact.h"
#include "client/customers/Select_Customer.h"
#include "client/customers/SetCustomerGroup.h"
#include "client/customers/ShareCustomer.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/TRootForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// Maps by name, so the two enums may differ in order. A kind that is neither channel nor provider
// counts as a customer.
TContactType contactType(KzPartyKind kind)
{
    switch (kind) {
    case KzPartyKind::Channel: return ctChannel;
    case KzPartyKind::Provide: return ctProvide;
    case KzPartyKind::Customer: break;
    }
    return ctCustomer;
}

} // namespace

// Returns a reference, so the client form must exist and the lookup must fill the pointer. Where
// the module may be absent, use existingDataModule.
TCustomerManagerDMForm &KzCustomersServices::dataModule()
{
    TCustomerManagerDMForm *module = nullptr;
    DM_ClientForm->GetDataModule(QString::fromLatin1(TCustomerManagerDMForm::RegistryName), module);
    return *module;
}

// Null when there is no client form yet, when no module is found under the name, or when the one
// found is of another class.
TCustomerManagerDMForm *KzCustomersServices::existingDataModule()
{
    if (!DM_ClientForm)
        return nullptr;
    return qobject_cast<TCustomerManagerDMForm *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(TCustomerManagerDMForm::RegistryName)));
}

// The command is clicked before the search, so a window it opens is found too, and it is clicked
// even when the window is already open. MDI children are not top-level widgets, hence the second
// search for a window outside the area. Null when the command is not shown or neither search finds
// a window.
TCustomerManagerForm *KzCustomersServices::customerWindow()
{
    using namespace KzMainWindowServices;
    if (!CommandShown(CustomerWindowCommand))
        return nullptr;
    ClickCommand(CustomerWindowCommand);
    if (QMdiArea *area = kzFormHost().mdiArea)
        for (QMdiSubWindow *sub : area->subWindowList())
            if (auto *window = qobject_cast<TCustomerManagerForm *>(sub->widget()))
                return window;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TCustomerManagerForm *>(top))
            return window;
    return nullptr;
}

// The answer comes from the id the picker holds after it closes, not from the result of exec. The
// fields must be set before exec, which blocks until the picker is closed.
bool KzCustomersServices::SelectCustomer(KzField *Cust_ID, KzField *Cust_Name)
{
    std::unique_ptr<TSelect_CustomerForm> picker(CreateForm<TSelect_CustomerForm>());
    picker->setCust_ID(Cust_ID);
    picker->setCust_Name(Cust_Name);
    picker->exec();
    return !picker->SelectedCust_ID.isEmpty();
}

bool KzCustomersServices::SelectContact(KzField *Cust_ID, KzField *Cust_Name, KzField *Contact_ID,
                                        KzField *Contact_Name)
{
    std::unique_ptr<TSelect_ContactForm> picker(CreateForm<TSelect_ContactForm>());
    picker->setContact_ID(Contact_ID);
    picker->setContact_Name(Contact_Name);
    picker->setCust_ID(Cust_ID);
    picker->setCust_Name(Cust_Name);
    picker->exec();
    return picker->Selected;
}

// The dataset is borrowed and edited in place, so it has to outlive the dialog, which is gone when
// this returns.
void KzCustomersServices::ShowContactEditor(KzDataSet &ContactDataSet, KzPartyKind Kind, const QString &ParentName,
                                            bool NewContact)
{
    std::unique_ptr<TContactEditForm> form(CreateForm<TContactEditForm>());
    form->DataSource1->setDataSet(&ContactDataSet);
    form->ParentName = ParentName;
    form->ContactType = contactType(Kind);
    form->ContactEditState = NewContact ? cetNewContact : cetEditContact;
    kzRunCustomerDialog(form.get());
}

void KzCustomersServices::ShowActivityEditor(KzDataSet &ActiveDataSet, const QString &Cust_ID, int Active_Type)
{
    std::unique_ptr<TCust_ActiveEditForm> form(CreateForm<TCust_ActiveEditForm>());
    form->DataSource1->setDataSet(&ActiveDataSet);
    form->Cust_ID = Cust_ID;
    form->setActive_Type(Active_Type);
    kzRunCustomerDialog(form.get());
}

void KzCustomersServices::ShowCustomerByCust_ID(const QString &Cust_ID)
{
    if (TCustomerManagerForm *window = customerWindow())
        window->ShowCustomerByCust_ID(Cust_ID);
}

void KzCustomersServices::ShowCustomerByCustName(const QString &CustName)
{
    if (TCustomerManagerForm *window = customerWindow())
        window->ShowCustomerByCustName(CustName);
}

void KzCustomersServices::ShowCustomerByFieldName(const QString &FieldName, const QString &Value)
{
    if (TCustomerManagerForm *window = customerWindow())
        window->ShowCustomerByFieldName(FieldName, Value);
}

// Without a data module the change is dropped, since there is no loaded copy to bring up to date.
// The six sync methods that follow work the same way.
void KzCustomersServices::SyncActive(const QString &Active_ID, KzDataSet &Source, TUpdateStatus SyncType)
{
    if (TCustomerManagerDMForm *module = existingDataModule())
        module->SyncActive(Active_ID, Source, SyncType);
}

void KzCustomersServices::SyncProject(const QString &Project_ID, KzDataSet &Source, TUpdateStatus SyncType)
{
    if (TCustomerManagerDMForm *module = existingDataModule())
        module->SyncProject(Project_ID, Source, SyncType);
}

void KzCustomersServices::SyncSalesForecast(const QString &SalesForecast_ID, KzDataSet &Source, TUpdateStatus SyncType)
{
    if (TCustomerManagerDMForm *module = existingDataModule())
        module->SyncSalesForecast(SalesForecast_ID, Source, SyncType);
}

void KzCustomersServices::SyncDocument(const QString &DocumentField, const QString &Document_ID, KzDataSet &Source,
                                       TUpdateStatus SyncType)
{
    if (TCustomerManagerDMForm *module = existingDataModule())
        module->SyncDocument(DocumentField, Document_ID, Source, SyncType);
}

void KzCustomersServices::SyncExpense(const QString &ExpenseField, const QString &Expense_ID, KzDataSet &Source,
                                      TUpdateStatus SyncType)
{
    if (TCustomerManagerDMForm *module = existingDataModule())
        module->SyncExpense(ExpenseField, Expense_ID, Source, SyncType);
}

void KzCustomersServices::SyncContract(const QString &ContractField, const QString &Contract_ID, KzDataSet &Source,
                                       TUpdateStatus SyncType)
{
    if (TCustomerManagerDMForm *module = existingDataModule())
        module->SyncContract(ContractField, Contract_ID, Source, SyncType);
}

void KzCustomersServices::SyncSale(const QString &SaleField, const QString &Sale_ID, KzDataSet &Source,
                                   TUpdateStatus SyncType)
{
    if (TCustomerManagerDMForm *module = existingDataModule())
        module->SyncSale(SaleField, Sale_ID, Source, SyncType);
}

// Goes through dataModule rather than existingDataModule, so unlike the sync calls it is not
// skipped.
void KzCustomersServices::UpdateCust_LastTime(const QString &Cust_ID)
{
    dataModule().UpdateCust_LastTime(Cust_ID);
}

void KzCustomersServices::CheckProject(KzDataSet &DataSet)
{
    dataModule().CheckProject(DataSet);
}

void KzCustomersServices::ConvertSaleByQuoteID(const QString &Quote_ID, const QString &LogName, int SaleType)
{
    dataModule().ConvertSaleByQuoteID(Quote_ID, LogName, SaleType);
}

void KzCustomersServices::DeleteQuoteByID(KzDataSet &QuoteDataSet, const QString &LogName)
{
    dataModule().DeleteQuoteByID(QuoteDataSet, LogName);
}

// The kind is converted by its number, here and in ShowAssignDialog. KzPartyKind must therefore
// keep the same ordinals as TShareType and TAssignType; reordering one of them would open the
// dialog for the wrong kind.
void KzCustomersServices::ShowShareDialog(KzPartyKind Kind, const QStringList &Ids)
{
    TShareCustomerForm::showFor(static_cast<TShareType>(int(Kind)), Ids);
}

void KzCustomersServices::ShowAssignDialog(KzPartyKind Kind, const QString &Ids)
{
    TCustomerAssignForm::showFor(static_cast<TAssignType>(int(Kind)), Ids);
}

// Init must come before exec. The form is destroyed on return, so it needs Host only for the
// length of this call.
void KzCustomersServices::ShowGroupsDialog(TGroupType Kind, IKzGroupTreeHost &Host)
{
    std::unique_ptr<TSetCustomerGroupForm> form(CreateForm<TSetCustomerGroupForm>());
    form->Init(Kind, Host);
    form->exec();
}

// This is the module's own dataset, not a copy: edits made through the reference are what
// SaveSearchTemplates later writes.
KzDataSet &KzCustomersServices::SearchTemplateDataSet()
{
    return dataModule().SearchTemplateDataSet;
}

// The trees are rebuilt only after the update has gone through; if it throws, they stay as they
// were.
void KzCustomersServices::SaveSearchTemplates()
{
    KzDataSet &templates = dataModule().SearchTemplateDataSet;
    DM_DataAccessForm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&templates}, QString());
    InitSelectTemplate();
}

// Visits the same two places as customerWindow, but refreshes each window found and clicks no
// command, so it never opens one.
void KzCustomersServices::InitSelectTemplate()
{
    // Only a window already open has a branch to rebuild.
    const auto rebuild = [](TCustomerManagerForm *window) {
        if (window && window->Tree())
            window->Tree()->InitSelectTemplate();
    };
    if (QMdiArea *area = kzFormHost().mdiArea)
        for (QMdiSubWindow *sub : area->subWindowList())
            if (auto *window = qobject_cast<TCustomerManagerForm *>(sub->widget()))
                rebuild(window);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TCustomerManagerForm *>(top))
            rebuild(window);
}

void KzCustomersServices::DeleteCustomerByID(const QString &Cust_ID)
{
    dataModule().DeleteCustomerByID(Cust_ID);
}

// The handlers set here wrap each post the dialog makes. BeforePost opens a unit of work, numbers
// and checks the row; AfterPost saves the row and commits that unit. SaveRow, when given, replaces
// the plain update of the Customers table. The result is true once any post was saved, even if the
// dialog is cancelled afterwards.
bool KzCustomersServices::ShowCustomerEditor(KzDataSet &CustomerDataSet, bool NewCustomer,
                                             const std::function<void()> &SaveRow)
{
    // The dialog only posts; the row's checks, number and save are the
    // module's, run through the dataset's own events for the dialog's life.
    KzDataSet &ds = CustomerDataSet;
    // Copies of the caller's handlers: they are still called from the new ones and are put back at
    // the end.
    const KzDataSetEvent before = ds.BeforePost;
    const KzDataSetEvent after = ds.AfterPost;
    std::shared_ptr<KzUnitOfWork> work;
    bool saved = false;
    ds.BeforePost = [&](KzDataSet &DataSet) {
        if (before)
            before(DataSet);
        // A post that failed after its BeforePost left its unit here.
        work.reset();
        // Held locally until the checks pass. If numbering or a check throws, unwinding drops the
        // unit uncommitted and `work` stays empty.
        auto unit = std::make_shared<KzUnitOfWork>(*DM_DataAccessForm);
        const QVariant numberBefore = kzNumberCustomerRow(DataSet);
        const QString serialNO = kzFieldText(DataSet, "Cust_SerialNO");
        // Equal values mean numbering left the row's number alone, so there is nothing to give
        // back. If the number was empty and is now "12", the two differ and the old empty value is
        // passed on.
        if (serialNO != numberBefore.toString())
            kzGiveBackCustomerNumber(DataSet, kzFieldText(DataSet, "Cust_ID"), numberBefore);
        kzCheckCustomerRow(DataSet, serialNO);
        work = std::move(unit);
    };
    ds.AfterPost = [&](KzDataSet &DataSet) {
        // Taking the unit out of `work` leaves it empty for the next post. If BeforePost left
        // none, a new unit covers the save alone.
        std::shared_ptr<KzUnitOfWork> unit = std::move(work);
        if (!unit)
            unit = std::make_shared<KzUnitOfWork>(*DM_DataAccessForm);
        QString triedNumber;
        try {
            // On failure the guard runs while the stack unwinds, before the catch body. It notes
            // the number that was tried and then drops the unit, so the check in the catch block
            // runs outside the failed unit. It covers the commit as well as the save.
            const KzRestoreOnFailure rollBack([&] {
                triedNumber = kzFieldText(DataSet, "Cust_SerialNO");
                unit.reset();
            });
            kzSaveWithExistsText(
                [&] {
                    if (SaveRow)
                        SaveRow();
                    else
                        DM_DataAccessForm->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                                                      {&DataSet}, QString());
                },
                QStringLiteral("CustomerForm_Cust_SerialNOIsExisted"));
            unit->commit();
        } catch (const KzError &) {
            // Another client saved the same name or number meanwhile: the
            // check now tells which.
            kzCheckCustomerRow(DataSet, triedNumber);
            // Reached only if the check raised nothing; otherwise its more precise error replaces
            // the one from the save.
            throw;
        }
        // Set after the commit but before the caller's handler, so an error in that handler does
        // not turn a stored row into an unsaved one.
        saved = true;
        if (after)
            after(DataSet);
    };
    // Declared after the state the handlers capture and before the form. The form is therefore
    // destroyed first, then the old handlers return, and only then do the captured variables go.
    // This also holds when the dialog throws, so the dataset is never left with handlers that
    // refer to dead locals.
    const auto restore = qScopeGuard([&] {
        ds.BeforePost = before;
        ds.AfterPost = after;
    });
    std::unique_ptr<TCustomerEditForm> form(CreateForm<TCustomerEditForm>());
    form->DataSource1->setDataSet(&ds);
    form->setEditOperate(NewCustomer ? cetNewCustomer : cetEditCustomer);
    kzRunCustomerDialog(form.get());
    return saved;
}

void KzCustomersServices::RecordPlayEx(const QString &Shorthand_Record_ID)
{
    dataModule().RecordPlayEx(Shorthand_Record_ID);
}

void KzCustomersServices::RecordSaveEx(const QString &Shorthand_Record_ID)
{
    dataModule().RecordSaveEx(Shorthand_Record_ID);
}

// Takes no record id, unlike playing and saving, so what gets stopped is up to the data module.
void KzCustomersServices::RecordStopEx()
{
    dataModule().RecordStopEx();
}

#include "client/customers/CustomersServices.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/customers/ContactEdit.h"
#include "client/customers/Cust_ActiveEdit.h"
#include "client/customers/CustomerAssign.h"
#include "client/customers/CustomerDialogParts.h"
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

namespace {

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

TCustomerManagerDMForm &KzCustomersServices::dataModule()
{
    TCustomerManagerDMForm *module = nullptr;
    DM_ClientForm->GetDataModule(QString::fromLatin1(TCustomerManagerDMForm::RegistryName), module);
    return *module;
}

TCustomerManagerDMForm *KzCustomersServices::existingDataModule()
{
    if (!DM_ClientForm)
        return nullptr;
    return qobject_cast<TCustomerManagerDMForm *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(TCustomerManagerDMForm::RegistryName)));
}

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

void KzCustomersServices::ShowShareDialog(KzPartyKind Kind, const QStringList &Ids)
{
    TShareCustomerForm::showFor(static_cast<TShareType>(int(Kind)), Ids);
}

void KzCustomersServices::ShowAssignDialog(KzPartyKind Kind, const QString &Ids)
{
    TCustomerAssignForm::showFor(static_cast<TAssignType>(int(Kind)), Ids);
}

void KzCustomersServices::ShowGroupsDialog(TGroupType Kind, IKzGroupTreeHost &Host)
{
    std::unique_ptr<TSetCustomerGroupForm> form(CreateForm<TSetCustomerGroupForm>());
    form->Init(Kind, Host);
    form->exec();
}

KzDataSet &KzCustomersServices::SearchTemplateDataSet()
{
    return dataModule().SearchTemplateDataSet;
}

void KzCustomersServices::SaveSearchTemplates()
{
    KzDataSet &templates = dataModule().SearchTemplateDataSet;
    DM_DataAccessForm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&templates}, QString());
    InitSelectTemplate();
}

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

void KzCustomersServices::RecordPlayEx(const QString &Shorthand_Record_ID)
{
    dataModule().RecordPlayEx(Shorthand_Record_ID);
}

void KzCustomersServices::RecordSaveEx(const QString &Shorthand_Record_ID)
{
    dataModule().RecordSaveEx(Shorthand_Record_ID);
}

void KzCustomersServices::RecordStopEx()
{
    dataModule().RecordStopEx();
}

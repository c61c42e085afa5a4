#pragma once

#include "client/faces/KzCustomersServices.h"

class TCustomerManagerDMForm;
class TCustomerManagerForm;

// The customer module's side of its face: the pickers and editors of the
// module, its window, and the operations of its data module.
class KzCustomersServices : public IKzCustomersServices
{
public:
    bool SelectCustomer(KzField *Cust_ID, KzField *Cust_Name) override;
    bool SelectContact(KzField *Cust_ID, KzField *Cust_Name, KzField *Contact_ID, KzField *Contact_Name) override;
    void ShowContactEditor(KzDataSet &ContactDataSet, KzPartyKind Kind, const QString &ParentName,
                           bool NewContact) override;
    void ShowActivityEditor(KzDataSet &ActiveDataSet, const QString &Cust_ID, int Active_Type) override;
    void ShowCustomerByCust_ID(const QString &Cust_ID) override;
    void ShowCustomerByCustName(const QString &CustName) override;
    void ShowCustomerByFieldName(const QString &FieldName, const QString &Value) override;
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
    void UpdateCust_LastTime(const QString &Cust_ID) override;
    void CheckProject(KzDataSet &DataSet) override;
    void ConvertSaleByQuoteID(const QString &Quote_ID, const QString &LogName, int SaleType) override;
    void DeleteQuoteByID(KzDataSet &QuoteDataSet, const QString &LogName) override;
    void ShowShareDialog(KzPartyKind Kind, const QStringList &Ids) override;
    void ShowAssignDialog(KzPartyKind Kind, const QString &Ids) override;
    void ShowGroupsDialog(TGroupType Kind, IKzGroupTreeHost &Host) override;
    KzDataSet &SearchTemplateDataSet() override;
    void SaveSearchTemplates() override;
    void InitSelectTemplate() override;
    void DeleteCustomerByID(const QString &Cust_ID) override;
    void RecordPlayEx(const QString &Shorthand_Record_ID) override;
    void RecordSaveEx(const QString &Shorthand_Record_ID) override;
    void RecordStopEx() override;

private:
    // The data module of the login, made when needed.
    static TCustomerManagerDMForm &dataModule();
    // The data module only when it exists already (the customer window's).
    static TCustomerManagerDMForm *existingDataModule();
    // The customer window, opened through its command when the user may see
    // it; null otherwise.
    static TCustomerManagerForm *customerWindow();
};

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "client/faces/ISyncActive.h"
#include "client/faces/KzFace.h"
#include "client/faces/KzGroupTreeHost.h"

class KzDataSet;
class KzDataSource;
class KzField;

// What other modules call of the customer module: the customer and contact
// pickers, the contact and activity editors over the caller's datasets, the
// customer window positioned on customers, keeping the open customer
// window's lists in step with what other modules saved, and the sharing,
// hand-over and groups dialogs for customers, channels and suppliers. The
// customer module installs its implementation when it registers; the
// stand-in below answers the tests of callers.

// Whose records a dialog works on.
enum class KzPartyKind { Customer, Channel, Provide };

class IKzCustomersServices
{
public:
    virtual ~IKzCustomersServices() = default;

    // ---- pickers
    // The customer picker (TSelect_CustomerForm) over the caller's fields
    // (either may be null): true when the user chose a customer, whose ID and
    // name went into the fields that are set.
    virtual bool SelectCustomer(KzField *Cust_ID, KzField *Cust_Name) = 0;
    // The contact picker (TSelect_ContactForm): true when the user chose a
    // contact; Cancel clears the caller's contact fields.
    virtual bool SelectContact(KzField *Cust_ID, KzField *Cust_Name, KzField *Contact_ID, KzField *Contact_Name) = 0;

    // ---- editors over the caller's dataset, positioned on the row (appended
    // by the caller, or to edit); the dataset's own events check and save.
    virtual void ShowContactEditor(KzDataSet &ContactDataSet, KzPartyKind Kind, const QString &ParentName,
                                   bool NewContact) = 0;
    virtual void ShowActivityEditor(KzDataSet &ActiveDataSet, const QString &Cust_ID, int Active_Type) = 0;
    // The customer dialog over a customer row of the caller's dataset (other
    // modules' lists of customers). OK trims the name, numbers the row (the
    // number claimed as the customer window claims it), checks it (name
    // under its lock row, number in use) and then stores it through SaveRow,
    // all in one unit (no SaveRow: the row into Customers alone); a refusal
    // keeps the dialog open with the row, a rollback gives the number back,
    // and every other way out leaves nothing pending. True when it was saved.
    virtual bool ShowCustomerEditor(KzDataSet &CustomerDataSet, bool NewCustomer,
                                    const std::function<void()> &SaveRow) = 0;

    // ---- the customer window, opened (or brought forward) when the user may
    // see it, listing the customers asked for.
    virtual void ShowCustomerByCust_ID(const QString &Cust_ID) = 0;
    virtual void ShowCustomerByCustName(const QString &CustName) = 0;
    virtual void ShowCustomerByFieldName(const QString &FieldName, const QString &Value) = 0;

    // ---- the open customer window's detail lists follow a row another
    // module saved (nothing while the window's data module does not exist).
    virtual void SyncActive(const QString &Active_ID, KzDataSet &Source, TUpdateStatus SyncType) = 0;
    virtual void SyncProject(const QString &Project_ID, KzDataSet &Source, TUpdateStatus SyncType) = 0;
    virtual void SyncSalesForecast(const QString &SalesForecast_ID, KzDataSet &Source, TUpdateStatus SyncType) = 0;
    virtual void SyncDocument(const QString &DocumentField, const QString &Document_ID, KzDataSet &Source,
                              TUpdateStatus SyncType) = 0;
    virtual void SyncExpense(const QString &ExpenseField, const QString &Expense_ID, KzDataSet &Source,
                             TUpdateStatus SyncType) = 0;
    virtual void SyncContract(const QString &ContractField, const QString &Contract_ID, KzDataSet &Source,
                              TUpdateStatus SyncType) = 0;
    virtual void SyncSale(const QString &SaleField, const QString &Sale_ID, KzDataSet &Source,
                          TUpdateStatus SyncType) = 0;

    // ---- stored customers and their records
    // Stamps the customer's last contact time with the server's date.
    virtual void UpdateCust_LastTime(const QString &Cust_ID) = 0;
    // The checks of an opportunity or project row before it is saved.
    virtual void CheckProject(KzDataSet &DataSet) = 0;
    virtual void ConvertSaleByQuoteID(const QString &Quote_ID, const QString &LogName, int SaleType) = 0;
    virtual void DeleteQuoteByID(KzDataSet &QuoteDataSet, const QString &LogName) = 0;

    // ---- dialogs by party kind, shown modally
    virtual void ShowShareDialog(KzPartyKind Kind, const QStringList &Ids) = 0;
    // Ids: the records' IDs separated by commas.
    virtual void ShowAssignDialog(KzPartyKind Kind, const QString &Ids) = 0;
    virtual void ShowGroupsDialog(TGroupType Kind, IKzGroupTreeHost &Host) = 0;

    // ---- saved search templates: the current user's Lookup rows
    // "SearchTemplate" (Lookup_ID, FieldName, FieldValue, Entry the name,
    // U_Entry the text), which the template dialogs edit in place (a name,
    // a new row, a deleted row).
    virtual KzDataSet &SearchTemplateDataSet() = 0;
    // Saves the rows' changes (table Lookup, key Lookup_ID), then rebuilds
    // the open customer window's branch of saved queries. A failure keeps
    // the changes pending and raises the engine's message.
    virtual void SaveSearchTemplates() = 0;
    // Rebuilds that branch from the rows (nothing without the window).
    virtual void InitSelectTemplate() = 0;

    // ---- deleting a customer with everything that hangs on it, in one unit
    // of its own; refuses (KzError "CustomerManagerDM_ReviewedOrdersNoDelete")
    // while the customer has a reviewed order, and then deletes nothing.
    virtual void DeleteCustomerByID(const QString &Cust_ID) = 0;

    // ---- recordings of calls, kept by the call log: played on the customer
    // window's player, saved as a ".wav" file the user names, the player
    // stopped (an empty key does nothing).
    virtual void RecordPlayEx(const QString &Shorthand_Record_ID) = 0;
    virtual void RecordSaveEx(const QString &Shorthand_Record_ID) = 0;
    virtual void RecordStopEx() = 0;
};

// Answers until the customer module registers: keeps a line per call, chooses
// nothing in the pickers, and leaves an editor's row as a closed editor
// would (a new or edited row is cancelled). Nothing is stored.
class KzCustomersServicesStandIn : public IKzCustomersServices
{
public:
    KzCustomersServicesStandIn();
    ~KzCustomersServicesStandIn() override; // where the dataset is complete
    bool SelectCustomer(KzField *Cust_ID, KzField *Cust_Name) override;
    bool SelectContact(KzField *Cust_ID, KzField *Cust_Name, KzField *Contact_ID, KzField *Contact_Name) override;
    void ShowContactEditor(KzDataSet &ContactDataSet, KzPartyKind Kind, const QString &ParentName,
                           bool NewContact) override;
    void ShowActivityEditor(KzDataSet &ActiveDataSet, const QString &Cust_ID, int Active_Type) override;
    // Keeps "ShowCustomerEditor <new> <Cust_ID>"; the row is cancelled,
    // nothing saved.
    bool ShowCustomerEditor(KzDataSet &CustomerDataSet, bool NewCustomer,
                            const std::function<void()> &SaveRow) override;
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
    // Recordings of calls (kept as "RecordPlayEx <id>" and so on).
    void RecordPlayEx(const QString &Shorthand_Record_ID) override;
    void RecordSaveEx(const QString &Shorthand_Record_ID) override;
    void RecordStopEx() override;

    QStringList calls;
    // The templates it hands out: whatever a test puts there; a save merges
    // the changes (nothing is stored). Deleting stores nothing either.
    std::unique_ptr<KzDataSet> templates;
};

// The customer module's data module as registered under
// "CustomerManagerDMForm" (made by the customer module when the customer
// window or its face first needs it). Order reviews reach it through the
// registry to keep the customer window's lists in step with what they saved;
// while it does not exist there is nothing to keep in step.
class ICustomerManagerDM
{
public:
    static constexpr const char *RegistryName = "CustomerManagerDMForm";
    virtual ~ICustomerManagerDM() = default;

    // The mirroring of rows other modules saved into the module's lists
    // (nothing is saved).
    virtual void SyncActive(const QString &Active_ID, KzDataSet &Source, TUpdateStatus SyncType) = 0;
    virtual void SyncProject(const QString &Project_ID, KzDataSet &Source, TUpdateStatus SyncType) = 0;
    virtual void SyncSalesForecast(const QString &SalesForecast_ID, KzDataSet &Source, TUpdateStatus SyncType) = 0;
    virtual void SyncDocument(const QString &DocumentField, const QString &Document_ID, KzDataSet &Source,
                              TUpdateStatus SyncType) = 0;
    virtual void SyncExpense(const QString &ExpenseField, const QString &Expense_ID, KzDataSet &Source,
                             TUpdateStatus SyncType) = 0;
    virtual void SyncContract(const QString &ContractField, const QString &Contract_ID, KzDataSet &Source,
                              TUpdateStatus SyncType) = 0;
    virtual void SyncSale(const QString &SaleField, const QString &Sale_ID, KzDataSet &Source,
                          TUpdateStatus SyncType) = 0;

    virtual void UpdateCust_LastTime(const QString &Cust_ID) = 0;
    virtual void CheckProject(KzDataSet &DataSet) = 0;
    virtual void ConvertSaleByQuoteID(const QString &Quote_ID, const QString &LogName, int SaleType) = 0;
    virtual void DeleteQuoteByID(KzDataSet &QuoteDataSet, const QString &LogName) = 0;

    // The lists a sale-order review writes into without saving: the customer
    // window's customers (CustomerDataSet, shown through CustomerDataSource,
    // which the review detaches while it writes Cust_Integral) and the
    // selected customer's sale orders (SaleDataSet: the review flag, user and
    // date).
    virtual KzDataSet &customerDataSet() = 0;
    virtual KzDataSource *customerDataSource() = 0;
    virtual KzDataSet &saleDataSet() = 0;
};

// The installed implementation, or the stand-in (see KzFace).
using KzCustomersFace = KzFace<IKzCustomersServices, KzCustomersServicesStandIn>;

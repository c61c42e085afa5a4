/*
 * Lists the program's module forms by class name, each with its kind, window or dialog, and a
 * module name. kzModuleForms builds the table on its first call and hands out the same list
 * afterwards; kzFindModuleForm walks that list from the top. What it returns points into the
 * table, so it stays valid until static destruction at program exit and must not be deleted.
 */
#include "client/faces/KzModuleForms.h"

namespace {

constexpr KzFormKind W = KzFormKind::Window;
constexpr KzFormKind D = KzFormKind::Dialog;

// Each module name is spelled once here, so the rows of one module cannot drift apart through a
// typing slip.
const char *const kProducts = "KzModule_Products";
const char *const kPipeline = "KzModule_Pipeline";
const char *const kOrders = "KzModule_Orders";
const char *const kPartners = "KzModule_Partners";
const char *const kOffice = "KzModule_Office";
const char *const kCommunication = "KzModule_Communication";
const char *const kSearch = "KzModule_Search";
const char *const kAdmin = "KzModule_Admin";
const char *const kCustomers = "KzModule_Customers";

} // namespace

const QList<KzModuleForm> &kzModuleForms()
{
    // Class names must stay unique, since a lookup stops at the first match and a second row with
    // the same name would never be found. The third column decides the module, not the heading
    // above a row: TSetQuoteForm stands among the order editors but carries kPipeline.
    static const QList<KzModuleForm> forms{
        // Products and stock
        {"TProductManagerForm", W, kProducts},
        {"TStockManagerForm", W, kProducts},
        {"TStockbackManagerform", W, kProducts},
        {"TCostManagerForm", W, kProducts},
        {"TProduct_RedressalManagerForm", W, kProducts},
        // the stock-limit window the stock-limit check opens
        {"TCheckProductStorageForm", D, kProducts},
        // the purchase-order editor a quotation converts into
        {"TSetStock_OrderForm", D, kProducts},
        // Sales pipeline
        {"TMarketManagerForm", W, kPipeline},
        {"TContractManagerForm", W, kPipeline},
        {"TQuoteManagerForm", W, kPipeline},
        {"TProjectManagerForm", W, kPipeline},
        {"TProjectManagerForm_1", W, kPipeline},
        {"TProjectManagerForm_2", W, kPipeline},
        // Orders and money
        {"TSalesManagerForm", W, kOrders},
        {"TExpenseManagerForm", W, kOrders},
        {"TSalebackManagerForm", W, kOrders},
        {"TExpressageManagerForm", W, kOrders},
        {"TPriorGatheringManagerForm", W, kOrders},
        // ---- editors the customer window's order commands open
        {"TSetSale_OrderForm", D, kOrders},
        {"TSetSaleback_OrderForm", D, kOrders},
        {"TExpenseEditForm", D, kOrders},
        {"TSetQuoteForm", D, kPipeline},
        {"TContractEditForm", D, kPipeline},
        // ---- end of editors the customer window's order commands open
        // Suppliers and channels
        {"TProvideManagerForm", W, kPartners},
        {"TChannelManagerForm", W, kPartners},
        // Office
        {"TSchedulerForm", W, kOffice},
        {"TBulletinForm", W, kOffice},
        {"TDocumentManagerForm", W, kOffice},
        {"TInfoManagerForm", W, kOffice},
        {"TWorkPlanForm", W, kOffice},
        {"TServiceManagerForm", W, kOffice},
        {"TWorktableForm", W, kOffice},
        {"TDocumentManagerSearchForm", D, kOffice},
        // Communication
        {"TMailManagerForm", W, kCommunication},
        {"TNoteManagerForm", W, kCommunication},
        {"TIncomingManagerForm", W, kCommunication},
        {"TIMForm", W, kCommunication},
        {"TCallCenterForm", W, kCommunication},
        {"TMailEditForm", D, kCommunication},
        // Search, analysis and reports
        {"TSearchCenterForm", W, kSearch},
        {"TAnalyseForm", W, kSearch},
        {"TUserManagerForm", W, kSearch},
        {"TReportManagerForm", D, kSearch},
        {"TEnvelopePrintForm", D, kSearch},
        // Administration
        {"TUserForm", W, kAdmin},
        {"TRightForm", W, kAdmin},
        {"TCustomFieldManagerForm", W, kAdmin},
        {"TSystemLogForm", W, kAdmin},
        {"TUISettingForm", D, kAdmin},
        {"TSelfInfoForm", D, kAdmin},
        {"TDataInForm", D, kAdmin},
        {"TChangePasswordForm", D, kAdmin},
        {"TBackupForm", D, kAdmin},
        {"TSystemOptionsForm", D, kAdmin},
        {"TIndividuationForm", D, kAdmin},
        // Customers
        {"TCustomerManagerForm", W, kCustomers},
        {"TAddress_ListForm", W, kCustomers},
    };
    return forms;
}

const KzModuleForm *kzFindModuleForm(const QString &className)
{
    // The loop variable must remain a reference, because its address is returned; a copy would
    // leave the caller with a dangling pointer. The comparison is exact and case-sensitive:
    // "TStockbackManagerform" is found only with its small f, and "TProjectManagerForm" does not
    // match the row ending in _1.
    for (const KzModuleForm &form : kzModuleForms())
        if (className == QLatin1String(form.className))
            return &form;
    // An unknown or empty name ends here, so callers must test for null before reading the kind or
    // module.
    return nullptr;
}

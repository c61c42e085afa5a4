// The customer dialog's commands of the customer module and the edit right
// of the window's current detail grid.
#include "client/customers/CustomerManagerDM.h"

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/customers/CustomerDetailTabs.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerEdit.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/KzGridParts.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

// The dialog edits the dataset's current row in place, so the caller must have put the cursor on
// the wanted row, or appended one, before calling this. The unique_ptr deletes the form on every
// way out of the function.
void runCustomerDialog(TCustomerManagerDMForm &dm, TCustomerEditType mode)
{
    std::unique_ptr<TCustomerEditForm> form(CreateForm<TCustomerEditForm>());
    form->CustomerManagerDM = &dm;
    form->setEditOperate(mode);
    form->DataSource1->setDataSet(&dm.CustomerDataSet);
    kzRunCustomerDialog(form.get());
}

bool customerEditCommandsGranted(const QString &rightName)
{
    return DM_ClientForm->HasRight(rightName, rtEdit, roEdit);
}

// The detail tabs with an edit rule: the tab's grid, its right and the
// dataset whose rows enable the Edit button.
struct DetailEditRule
{
    TCustomerTabSheetType tab;
    const char *tabName;
    const char *right;
    // A pointer to member rather than to an object, so the constant table serves whichever module
    // instance applies it with this->*.
    KzDataSet TCustomerManagerDMForm::*dataSet;
};

// Tabs may share a dataset and still have rights of their own: ctsChange, ctsProject and
// ctsAfterSale all count the rows of ProjectDataSet. The contact tab has no row because
// SetEditDetailRight handles it apart, with two field groups instead of one right.
const DetailEditRule kDetailEditRules[] = {
    {ctsActive, "TabDetailActive", "rcActive", &TCustomerManagerDMForm::Cust_ActiveDataSet},
    {ctsActived, "TabDetailActived", "rcActived", &TCustomerManagerDMForm::Cust_ActiveDataSet},
    {ctsChange, "TabDetailChange", "rcChange", &TCustomerManagerDMForm::ProjectDataSet},
    {ctsProject, "TabDetailProject", "rcProject", &TCustomerManagerDMForm::ProjectDataSet},
    {ctsAfterSale, "TabDetailAfterSale", "rcAfterSale", &TCustomerManagerDMForm::ProjectDataSet},
    {ctsProduct, "TabDetailProduct", "rcProduct", &TCustomerManagerDMForm::SalesForecastDataSet},
    {ctsDocument, "TabDetailDocument", "rcCustomerDocument", &TCustomerManagerDMForm::DocumentDataSet},
};

} // namespace

void TCustomerManagerDMForm::NewCustomer()
{
    // The key is made first because the opening query and the new row both use it; being new, it
    // matches no stored customer.
    const QString Cust_ID = NewGUIDText();
    // A closed list opens empty so that the new row gets the list's columns.
    if (!CustomerDataSet.Active())
        GetCustomerByCust_ID(Cust_ID);
    CustomerDataSet.Append();
    CustomerDataSet.FieldByName(QStringLiteral("Cust_ID")).setAsString(Cust_ID);
    // The logged-in user becomes the owner before the dialog opens. The row is still unposted
    // then, so Cancel discards it together with these values.
    CustomerDataSet.FieldByName(QStringLiteral("User_ID")).setAsString(DM_ClientForm->User_ID());
    CustomerDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(DM_ClientForm->User_Name());
    runCustomerDialog(*this, cetNewCustomer);
}

void TCustomerManagerDMForm::EditCustomer()
{
    if (!CustomerDataSet.Active() || CustomerDataSet.IsEmpty())
        return;
    runCustomerDialog(*this, cetEditCustomer);
}

// A hidden Edit button or a closed dataset leaves the button's state as it was. Otherwise the row
// count decides: 0 rows disable it, 1 or more enable it.
void TCustomerManagerDMForm::EnableEditButton(TKzGrid *Grid, KzDataSet &DataSet)
{
    if (!Grid || !Grid->navigator() || !Grid->navigator()->buttonVisible(KzNavButton::Edit) || !DataSet.Active())
        return;
    Grid->navigator()->setButtonEnabled(KzNavButton::Edit, DataSet.RecordCount() > 0);
}

// Works only on the tab now showing, so it has to run again when another tab is chosen. A tab that
// is neither ctsContact nor in the table changes nothing.
void TCustomerManagerDMForm::SetEditDetailRight()
{
    if (!DM_ClientForm)
        return;
    const TCustomerTabSheetType tab = GetTabSheetType();
    if (tab == ctsContact) {
        if (!NewContactItemRecord) {
            SetContactBaseRight(roEdit, customerEditCommandsGranted(QStringLiteral("rcContactBase")));
            SetContactDetailRight(roEdit, customerEditCommandsGranted(QStringLiteral("rcContactDetail")));
        }
        EnableEditButton(ContactGridView, ContactDataSet);
        return;
    }
    for (const DetailEditRule &rule : kDetailEditRules) {
        if (rule.tab != tab)
            continue;
        TKzGrid *grid = DetailGridView ? DetailGridView(QString::fromLatin1(rule.tabName)) : nullptr;
        // While a new detail record is being entered the columns keep their present rights; the
        // Edit button below is updated all the same.
        if (grid && !NewDetailItemRecord) {
            KzGridRightView view(*grid);
            DM_ClientForm->DisEnabledTableView(view, roEdit,
                                               customerEditCommandsGranted(QString::fromLatin1(rule.right)));
            // The edit right opens no column the tab keeps shut.
            kzKeepDetailColumnsReadOnly(grid, rule.tab);
        }
        // The grid may be null here, when no DetailGridView is set or it finds none;
        // EnableEditButton returns early for that.
        EnableEditButton(grid, this->*rule.dataSet);
        return;
    }
}

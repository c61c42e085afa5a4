/*
 * Gives the customer data module its contact dialog: the installed callback builds an editor,
 * binds it to the calling module's contact rows, sets its mode and runs it.
 */
#include "client/customers/ContactEdit.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/widgets/TRootForm.h"

#include <memory>

void kzInstallCustomerContactDialog()
{
    TCustomerManagerDMForm::setContactDialog(
        [](TCustomerManagerDMForm &dm, const QString &parentName, bool newContact) {
            // The form dies with the callback, so nothing may keep a pointer to it.
            std::unique_ptr<TContactEditForm> form(CreateForm<TContactEditForm>());
            form->DataSource1->setDataSet(&dm.ContactDataSet);
            form->ParentName = parentName;
            form->ContactType = ctCustomer;
            form->ContactEditState = newContact ? cetNewContact : cetEditContact;
            kzRunCustomerDialog(form.get());
        });
}

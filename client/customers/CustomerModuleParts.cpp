#include "client/customers/ContactEdit.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/widgets/TRootForm.h"

#include <memory>

// The module's parts (detail loading, saving, the dialogs) each expose hooks
// instead of calling one another; they are joined here, once.
void TCustomerManagerDMForm::connectModuleParts()
{
    OnCheckDetailData = [this] { CheckDetailData(); };
    CheckContactRow = [this] { CheckContact(); };
    connectActivityEvents();
    ApplyEditCustomerRight = [this] { SetEditCustomerRight(); };
    ApplyEditDetailRight = [this] { SetEditDetailRight(); };
    // The activity editor tells whose activities it edits by the owner's name.
    Cust_ActiveDataSet.setOwnerName(QString::fromLatin1(RegistryName));
}

void kzInstallCustomerContactDialog()
{
    TCustomerManagerDMForm::setContactDialog([](TCustomerManagerDMForm &dm, const QString &parentName, bool newContact) {
        std::unique_ptr<TContactEditForm> form(CreateForm<TContactEditForm>());
        form->DataSource1->setDataSet(&dm.ContactDataSet);
        form->ParentName = parentName;
        form->ContactType = ctCustomer;
        form->ContactEditState = newContact ? cetNewContact : cetEditContact;
        kzRunCustomerDialog(form.get());
    });
}

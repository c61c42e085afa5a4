/*
 * Registers what opens when a data module asks for an address book editor, the contact editor or a
 * place for a recording; each answer reads its request object, and the recording's writes its
 * result back there.
 */
#include "client/customers/CustomerDialogs.h"

#include <QFileDialog>

#include <memory>

#include "client/customers/Address_ListEdit.h"
#include "client/customers/Address_List_TypeEdit.h"
#include "client/customers/ContactEdit.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerRecordings.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/widgets/TRootForm.h"

void kzAddCustomerDialogs(KzModuleDialogs &dialogs)
{
    dialogs.dialog<TAddress_List_TypeEditForm>().dialog<TAddress_ListEditFom>();
    dialogs.answer<KzCustomerContactEditing>([](KzCustomerContactEditing &editing) {
        std::unique_ptr<TContactEditForm> form(CreateForm<TContactEditForm>());
        // The form works on the module's own ContactDataSet, and the dialog's result code is not
        // passed back through the request.
        form->DataSource1->setDataSet(&editing.dm.ContactDataSet);
        form->ParentName = editing.parentName;
        form->ContactType = ctCustomer;
        form->ContactEditState = editing.newContact ? cetNewContact : cetEditContact;
        kzRunCustomerDialog(form.get());
    });
    dialogs.answer<KzRecordFileChoosing>([](KzRecordFileChoosing &choosing) {
        // The filter's pattern part ("*.wav").
        const QString pattern = QString::fromLatin1(TCustomerManagerDMForm::RecordFileFilter).section(u'|', 1);
        // A cancelled file dialog returns an empty string, so an empty fileName means that no file
        // was chosen.
        choosing.fileName = QFileDialog::getSaveFileName(nullptr, QString(), QString(), pattern);
    });
}

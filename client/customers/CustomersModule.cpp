/*
 * Hands the customer module's windows, dialogs, services, rights rows and script steps to the
 * program's shared registries. Partner data modules are first tied to the name "customers", then
 * the forms are registered, and last come the service object, the rights and the steps.
 */
#include "client/customers/CustomersModule.h"

#include "client/customers/Address_List.h"
#include "client/customers/CustomerAssign.h"
#include "client/customers/CustomerDialogs.h"
#include "client/customers/CustomerManager.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerRights.h"
#include "client/customers/CustomerScriptSteps.h"
#include "client/customers/CustomersServices.h"
#include "client/customers/SetCustomerGroup.h"
#include "client/customers/ShareCustomer.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/TRootForm.h"

void kzRegisterCustomersModule()
{
    KzFormRegistry &forms = kzFormRegistry();
    for (const QString &partner : TCustomerManagerDMForm::SyncPartnerModules())
        forms.looksUpDataModule(partner, QStringLiteral("customers"));
    forms.window<TCustomerManagerForm>();
    forms.window<TAddress_ListForm>();
    kzAddCustomerDialogs(kzModuleDialogs());
    // Sharing, hand-over and the groups editor, opened by name by the
    // channel, supplier and search windows (set up through Prepare / Init).
    forms.dialog<TShareCustomerForm>();
    forms.dialog<TCustomerAssignForm>();
    forms.dialog<TSetCustomerGroupForm>();
    // Static because its address is handed out and used after this function returns; a local
    // object would leave the face pointing at a dead one.
    static KzCustomersServices services;
    KzCustomersFace::install(&services);
    kzAddCustomerRights(kzRightRows());
    kzAddCustomerScriptSteps(kzScriptSteps());
}

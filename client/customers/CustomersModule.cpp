#include "client/customers/CustomersModule.h"

#include "client/customers/Address_List.h"
#include "client/customers/CustomerAssign.h"
#include "client/customers/CustomerManager.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerScriptSteps.h"
#include "client/customers/CustomersServices.h"
#include "client/customers/SetCustomerGroup.h"
#include "client/customers/ShareCustomer.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/TRootForm.h"

void kzRegisterCustomersModule()
{
    KzFormRegistry &forms = kzFormRegistry();
    forms.registerForm(QStringLiteral("TCustomerManagerForm"), KzFormKind::Window,
                       [](QWidget *owner) { return new TCustomerManagerForm(owner); });
    forms.registerForm(QStringLiteral("TAddress_ListForm"), KzFormKind::Window,
                       [](QWidget *owner) { return new TAddress_ListForm(owner); });
    // Sharing, hand-over and the groups editor, opened by name by the
    // channel, supplier and search windows (set up through Prepare / Init).
    forms.registerForm(QStringLiteral("TShareCustomerForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TShareCustomerForm>(owner); });
    forms.registerForm(QStringLiteral("TCustomerAssignForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TCustomerAssignForm>(owner); });
    forms.registerForm(QStringLiteral("TSetCustomerGroupForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TSetCustomerGroupForm>(owner); });
    kzInstallCustomerContactDialog();
    static KzCustomersServices services;
    KzCustomersFace::install(&services);
    kzAddCustomerScriptSteps(kzScriptSteps());
}

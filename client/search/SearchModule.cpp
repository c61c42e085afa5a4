#include "client/search/SearchModule.h"

#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzScriptSteps.h"
#include "client/search/EditSearchTemplate.h"
#include "client/search/SaveSearchTemplate.h"
#include "client/search/SearchCenter.h"
#include "client/search/SearchScriptSteps.h"
#include "client/widgets/TRootForm.h"

void kzRegisterSearchModule()
{
    KzFormRegistry &forms = kzFormRegistry();
    forms.registerForm(QStringLiteral("TSearchCenterForm"), KzFormKind::Window,
                       [](QWidget *owner) { return new TSearchCenterForm(owner); });
    forms.registerForm(QStringLiteral("TSaveSearchTemplateForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TSaveSearchTemplateForm>(owner); });
    forms.registerForm(QStringLiteral("TEditSearchTemplateForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TEditSearchTemplateForm>(owner); });
    kzAddSearchScriptSteps(kzScriptSteps());
}

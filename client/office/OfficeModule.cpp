#include "client/office/OfficeModule.h"

#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzScriptSteps.h"
#include "client/office/DocumentManagerTemplate.h"
#include "client/office/InfoManager.h"
#include "client/office/OfficeScriptSteps.h"
#include "client/office/OfficeServices.h"

void kzRegisterOfficeModule()
{
    KzFormRegistry &forms = kzFormRegistry();
    // The document window (command 7) and the picker other modules open.
    forms.registerForm(QStringLiteral("TDocumentManagerForm"), KzFormKind::Window,
                       [](QWidget *owner) { return CreateForm<TDocumentManagerForm>(owner); });
    forms.registerForm(QStringLiteral("TDocumentManagerSearchForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TDocumentManagerSearchForm>(owner); });
    // The knowledge window (command 9).
    forms.registerForm(QStringLiteral("TInfoManagerForm"), KzFormKind::Window,
                       [](QWidget *owner) { return CreateForm<TInfoManagerForm>(owner); });
    static KzOfficeDocumentServices documents;
    KzDocumentFace::install(&documents);
    kzAddOfficeScriptSteps(kzScriptSteps());
}

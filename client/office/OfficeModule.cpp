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
    forms.window<TDocumentManagerForm>(KzFormCompletion::AtOnce);
    forms.dialog<TDocumentManagerSearchForm>();
    // The knowledge window (command 9).
    forms.window<TInfoManagerForm>(KzFormCompletion::AtOnce);
    static KzOfficeDocumentServices documents;
    KzDocumentFace::install(&documents);
    kzAddOfficeScriptSteps(kzScriptSteps());
}

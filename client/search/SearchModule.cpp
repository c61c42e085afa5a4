/*
 * Enters the module in the program's shared registries: its windows and dialogs in the form
 * registry, its envelope answer in the module dialogs, its check boxes in the right rows and its
 * verbs in the script steps. It keeps no state of its own.
 */
#include "client/search/SearchModule.h"

#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/search/AnalyseForm.h"
#include "client/search/EditSearchTemplate.h"
#include "client/search/EnvelopePrint.h"
#include "client/search/ReportManager.h"
#include "client/search/SaveSearchTemplate.h"
#include "client/search/SearchCenter.h"
#include "client/search/SearchDialogs.h"
#include "client/search/SearchRights.h"
#include "client/search/SearchScriptSteps.h"
#include "client/search/SetReport.h"
#include "client/search/UserManager.h"
#include "client/widgets/TRootForm.h"

void kzRegisterSearchModule()
{
    KzFormRegistry &forms = kzFormRegistry();
    forms.window<TSearchCenterForm>();
    forms.dialog<TSaveSearchTemplateForm>();
    forms.dialog<TEditSearchTemplateForm>();
    forms.window<TUserManagerForm>();
    forms.window<TAnalyseForm>();
    forms.dialog<TEnvelopePrintForm>();
    // This registers TEnvelopePrintForm a second time, now with the module dialogs, which run it
    // when a print request is answered.
    kzAddSearchDialogs(kzModuleDialogs());
    forms.dialog<TReportManagerForm>();
    forms.dialog<TSetReportForm>();
    kzAddSearchRights(kzRightRows());
    kzAddSearchScriptSteps(kzScriptSteps());
}

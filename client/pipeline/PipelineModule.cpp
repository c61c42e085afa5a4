#include "client/pipeline/PipelineModule.h"

#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/pipeline/CampaignScriptSteps.h"
#include "client/pipeline/ContractEdit.h"
#include "client/pipeline/ContractManager.h"
#include "client/pipeline/ContractManagerDM.h"
#include "client/pipeline/ContractScriptSteps.h"
#include "client/pipeline/ContractServices.h"
#include "client/pipeline/MarketActiveEdit.h"
#include "client/pipeline/MarketManager.h"
#include "client/pipeline/MarketManagerDM.h"
#include "client/pipeline/PipelineRights.h"
#include "client/pipeline/PipelineScriptSteps.h"
#include "client/pipeline/PipelineServices.h"
#include "client/pipeline/ProjectDialogServices.h"
#include "client/pipeline/ProjectEdit.h"
#include "client/pipeline/ProjectManager.h"
#include "client/pipeline/ProjectManagerDM.h"
#include "client/pipeline/Project_CompetitorEdit.h"
#include "client/pipeline/Project_ContactEdit.h"
#include "client/pipeline/Project_MemberEdit.h"
#include "client/pipeline/Project_TaskEdit.h"
#include "client/pipeline/QuoteEditScriptSteps.h"
#include "client/pipeline/QuoteManager.h"
#include "client/pipeline/QuoteScriptSteps.h"
#include "client/pipeline/SalesForecastEdit.h"
#include "client/pipeline/SetQuote.h"
#include "client/widgets/TRootForm.h"

void kzRegisterPipelineModule()
{
    // ---- project data module and its faces
    kzSetPipelineServices();
    // ---- end of project data module and its faces

    // ---- the project editor and the detail dialogs, which the project data
    // modules and the customer module open over their own lists
    KzFormRegistry &forms = kzFormRegistry();
    // The data modules other modules mirror their changes into.
    forms.dataModule(QString::fromLatin1(TContractManagerDMForm::RegistryName))
        .dataModule(QString::fromLatin1(TMarketManagerDMForm::RegistryName));
    for (TManagerType kind : {mtChance, mtProject, mtSaleAfter})
        forms.dataModule(TProjectManagerDMForm::RegistryName(kind));
    forms.dialog<TProjectEditForm>();
    forms.dialog<TSalesForecastEditForm>();
    forms.dialog<TProject_ContactEditForm>();
    forms.dialog<TProject_MemberEditForm>();
    forms.dialog<TProject_TaskEditForm>();
    forms.dialog<TProject_CompetitorEditForm>();
    kzSetProjectDialogs();
    // ---- end of the dialogs

    // ---- the three project windows (commands 30, 31, 32)
    forms.window<TProjectManagerForm>(KzFormCompletion::AtOnce);
    forms.window<TProjectManagerForm_1>(KzFormCompletion::AtOnce);
    forms.window<TProjectManagerForm_2>(KzFormCompletion::AtOnce);
    kzAddPipelineRights(kzRightRows());
    kzAddPipelineScriptSteps(kzScriptSteps());
    // ---- end of the project windows

    // ---- contracts: the quote-and-contract face's contract members (the
    // data module "ContractManagerDMForm" is made on first use)
    kzSetQuoteContractServices();
    forms.dialog<TContractEditForm>();
    forms.dialog<TContract_SignatoryEditForm>();
    kzSetContractDialogs();
    forms.dialog<TSetQuoteForm>();
    kzAddQuoteEditScriptSteps(kzScriptSteps());
    // The contract window (command 38).
    forms.window<TContractManagerForm>(KzFormCompletion::AtOnce);
    kzAddContractScriptSteps(kzScriptSteps());
    // ---- end of contracts

    // ---- quotations: the window (command 51) and its script steps (the data
    // module "QuoteManagerDMForm" is made on first use)
    forms.window<TQuoteManagerForm>(KzFormCompletion::AtOnce);
    kzAddQuoteScriptSteps(kzScriptSteps());
    // ---- end of quotations

    // ---- market campaigns: the window (command 4) and its script steps
    forms.window<TMarketManagerForm>(KzFormCompletion::AtOnce);
    kzModuleDialogs().dialog<TMarketActiveEditForm, TMarketManagerDMForm>();
    kzAddCampaignScriptSteps(kzScriptSteps());
    // ---- end of market campaigns
}

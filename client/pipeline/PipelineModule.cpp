#include "client/pipeline/PipelineModule.h"

#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzScriptSteps.h"
#include "client/pipeline/CampaignScriptSteps.h"
#include "client/pipeline/ContractEdit.h"
#include "client/pipeline/ContractManager.h"
#include "client/pipeline/ContractScriptSteps.h"
#include "client/pipeline/ContractServices.h"
#include "client/pipeline/MarketManager.h"
#include "client/pipeline/PipelineScriptSteps.h"
#include "client/pipeline/PipelineServices.h"
#include "client/pipeline/ProjectDialogServices.h"
#include "client/pipeline/ProjectEdit.h"
#include "client/pipeline/ProjectManager.h"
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
    forms.registerForm(QStringLiteral("TProjectEditForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TProjectEditForm>(owner); });
    forms.registerForm(QStringLiteral("TSalesForecastEditForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TSalesForecastEditForm>(owner); });
    forms.registerForm(QStringLiteral("TProject_ContactEditForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TProject_ContactEditForm>(owner); });
    forms.registerForm(QStringLiteral("TProject_MemberEditForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TProject_MemberEditForm>(owner); });
    forms.registerForm(QStringLiteral("TProject_TaskEditForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TProject_TaskEditForm>(owner); });
    forms.registerForm(QStringLiteral("TProject_CompetitorEditForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TProject_CompetitorEditForm>(owner); });
    kzSetProjectDialogs();
    // ---- end of the dialogs

    // ---- the three project windows (commands 30, 31, 32)
    forms.registerForm(QStringLiteral("TProjectManagerForm"), KzFormKind::Window,
                       [](QWidget *owner) { return CreateForm<TProjectManagerForm>(owner); });
    forms.registerForm(QStringLiteral("TProjectManagerForm_1"), KzFormKind::Window,
                       [](QWidget *owner) { return CreateForm<TProjectManagerForm_1>(owner); });
    forms.registerForm(QStringLiteral("TProjectManagerForm_2"), KzFormKind::Window,
                       [](QWidget *owner) { return CreateForm<TProjectManagerForm_2>(owner); });
    kzAddPipelineScriptSteps(kzScriptSteps());
    // ---- end of the project windows

    // ---- contracts: the quote-and-contract face's contract members (the
    // data module "ContractManagerDMForm" is made on first use)
    kzSetQuoteContractServices();
    forms.registerForm(QStringLiteral("TContractEditForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TContractEditForm>(owner); });
    forms.registerForm(QStringLiteral("TContract_SignatoryEditForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TContract_SignatoryEditForm>(owner); });
    kzSetContractDialogs();
    forms.registerForm(QStringLiteral("TSetQuoteForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TSetQuoteForm>(owner); });
    kzAddQuoteEditScriptSteps(kzScriptSteps());
    // The contract window (command 38).
    forms.registerForm(QStringLiteral("TContractManagerForm"), KzFormKind::Window,
                       [](QWidget *owner) { return CreateForm<TContractManagerForm>(owner); });
    kzAddContractScriptSteps(kzScriptSteps());
    // ---- end of contracts

    // ---- quotations: the window (command 51) and its script steps (the data
    // module "QuoteManagerDMForm" is made on first use)
    forms.registerForm(QStringLiteral("TQuoteManagerForm"), KzFormKind::Window,
                       [](QWidget *owner) { return CreateForm<TQuoteManagerForm>(owner); });
    kzAddQuoteScriptSteps(kzScriptSteps());
    // ---- end of quotations

    // ---- market campaigns: the window (command 4) and its script steps
    forms.registerForm(QStringLiteral("TMarketManagerForm"), KzFormKind::Window,
                       [](QWidget *owner) { return CreateForm<TMarketManagerForm>(owner); });
    kzAddCampaignScriptSteps(kzScriptSteps());
    // ---- end of market campaigns
}

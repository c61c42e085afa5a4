/*
 * Connects the office windows, dialogs and services to the program's registries. Registering opens
 * no window: kzRegisterOfficeModule hands over form types and lambdas, and the lambdas do their
 * work when a dialog, an event or a bulletin is asked for. Calendar requests from elsewhere go
 * through schedulerModule to the data module kept under a fixed name, and partyOf translates the
 * party kind on the way.
 */
#include "client/office/OfficeModule.h"

#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/office/Bulletin.h"
#include "client/office/BulletinDM.h"
#include "client/office/BulletinEdit.h"
#include "client/office/Bulletin_Read.h"
#include "client/office/DocumentDialogs.h"
#include "client/office/DocumentManagerTemplate.h"
#include "client/office/InfoManager.h"
#include "client/office/OfficeRights.h"
#include "client/office/OfficeScriptSteps.h"
#include "client/office/OfficeServices.h"
#include "client/office/Scheduler.h"
#include "client/office/SchedulerDM.h"
#include "client/office/SchedulerEventEditor.h"
#include "client/office/SchedulerReminder.h"
#include "client/office/ServiceEdit.h"
#include "client/office/ServiceManager.h"
#include "client/office/ServiceManagerDM.h"
#include "client/office/WorkPlan.h"
#include "client/office/WorkPlanDM.h"
#include "client/office/WorkPlanEdit.h"
#include "client/office/Worktable.h"

#include "client/core/DM_Client.h"
#include "client/faces/KzOfficeServices.h"
#include "client/faces/KzSchedulerServices.h"

namespace {

using KzScheduling::PartyKind;

// The calendar's data module, made on first use.
TSchedulerDMForm *schedulerModule()
{
    // Runs only from the event lambdas, never during registration, so DM_ClientForm has to exist
    // by the first event rather than at start. The cast gives null if the module under that name
    // is of another class, which is why the callers test the result.
    return qobject_cast<TSchedulerDMForm *>(DM_ClientForm->GetDataModule(
        QString::fromLatin1(KzSchedulerServices::DataModuleName), [] { return new TSchedulerDMForm(nullptr); }));
}

PartyKind partyOf(KzSchedulerServices::PartyKind kind)
{
    // Channel and Provide map to their namesakes. Customer leaves the switch and takes the return
    // below it, as would a value that has no case.
    switch (kind) {
    case KzSchedulerServices::PartyKind::Channel: return PartyKind::Channel;
    case KzSchedulerServices::PartyKind::Provide: return PartyKind::Provide;
    case KzSchedulerServices::PartyKind::Customer: break;
    }
    return PartyKind::Customer;
}

void registerCalendar()
{
    // The calendar window (command 2), its data module and entry editor.
    kzFormRegistry().window<TSchedulerForm>(KzFormCompletion::AtOnce);
    // Makes the same class as the factory in schedulerModule. The two must stay alike, because the
    // cast there accepts only a TSchedulerDMForm.
    KzSchedulerServices::setMakeDataModule([] { return new TSchedulerDMForm(nullptr); });
    kzModuleDialogs()
        .answer<KzSchedulerEntryEditing>([](KzSchedulerEntryEditing &editing) {
            // The outcome is written into the request, which arrives by reference.
            editing.saved = kzShowSchedulerEditor(editing.dm, editing.dataSet, editing.info);
        })
        .answer<KzDueRemindersShowing>([](KzDueRemindersShowing &showing) {
            TSchedulerReminderForm::instance(&showing.dm)->showReminders(showing.due);
        });
    // The caller's ID never reaches the entry.
    KzSchedulerServices::setAddEvent([](KzSchedulerServices::PartyKind kind, const QString &, const QString &ATitle,
                                        const QString &AMSG, const QString &APartyName, const QString &AContact_Name,
                                        const QString &ALocation) {
        // Without the data module the event is dropped silently; the three setters below do the
        // same.
        if (TSchedulerDMForm *dm = schedulerModule())
            dm->AddPartyEvent(partyOf(kind), ATitle, AMSG, APartyName, AContact_Name, ALocation);
    });
    // Like the setter above, but with a birthday in place of the location. The unnamed second
    // parameter is the ID, left out here too.
    KzSchedulerServices::setAddBirthdayEvent([](KzSchedulerServices::PartyKind kind, const QString &,
                                                const QString &ATitle, const QString &AMSG, const QString &APartyName,
                                                const QString &AContact_Name, const QDate &Birthday) {
        if (TSchedulerDMForm *dm = schedulerModule())
            dm->AddPartyBirthdayEvent(partyOf(kind), ATitle, AMSG, APartyName, AContact_Name, Birthday);
    });
    // Has neither party nor contact, and so takes the AddEvent overload with two texts.
    KzSchedulerServices::setAddMessageEvent([](const QString &ATitle, const QString &AMSG) {
        if (TSchedulerDMForm *dm = schedulerModule())
            dm->AddEvent(ATitle, AMSG);
    });
    // The one setter that passes the ID on. All six arguments are QStrings, so two swapped by
    // mistake would still compile; the order must match AddEvent's.
    KzSchedulerServices::setAddNamedEvent([](const QString &ID, const QString &ATitle, const QString &AMSG,
                                             const QString &APartyName, const QString &AContact_Name,
                                             const QString &ALocation) {
        if (TSchedulerDMForm *dm = schedulerModule())
            dm->AddEvent(ID, ATitle, AMSG, APartyName, AContact_Name, ALocation);
    });
}

} // namespace

// Enters each office window and dialog once, the calendar through registerCalendar. A window added
// to the module needs its line here.
void kzRegisterOfficeModule()
{
    KzFormRegistry &forms = kzFormRegistry();
    // The document window (command 7) and the picker other modules open.
    forms.window<TDocumentManagerForm>(KzFormCompletion::AtOnce);
    forms.dialog<TDocumentManagerSearchForm>();
    kzAddDocumentDialogs(kzModuleDialogs());
    // The knowledge window (command 9).
    forms.window<TInfoManagerForm>(KzFormCompletion::AtOnce);
    registerCalendar();
    // The worktable (command 71), opened at start when the workstation asks.
    forms.window<TWorktableForm>();
    // The bulletin board (command 5) and the pop-up the bulletin poll shows.
    forms.window<TBulletinForm>(KzFormCompletion::AtOnce);
    // Names the dialog's class together with the data module class it works on.
    kzModuleDialogs().dialog<TBulletinEditForm, TBulletinDMForm>();
    // The work plans (command 59).
    forms.window<TWorkPlanForm>(KzFormCompletion::AtOnce);
    // The office list modules open their dialogs by class name through this same registry
    // (TOfficeListDMForm::runDialog), so a dialog must be entered here before its command can run
    // it.
    kzModuleDialogs().dialog<TWorkPlanEditForm, TWorkPlanDMForm>().dialog<TWorkPlanProgressForm, TWorkPlanDMForm>();
    // The service cases (command 61).
    forms.window<TServiceManagerForm>(KzFormCompletion::AtOnce);
    kzModuleDialogs()
        .dialog<TServiceEditForm, TServiceManagerDMForm>()
        .dialog<TService_LogEditForm, TServiceManagerDMForm>();
    KzOfficeServices::setReadBulletin([](const QString &id) { TBulletin_ReadForm::ReadBulletin(id); });
    // Static because install is given its address: the object has to outlive this function, and a
    // local one would leave that pointer dangling.
    static KzOfficeDocumentServices documents;
    KzDocumentFace::install(&documents);
    // Rights and script steps are added to lists shared with the rest of the program.
    kzAddOfficeRights(kzRightRows());
    kzAddOfficeScriptSteps(kzScriptSteps());
}

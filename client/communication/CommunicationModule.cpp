#include "client/communication/CommunicationModule.h"
#include "client/communication/CommunicationDialogs.h"

#include "client/communication/CommunicationRights.h"
#include "client/communication/CommunicationScriptSteps.h"
#include "client/communication/CommunicationServices.h"
#include "client/communication/IMForm.h"
#include "client/communication/IncomingForm.h"
#include "client/communication/IncomingManager.h"
#include "client/communication/MailEdit.h"
#include "client/communication/MailManager.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/MessagingServices.h"
#include "client/communication/NoteManager.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"

void kzRegisterCommunicationModule()
{
    // Receiving for the main window's command 28 and its mail timers.
    static KzCommunicationServices services;
    KzCommunicationFace::install(&services);
    // The account, proxy and failed-lines dialogs the store opens.
    kzAddCommunicationDialogs(kzModuleDialogs());
    // The composer: command 27 opens it on a new mail; other modules through
    // the messaging face.
    kzFormRegistry().registerForm(KzFormRegistry::classNameOf<TMailEditForm>(), KzFormKind::Dialog,
                                  [](QWidget *) -> QWidget * {
                                      TMailEditForm::CreateByMailAddress(QStringList());
                                      return nullptr;
                                  });
    // The mail window (command 3).
    kzFormRegistry().window<TMailManagerForm>();
    // The telephone box and its incoming-call pop-ups.
    // A plain hidden widget, not a module window: registered by its maker.
    kzFormRegistry().registerForm(KzFormRegistry::classNameOf<TCallCenterForm>(), KzFormKind::Window,
                                  [](QWidget *owner) -> QWidget * { return new TCallCenterForm(owner); });
    kzFormRegistry().window<TIncomingManagerForm>();
    kzFormRegistry().window<TNoteManagerForm>();
    // Instant messages (command 66): the module window; received messages
    // reach its windows through the connection.
    kzFormRegistry().window<TIMForm>();
    static KzIMWindowHost imWindows;
    kzInstallIMWindowHost(&imWindows);
    // Mail, dialling and short messages for the other modules.
    static KzMessagingServices messaging;
    KzMessagingFace::install(&messaging);
    kzAddCommunicationRights(kzRightRows());
    kzAddCommunicationScriptSteps(kzScriptSteps());
}

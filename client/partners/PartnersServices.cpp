/*
 * Answers the calls other modules make through the partners face by passing them to this module's
 * pickers, windows and data modules. Suppliers and channels take parallel paths that differ in the
 * partner kind, the window or the data module used. Showing a party by name goes through the main
 * window's command first and then through the window that is open afterwards.
 */
#include "client/partners/PartnersServices.h"

#include "client/faces/KzMainWindowServices.h"
#include "client/partners/ChannelManager.h"
#include "client/partners/ProvideManager.h"
#include "client/partners/ProvideManagerDM.h"
#include "client/partners/Select_Partner.h"

KzPartyChoice KzPartnersModuleServices::SelectProvide(KzField *Provide_ID, KzField *Provide_Name)
{
    return kzSelectParty(KzPartnerKind::Provide, Provide_ID, Provide_Name);
}

KzPartyChoice KzPartnersModuleServices::SelectChannel(KzField *Channel_ID, KzField *Channel_Name)
{
    return kzSelectParty(KzPartnerKind::Channel, Channel_ID, Channel_Name);
}

KzPartyContactChoice KzPartnersModuleServices::SelectProvideContact(const KzPartyContactRequest &request)
{
    return kzSelectPartyContact(KzPartnerKind::Provide, request);
}

KzPartyContactChoice KzPartnersModuleServices::SelectChannelContact(const KzPartyContactRequest &request)
{
    return kzSelectPartyContact(KzPartnerKind::Channel, request);
}

void KzPartnersModuleServices::ShowProvideByProvide_Name(const QString &Provide_Name)
{
    // Only a user who has the supplier window's command may open it.
    if (!KzMainWindowServices::CommandShown(KzMainWindowServices::ProvideWindowCommand))
        return;
    // The click must come before Current() is asked, since it is what opens the window. If none is
    // open afterwards, the call ends without a message.
    KzMainWindowServices::ClickCommand(KzMainWindowServices::ProvideWindowCommand);
    if (TProvideManagerForm *window = TProvideManagerForm::Current())
        window->ShowByName(Provide_Name);
}

void KzPartnersModuleServices::ShowChannelByChannel_Name(const QString &Channel_Name)
{
    // The right to open is tested against the channel window's own command, so a user may have one
    // party window and not the other.
    if (!KzMainWindowServices::CommandShown(KzMainWindowServices::ChannelWindowCommand))
        return;
    KzMainWindowServices::ClickCommand(KzMainWindowServices::ChannelWindowCommand);
    if (TChannelManagerForm *window = TChannelManagerForm::Current())
        window->ShowByName(Channel_Name);
}

void KzPartnersModuleServices::UpdateChannel_LastTime(const QString &Channel_ID)
{
    TChannelManagerDMForm::UpdateChannel_LastTime(Channel_ID);
}

void KzPartnersModuleServices::UpdateProvide_LastTime(const QString &Provide_ID)
{
    TProvideManagerDMForm::UpdateProvide_LastTime(Provide_ID);
}

bool KzPartnersModuleServices::DeletePartyByID(KzPartnerKind kind, const QString &id)
{
    // A kind other than Channel is handled as a supplier, so a further kind would need its own
    // branch here.
    if (kind == KzPartnerKind::Channel)
        TChannelManagerDMForm::Instance()->DeletePartyByID(id);
    else
        TProvideManagerDMForm::Instance()->DeletePartyByID(id);
    // Reached only if the deletion did not throw. This function never returns false; a failure
    // leaves it as an exception.
    return true;
}

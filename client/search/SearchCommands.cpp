// The search centre's command table: one row per action of its data module.
#include "client/search/SearchCenterDM.h"
#include "client/search/SearchCommandNames.h"

// Hands the whole table to the command set in one call, with dm as the object the member pointers
// belong to. A row holds a group text, the command's name and the method: the DistinctbyChannel
// row, for instance, puts the command "DistinctbyChannel" in the group "Channel" and ties it to
// DM::DistinctbyChannel. Since the method is a member pointer, renaming or removing it stops the
// build here instead of leaving a dead command. A new action needs three things: a constant in
// KzSearchCommand, a method on the data module with the signature the others share, and a row in
// its group.
void kzCreateSearchCommands(TSearchCenterDMForm *dm, KzModuleCommands &commands)
{
    using DM = TSearchCenterDMForm;
    // clang-format off
    commands.create<DM>(dm, {
        {"Customer", KzSearchCommand::ShareCustomer, &DM::ShareCustomer},
        {"Customer", KzSearchCommand::CancelShareCustomer, &DM::CancelShareCustomer},
        {"Customer", KzSearchCommand::CustomerAssign, &DM::CustomerAssign},
        {"Customer", KzSearchCommand::DeleteCustomer, &DM::DeleteCustomer},
        {"Customer", KzSearchCommand::Distinct, &DM::Distinct},
        {"Customer", KzSearchCommand::MailSend, &DM::MailSend},
        {"Customer", KzSearchCommand::SendNote, &DM::SendNote},
        {"Customer", KzSearchCommand::EnvelopePrint, &DM::EnvelopePrint},
        {"Customer", KzSearchCommand::ShowDetail, &DM::ShowDetail},
        {"Channel", KzSearchCommand::ShareChannel, &DM::ShareChannel},
        {"Channel", KzSearchCommand::CancelShareChannel, &DM::CancelShareChannel},
        {"Channel", KzSearchCommand::ChannelAssign, &DM::ChannelAssign},
        {"Channel", KzSearchCommand::DeleteChannel, &DM::DeleteChannel},
        {"Channel", KzSearchCommand::DistinctbyChannel, &DM::DistinctbyChannel},
        {"Channel", KzSearchCommand::MailSendbyChannel, &DM::MailSendbyChannel},
        {"Channel", KzSearchCommand::SendNotebyChannel, &DM::SendNotebyChannel},
        {"Channel", KzSearchCommand::ShowDetailByChannel, &DM::ShowDetailByChannel},
        {"Provide", KzSearchCommand::ShareProvide, &DM::ShareProvide},
        {"Provide", KzSearchCommand::CancelShareProvide, &DM::CancelShareProvide},
        {"Provide", KzSearchCommand::ProvideAssign, &DM::ProvideAssign},
        {"Provide", KzSearchCommand::DeleteProvide, &DM::DeleteProvide},
        {"Provide", KzSearchCommand::DistinctbyProvide, &DM::DistinctbyProvide},
        {"Provide", KzSearchCommand::MailSendbyProvide, &DM::MailSendbyProvide},
        {"Provide", KzSearchCommand::SendNotebyProvide, &DM::SendNotebyProvide},
        {"Provide", KzSearchCommand::ShowDetailByProvide, &DM::ShowDetailByProvide},
        {"Active", KzSearchCommand::DeleteActive, &DM::DeleteActive},
        {"Active", KzSearchCommand::ShowDetailByActive, &DM::ShowDetailByActive},
        {"Share", KzSearchCommand::ShowShareDetail, &DM::ShowShareDetail},
        {"Share", KzSearchCommand::CancelShare, &DM::CancelShare},
        {"Share", KzSearchCommand::CancelShareByUser, &DM::CancelShareByUser},
        {"Share", KzSearchCommand::CancelShareDetailByUser, &DM::CancelShareDetailByUser},
    });
    // clang-format on
}

// The search centre's command table: one row per action of its data module.
#include "client/search/SearchCenterDM.h"

void kzCreateSearchCommands(TSearchCenterDMForm *dm, KzModuleCommands &commands)
{
    using DM = TSearchCenterDMForm;
    // clang-format off
    commands.create<DM>(dm, {
        {"Customer", "ShareCustomer", &DM::ShareCustomer},
        {"Customer", "CancelShareCustomer", &DM::CancelShareCustomer},
        {"Customer", "CustomerAssign", &DM::CustomerAssign},
        {"Customer", "DeleteCustomer", &DM::DeleteCustomer},
        {"Customer", "Distinct", &DM::Distinct},
        {"Customer", "MailSend", &DM::MailSend},
        {"Customer", "SendNote", &DM::SendNote},
        {"Customer", "EnvelopePrint", &DM::EnvelopePrint},
        {"Customer", "ShowDetail", &DM::ShowDetail},
        {"Channel", "ShareChannel", &DM::ShareChannel},
        {"Channel", "CancelShareChannel", &DM::CancelShareChannel},
        {"Channel", "ChannelAssign", &DM::ChannelAssign},
        {"Channel", "DeleteChannel", &DM::DeleteChannel},
        {"Channel", "DistinctbyChannel", &DM::DistinctbyChannel},
        {"Channel", "MailSendbyChannel", &DM::MailSendbyChannel},
        {"Channel", "SendNotebyChannel", &DM::SendNotebyChannel},
        {"Channel", "ShowDetailByChannel", &DM::ShowDetailByChannel},
        {"Provide", "ShareProvide", &DM::ShareProvide},
        {"Provide", "CancelShareProvide", &DM::CancelShareProvide},
        {"Provide", "ProvideAssign", &DM::ProvideAssign},
        {"Provide", "DeleteProvide", &DM::DeleteProvide},
        {"Provide", "DistinctbyProvide", &DM::DistinctbyProvide},
        {"Provide", "MailSendbyProvide", &DM::MailSendbyProvide},
        {"Provide", "SendNotebyProvide", &DM::SendNotebyProvide},
        {"Provide", "ShowDetailByProvide", &DM::ShowDetailByProvide},
        {"Active", "DeleteActive", &DM::DeleteActive},
        {"Active", "ShowDetailByActive", &DM::ShowDetailByActive},
        {"Share", "ShowShareDetail", &DM::ShowShareDetail},
        {"Share", "CancelShare", &DM::CancelShare},
        {"Share", "CancelShareByUser", &DM::CancelShareByUser},
        {"Share", "CancelShareDetailByUser", &DM::CancelShareDetailByUser},
    });
    // clang-format on
}

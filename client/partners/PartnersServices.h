#pragma once

#include "client/faces/KzPartnersServices.h"

// The supplier module's side of KzPartnersFace: the supplier window by name
// and the last-contact stamp; the pickers, the channel's operations and the
// purchase order made from a quotation stay with the program's stand-in until
// their modules take them over.
class KzPartnersModuleServices : public IKzPartnersServices
{
public:
    KzPartyChoice SelectProvide(KzField *Provide_ID, KzField *Provide_Name) override;
    KzPartyChoice SelectChannel(KzField *Channel_ID, KzField *Channel_Name) override;
    KzPartyContactChoice SelectProvideContact(const KzPartyContactRequest &request) override;
    KzPartyContactChoice SelectChannelContact(const KzPartyContactRequest &request) override;
    void ShowProvideByProvide_Name(const QString &Provide_Name) override;
    void ShowChannelByChannel_Name(const QString &Channel_Name) override;
    void UpdateChannel_LastTime(const QString &Channel_ID) override;
    void UpdateProvide_LastTime(const QString &Provide_ID) override;
    bool DeletePartyByID(KzPartnerKind kind, const QString &id) override;
};

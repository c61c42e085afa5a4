#pragma once

#include "client/faces/KzPartnersServices.h"

// The suppliers and channels module's side of KzPartnersFace: its pickers,
// the party windows by name, the last-contact stamps and the deletion by key.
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

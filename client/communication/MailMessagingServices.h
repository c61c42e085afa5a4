#pragma once

#include "client/faces/KzMessagingServices.h"

// The mail side of the messaging face: the composer on a new mail to the
// given addresses. The short-message and telephone members still answer as
// the stand-in does until their side lands.
class KzMailMessagingServices : public KzMessagingServicesStandIn
{
public:
    void CreateByMailAddress(const QStringList &MailAddress) override;
};

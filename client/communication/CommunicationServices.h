#pragma once

#include "client/faces/KzCommunicationServices.h"

// The communication module's side of its face: the main window's receive
// command and mail timer receive every account of the user through the one
// mail store of the login.
class KzCommunicationServices : public IKzCommunicationServices
{
public:
    void ReceiveAll(const QString &userId, bool automatic) override;
};

#pragma once

#include "client/faces/KzCommunicationServices.h"

// The communication module's side of its face: the main window's receive
// command and mail timer receive every account of the user through the one
// mail store of the login; other lists export and delete call recordings as
// the call log does.
class KzCommunicationServices : public IKzCommunicationServices
{
public:
    void ReceiveAll(const QString &userId, bool automatic) override;
    void OutputRecFile(KzDataSet &dataSet) override;
    void DeleteRecFile(KzDataSet &dataSet, const QString &tableName, const QString &keyField) override;
};

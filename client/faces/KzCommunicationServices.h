#pragma once

#include "client/faces/KzFace.h"

#include <QString>
#include <QStringList>

class KzDataSet;

// What the client's core, the main window and the search centre call of the
// communication module. The module installs its implementation; the stand-in
// below answers the tests of callers.

class IKzCommunicationServices
{
public:
    virtual ~IKzCommunicationServices() = default;
    // Receives every mail account of the user (automatic: by the timer).
    virtual void ReceiveAll(const QString &userId, bool automatic) = 0;
    // The call recordings of every row of the list (rows holding a
    // Shorthand_Record_ID): saved as wave files into a folder the user picks,
    // or, after the question, deleted with the rows' Shorthand_Record_ID
    // cleared and saved (table and key of the rows given).
    virtual void OutputRecFile(KzDataSet &dataSet) = 0;
    virtual void DeleteRecFile(KzDataSet &dataSet, const QString &tableName, const QString &keyField) = 0;
};

// Answers the tests of callers: does nothing of its own and keeps a line per
// call.
class KzCommunicationServicesStandIn : public IKzCommunicationServices
{
public:
    void ReceiveAll(const QString &userId, bool automatic) override;
    void OutputRecFile(KzDataSet &dataSet) override;
    void DeleteRecFile(KzDataSet &dataSet, const QString &tableName, const QString &keyField) override;
    QStringList calls;
};

// The installed implementation, or the stand-in (see KzFace).
using KzCommunicationFace = KzFace<IKzCommunicationServices, KzCommunicationServicesStandIn>;

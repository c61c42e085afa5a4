#pragma once

#include "client/faces/KzFace.h"

#include <QString>
#include <QStringList>

class KzDataSet;

// What the client's core and main window call of the communication module. The
// module installs its implementation when it lands; until then the stand-in
// below answers (its windows and dialogs open as placeholders, see
// KzModuleForms).

class IKzCommunicationServices
{
public:
    virtual ~IKzCommunicationServices() = default;
    // Receives every mail account of the user (automatic: by the timer).
    virtual void ReceiveAll(const QString &userId, bool automatic) = 0;
    // The call recordings of every row of the list (rows holding a
    // Shorthand_Record_ID): saved as wave files into a folder the user picks,
    // or, after the question, deleted with the rows' Shorthand_Record_ID
    // cleared and saved (table and key of the rows given). Until the
    // telephone part of the module implements them they say so and change
    // nothing (false: the caller tells the user).
    virtual bool OutputRecFile(KzDataSet &dataSet);
    virtual bool DeleteRecFile(KzDataSet &dataSet, const QString &tableName, const QString &keyField);
};

// Answers until the module lands: does nothing of its own and keeps a line
// per call, so callers can be tested.
class KzCommunicationServicesStandIn : public IKzCommunicationServices
{
public:
    void ReceiveAll(const QString &userId, bool automatic) override;
    bool OutputRecFile(KzDataSet &dataSet) override;
    bool DeleteRecFile(KzDataSet &dataSet, const QString &tableName, const QString &keyField) override;
    QStringList calls;
};

// The installed implementation, or the stand-in (see KzFace).
using KzCommunicationFace = KzFace<IKzCommunicationServices, KzCommunicationServicesStandIn>;

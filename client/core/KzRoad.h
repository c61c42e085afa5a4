#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include "common/packet/DataPacket.h"

// One road from the client to its data: the data engine in this process (the
// local modes) or the application server over a transport (TCP; UDP joins as
// a third road). The connection module makes the road of its mode once, at
// connect; the data-access module sends every call down it without asking
// which one it is. Each road carries the operations in the form its peer
// reads them (the wire forms of a transport stay inside its road).
//
// Every operation raises KzError with the message the user should see.
class KzRoad
{
public:
    virtual ~KzRoad() = default;

    // The engine runs in this process: the machine's clock is the server's,
    // and there is nothing to reconnect.
    virtual bool isLocal() const = 0;
    // Calls can go down the road now (a transport: its connection is open).
    virtual bool isOpen() const = 0;
    // Opens a closed road again and makes the new session what the old one
    // was (logged in, the user's password proved). KzError when it cannot,
    // and when a unit of work was open on the lost session (its work is gone;
    // the road is open again all the same).
    virtual void reopen() = 0;

    virtual KzDataPacket GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                                 const QString &CustomParams, const QVariantList &CustomParamValues) = 0;
    // Deltas: one per table name, in the same order; an empty delta stands for
    // a dataset without changes (it travels as Null).
    virtual void UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QList<KzDeltaPacket> &Deltas,
                            const QString &LogTableName) = 0;
    virtual void ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                         const QString &CustomParams, const QVariantList &CustomParamValues,
                         const QString &LogTableName) = 0;
    virtual QDateTime GetDateTime() = 0;

    // The user's password proof; true when it matched. A road that can be
    // reopened repeats the last successful proof on its new session.
    virtual bool VerifyUser(const QString &UserID, const QString &Password) = 0;

    // A unit of work: every call from BeginWork until CommitWork or
    // RollbackWork runs in one database transaction. inWork() is true while
    // one is open; a unit whose road closed is over (the peer rolled it back).
    virtual void BeginWork() = 0;
    virtual void CommitWork() = 0;
    virtual void RollbackWork() = 0;
    virtual bool inWork() const = 0;

    // Counts the units of work begun on this road. State kept for one unit
    // (the product rows it has locked) is told from the next unit's by it.
    quint64 workNumber() const { return m_workNumber; }

protected:
    // Each road calls this once its BeginWork succeeded.
    void noteWorkBegun() { ++m_workNumber; }

private:
    quint64 m_workNumber = 0;
};

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "client/communication/MailRecords.h"

class QObject;

// What the mail threads need of the mail store, and no more: the store
// (TMailManagerDMForm) implements these, a thread holds only the interface,
// and a test may hand a thread's steps a store of its own.
//
// Every call runs on the thread of mailStoreObject() (the main thread),
// reached through kzCallOnMain; when that object is gone the store is gone
// and no call is made.

// The receive thread's store.
class IKzMailReceiveStore
{
public:
    virtual ~IKzMailReceiveStore() = default;
    // The object whose thread runs the store's calls; its end is the store's.
    virtual QObject *mailStoreObject() = 0;
    // The unique ids of the account that the store does not hold, in order;
    // `storedHere` gets those whose mail it holds for this very account, each
    // with the size of its stored copy as it was read from the server (-1
    // when none was kept): the receive deletes on the server only what that
    // copy holds whole.
    virtual QStringList FilterNewMail(const QString &Mail_Config_ID, const QStringList &uids,
                                      QHash<QString, qint64> *storedHere) = 0;
    // Stores a batch of received mails; per mail the failure's message, empty
    // when stored.
    virtual QStringList MailsReceived(QList<TMail_Info> &mails, QHash<QString, QVariantMap> &lookedUp) = 0;
    // The pass has ended: the mails stored (-1: no connection) and what failed.
    virtual void ReceiveComplete(const QString &Mail_Config_ID, int count, bool IsAuto,
                                 const QStringList &failures) = 0;
};

// The send thread's store.
class IKzMailSendStore
{
public:
    virtual ~IKzMailSendStore() = default;
    // As the receive thread's store's.
    virtual QObject *mailStoreObject() = 0;
    // One recipient line went out (its activity is written).
    virtual void MailSent(const TMail_Info &mail) = 0;
    // The lines that failed in a pass, with why: the lines to send again.
    virtual QStringList MailSendFailed(const QStringList &lines, const QStringList &reasons) = 0;
    // The send has ended.
    virtual void SendComplete(const QString &Mail_Info_ID, const QString &Mail_Config_ID, int sent, int failed,
                              bool everyLine, const QStringList &errors) = 0;
};

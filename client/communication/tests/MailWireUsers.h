#pragma once

// What the mailbox wire tests share: the mail user who attacks, the client he
// logs in with, and the message a refused call throws.

#include <QString>
#include <functional>

#include "ClientTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/types/KzError.h"

// A group holding only the mail window's right and a user of it: the attacks
// are on other mailboxes, not past the mail right.
inline void kzInsertMailOnlyUser(const TestMainDb &db, const QString &group, const QString &user, const QString &name,
                                 const QString &password)
{
    kzInsertRow(db, QStringLiteral("Right_Module"),
                {{QStringLiteral("Right_Module_ID"), group},
                 {QStringLiteral("Right_Module_Name"), QStringLiteral("访客")},
                 {QStringLiteral("Right_Module_IsSystem"), 0}});
    kzInsertUser(db, user, name, QStringLiteral("5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13"));
    kzInsertLogin(db, user, group, password);
    kzGrantRight(db, group, QStringLiteral("rcMail"), 16);
}

// The client module of a user whose password the data access proved.
inline std::unique_ptr<TDM_ClientForm> kzProvedClient(TDM_DataAccessForm &access, const QString &user,
                                                      const QString &name, const QString &group)
{
    auto client = std::make_unique<TDM_ClientForm>(&access);
    client->setUser_Name(name);
    client->setRight_Module_ID(group);
    client->setUser_ID(user);
    return client;
}

// The message of the KzError the call threw; empty when it threw none.
inline QString kzRefusalOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

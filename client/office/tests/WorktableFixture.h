#pragma once

#include <QDateTime>
#include <QUuid>

#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"

// The worktable tests' client: the system user "admin" on a fixed server
// clock, a user of the group's data scope (王五, U-SCOPE), a stranger
// (赵六, U-STRANGER) and what each counted kind's records stand on: a
// customer, supplier and channel of each of them, and the stranger's ones
// shared with the user.
class WorktableFixture : public KzModuleClientTest
{
protected:
    static inline const QString scopeUser = QStringLiteral("U-SCOPE");
    static inline const QString stranger = QStringLiteral("U-STRANGER");
    static inline const QString scopeName = QStringLiteral("王五");
    static inline const QString strangerName = QStringLiteral("赵六");
    static inline const QDate today = QDate(2026, 12, 16);

    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime(today, QTime(10, 30))))
            return;
        me = DM_ClientForm->User_ID();
        myName = DM_ClientForm->User_Name();
        kzInsertUser(db(), scopeUser, scopeName, QString());
        kzInsertUser(db(), stranger, strangerName, QString());
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), newId()},
                     {QStringLiteral("User_ID"), scopeUser},
                     {QStringLiteral("Right_Module_ID"), DM_ClientForm->Right_Module_ID()}});
        // The parties of each owner: P-<who> for customers, supplier and channel.
        for (const auto &[who, id] : {std::pair{QStringLiteral("me"), me},
                                      {QStringLiteral("scope"), scopeUser},
                                      {QStringLiteral("stranger"), stranger},
                                      {QStringLiteral("shared"), stranger}}) {
            kzInsertRow(db(), QStringLiteral("Customers"),
                        {{QStringLiteral("Cust_ID"), QStringLiteral("C-") + who}, {QStringLiteral("User_ID"), id}});
            kzInsertRow(db(), QStringLiteral("Provide"),
                        {{QStringLiteral("Provide_ID"), QStringLiteral("P-") + who}, {QStringLiteral("User_ID"), id}});
            kzInsertRow(db(), QStringLiteral("Channel"),
                        {{QStringLiteral("Channel_ID"), QStringLiteral("H-") + who}, {QStringLiteral("User_ID"), id}});
        }
        share(QStringLiteral("Cust_User_List"), QStringLiteral("Cust_ID"), QStringLiteral("C-shared"));
        share(QStringLiteral("Provide_UserList"), QStringLiteral("Provide_ID"), QStringLiteral("P-shared"));
        share(QStringLiteral("Channel_UserList"), QStringLiteral("Channel_ID"), QStringLiteral("H-shared"));
        ready = true;
    }

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    void share(const QString &table, const QString &keyColumn, const QString &key)
    {
        kzInsertRow(db(), table,
                    {{table + QStringLiteral("_ID"), newId()}, {keyColumn, key}, {QStringLiteral("User_ID"), me}});
    }

    bool ready = false;
    QString me;
    QString myName;
};

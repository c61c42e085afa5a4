#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "ClientTestSupport.h"
#include "client/core/DM_Client.h"
#include "common/schema/KzSchema.h"

// A right group like the system group (every bit on every class) but not a
// system group, with the given bits on some classes; the client logs in
// under it again, so its rights are read anew.
inline void kzLoginLimitedCustomerGroup(const TestMainDb &db, TDM_ClientForm &client,
                                        const QList<QPair<QString, int>> &bits)
{
    const QString group = QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000ED");
    if (db.count(QStringLiteral("select count(*) from Right_Module where Right_Module_ID=%1").arg(db.p(1)), {group})
        == 0) {
        db.exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name) values (%1, 'limited')")
                    .arg(db.p(1)),
                {group});
        db.exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                               "Right_Group_RightType) select Right_Class_ID || '-E', %1, Right_Class_ID, 63 "
                               "from Right_Class")
                    .arg(db.p(1)),
                {group});
    }
    db.exec(QStringLiteral("update Right_Group set Right_Group_RightType=63 where Right_Module_ID=%1").arg(db.p(1)),
            {group});
    for (const auto &[name, value] : bits)
        db.exec(QStringLiteral("update Right_Group set Right_Group_RightType=%1 where Right_Module_ID=%2 and "
                               "Right_Class_ID=(select Right_Class_ID from Right_Class where Right_Class_Name=%3)")
                    .arg(db.p(1), db.p(2), db.p(3)),
                {value, group, name});
    client.setRight_Module_ID(QString(kzSystemGroupId));
    client.setRight_Module_ID(group);
}

#include "server/KzGroupRights.h"

#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzVariant.h"

bool KzGroupRights::isSystemGroup(TKzRemoteObject &ro, const QString &groupId)
{
    if (groupId.isEmpty())
        return false;
    TKzDataBase &db = ro.database();
    const KzDataPacket system =
        ro.GetData(QStringLiteral("select Right_Module_IsSystem from Right_Module where Right_Module_ID = %1")
                       .arg(db.placeholder(1)),
                   {groupId});
    return !system.rows.isEmpty() && !kzIsNull(system.rows.first().value(0))
        && system.rows.first().value(0).toInt() != 0;
}

bool KzGroupRights::holds(TKzRemoteObject &ro, const QString &groupId, const QString &className, int bits)
{
    if (groupId.isEmpty())
        return false;
    if (isSystemGroup(ro, groupId))
        return true;
    TKzDataBase &db = ro.database();
    const KzDataPacket rights = ro.GetData(
        QStringLiteral(
            "select g.Right_Group_RightType from Right_Group g inner join Right_Class c "
            "on c.Right_Class_ID = g.Right_Class_ID where g.Right_Module_ID = %1 and c.Right_Class_Name = %2")
            .arg(db.placeholder(1), db.placeholder(2)),
        {groupId, className});
    for (const KzRow &row : rights.rows) {
        if (!kzIsNull(row.value(0)) && (row.value(0).toInt() & bits) == bits)
            return true;
    }
    return false;
}

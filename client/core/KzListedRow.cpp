/*
 * Brings one row of an open list in line with the stored row, by deleting or modifying it outside
 * the change log.
 */
#include "client/core/KzListedRow.h"

#include <QScopeGuard>

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

bool kzRefreshListedRow(KzDataSet &list, const QString &keyField, const QString &key, const KzDataPacket &stored)
{
    if (!list.Active())
        return false;
    // Read before the list changes, since the answer depends on which row was current until now.
    const QString current = kzHasRows(list) ? kzFieldText(list, keyField) : QString();
    KzDataSet row;
    row.setData(stored);
    list.DisableControls();
    const auto enable = qScopeGuard([&list] { list.EnableControls(); });
    if (row.IsEmpty()) {
        list.DeleteUnloggedByKey(keyField, key);
        return true;
    }
    list.ModifyUnloggedByKey(keyField, key, row.CurrentValues());
    return current.compare(key, Qt::CaseInsensitive) == 0;
}

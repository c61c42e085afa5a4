#pragma once

#include <QString>
#include <QVariantList>

#include "client/core/DM_DataAccess.h"

// Whether a query of the catalogue answers at least one row: the checks of
// the user and rights data modules ("a name is taken", "a group is in use").
inline bool kzAdminAnyRow(const QString &queryName, const QVariantList &params, const QVariantList &values)
{
    return !DM_DataAccessForm->GetData(queryName, params, values).rows.isEmpty();
}

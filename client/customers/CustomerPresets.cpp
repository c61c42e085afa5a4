/*
 * Turns the customer tree's preset keys into list filters by handing the shared party presets the
 * customers' key prefix and date columns, then choosing the search-template list for system
 * presets and the standard list otherwise.
 */
#include "client/customers/CustomerPresets.h"

#include "client/core/KzPartyPresets.h"

namespace {

const QString kPrefix = QStringLiteral("CustomerManagerForm_");

} // namespace

const QStringList &kzMyQueryPresetKeys()
{
    static const QStringList keys = kzPartyPresetKeys(kPrefix, false);
    return keys;
}

const QStringList &kzSystemQueryPresetKeys()
{
    static const QStringList keys = kzPartyPresetKeys(kPrefix, true);
    return keys;
}

bool kzCustomerPreset(const QString &key, const QDate &today, KzCustomerPreset *preset)
{
    static const KzPartyPresetFields fields{QStringLiteral("Cust_LastTime"), QStringLiteral("Cust_NextTime"),
                                            QStringLiteral("Cust_RegTime")};
    KzPartyPreset found;
    // An unknown key leaves *preset as the caller passed it.
    if (!kzPartyPreset(kPrefix, fields, key, today, &found))
        return false;
    preset->kind = found.system ? KzCustomerListKind::SearchTemplate : KzCustomerListKind::Standard;
    preset->where = found.where;
    return true;
}

/*
 * Creates the process-wide host on first use, with its formatting, look and font functions already
 * set.
 */
#include "client/widgets/KzFormHost.h"

#include "client/core/DM_DataAccess.h"
#include "client/widgets/KzMoneyFormat.h"

KzFormHost &kzFormHost()
{
    static KzFormHost host = [] {
        KzFormHost h;
        h.currentEditFormat = &KzMoneyFormat::CurrentEditFormat;
        h.currentDisplayFormat = &KzMoneyFormat::CurrentDisplayFormat;
        h.formatMoney = [](double value, const QString &format) { return KzMoneyFormat::formatValue(format, value); };
        // The module is looked up at each call, so a host made before it answers 3 here and 8
        // below, and follows the module once it exists.
        h.lookAndFeelKind = [] { return DM_DataAccessForm ? DM_DataAccessForm->FUISetting : 3; };
        h.sysFontSize = [] { return DM_DataAccessForm ? DM_DataAccessForm->SysFontSize() : 8; };
        return h;
    }();
    return host;
}

// The format must match exactly; the field name matches in any case.
bool kzKeepsDesignMoneyFormat(const QString &displayFormat, const QString &fieldName)
{
    return displayFormat == QLatin1String("0.0000%")
        || fieldName.compare(QLatin1String("Cust_Integral"), Qt::CaseInsensitive) == 0;
}

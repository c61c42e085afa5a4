#pragma once

#include <QString>

// The serial numbers of numbered records: prefix + a numeric tail of fixed
// length.
namespace KzSerialNumbers {

// Len nines; empty for Len <= 0.
QString GetMaxStr(int Len);
// The tail after InitializeStr (the tail of the highest number in use,
// possibly empty): Len-1 zeros and "1" when it is not a 64-bit integer, else
// its value plus one padded to Len. KzError "DM_ClientForm_GetSerialNOError"
// when that outgrows Len.
QString GetSerialNO(const QString &InitializeStr, int Len);

} // namespace KzSerialNumbers

// One numbered kind: the option key, the query of the highest number in use,
// the table and its numbered column.
struct KzSerialKind
{
    QString optionKey;
    QString queryName;
    QString tableName;
    QString columnName;
};

// The eleven kinds, looked up by option key ("CustomerNO", "ProductNO"...).
const KzSerialKind *kzSerialKind(const QString &optionKey);

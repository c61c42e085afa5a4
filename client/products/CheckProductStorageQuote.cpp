/*
 * Prepares a new quotation in two data sets from the shortage rows of one warehouse. Both append
 * functions first load a query result for the new Quote_ID to get the columns, then add their
 * rows. The head function creates that ID and returns it, and the line function must be given the
 * same one. Lines are posted one by one, while the head is left unposted.
 */
#include "client/products/CheckProductStorageQuote.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzScopeGuard.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzMoney.h"
#include "common/util/KzUtils.h"

namespace {

const QString kQuoteStorageName = QStringLiteral("Product_Storage_Name");

// The product columns a line takes over from its shortage row.
const QStringList &copiedColumns()
{
    // Product_Price is not in this list, because the line function sets it separately as a
    // currency value.
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("Product_ID"),   QStringLiteral("Product_SerialNO"),
                      QStringLiteral("Product_Name"), QStringLiteral("Product_Type_Name"),
                      QStringLiteral("Product_Spec"), QStringLiteral("Product_Unit")};
        for (int i = 1; i <= 6; ++i)
            c << QStringLiteral("Product_TextCustom%1").arg(i);
        for (int i = 1; i <= 3; ++i)
            c << QStringLiteral("Product_Select%1").arg(i);
        c << QStringLiteral("Product_Memo") << QStringLiteral("Product_UseSerial");
        return c;
    }();
    return columns;
}

} // namespace

QStringList kzShortageStorageNames(KzDataSet &shortages)
{
    QStringList names;
    if (!kzHasRows(shortages))
        return names;
    // A negative index means the list has no such column; the loop then never starts and the
    // result is empty.
    const int field = shortages.fieldIndex(kQuoteStorageName);
    for (int row = 0; field >= 0 && row < shortages.RecordCount(); ++row) {
        const QString name = shortages.valueAt(row, field).toString();
        // Rows naming A, an empty text, B and A again give A, B.
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

QString kzAppendShortageQuoteHead(KzDataSet &head, const QString &storageID)
{
    // The ID is made before the load because the query is keyed by it. Being fresh, it matches no
    // stored quotation, so only columns are expected back.
    const QString quoteID = NewGUIDText();
    head.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetMainBySerialNO"),
                                            {QStringLiteral("Quote_ID")}, {quoteID}));
    // Read once, so both date fields agree even if the day changes meanwhile.
    const QDate today = DM_ClientForm->GetDate();
    head.Append();
    head.FieldByName(QStringLiteral("Quote_ID")).setValue(quoteID);
    head.FieldByName(QStringLiteral("Quote_UserName")).setValue(DM_ClientForm->User_Name());
    head.FieldByName(QStringLiteral("Quote_CreateDate")).setValue(today);
    head.FieldByName(QStringLiteral("Quote_Date")).setValue(today);
    head.FieldByName(QStringLiteral("Quote_Type")).setValue(1); // a supplier's quotation
    head.FieldByName(QStringLiteral("Product_Storage_ID")).setValue(storageID);
    // Stored unreviewed, not unknown: the lists of unreviewed quotations
    // must find it.
    head.FieldByName(QStringLiteral("Quote_Review")).setValue(false);
    return quoteID;
}

void kzAppendShortageQuoteLines(KzDataSet &shortages, const QString &storageName, const QString &quoteID,
                                KzDataSet &lines)
{
    // Loaded before the check for rows, so the caller gets the line columns even when there are no
    // shortages.
    lines.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetDetailByQuoteID"),
                                             {QStringLiteral("Quote_ID")}, {quoteID}));
    if (!kzHasRows(shortages))
        return;
    const KzMoney zero;
    // Keeps the bound grid from following the cursor through the whole list.
    shortages.DisableControls();
    {
        // On an exception this drops the half-filled line and gives the list back usable. Lines
        // already posted stay until the next call's setData replaces them.
        const KzRestoreOnFailure onFailure([&] {
            if (kzEditing(lines))
                lines.Cancel();
            shortages.First();
            shortages.EnableControls();
        });
        for (shortages.First(); !shortages.Eof(); shortages.Next()) {
            if (kzFieldText(shortages, kQuoteStorageName) != storageName)
                continue;
            lines.Append();
            lines.FieldByName(QStringLiteral("Quote_Detail_ID")).setValue(NewGUIDText());
            lines.FieldByName(QStringLiteral("Quote_ID")).setValue(quoteID);
            // A column the lines do not have is skipped.
            for (const QString &column : copiedColumns())
                kzSetIfPresent(lines, column, kzFieldValue(shortages, column));
            lines.FieldByName(QStringLiteral("Product_Price"))
                .setAsCurrency(shortages.FieldByName(QStringLiteral("Product_Price")).AsCurrency());
            lines.FieldByName(QStringLiteral("Product_Agio")).setAsCurrency(KzMoney::fromInteger(100));
            // The total agrees with the quantity: at a price of 12.50, 0 pieces make 0.
            lines.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(zero);
            lines.FieldByName(QStringLiteral("Product_Total")).setAsCurrency(zero);
            lines.Post();
        }
        shortages.First();
    }
    // The guard acts on failure only, so the normal path must enable the controls itself, once for
    // the one DisableControls.
    shortages.EnableControls();
}

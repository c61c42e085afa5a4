/*
 * Saves a document in one unit of work and, when that fails, puts back in the dataset's row the
 * one thing a database rollback cannot reach: the number shown before the claim.
 */
#include "client/kit/KzDocumentSave.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUnitOfWork.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

void kzSaveDocumentInUnit(const KzDocumentSave &save)
{
    KzDataSet &ds = *save.Document;
    // Read before anything changes, so the handler can tell whether the dataset still stands on
    // this document.
    const QString id = kzFieldText(ds, save.IdField);
    const QVariant shownNumber = save.Claim ? ds.FieldByName(save.SerialField).Value() : QVariant();
    try {
        // Declared inside the try, so unwinding destroys it before the handler below touches the
        // row.
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_ClientForm->StockServices().CheckOrderReviewState(save.ReviewField, save.Table, save.IdField, id);
        if (!kzEditing(ds))
            ds.Edit();
        if (save.Claim)
            ds.FieldByName(save.SerialField).setAsString(DM_ClientForm->ClaimSerialNO(save.SerialKind));
        if (save.WriteStorage) {
            ds.FieldByName(QStringLiteral("Product_Storage_ID")).setAsString(save.StorageID);
            kzSetIfPresent(ds, QStringLiteral("Product_Storage_Name"), save.StorageName);
        }
        DM_DataAccessForm->UpdateData(save.Tables, save.Keys, save.DataSets, save.LogName);
        if (save.AlsoInUnit)
            save.AlsoInUnit();
        work.commit();
    } catch (...) {
        // A number taken for this save only goes with it.
        if (save.Claim && ds.Active() && kzFieldText(ds, save.IdField) == id) {
            // A refusal by the review check arrives before the row was put into editing, so the
            // handler cannot count on that state.
            if (!kzEditing(ds))
                ds.Edit();
            ds.FieldByName(save.SerialField).setValue(shownNumber);
        }
        throw;
    }
}

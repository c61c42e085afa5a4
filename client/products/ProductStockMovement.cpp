// Manual stock movements: the stock row of a warehouse the dialog chooses,
// and the recording of one movement with its journal row, serials and cost.
#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzWhereParams.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/ProductManagerDMNames.h"
#include "client/products/ProductManualMovement.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

// Makes the current product's row in the given warehouse the current stock row and returns its ID.
// Without a product or a warehouse the result is empty and nothing is loaded.
QString TProductManagerDMForm::PositionOnStorage(const QString &StorageID)
{
    if (!Product_DataSet.Active() || Product_DataSet.IsEmpty() || StorageID.isEmpty())
        return QString();
    // A unit of its own: the row stays when the movement is cancelled.
    const QString numID = DM_ClientForm->StockServices().GetProduct_Num_ID(
        Product_DataSet.FieldByName(KzProductNames::kProductID).AsString(), StorageID);
    m_stockProducts = &Product_DataSet;
    reloadStockRows(numID);
    return numID;
}

// Loads the stock rows anew and returns to the row with this ID, since a reload need not keep the
// position. An empty ID skips the search. The serials come last, so that they are loaded with the
// right row current.
void TProductManagerDMForm::reloadStockRows(const QString &numID)
{
    GetProduct_Num();
    if (Product_NumDataSet.Active() && !numID.isEmpty())
        Product_NumDataSet.Locate(KzProductNames::kNumID, numID);
    loadSerials();
}

// Asks for the journal of a newly made GUID, which matches no warehouse, so the set gets its
// fields but no rows. A set already active is left alone with the rows it shows.
void TProductManagerDMForm::ensureJournalStructure()
{
    if (!ChangeStorage_DataSet.Active())
        ChangeStorage_DataSet.setData(
            DM_DataAccessForm->GetData(KzProductNames::kGetJournal,
                                       {QStringLiteral("Product_ChangeStorage.Product_Storage_ID")}, {NewGUIDText()}));
}

void TProductManagerDMForm::SaveChangeStorageInfo(KzMoney APrice, KzMoney ANum, const QString &AStorageID,
                                                  const QString &AStorageName, const QString &AMemo,
                                                  const KzDataSet &AProduct_Serial)
{
    if (!Product_DataSet.Active() || Product_DataSet.IsEmpty() || !Product_NumDataSet.Active()
        || Product_NumDataSet.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("ProductManagerForm_ProductStorageNotExisted")));
    KzManualMovementRequest request;
    // The IDs are copied now, because the reloads below may change which rows are current.
    request.productID = Product_DataSet.FieldByName(KzProductNames::kProductID).AsString();
    request.numID = Product_NumDataSet.FieldByName(KzProductNames::kNumID).AsString();
    request.storageID = AStorageID;
    request.storageName = AStorageName;
    request.memo = AMemo;
    request.price = APrice;
    request.num = ANum;
    request.product = Product_DataSet.CurrentValues();
    request.date = DM_ClientForm->GetDate();
    // Only the address is kept; record() runs within this call, so the caller's serials outlive
    // the request.
    request.serials = &AProduct_Serial;
    // Done before recording, so that a failed load stops the movement while nothing is stored yet.
    ensureJournalStructure();

    KzDataAccessStockData data(*DM_DataAccessForm);
    QVariantMap journalRow;
    try {
        journalRow = KzManualMovement(data, DM_ClientForm->StockServices()).record(request);
    } catch (...) {
        // The screen shows what the database holds again before the message.
        try {
            // An error of this reload is dropped, so that the rethrow below passes on the one that
            // stopped the movement.
            reloadStockRows(request.numID);
        } catch (...) {
        }
        throw;
    }
    // The journal row shows once it is stored: a failed movement leaves
    // nothing pending for the next save.
    ChangeStorage_DataSet.AppendUnloggedKeepingCurrent(journalRow);
    reloadStockRows(request.numID);
    refreshProductCost(request.productID);
}

// Reads the product again and copies only its cost into the list, since stock coming in can change
// the average. The row is changed by key and unlogged, so the cost does not wait as an edit to be
// saved.
void TProductManagerDMForm::refreshProductCost(const QString &productID)
{
    KzDataSet stored;
    stored.setData(DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetNum"),
                                              {KzProductNames::kProductID}, {productID}));
    // A product that is gone leaves the list as it is.
    if (stored.IsEmpty() || !Product_DataSet.Active())
        return;
    Product_DataSet.ModifyUnloggedByKey(
        KzProductNames::kProductID, productID,
        {{QStringLiteral("Product_Cost"), stored.FieldByName(QStringLiteral("Product_Cost")).Value()}});
}

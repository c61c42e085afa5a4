// Manual stock movements: the stock row of a warehouse the dialog chooses,
// and the recording of one movement with its journal row, serials and cost.
#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/ProductManagerDMNames.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

using namespace KzProductNames;

namespace {

// The product's fields the journal keeps a copy of, by the same name.
const char *const kCopiedFields[] = {
    "Product_ID",          "Product_SerialNO",    "Product_Name",        "Product_Spec",        "Product_Unit",
    "Product_TextCustom1", "Product_TextCustom2", "Product_TextCustom3", "Product_TextCustom4", "Product_TextCustom5",
    "Product_TextCustom6", "Product_Select1",     "Product_Select2",     "Product_Select3",
};

} // namespace

QString TProductManagerDMForm::PositionOnStorage(const QString &StorageID)
{
    if (!Product_DataSet.Active() || Product_DataSet.IsEmpty() || StorageID.isEmpty())
        return QString();
    // A unit of its own: the row stays when the movement is cancelled.
    const QString numID =
        DM_ClientForm->StockServices().GetProduct_Num_ID(Product_DataSet.FieldByName(kProductID).AsString(), StorageID);
    m_stockProducts = &Product_DataSet;
    reloadStockRows(numID);
    return numID;
}

void TProductManagerDMForm::reloadStockRows(const QString &numID)
{
    GetProduct_Num();
    if (Product_NumDataSet.Active() && !numID.isEmpty())
        Product_NumDataSet.Locate(kNumID, numID);
    loadSerials();
}

void TProductManagerDMForm::ensureJournalStructure()
{
    if (!ChangeStorage_DataSet.Active())
        ChangeStorage_DataSet.setData(DM_DataAccessForm->GetData(
            kGetJournal, {QStringLiteral("Product_ChangeStorage.Product_Storage_ID")}, {NewGUIDText()}));
}

void TProductManagerDMForm::SaveChangeStorageInfo(KzMoney APrice, KzMoney ANum, const QString &AStorageID,
                                                  const QString &AStorageName, const QString &AMemo,
                                                  const KzDataSet &AProduct_Serial)
{
    const QString storageNotExisted = kzUiText(QStringLiteral("ProductManagerForm_ProductStorageNotExisted"));
    if (!Product_DataSet.Active() || Product_DataSet.IsEmpty() || !Product_NumDataSet.Active()
        || Product_NumDataSet.IsEmpty())
        throw KzError(storageNotExisted);
    const QString productID = Product_DataSet.FieldByName(kProductID).AsString();
    const QString numID = Product_NumDataSet.FieldByName(kNumID).AsString();
    ensureJournalStructure();
    // The journal row is made aside and shown only once it is stored: a
    // failed movement leaves nothing pending for the next save.
    KzDataSet journal;
    journal.CreateDataSet(ChangeStorage_DataSet.FieldDefs());
    try {
        recordMovement(APrice, ANum, AStorageID, AStorageName, AMemo, AProduct_Serial, numID, journal);
    } catch (...) {
        // What the screen shows must be what the database holds again.
        try {
            reloadStockRows(numID);
        } catch (...) {
        }
        throw;
    }
    journal.First();
    ChangeStorage_DataSet.AppendUnloggedKeepingCurrent(journal.CurrentValues());
    reloadStockRows(numID);
    refreshProductCost(productID);
}

void TProductManagerDMForm::recordMovement(KzMoney APrice, KzMoney ANum, const QString &AStorageID,
                                           const QString &AStorageName, const QString &AMemo,
                                           const KzDataSet &AProduct_Serial, const QString &numID, KzDataSet &journal)
{
    KzStockServices &stock = DM_ClientForm->StockServices();
    const QString productID = Product_DataSet.FieldByName(kProductID).AsString();
    const bool incoming = ANum > KzMoney();

    KzUnitOfWork work(*DM_DataAccessForm);
    // Nobody else moves this product's stock or cost until the unit ends.
    stock.LockProducts({productID});
    KzDataSet row;
    row.setData(
        DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetProductStorageByID"), {kNumID}, {numID}));
    if (row.IsEmpty() || row.FieldByName(kProductID).AsString().compare(productID, Qt::CaseInsensitive) != 0)
        throw KzError(kzUiText(QStringLiteral("ProductManagerForm_ProductStorageNotExisted")));
    KzDataSet stored;
    stored.setData(
        DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetNum"), {kProductID}, {productID}));
    if (stored.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("ProductManagerForm_ProductStorageNotExisted")));

    journal.Append();
    journal.FieldByName(kJournalID).setAsString(NewGUIDText());
    journal.FieldByName(QStringLiteral("Product_ChangeStorage"))
        .setAsDateTime(QDateTime(DM_ClientForm->GetDate(), QTime()));
    for (const char *name : kCopiedFields) {
        const QString field = QString::fromLatin1(name);
        journal.FieldByName(field).setValue(Product_DataSet.FieldByName(field).Value());
    }
    journal.FieldByName(QStringLiteral("Product_Type")).setValue(Product_DataSet.FieldByName(kTypeName).Value());
    // In: the cost is what was paid, the price the product's. Out: the cost is
    // the product's as it stands under the lock, the price what was asked.
    const KzMoney productCost = stored.FieldByName(QStringLiteral("Product_Cost")).AsCurrency();
    journal.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(incoming ? APrice : productCost);
    journal.FieldByName(QStringLiteral("Product_Price"))
        .setAsCurrency(incoming ? Product_DataSet.FieldByName(QStringLiteral("Product_Price")).AsCurrency() : APrice);
    journal.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(ANum);
    journal.FieldByName(QStringLiteral("Product_Memo")).setAsString(AMemo);
    journal.FieldByName(kStorageName).setAsString(AStorageName);
    journal.FieldByName(kStorageID).setAsString(AStorageID);
    journal.Post();

    // The average runs while the stored stock does not hold the movement yet.
    if (incoming)
        stock.UpdateCost(journal);

    row.Edit();
    row.FieldByName(kNumAmount).setAsCurrency(row.FieldByName(kNumAmount).AsCurrency() + ANum);
    row.Post();

    const bool withSerials = AProduct_Serial.Active() && !AProduct_Serial.IsEmpty();
    KzDataSet serials;
    if (withSerials) {
        serials.setData(
            DM_DataAccessForm->GetData(kGetSerials, {QStringLiteral("Product_Serial.Product_Num_ID")}, {numID}));
        mergeSerials(serials, AProduct_Serial, incoming, numID);
        DM_DataAccessForm->UpdateData(QStringLiteral("Product_Num,Product_ChangeStorage,Product_Serial"),
                                      QStringLiteral("Product_Num_ID,Product_ChangeStorage_ID,Product_Serial_ID"),
                                      {&row, &journal, &serials}, QString());
    } else {
        DM_DataAccessForm->UpdateData(QStringLiteral("Product_Num,Product_ChangeStorage"),
                                      QStringLiteral("Product_Num_ID,Product_ChangeStorage_ID"), {&row, &journal},
                                      QString());
    }
    work.commit();
}

void TProductManagerDMForm::mergeSerials(KzDataSet &serials, const KzDataSet &entered, bool add,
                                         const QString &numID) const
{
    const int nameAt = entered.fieldIndex(kSerialName);
    const int numAt = entered.fieldIndex(kSerialNum);
    for (int r = 0; r < entered.RecordCount(); ++r) {
        const QString name = entered.valueAt(r, nameAt).toString();
        const int count = entered.valueAt(r, numAt).toInt();
        if (serials.Locate(kSerialName, name)) {
            const int now = serials.FieldByName(kSerialNum).AsInteger();
            serials.Edit();
            serials.FieldByName(kSerialNum).setAsInteger(add ? now + count : now - count);
            serials.Post();
            continue;
        }
        serials.Append();
        serials.FieldByName(kSerialID).setAsString(NewGUIDText());
        serials.FieldByName(kNumID).setAsString(numID);
        serials.FieldByName(kSerialName).setAsString(name);
        // Units taken out of a serial the row does not know go below zero,
        // as they would on a known one.
        serials.FieldByName(kSerialNum).setAsInteger(add ? count : -count);
        serials.Post();
    }
}

void TProductManagerDMForm::refreshProductCost(const QString &productID)
{
    KzDataSet stored;
    stored.setData(
        DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetNum"), {kProductID}, {productID}));
    if (stored.IsEmpty() || !Product_DataSet.Active())
        return;
    Product_DataSet.ModifyUnloggedByKey(
        kProductID, productID,
        {{QStringLiteral("Product_Cost"), stored.FieldByName(QStringLiteral("Product_Cost")).Value()}});
}

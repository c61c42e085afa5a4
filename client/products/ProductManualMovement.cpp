/*
 * Records one manual stock movement as a single unit of work. record locks the product, reads its
 * stock row and cost afresh, builds a journal row from the request, has the average cost updated
 * for incoming goods and changes the stock amount. If serials were entered, mergeSerials folds
 * them into the stored ones, and one UpdateData call writes everything together. The order
 * matters: reads come after the lock, and the cost update comes before the stock change is stored.
 */
#include "client/products/ProductManualMovement.h"

#include "client/core/DM_ClientStock.h"
#include "client/core/KzUiText.h"
#include "client/products/ProductManagerDMNames.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

// The product's fields the journal keeps a copy of, by the same name.
const char *const kCopiedFields[] = {
    "Product_SerialNO",    "Product_Name",        "Product_Spec",        "Product_Unit",        "Product_TextCustom1",
    "Product_TextCustom2", "Product_TextCustom3", "Product_TextCustom4", "Product_TextCustom5", "Product_TextCustom6",
    "Product_Select1",     "Product_Select2",     "Product_Select3",
};

// Ends record from inside the unit, before the movement is written, when the stock row or the
// product no longer exists or the two don't belong together.
[[noreturn]] void refuseGone()
{
    throw KzError(kzUiText(QStringLiteral("ProductManagerForm_ProductStorageNotExisted")));
}

} // namespace

// The sign of num decides the direction: above zero is incoming, anything else is treated as
// outgoing. Returns the journal row's values after the update.
QVariantMap KzManualMovement::record(const KzManualMovementRequest &request, const std::function<void()> &afterLock)
{
    const bool incoming = request.num > KzMoney();
    QVariantMap stored;
    m_data.RunInWork([&] {
        // Nobody else moves this product's stock or cost until the unit ends.
        m_stock.LockProducts({request.productID});
        // Runs with the lock held and before the reads, so the checks and amounts below take
        // account of what the callback changes.
        if (afterLock)
            afterLock();
        KzDataSet row;
        // Read under the lock, so the movement is added to the amount now stored and not to one
        // the dialog loaded earlier.
        row.setData(m_data.GetData(QStringLiteral("ProductManagerDMForm_GetProductStorageByID"),
                                   {KzProductNames::kNumID}, {request.numID}, QString(), {kzNull()}));
        // compare returns 0 for equal texts, so a nonzero result means that the stock row belongs
        // to another product. Case is ignored, so an ID that differs only in the case of its
        // letters still matches.
        if (row.IsEmpty()
            || row.FieldByName(KzProductNames::kProductID).AsString().compare(request.productID, Qt::CaseInsensitive))
            refuseGone();
        KzDataSet product;
        product.setData(m_data.GetData(QStringLiteral("ProductManagerDMForm_GetNum"), {KzProductNames::kProductID},
                                       {request.productID}, QString(), {kzNull()}));
        if (product.IsEmpty())
            refuseGone();

        KzDataSet journal;
        // A newly made GUID matches no warehouse, so the query returns no rows but does supply the
        // journal's fields for the Append.
        journal.setData(m_data.GetData(KzProductNames::kGetJournal,
                                       {QStringLiteral("Product_ChangeStorage.Product_Storage_ID")}, {NewGUIDText()},
                                       QString(), {kzNull()}));
        journal.Append();
        journal.FieldByName(KzProductNames::kJournalID).setAsString(NewGUIDText());
        // Qt replaces an invalid time with midnight when the date is valid, so the entry carries
        // the start of the requested day.
        journal.FieldByName(QStringLiteral("Product_ChangeStorage")).setAsDateTime(QDateTime(request.date, QTime()));
        journal.FieldByName(KzProductNames::kProductID).setAsString(request.productID);
        for (const char *name : kCopiedFields) {
            const QString field = QString::fromLatin1(name);
            journal.FieldByName(field).setValue(request.product.value(field));
        }
        journal.FieldByName(QStringLiteral("Product_Type")).setValue(request.product.value(KzProductNames::kTypeName));
        // In: the cost is what was paid, the price the product's. Out: the
        // cost is the product's as it stands under the lock, the price what
        // was asked.
        const KzMoney cost = product.FieldByName(QStringLiteral("Product_Cost")).AsCurrency();
        const KzMoney productPrice = kzToMoney(request.product.value(QStringLiteral("Product_Price")));
        // For a product with cost 10 and price 15, taking in 4 at 12 records cost 12 and price 15.
        // Shipping 4 at 14 records cost 10 and price 14.
        journal.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(incoming ? request.price : cost);
        journal.FieldByName(QStringLiteral("Product_Price")).setAsCurrency(incoming ? productPrice : request.price);
        journal.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(request.num);
        journal.FieldByName(QStringLiteral("Product_Memo")).setAsString(request.memo);
        journal.FieldByName(KzProductNames::kStorageName).setAsString(request.storageName);
        journal.FieldByName(KzProductNames::kStorageID).setAsString(request.storageID);
        // Posted before UpdateCost, which is given this dataset to work from.
        journal.Post();

        // The average runs while the stored stock does not hold the movement.
        if (incoming)
            m_stock.UpdateCost(journal);

        row.Edit();
        // num carries its sign, so one addition serves both directions: 10 in stock and a num of
        // -3 leave 7.
        row.FieldByName(KzProductNames::kNumAmount)
            .setAsCurrency(row.FieldByName(KzProductNames::kNumAmount).AsCurrency() + request.num);
        row.Post();

        if (request.serials && request.serials->Active() && !request.serials->IsEmpty()) {
            KzDataSet serials;
            serials.setData(m_data.GetData(KzProductNames::kGetSerials,
                                           {QStringLiteral("Product_Serial.Product_Num_ID")}, {request.numID},
                                           QString(), {kzNull()}));
            mergeSerials(serials, *request.serials, incoming, request.numID);
            // Tables, keys and datasets are matched by position, so the three lists must keep the
            // same order.
            m_data.UpdateData(QStringLiteral("Product_Num,Product_ChangeStorage,Product_Serial"),
                              QStringLiteral("Product_Num_ID,Product_ChangeStorage_ID,Product_Serial_ID"),
                              {&row, &journal, &serials}, QString());
        } else {
            m_data.UpdateData(QStringLiteral("Product_Num,Product_ChangeStorage"),
                              QStringLiteral("Product_Num_ID,Product_ChangeStorage_ID"), {&row, &journal}, QString());
        }
        // Moves to the single journal row so that CurrentValues has a row to read.
        journal.First();
        stored = journal.CurrentValues();
    });
    return stored;
}

// Matches serials by name and changes only the dataset; record writes it afterwards. With 5 stored
// and 2 entered, the count becomes 7 coming in and 3 going out. A name entered twice is counted
// twice, because the second pass finds the row that the first one appended.
void KzManualMovement::mergeSerials(KzDataSet &stored, const KzDataSet &entered, bool add, const QString &numID) const
{
    const int nameAt = entered.fieldIndex(KzProductNames::kSerialName);
    const int numAt = entered.fieldIndex(KzProductNames::kSerialNum);
    for (int r = 0; r < entered.RecordCount(); ++r) {
        const QString name = entered.valueAt(r, nameAt).toString();
        const int count = entered.valueAt(r, numAt).toInt();
        if (stored.Locate(KzProductNames::kSerialName, name)) {
            const int now = stored.FieldByName(KzProductNames::kSerialNum).AsInteger();
            stored.Edit();
            stored.FieldByName(KzProductNames::kSerialNum).setAsInteger(add ? now + count : now - count);
            stored.Post();
            continue;
        }
        stored.Append();
        stored.FieldByName(KzProductNames::kSerialID).setAsString(NewGUIDText());
        stored.FieldByName(KzProductNames::kNumID).setAsString(numID);
        stored.FieldByName(KzProductNames::kSerialName).setAsString(name);
        // Units taken out of a serial the row does not know go below zero, as
        // they would on a known one.
        stored.FieldByName(KzProductNames::kSerialNum).setAsInteger(add ? count : -count);
        stored.Post();
    }
}

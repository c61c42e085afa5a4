/*
 * Carries out the client's stock bookkeeping: serial checks and counts, the stock journal, average
 * costs, stock rows, row locks and customer ratings. KzStockServices reaches data through
 * IKzStockData, whose two implementations pass the calls on to the data-access module or to one
 * road, so the same services run in either session. SaveChangeStorage ties the parts together:
 * inside one unit of work it locks the products, fills the journal, lets UpdateCost average the
 * costs for incoming goods, and stores the journal last. Inside a unit, product rows are locked
 * before the stock, serials or cost that depend on them are read. TempDataSet is shared scratch
 * space that many services overwrite, so its rows do not outlast the next such call.
 */
#include "client/core/DM_ClientStock.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzRoad.h"
#include "client/core/KzSerialText.h"
#include "client/core/KzUiText.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

const QString kStockProductID = QStringLiteral("Product_ID");

QVariant quoted(const QString &value)
{
    return kzQuotedSerialName(value);
}

// The quoted literals of a list placeholder, one per name.
QVariant quotedList(const QStringList &names)
{
    // One literal per name, joined with commas: the names A1 and A2 give the literal of A1, a
    // comma and the literal of A2. An empty list gives an empty text, so callers return or skip
    // before they get here without names.
    QStringList quotedNames;
    quotedNames.reserve(names.size());
    for (const QString &name : names)
        quotedNames.append(kzQuotedSerialName(name));
    return quotedNames.join(u',');
}

// One [Product_ID, cost] pair of "ProductManagerDMForm_UpdateCosts": the cost
// as a JSON number written as the money text, which both databases read as
// they read that text written into the statement itself.
QString costPair(const QString &productId, KzMoney cost)
{
    // Qt writes the one-element array so that quotes and backslashes in the id are escaped.
    // Cutting off its closing bracket leaves room for the cost: the id P1 gives ["P1" and, with
    // the cost text 12.5, the pair ["P1",12.5]. Passing the cost through a JSON double instead
    // could change its digits.
    const QByteArray id = QJsonDocument(QJsonArray{productId}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(id.chopped(1)) + u',' + cost.toString() + u']';
}

// The value of a field at a row; null when the lines have no such field.
QVariant valueOf(const KzDataSet &ds, int row, const QString &field)
{
    const int index = ds.fieldIndex(field);
    return index < 0 ? kzNull() : ds.valueAt(row, index);
}

// A missing field and a null both come back as empty text, so callers cannot tell them apart here.
QString textOf(const KzDataSet &ds, int row, const QString &field)
{
    const QVariant v = valueOf(ds, row, field);
    return kzIsNull(v) ? QString() : v.toString();
}

// A missing field or a null counts as false, so lines without the flag are passed over by the
// loops that test it.
bool flagOf(const KzDataSet &ds, int row, const QString &field)
{
    const QVariant v = valueOf(ds, row, field);
    return !kzIsNull(v) && v.toBool();
}

// Null counts as zero money, which lets sums and comparisons go on without a null test of their
// own.
KzMoney moneyOf(const QVariant &v)
{
    return kzIsNull(v) ? KzMoney() : kzToMoney(v);
}

// A whole number written as text (the bounds of a rating level).
bool wholeNumber(const QVariant &v, qint64 *out)
{
    // The pattern allows a sign and surrounding blanks but no decimal point, so " +50 " passes and
    // "1.5" does not. It is static so that it is built once, not for each rating level.
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (kzIsNull(v))
        return false;
    const QString text = v.toString();
    if (!whole.match(text).hasMatch())
        return false;
    // Text that matches the pattern can still be too large for 64 bits; the conversion then fails
    // and the value is refused like any other text that is no whole number.
    bool ok = false;
    *out = text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// ------------------------------------------------------------ data calls

KzDataPacket KzDataAccessStockData::GetData(const QString &QueryName, const QVariantList &Params,
                                            const QVariantList &ParamValues, const QString &CustomParams,
                                            const QVariantList &CustomParamValues)
{
    return m_dataAccess.GetData(QueryName, Params, ParamValues, CustomParams, CustomParamValues);
}

void KzDataAccessStockData::UpdateData(const QString &TableNames, const QString &PrimaryKeys,
                                       const QList<KzDataSet *> &DataSets, const QString &LogTableName)
{
    m_dataAccess.UpdateData(TableNames, PrimaryKeys, DataSets, LogTableName);
}

void KzDataAccessStockData::ExecSQL(const QString &QueryName, const QVariantList &Params,
                                    const QVariantList &ParamValues, const QString &CustomParams,
                                    const QVariantList &CustomParamValues, const QString &LogTableName)
{
    m_dataAccess.ExecSQL(QueryName, Params, ParamValues, CustomParams, CustomParamValues, LogTableName);
}

bool KzDataAccessStockData::InWork() const
{
    return m_dataAccess.InWork();
}

quint64 KzDataAccessStockData::WorkNumber() const
{
    return m_dataAccess.WorkNumber();
}

void KzDataAccessStockData::RunInWork(const std::function<void()> &work)
{
    m_dataAccess.RunInWork(work);
}

KzDataPacket KzRoadStockData::GetData(const QString &QueryName, const QVariantList &Params,
                                      const QVariantList &ParamValues, const QString &CustomParams,
                                      const QVariantList &CustomParamValues)
{
    return m_road.GetData(QueryName, Params, ParamValues, CustomParams, CustomParamValues);
}

void KzRoadStockData::UpdateData(const QString &TableNames, const QString &PrimaryKeys,
                                 const QList<KzDataSet *> &DataSets, const QString &LogTableName)
{
    // The road is given only the pending changes, and the change logs are merged after it has
    // returned. If the call throws, the merge is not reached and the datasets still hold their
    // changes as pending.
    m_road.UpdateData(TableNames, PrimaryKeys, TDM_DataAccessForm::PendingDeltas(DataSets), LogTableName);
    TDM_DataAccessForm::MergeChangeLogs(DataSets);
}

void KzRoadStockData::ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                              const QString &CustomParams, const QVariantList &CustomParamValues,
                              const QString &LogTableName)
{
    m_road.ExecSQL(QueryName, Params, ParamValues, CustomParams, CustomParamValues, LogTableName);
}

bool KzRoadStockData::InWork() const
{
    return m_road.inWork();
}

quint64 KzRoadStockData::WorkNumber() const
{
    // Reports 0 outside a unit whatever number the road itself would give, because LockProducts
    // takes 0 to mean that there is no unit to hold locks in.
    return m_road.inWork() ? m_road.workNumber() : 0;
}

void KzRoadStockData::RunInWork(const std::function<void()> &work)
{
    // Joins a unit that is already open without committing or rolling back here. Whoever began the
    // unit decides its end, so nested services such as UpdateCost inside SaveChangeStorage succeed
    // or fail as one.
    if (m_road.inWork()) {
        work();
        return;
    }
    m_road.BeginWork();
    try {
        work();
    } catch (...) {
        // The rollback has a try of its own because an exception from it would otherwise replace
        // the first one. Once the inner handler has ended, the plain throw below raises the
        // original exception again.
        try {
            m_road.RollbackWork();
        } catch (...) {
            // The failure that ended the work is what the caller sees.
        }
        throw;
    }
    m_road.CommitWork();
}

// ------------------------------------------------------------- the cost

KzMoney kzAverageCost(KzMoney cost, KzMoney num, KzMoney q, KzMoney price)
{
    // Weighing a negative stock would push the cost away from every price
    // paid (stock -10 at 100 receiving 11 at 10 would cost -890).
    if (num <= KzMoney())
        return price;
    // With 10 units at 5 in stock and 10 more coming in at 7, the result is (10 × 5 + 10 × 7) / 20
    // = 6. The early return above means a stock of zero or less never gets to this division; for a
    // positive stock the caller must make sure that num + q is not zero.
    return (num * cost + q * price) / (num + q);
}

// ------------------------------------------------------------- services

KzStockServices::KzStockServices(IKzStockClient &client, IKzStockData &data) : m_client(client), m_data(data)
{
    TempDataSet.setName(QStringLiteral("TempDataSet"));
    ProductCostDataSet.setName(QStringLiteral("ProductCostDataSet"));
    LookupDataSet.setName(QStringLiteral("LookupDataSet"));
}

void KzStockServices::CheckOrderReviewState(const QString &ReviewField, const QString &ReviewTable,
                                            const QString &PrimaryName, const QString &PrimaryValue)
{
    // The lock has to come before the state is read. Read first, the state could change while this
    // call waits for the lock, and the check would then pass on an outdated answer. The table and
    // column names go into the placeholders as they are; only the key value is quoted.
    if (m_data.InWork()) {
        m_data.GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                       QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                       {ReviewTable, PrimaryName, quoted(PrimaryValue)});
    }
    TempDataSet.setData(m_data.GetData(QStringLiteral("DM_Client_GetOrderState"), {}, {},
                                       QStringLiteral("&ReviewField,&ReviewTable,&PrimaryName,&PrimaryValue"),
                                       {ReviewField, ReviewTable, PrimaryName, quoted(PrimaryValue)}));
    // The query's answer is read by presence alone: a row coming back means the document is
    // reviewed, and no row lets the caller go on.
    if (!TempDataSet.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("DM_ClientForm_CheckOrderStateError")));
}

// Compares the number of units the serial text stands for with the line's quantity. The comparison
// is made in money, not in whole numbers, so a quantity of 2.5 is not rounded into agreement with
// 2 or 3 serials. A null quantity counts as 0. The product's name leads the message so that the
// user can find the line.
void KzStockServices::checkSerialCount(const KzDataSet &lines, int row) const
{
    const int units = Product_SerialNum(textOf(lines, row, QStringLiteral("Product_Serial")));
    if (moneyOf(valueOf(lines, row, QStringLiteral("Product_Num"))) != KzMoney::fromInteger(units)) {
        throw KzError(textOf(lines, row, QStringLiteral("Product_Name")) + QStringLiteral("  ")
                      + kzUiText(QStringLiteral("Product_AddForm_NumError")));
    }
}

void KzStockServices::CheckProduct_Serial(const KzDataSet &DataSet)
{
    for (int row = 0; row < DataSet.RecordCount(); ++row) {
        if (flagOf(DataSet, row, QStringLiteral("Product_UseSerial")))
            checkSerialCount(DataSet, row);
    }
}

// Works line by line: the count is checked first, then one query fetches which of the line's
// serials are in the warehouse for that product. The first problem raises an error, so later lines
// are not looked at. TempDataSet is overwritten for each line queried.
void KzStockServices::CheckProduct_SerialA(const KzDataSet &DataSet, const QString &StorageID)
{
    for (int row = 0; row < DataSet.RecordCount(); ++row) {
        if (!flagOf(DataSet, row, QStringLiteral("Product_UseSerial")))
            continue;
        checkSerialCount(DataSet, row);
        QStringList names;
        for (const KzSerialItem &item : kzSerialItems(textOf(DataSet, row, QStringLiteral("Product_Serial"))))
            names.append(item.name);
        // Without names the list placeholder would be empty, so there is nothing to ask the
        // database for.
        if (names.isEmpty())
            continue;
        TempDataSet.setData(m_data.GetData(QStringLiteral("DM_Client_GetSerial"),
                                           {kStockProductID, QStringLiteral("Product_Storage_ID")},
                                           {textOf(DataSet, row, kStockProductID), StorageID},
                                           QStringLiteral("&Product_Serial_Name"), {quotedList(names)}));
        // The set makes each name a single look-up instead of a scan of the rows. Only the name is
        // compared; the number of units stored under a serial is not looked at here.
        QSet<QString> inStock;
        const int nameField = TempDataSet.fieldIndex(QStringLiteral("Product_Serial_Name"));
        for (int r = 0; r < TempDataSet.RecordCount(); ++r)
            inStock.insert(TempDataSet.valueAt(r, nameField).toString());
        for (const QString &name : std::as_const(names)) {
            if (!inStock.contains(name)) {
                const QString framed = QStringLiteral("   ") + name + QStringLiteral("   ");
                throw KzError(kzUiText(QStringLiteral("Product_AddForm_SerialIsNotExisted"))
                                  .replace(QStringLiteral("%s"), framed));
            }
        }
    }
}

// Reads into a dataset of its own rather than TempDataSet, so a caller's rows there survive the
// call. An empty result means that the product has no stock row in this warehouse.
QString KzStockServices::storedStockRowID(const QString &productID, const QString &storageID)
{
    const KzDataPacket rows =
        m_data.GetData(QStringLiteral("ProductManagerDMForm_GetProduct_NumbyAll"),
                       {QStringLiteral("Product_Num.Product_ID"), QStringLiteral("Product_Num.Product_Storage_ID")},
                       {productID, storageID}, QString(), {kzNull()});
    KzDataSet found;
    found.setData(rows);
    if (found.IsEmpty())
        return QString();
    return found.FieldByName(QStringLiteral("Product_Num_ID")).AsString();
}

void KzStockServices::ReviewProduct_Serial(const KzDataSet &DataSet, KzDataSet &UpdateDateSet,
                                           const KzDataSet *Product_NumDataSet, bool NumberAdd,
                                           const QString &StorageID)
{
    // Every line's items first: a malformed count stops before anything loads.
    QList<QList<KzSerialItem>> lineItems;
    // The names of all lines are gathered for one query, while lineItems keeps them by line: its
    // entry at an index belongs to the dataset row with the same index, which the last loop relies
    // on.
    QStringList names;
    for (int row = 0; row < DataSet.RecordCount(); ++row) {
        lineItems.append(kzSerialItems(textOf(DataSet, row, QStringLiteral("Product_Serial"))));
        for (const KzSerialItem &item : std::as_const(lineItems.last()))
            names.append(item.name);
    }
    // Closing the dataset tells the caller that there is nothing to save, and keeps rows of an
    // earlier call from being taken for this one's. No lock is taken in this case.
    if (names.isEmpty()) {
        UpdateDateSet.Close();
        return;
    }
    // Under the products' locks two units cannot both find a new serial
    // missing and append it twice.
    lockProductsOf(DataSet);
    UpdateDateSet.setData(m_data.GetData(QStringLiteral("ProductManagerDMForm_GetProduct_SerialList"), {}, {},
                                         QStringLiteral("&Product_Serial_Name,&Product_Storage_ID"),
                                         {quotedList(names), quoted(StorageID)}));

    // The stock row a new serial row belongs to, per product.
    QHash<QString, QString> stockRows;
    // Finds the stock row for a product, first in the caller's dataset and then in the database.
    // The answer is kept even when it is empty, so a product with many new serials costs at most
    // one query.
    auto stockRowOf = [&](const QString &productID) {
        if (auto it = stockRows.constFind(productID); it != stockRows.constEnd())
            return *it;
        QString id;
        if (Product_NumDataSet && Product_NumDataSet->Active()) {
            const int product = Product_NumDataSet->fieldIndex(kStockProductID);
            const int key = Product_NumDataSet->fieldIndex(QStringLiteral("Product_Num_ID"));
            // The field indexes are tested in the loop condition, so a dataset lacking either
            // column is simply not searched and the stored row is asked for instead.
            for (int r = 0; product >= 0 && key >= 0 && r < Product_NumDataSet->RecordCount(); ++r) {
                if (Product_NumDataSet->valueAt(r, product).toString() == productID) {
                    id = Product_NumDataSet->valueAt(r, key).toString();
                    break;
                }
            }
        }
        // A row without its stock row would never be found again by the
        // serial checks and lists: link it to the stored one.
        if (id.isEmpty())
            id = storedStockRowID(productID, StorageID);
        stockRows.insert(productID, id);
        return id;
    };

    for (int row = 0; row < DataSet.RecordCount(); ++row) {
        const QString productID = textOf(DataSet, row, kStockProductID);
        for (const KzSerialItem &item : std::as_const(lineItems[row])) {
            const int delta = NumberAdd ? item.count : -item.count;
            // The rows were loaded by serial name and warehouse, not by product, so the product
            // has to be part of the search: two products may carry the same serial. Rows appended
            // for earlier lines are found here too, so adding a new serial with count 1 on two
            // lines gives one row with 1 and then 2.
            if (UpdateDateSet.Locate(QStringLiteral("Product_ID;Product_Serial_Name"),
                                     QVariantList{productID, item.name})) {
                KzField &num = UpdateDateSet.FieldByName(QStringLiteral("Product_Serial_Num"));
                UpdateDateSet.Edit();
                num.setAsInteger(num.AsInteger() + delta);
                UpdateDateSet.Post();
                continue;
            }
            // No row matched, so a new one starts at the signed count: 1 when adding, -1 when
            // subtracting a single unit. The stock row's key is left unset when none was found.
            const QString stockRow = stockRowOf(productID);
            UpdateDateSet.Append();
            UpdateDateSet.FieldByName(QStringLiteral("Product_Serial_ID")).setValue(NewGUIDText());
            if (!stockRow.isEmpty())
                UpdateDateSet.FieldByName(QStringLiteral("Product_Num_ID")).setValue(stockRow);
            UpdateDateSet.FieldByName(kStockProductID).setValue(productID);
            UpdateDateSet.FieldByName(QStringLiteral("Product_Serial_Name")).setValue(item.name);
            UpdateDateSet.FieldByName(QStringLiteral("Product_Serial_Num")).setAsInteger(delta);
            UpdateDateSet.Post();
        }
    }
}

void KzStockServices::SaveChangeStorage(const QString &Storage_ID, const KzDataSet &AProductDataSet, bool AddStorage,
                                        InPrice price)
{
    // Everything below shares one unit, so the locks last until journal and costs are both
    // written, and a failure undoes both.
    m_data.RunInWork([&] {
        // Locks the products of all lines in one call, in key order. When UpdateCost locks its
        // products later in this unit, it finds them held already and sends no second lock.
        lockProductsOf(AProductDataSet);
        const QString storageName = GetStorageNameByID(Storage_ID);
        KzDataSet journal;
        // Asking for a freshly made key matches no stored row, so this brings an empty dataset
        // with the journal's columns, ready for appending.
        journal.setData(m_data.GetData(QStringLiteral("Product_GetStorage"),
                                       {QStringLiteral("Product_ChangeStorage_ID")}, {NewGUIDText()}, QString(),
                                       {kzNull()}));
        // Midnight in UTC, a fixed zone, keeps the client's own time zone out of the journal's
        // date.
        const QDateTime day(m_client.GetDate(), QTime(0, 0), Qt::UTC);
        // These fields have the same name in the lines and in the journal. One that the lines do
        // not have is written as null, because valueOf answers null for it.
        static const char *const copied[] = {"Product_ID",          "Product_SerialNO",    "Product_Name",
                                             "Product_Spec",        "Product_Unit",        "Product_Memo",
                                             "Product_TextCustom1", "Product_TextCustom2", "Product_TextCustom3",
                                             "Product_TextCustom4", "Product_TextCustom5", "Product_TextCustom6",
                                             "Product_Select1",     "Product_Select2",     "Product_Select3"};
        for (int row = 0; row < AProductDataSet.RecordCount(); ++row) {
            // Lines not marked as stock-kept leave no journal row. UpdateCost below still gets all
            // the lines and does its own sorting out by the stored product's flag.
            if (!flagOf(AProductDataSet, row, QStringLiteral("Product_IsStorage")))
                continue;
            const KzMoney q = moneyOf(valueOf(AProductDataSet, row, QStringLiteral("Product_Num")));
            const QVariant linePrice = valueOf(AProductDataSet, row, QStringLiteral("Product_Price"));
            journal.Append();
            journal.FieldByName(QStringLiteral("Product_ChangeStorage_ID")).setValue(NewGUIDText());
            journal.FieldByName(QStringLiteral("Product_Storage_ID")).setValue(Storage_ID);
            journal.FieldByName(QStringLiteral("Product_Storage_Name")).setValue(storageName);
            journal.FieldByName(QStringLiteral("Product_ChangeStorage")).setAsDateTime(day);
            for (const char *name : copied) {
                const QString field = QString::fromLatin1(name);
                journal.FieldByName(field).setValue(valueOf(AProductDataSet, row, field));
            }
            journal.FieldByName(QStringLiteral("Product_Type"))
                .setValue(valueOf(AProductDataSet, row, QStringLiteral("Product_Type_Name")));
            // The journal takes both its cost and its price from the line's price, not from the
            // average that UpdateCost works out.
            journal.FieldByName(QStringLiteral("Product_Cost")).setValue(linePrice);
            journal.FieldByName(QStringLiteral("Product_Price")).setValue(linePrice);
            // The sign carries the direction of the movement: 3 units are written as 3 when they
            // come in and as -3 when they go out.
            journal.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(AddStorage ? q : -q);
            journal.Post();
        }
        // The cost first: it averages over the stock stored before this
        // movement, and never changes without its journal.
        if (AddStorage)
            UpdateCost(AProductDataSet, price);
        // When no line was stock-kept the journal has no changes, and the update call is left out.
        if (journal.ChangeCount() > 0) {
            m_data.UpdateData(QStringLiteral("Product_ChangeStorage"), QStringLiteral("Product_ChangeStorage_ID"),
                              {&journal}, QString());
        }
    });
}

// Works on a copy of the lines in ProductCostDataSet. It locks the products, reads their stock and
// cost once, carries both forward in memory line by line, and writes the changed costs at the end.
// It does not store stock amounts, only costs.
void KzStockServices::UpdateCost(const KzDataSet &DataSet, InPrice price)
{
    ProductCostDataSet.setData(DataSet.data());
    QStringList products;
    // Collects each product once, in the order of the lines. LockProducts sorts its own copy, so
    // this order does not matter for the locks.
    for (int row = 0; row < ProductCostDataSet.RecordCount(); ++row) {
        const QString id = textOf(ProductCostDataSet, row, kStockProductID);
        if (!products.contains(id))
            products.append(id);
    }
    if (products.isEmpty())
        return;

    m_data.RunInWork([&] {
        LockProducts(products);
        // Stock and cost of every product at once: under the lock nobody else
        // changes them, and this call's own changes are followed here.
        struct Stored
        {
            KzMoney num;
            KzMoney cost;
            // Set only when a line was averaged, so products whose cost was left alone stay out of
            // the final statement.
            bool changed = false;
        };
        QHash<QString, Stored> stored;
        KzDataSet read;
        read.setData(m_data.GetData(QStringLiteral("ProductManagerDMForm_GetNum"), {QStringLiteral("Product_IDin")},
                                    {quotedList(products)}, QString(), {kzNull()}));
        for (int r = 0; r < read.RecordCount(); ++r) {
            if (!flagOf(read, r, QStringLiteral("Product_IsStorage")))
                continue;
            stored.insert(textOf(read, r, kStockProductID),
                          {moneyOf(valueOf(read, r, QStringLiteral("Num"))),
                           moneyOf(valueOf(read, r, QStringLiteral("Product_Cost")))});
        }

        // The choice goes by whether the field exists, not by its value: when the lines have a
        // Product_Cost field, a null in it counts as a cost of zero and does not fall back to
        // Product_Price.
        const bool hasCost = ProductCostDataSet.fieldIndex(QStringLiteral("Product_Cost")) >= 0;
        for (int row = 0; row < ProductCostDataSet.RecordCount(); ++row) {
            auto it = stored.find(textOf(ProductCostDataSet, row, kStockProductID));
            if (it == stored.end())
                continue; // no such product, or one that keeps no stock
            const KzMoney q = moneyOf(valueOf(ProductCostDataSet, row, QStringLiteral("Product_Num")));
            const KzMoney lineCost = moneyOf(valueOf(
                ProductCostDataSet, row, hasCost ? QStringLiteral("Product_Cost") : QStringLiteral("Product_Price")));
            // Keeps the stock from before this line for the average. With 10 units at 5 stored, a
            // line of 10 at 7 gives 6 and a stock of 20; a second line of 20 at 9 then gives (20 ×
            // 6 + 20 × 9) / 40 = 7.5.
            const KzMoney num = it->num;
            // Earlier lines of a product in this call are not stored yet, but
            // they are stock that a later line's average must weigh.
            it->num = num + q;
            // A line that takes a positive stock to exactly zero, such as 5 and -5, would make the
            // average divide by zero, so the cost stays as it is. A stock of zero or less needs no
            // such test, since kzAverageCost then returns the in-price without dividing. With
            // CurrentCost no line gets past this point, and no statement is sent.
            if (price == InPrice::CurrentCost || (num > KzMoney() && num + q == KzMoney()))
                continue;
            it->cost = kzAverageCost(it->cost, num, q, lineCost);
            it->changed = true;
        }
        // Every changed cost in one statement: a statement per product made
        // a large receipt wait on as many round trips to the server.
        QStringList pairs;
        // Goes through the product list and not the hash, whose order is arbitrary, so the pairs
        // follow the order of the lines.
        for (const QString &id : std::as_const(products)) {
            const auto it = stored.constFind(id);
            if (it != stored.constEnd() && it->changed)
                pairs.append(costPair(id, it->cost));
        }
        // The pairs form one JSON array, such as [["P1",7.5],["P2",9]], which is quoted as a
        // single text literal. With nothing changed the statement is not sent.
        if (!pairs.isEmpty())
            m_data.ExecSQL(QStringLiteral("ProductManagerDMForm_UpdateCosts"), {}, {}, QStringLiteral("&Costs"),
                           {quoted(u'[' + pairs.join(u',') + u']')}, QString());
    });
}

QString KzStockServices::GetProduct_Num_ID(const QString &AProduct_ID, const QString &AProduct_Storage_ID)
{
    // Blank keys are refused as well as empty ones, before any unit is opened. The trimming is for
    // this test only; the keys are used below exactly as given.
    if (AProduct_ID.trimmed().isEmpty() || AProduct_Storage_ID.trimmed().isEmpty())
        throw KzError(kzUiText(QStringLiteral("DM_ClientForm_StockRowKeyEmpty")));
    QString id;
    m_data.RunInWork([&] {
        // Under the product's lock two users cannot both find the row missing.
        LockProducts({AProduct_ID});
        TempDataSet.setData(
            m_data.GetData(QStringLiteral("ProductManagerDMForm_GetProduct_NumbyAll"),
                           {QStringLiteral("Product_Num.Product_Storage_ID"), QStringLiteral("Product_Num.Product_ID")},
                           {AProduct_Storage_ID, AProduct_ID}, QString(), {kzNull()}));
        if (!TempDataSet.IsEmpty()) {
            id = TempDataSet.FieldByName(QStringLiteral("Product_Num_ID")).AsString();
            // Leaves only the lambda; the unit then ends normally and the key found is returned
            // below.
            return;
        }
        // The query left TempDataSet empty but with its columns, so the new row can be added to it
        // and saved at once. It starts with an amount of zero, and the key made here is the one
        // returned.
        id = NewGUIDText();
        TempDataSet.Append();
        TempDataSet.FieldByName(QStringLiteral("Product_Num_ID")).setValue(id);
        TempDataSet.FieldByName(kStockProductID).setValue(AProduct_ID);
        TempDataSet.FieldByName(QStringLiteral("Product_Storage_ID")).setValue(AProduct_Storage_ID);
        TempDataSet.FieldByName(QStringLiteral("Product_Num_Amount")).setAsCurrency(KzMoney());
        TempDataSet.Post();
        m_data.UpdateData(QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID"), {&TempDataSet}, QString());
    });
    return id;
}

void KzStockServices::UpdateCust_Rate(const QString &ACust_ID)
{
    // Without the points option the customer is neither read nor changed.
    if (!m_client.UseIntegral())
        return;
    LookupDataSet.setData(m_client.GetLookupdata(QStringLiteral("Cust_Rate")));
    TempDataSet.setData(m_data.GetData(QStringLiteral("SalesManagerDMForm_GetCustomerByID"),
                                       {QStringLiteral("Cust_ID")}, {ACust_ID}, QString(), {kzNull()}));
    if (TempDataSet.IsEmpty())
        return;
    const KzMoney points = moneyOf(TempDataSet.FieldByName(QStringLiteral("Cust_Integral")).Value());
    const int entry = LookupDataSet.fieldIndex(QStringLiteral("Entry"));
    const int upper = LookupDataSet.fieldIndex(QStringLiteral("U_Entry"));
    const int value = LookupDataSet.fieldIndex(QStringLiteral("FieldValue"));
    // Looks for the first level whose bounds, both included, hold the customer's points. With
    // levels 0 to 100 and 101 to 200, 150 points fail the first and take the second one's
    // FieldValue. If either bound's column is missing the loop does not run, and when no level
    // fits, the stored rating stays.
    for (int row = 0; entry >= 0 && upper >= 0 && row < LookupDataSet.RecordCount(); ++row) {
        qint64 low = 0;
        qint64 high = 0;
        // A level whose bounds are not both whole numbers is passed over; the others are still
        // tried.
        if (!wholeNumber(LookupDataSet.valueAt(row, entry), &low)
            || !wholeNumber(LookupDataSet.valueAt(row, upper), &high))
            continue;
        if (KzMoney::fromInteger(low) <= points && points <= KzMoney::fromInteger(high)) {
            TempDataSet.Edit();
            TempDataSet.FieldByName(QStringLiteral("Cust_Rate")).setValue(LookupDataSet.valueAt(row, value));
            TempDataSet.Post();
            m_data.UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {&TempDataSet}, QString());
            // Stopping here means that where levels overlap, the first one in the order of the
            // lookup rows wins.
            return;
        }
    }
}

void KzStockServices::ProductBatchDelete(KzDataSet &DataSet, QList<int> SelectedRows)
{
    // From the last row up, so that each number still names the row chosen.
    std::sort(SelectedRows.begin(), SelectedRows.end(), std::greater<int>());
    // A row chosen twice must be deleted once, or the second delete would hit the row that moved
    // up into its place. With rows A, B, C, D and the choice 1, 3, 1, the list becomes 3, 1; D
    // goes first, then B, and A and C remain. The list is passed by value, so the caller's own
    // selection is not reordered.
    SelectedRows.erase(std::unique(SelectedRows.begin(), SelectedRows.end()), SelectedRows.end());
    for (int row : std::as_const(SelectedRows)) {
        if (row < 0 || row >= DataSet.RecordCount())
            continue;
        // The selection counts from 0 and record numbers from 1, hence the added one.
        DataSet.setRecNo(row + 1);
        DataSet.Delete();
    }
}

// Hands over the product of each line as it stands; LockProducts drops the empty and repeated
// ones.
void KzStockServices::lockProductsOf(const KzDataSet &lines)
{
    QStringList products;
    for (int row = 0; row < lines.RecordCount(); ++row)
        products.append(textOf(lines, row, kStockProductID));
    LockProducts(products);
}

// Keeps the list of products held by the current unit, so that services calling each other can all
// ask for their locks without repeating the statement. The refusal below depends on that list
// staying sorted.
void KzStockServices::LockProducts(const QStringList &ProductIDs)
{
    const quint64 unit = m_data.WorkNumber();
    if (unit == 0)
        return;
    // A different number means that the unit the list belonged to is over, and its locks with it.
    // Keeping the old list would make this unit skip locks it does not have.
    if (unit != m_lockedUnit) {
        m_lockedUnit = unit;
        m_lockedProducts.clear();
    }
    QStringList keys;
    for (const QString &id : ProductIDs) {
        if (!id.isEmpty() && !m_lockedProducts.contains(id))
            keys.append(id);
    }
    // Removing repeats works on neighbours only, so the sort has to come first. It also puts the
    // smallest key at the front, where the order check looks for it.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.isEmpty())
        return;
    // A key below one already held would be waited for while holding a later
    // one: another unit locking the same products in key order could then
    // wait for this one, and this one for it.
    if (!m_lockedProducts.isEmpty() && keys.first() < m_lockedProducts.last()) {
        throw KzError(kzUiText(QStringLiteral("DM_ClientForm_ProductLockOrder"))
                          .replace(QStringLiteral("%s"), keys.join(QStringLiteral(", "))));
    }
    m_data.GetData(QStringLiteral("DM_Client_LockProducts"), {}, {}, QStringLiteral("&Product_ID"), {quotedList(keys)});
    // Recorded only after the lock statement has returned, so a failed call leaves no product
    // marked as held. The new keys sort after those held, so appending them keeps the list in
    // order and its last entry the largest.
    m_lockedProducts.append(keys);
}

// Names are added to what AList already holds; the list is not cleared first. Users outside the
// system account get the list queried with their own user id.
void KzStockServices::FillMuti_Storage(QStringList &AList)
{
    if (m_client.IsSystemAccount()) {
        TempDataSet.setData(
            m_data.GetData(QStringLiteral("ProductManagerDMForm_GetStorageListbyAll"), {}, {}, QString(), {kzNull()}));
    } else {
        TempDataSet.setData(m_data.GetData(QStringLiteral("ProductManagerDMForm_GetStorageList"),
                                           {QStringLiteral("User_ID")}, {m_client.UserID()}, QString(), {kzNull()}));
    }
    const int name = TempDataSet.fieldIndex(QStringLiteral("Product_Storage_Name"));
    for (int row = 0; row < TempDataSet.RecordCount(); ++row)
        AList.append(TempDataSet.valueAt(row, name).toString());
}

// Serves both warehouse look-ups: it searches by one column and returns the other, or an empty
// text when nothing matches. It overwrites TempDataSet, so a caller still needing rows there must
// read them before asking for a warehouse.
QString KzStockServices::storageColumnBy(const QString &keyField, const QString &value, const QString &otherField)
{
    TempDataSet.setData(m_data.GetData(QStringLiteral("ProductManagerDMForm_GetMulti_Storage"), {keyField}, {value},
                                       QString(), {kzNull()}));
    if (TempDataSet.IsEmpty())
        return QString();
    return TempDataSet.FieldByName(otherField).AsString();
}

QString KzStockServices::GetStorageIDByName(const QString &AName)
{
    return storageColumnBy(QStringLiteral("Product_Storage_Name"), AName, QStringLiteral("Product_Storage_ID"));
}

QString KzStockServices::GetStorageNameByID(const QString &AID)
{
    return storageColumnBy(QStringLiteral("Product_Storage_ID"), AID, QStringLiteral("Product_Storage_Name"));
}

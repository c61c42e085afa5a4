#include "client/admin/DataInDM.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/util/KzOrderedGuid.h"

// Products with their types and their stock in the chosen storage.

QString TDataInDMForm::GetStorageID(const QString &storageName)
{
    KzDataSet storages;
    loadChecked(storages, QStringLiteral("ProductManagerDMForm_GetMulti_Storage"),
                {QStringLiteral("Product_Storage_Name")}, {storageName});
    if (storages.IsEmpty())
        return QStringLiteral("1");
    storages.First();
    return storages.FieldByName(QStringLiteral("Product_Storage_ID")).AsString();
}

void TDataInDMForm::ImportProductData(const QString &storageName)
{
    requireRight(TImportType::itProduct);
    requireTable();
    startReport();
    // Every type is read; only those directly under the root "1" count.
    loadChecked(ImportProduct_TypeDataSet, QStringLiteral("Product_GetType"), {}, {});
    const QString typeColumn = MappedSource(ProductDataSet, QStringLiteral("Product_Type_Name"));
    const QString storageId = GetStorageID(storageName);
    // The type pass: every type the rows name that the root lacks, added
    // once and saved in one call before the first product.
    {
        std::unique_ptr<KzImportRows> rows = FSource->rows(FTableName);
        Row row;
        const int nameField = ImportProduct_TypeDataSet.fieldIndex(QStringLiteral("Product_Type_Name"));
        const int parentField = ImportProduct_TypeDataSet.fieldIndex(QStringLiteral("Product_Type_ParentID"));
        while (rows->next(row.values)) {
            // An unreadable type cell refuses its row later, in its step.
            const QVariant value = peekValue(row, typeColumn);
            const QString typeName = value.isNull() || kzIsUnreadable(value) ? QString() : value.toString();
            if (typeName.isEmpty())
                continue;
            bool known = false;
            for (int r = 0; r < ImportProduct_TypeDataSet.RecordCount() && !known; ++r)
                known = ImportProduct_TypeDataSet.valueAt(r, nameField).toString() == typeName
                    && ImportProduct_TypeDataSet.valueAt(r, parentField).toString() == QLatin1String("1");
            if (known)
                continue;
            ImportProduct_TypeDataSet.Append();
            ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_ID")).setAsString(NewOrderedGUIDText());
            ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_ParentID"))
                .setAsString(QStringLiteral("1"));
            ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_Name")).setAsString(typeName);
            if (ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_Name")).Size() > 0
                && typeName.size()
                    > ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_Name")).Size()) {
                // Too long for a type: its rows are refused in their steps.
                ImportProduct_TypeDataSet.Cancel();
                continue;
            }
            ImportProduct_TypeDataSet.Post();
        }
        if (ImportProduct_TypeDataSet.ChangeCount() > 0)
            DM_DataAccessForm->UpdateData(QStringLiteral("Product_Type"), QStringLiteral("Product_Type_ID"),
                                          {&ImportProduct_TypeDataSet}, QString());
    }
    run(
        QStringLiteral("DataInForm_ImportProduct"),
        [&](const Row &row, UnitReport &report) { importProductRow(storageId, row, report); },
        [&](const Row &row) { return mappedText(row, ProductDataSet, QStringLiteral("Product_Name")); });
    writeResult(QStringLiteral("DataInForm_ProductCompleted"));
    // The product mapping stays, and so does the source.
}

void TDataInDMForm::importProductRow(const QString &storageId, const Row &row, UnitReport &report)
{
    const QString typeId = productTypeOf(row, report);
    if (typeId.isEmpty())
        return;
    const QString name = fieldText(mappedValue(row, ProductDataSet, QStringLiteral("Product_Name")));
    if (name.isEmpty()) {
        report.skip(
            row,
            kzFormatS(kzUiText("DataInForm_SkipNoName"), {captionOf(ProductDataSet, QStringLiteral("Product_Name"))}));
        return;
    }
    const QVariant serialValue = sourceValue(row, MappedSource(ProductDataSet, QStringLiteral("Product_SerialNO")));
    const QString serial = serialValue.isNull() ? QString() : serialValue.toString().trimmed();
    KzDataSet product;
    const bool existing = openProduct(product, serial, typeId);
    if (existing)
        report.merged << name;
    const QString productId = product.FieldByName(QStringLiteral("Product_ID")).AsString();
    const KzMoney quantity = assignProductRow(row, product, report);
    KzField &serialField = product.FieldByName(QStringLiteral("Product_SerialNO"));
    if (!existing)
        serialField.setAsString(claimNumber(QStringLiteral("ProductNO"), serial));
    else if (serialField.IsNull() || serialField.AsString().isEmpty())
        serialField.setAsString(claimNumber(QStringLiteral("ProductNO")));
    product.Post();
    ++report.imported;
    if (quantity == KzMoney()) {
        DM_DataAccessForm->UpdateData(QStringLiteral("Product"), QStringLiteral("Product_ID"), {&product}, QString());
        return;
    }
    writeProductStock(product, productId, storageId, quantity);
}

// The type the row names, among those directly under the root; empty when
// the row names none (the row skipped).
QString TDataInDMForm::productTypeOf(const Row &row, UnitReport &report)
{
    const QString typeName = fieldText(mappedValue(row, ProductDataSet, QStringLiteral("Product_Type_Name")));
    const int nameField = ImportProduct_TypeDataSet.fieldIndex(QStringLiteral("Product_Type_Name"));
    const int idField = ImportProduct_TypeDataSet.fieldIndex(QStringLiteral("Product_Type_ID"));
    const int parentField = ImportProduct_TypeDataSet.fieldIndex(QStringLiteral("Product_Type_ParentID"));
    if (!typeName.isEmpty())
        for (int r = 0; r < ImportProduct_TypeDataSet.RecordCount(); ++r)
            if (ImportProduct_TypeDataSet.valueAt(r, nameField).toString() == typeName
                && ImportProduct_TypeDataSet.valueAt(r, parentField).toString() == QLatin1String("1"))
                return ImportProduct_TypeDataSet.valueAt(r, idField).toString();
    const QString caption = captionOf(ProductDataSet, QStringLiteral("Product_Type_Name"));
    if (typeName.isEmpty()) {
        report.skip(row, kzFormatS(kzUiText("DataInForm_SkipNoName"), {caption}));
        return QString();
    }
    // A name the type pass left out: longer than a type's name may be.
    const int size = ImportProduct_TypeDataSet.FieldByName(QStringLiteral("Product_Type_Name")).Size();
    throw KzError(kzFormatS(kzUiText("DataInForm_TextTooLong"),
                            {caption, QString::number(typeName.size()), QString::number(size)}));
}

// The product of the row's number, made current for editing, or a new one of
// the type; true when it exists.
bool TDataInDMForm::openProduct(KzDataSet &product, const QString &serial, const QString &typeId)
{
    if (!serial.isEmpty()) {
        // The number's holder waits for this unit, as a save of that number would.
        kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), QStringLiteral("Product_SerialNO"), serial);
        loadChecked(product, QStringLiteral("DataInForm_GetProduct"), {QStringLiteral("Product_SerialNO")}, {serial});
        if (!product.IsEmpty()) {
            product.First();
            product.Edit();
            return true;
        }
    }
    product.setData(emptyPacket(QStringLiteral("DataInForm_GetProduct"), QStringLiteral("Product_ID")));
    product.Append();
    product.FieldByName(QStringLiteral("Product_ID")).setAsString(NewOrderedGUIDText());
    product.FieldByName(QStringLiteral("Product_Type_ID")).setAsString(typeId);
    return false;
}

// The mapped columns into the product's fields; returns the stock quantity
// the row gives (zero for none).
KzMoney TDataInDMForm::assignProductRow(const Row &row, KzDataSet &product, UnitReport &report)
{
    KzMoney quantity;
    for (const MappedColumn &mapped : mappedColumns(ProductDataSet)) {
        if (mapped.field.compare(QLatin1String("Product_Storage"), Qt::CaseInsensitive) == 0) {
            const QVariant v = sourceValue(row, mapped.column);
            const QString text = v.isNull() ? QString() : v.toString().remove(QChar(0xFFE5)).trimmed();
            KzMoney parsed;
            if (!text.isEmpty() && KzMoney::fromString(text, &parsed))
                quantity = parsed;
            else if (!text.isEmpty())
                report.change(row, kzFormatS(kzUiText("DataInForm_ValueNotTaken"), {mapped.caption, v.toString()}));
        } else if (KzField *f = product.FindField(mapped.field)) {
            assignValue(row, sourceValue(row, mapped.column), *f, mapped.caption, report);
        }
    }
    return quantity;
}

// The stock row under the product's lock, re-read in this unit; the amount
// is saved with its old value as the condition.
void TDataInDMForm::writeProductStock(KzDataSet &product, const QString &productId, const QString &storageId,
                                      const KzMoney &quantity)
{
    DM_ClientForm->StockServices().LockProducts({productId});
    KzDataSet stock;
    loadChecked(stock, QStringLiteral("DataInForm_GetProductNum"),
                {QStringLiteral("Product_ID"), QStringLiteral("Product_Storage_ID")}, {productId, storageId});
    if (stock.IsEmpty()) {
        stock.Append();
        stock.FieldByName(QStringLiteral("Product_Num_ID")).setAsString(NewOrderedGUIDText());
        stock.FieldByName(QStringLiteral("Product_ID")).setAsString(productId);
        stock.FieldByName(QStringLiteral("Product_Storage_ID")).setAsString(storageId);
    } else {
        stock.First();
        stock.Edit();
    }
    stock.FieldByName(QStringLiteral("Product_Num_Amount")).setAsCurrency(quantity);
    stock.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Product,Product_Num"), QStringLiteral("Product_ID,Product_Num_ID"),
                                  {&product, &stock}, QString());
}

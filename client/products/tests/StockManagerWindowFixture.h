#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "TestRows.h"
#include "client/faces/KzSalesServices.h"

// Purchase orders and purchase returns stored straight into a test database,
// one table of field names per kind, so a test runs the same steps on both.
struct StockDocumentKind
{
    QString prefix; // of the keys and numbers: "PO-", "RT-"
    QString formKey;
    QString table;
    QString idField;
    QString numberField;
    QString dateField;
    QString reviewField;
    QString reviewerField;
    QString moneyField;
    QString payField;
    QString contactField;
    QString memoField;
    // The fields that name the document's owner.
    QStringList ownerFields;
    // Purchase orders keep the quotation they came from; returns have none.
    bool quoted = false;
};

inline const StockDocumentKind &kzStockOrderKind()
{
    static const StockDocumentKind kind = {QStringLiteral("PO-"),
                                           QStringLiteral("StockManagerForm"),
                                           QStringLiteral("Stock"),
                                           QStringLiteral("Stock_ID"),
                                           QStringLiteral("Stock_SerialNO"),
                                           QStringLiteral("Stock_Date"),
                                           QStringLiteral("Stock_Review"),
                                           QStringLiteral("Stock_ReviewUserName"),
                                           QStringLiteral("Stock_Money"),
                                           QStringLiteral("Stock_PayMoney"),
                                           QStringLiteral("Stock_User"),
                                           QStringLiteral("Stock_Memo"),
                                           {QStringLiteral("Stock_UserName")},
                                           true};
    return kind;
}

inline const StockDocumentKind &kzStockbackOrderKind()
{
    static const StockDocumentKind kind = {QStringLiteral("RT-"),
                                           QStringLiteral("StockbackManagerForm"),
                                           QStringLiteral("Stockback"),
                                           QStringLiteral("Stockback_ID"),
                                           QStringLiteral("Stockback_SerialNO"),
                                           QStringLiteral("Stockback_Date"),
                                           QStringLiteral("Stockback_Review"),
                                           QStringLiteral("Stockback_ReviewUserName"),
                                           QStringLiteral("Stockback_Money"),
                                           QStringLiteral("Stockback_PayMoney"),
                                           QStringLiteral("Stockback_User"),
                                           QStringLiteral("Stockback_Memo"),
                                           {QStringLiteral("Stockback_UserName"), QStringLiteral("User_Name")}};
    return kind;
}

// The key (and number) of a document by its short name ("OPEN").
inline QString kzStockDocumentId(const StockDocumentKind &kind, const char *name)
{
    return kind.prefix + QString::fromLatin1(name);
}

inline void kzInsertSupplier(const TestMainDb &db, const QString &id, const QString &name, const QString &owner)
{
    kzInsertRow(db, QStringLiteral("Provide"),
                {{QStringLiteral("Provide_ID"), id},
                 {QStringLiteral("Provide_SerialNO"), id},
                 {QStringLiteral("Provide_Name"), name},
                 {QStringLiteral("User_ID"), owner}});
}

struct StoredStockDocument
{
    const char *name;
    const char *supplier; // V1 (供应商甲) or V2 (供应商乙)
    bool reviewed = false;
    QString owner = {};
    QDate date = {};
    const char *quote = "";
};

// One document of the kind without lines, in warehouse "1"; its contact is
// "联系人" and its memo "备注" followed by its short name.
inline void kzStoreStockDocument(const TestMainDb &db, const StockDocumentKind &kind, const StoredStockDocument &d)
{
    const QString id = kzStockDocumentId(kind, d.name);
    const QString supplier = QString::fromLatin1(d.supplier);
    const QString name = QString::fromLatin1(d.name);
    KzTestRow row = {{kind.idField, id},
                     {kind.numberField, id},
                     {QStringLiteral("Provide_ID"), supplier},
                     {QStringLiteral("Provide_Name"),
                      supplier == QLatin1String("V1") ? QStringLiteral("供应商甲") : QStringLiteral("供应商乙")},
                     {kind.dateField, QDateTime(d.date, QTime(0, 0))},
                     {kind.moneyField, 0},
                     {kind.payField, 0},
                     {kind.reviewField, d.reviewed ? 1 : 0},
                     {kind.contactField, QStringLiteral("联系人") + name},
                     {kind.memoField, QStringLiteral("备注") + name},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("1")}};
    if (d.reviewed)
        row.append({kind.reviewerField, d.owner});
    for (const QString &field : kind.ownerFields)
        row.append({field, d.owner});
    if (kind.quoted && *d.quote)
        row.append({QStringLiteral("Quote_Order_ID"), QString::fromLatin1(d.quote)});
    kzInsertRow(db, kind.table, row);
}

inline bool kzStoredStockDocumentReviewed(const TestMainDb &db, const StockDocumentKind &kind, const QString &id)
{
    return db.count(QStringLiteral("select count(*) from %1 where %2=%3 and %4<>0")
                        .arg(kind.table, kind.idField, db.p(1), kind.reviewField),
                    {id})
        == 1;
}

// The reviews post through the payment module, which the orders module
// installs in the program.
inline void kzMakePaymentModuleForTests()
{
    KzPriorGatheringServices::setMakeDataModule(&KzPriorGatheringServices::makeOrdersDataModule);
}

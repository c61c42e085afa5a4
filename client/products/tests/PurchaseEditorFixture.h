#pragma once

#include <QApplication>
#include <QDateTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ClientTestSupport.h"
#include "DocumentWindowTest.h"
#include "QueuedProducts.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/faces/KzProductsServices.h"
#include "client/products/SetStock_Order.h"
#include "client/products/SetStockback_Order.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The products face as the purchase editors' tests drive it: each picked
// line also has its first text, "文<product>".
class QueuedLinesProducts : public KzQueuedProducts
{
protected:
    QList<KzFieldDef> extraFields() const override
    {
        return {{QStringLiteral("Product_TextCustom1"), KzFieldType::String, 200}};
    }
    void fillExtras(KzDataSet &lines, const Line &l) const override
    {
        lines.FieldByName(QStringLiteral("Product_TextCustom1")).setValue(QStringLiteral("文") + l.product);
    }
};

// The purchase editors' tests: a client logged in as the built-in system
// user on the road of the test, the server's date fixed, a products face the
// test drives, warehouses W1 and W2, products P1 and P2, suppliers S1
// ("供应商一") and S2 ("供应商二", with contact 张三). Purchase orders are
// numbered "CG" + 4 digits, returns "TH" + 4 digits, both automatically.
class PurchaseEditorFixture : public KzDocumentWindowTest
{
protected:
    void SetUp() override
    {
        if (!startDocumentWindow(products))
            return;
        addProvide(QStringLiteral("S1"), QStringLiteral("供应商一"));
        addProvide(QStringLiteral("S2"), QStringLiteral("供应商二"));
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("C2")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("S2")},
                     {QStringLiteral("Contact_Name"), QStringLiteral("张三")},
                     {QStringLiteral("Contact_PhoneWork"), QStringLiteral("010-1234")},
                     {QStringLiteral("Contact_Fax"), QStringLiteral("010-9999")},
                     {QStringLiteral("Contact_Address"), QStringLiteral("北京")}});
        TSystemOptions *options = client->SystemOptions();
        options->StockNOPrefix = QStringLiteral("CG");
        options->StockNOLength = 4;
        options->AutoCreateStock_SerialNO = true;
        options->StockbackNOPrefix = QStringLiteral("TH");
        options->StockbackNOLength = 4;
        options->AutoCreateStockback_SerialNO = true;
    }

    void addProvide(const QString &id, const QString &name)
    {
        kzInsertRow(db(), QStringLiteral("Provide"),
                    {{QStringLiteral("Provide_ID"), id},
                     {QStringLiteral("Provide_Name"), name},
                     {QStringLiteral("User_ID"), me()}});
    }

    // A document of `table` ("Stock" or "Stockback") stored straight into the
    // database with one line per entry of `lines`.
    void storeDocument(const QString &table, const QString &id, const QString &number, const QString &provide,
                       bool reviewed = false, const QList<QueuedLinesProducts::Line> &lines = {})
    {
        const KzMoney total = storeLines(table, id, lines);
        kzInsertRow(db(), table,
                    {{table + QStringLiteral("_ID"), id},
                     {table + QStringLiteral("_SerialNO"), number},
                     {QStringLiteral("Provide_ID"), provide},
                     {QStringLiteral("Provide_Name"),
                      provide == QStringLiteral("S1") ? QStringLiteral("供应商一") : QStringLiteral("供应商二")},
                     {table + QStringLiteral("_Date"), QDateTime(today().addDays(-3), QTime(0, 0))},
                     {table + QStringLiteral("_Money"), QVariant::fromValue(total)},
                     {table + QStringLiteral("_PayMoney"), 0},
                     {CurrencyColumn, QStringLiteral("RMB")},
                     {table + QStringLiteral("_Review"), reviewed ? 1 : 0},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W2")}});
    }

    // The caller's list: the stored documents of `table`, as a list query
    // gives them.
    void loadList(const QString &table)
    {
        list.setData(queryDb(db(), QStringLiteral("select * from %1 order by %1_ID").arg(table)));
    }
    // Appends a new document of `table` as the data modules do.
    QString appendNew(const QString &table, const QString &provide = QStringLiteral("S1"),
                      const QString &name = QStringLiteral("供应商一"))
    {
        if (!list.Active())
            loadList(table);
        const QString id = QStringLiteral("%1-NEW-%2").arg(table).arg(++m_added);
        list.Append();
        list.FieldByName(table + QStringLiteral("_ID")).setAsString(id);
        list.FieldByName(QStringLiteral("Provide_ID")).setAsString(provide);
        list.FieldByName(QStringLiteral("Provide_Name")).setAsString(name);
        list.FieldByName(table + QStringLiteral("_Review")).setAsBoolean(false);
        list.FieldByName(table + QStringLiteral("_PayMoney")).setAsCurrency(KzMoney());
        return id;
    }

    QVariant stored(const QString &table, const QString &id, const QString &column)
    {
        return storedValue(QStringLiteral("select %1 from %2 where %2_ID=%3").arg(column, table, db().p(1)), {id});
    }

    static void addLines(QueuedLinesProducts &products, KzPurchaseDocumentForm *dialog,
                         const QList<QueuedLinesProducts::Line> &lines)
    {
        pickLines(products, dialog->AddProduct, lines);
    }

    static inline const QString CurrencyColumn = QStringLiteral("CurrencyFormat");
    QueuedLinesProducts products;
};

#define PURCHASE_EDIT_ROADS KZ_DOCUMENT_WINDOW_ROADS

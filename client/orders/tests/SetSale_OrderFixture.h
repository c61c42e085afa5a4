#pragma once

#include <QDateTime>

#include <functional>

#include "ClientTestSupport.h"
#include "DocumentWindowTest.h"
#include "OrdersSettingsFixture.h"
#include "QueuedProducts.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSystemOptions.h"
#include "client/faces/KzProductsServices.h"
#include "client/orders/OrdersServices.h"
#include "client/orders/SetSale_Order.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The products face as the sale-order tests drive it: each picked line also
// has its unit and the cost the test gave, with the cost total.
class PickedLinesProducts : public KzQueuedProducts
{
protected:
    QList<KzFieldDef> extraFields() const override
    {
        return {{QStringLiteral("Product_Unit"), KzFieldType::String, 50},
                {QStringLiteral("Product_Cost"), KzFieldType::Currency},
                {QStringLiteral("Product_CostTotal"), KzFieldType::Currency}};
    }
    void fillExtras(KzDataSet &lines, const Line &l) const override
    {
        lines.FieldByName(QStringLiteral("Product_Unit")).setValue(QStringLiteral("台"));
        lines.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(l.cost);
        lines.FieldByName(QStringLiteral("Product_CostTotal")).setAsCurrency((l.num * l.cost).rounded());
    }
};

// The sale-order editor's tests: a client logged in as the built-in system
// user on the road of the test, the server's date fixed, the orders
// module's sales face installed (so that the editor opens for real), a
// products face the test drives, warehouse W1, products P1 and P2, the
// standard customers and the user's own customer CS ("客户CS") and channel
// HS ("渠道HS"). Sale orders are numbered "SO" + 4 digits, automatically.
class SetSale_OrderFixture : public KzDocumentWindowTest
{
protected:
    void SetUp() override
    {
        if (!startDocumentWindow(products, false))
            return;
        KzStandardCustomers::insertInto(db());
        kzInsertCustomer(db(), QStringLiteral("CS"), me());
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("HS")},
                     {QStringLiteral("Channel_Name"), QStringLiteral("渠道HS")},
                     {QStringLiteral("User_ID"), me()}});
        TSystemOptions *options = client->SystemOptions();
        options->Sale_OrderNOPrefix = QStringLiteral("SO");
        options->Sale_OrderNOLength = 4;
        options->AutoCreateSales_SerialNO = true;
        KzSalesFace::install(&services);
    }
    void TearDown() override
    {
        KzSalesFace::install(nullptr);
        KzDocumentWindowTest::TearDown();
    }

    // An order stored straight into the database, with one line per entry
    // of `lines` (product, quantity, price, cost).
    void storeOrder(const QString &id, const QString &number, const QString &party, bool reviewed = false,
                    const QList<PickedLinesProducts::Line> &lines = {})
    {
        const KzMoney total = storeLines(QStringLiteral("Sale_Order"), id, lines, [](KzTestRow &row, const auto &l) {
            row << qMakePair(QStringLiteral("Product_Cost"), QVariant::fromValue(l.cost))
                << qMakePair(QStringLiteral("Product_CostTotal"), QVariant::fromValue((l.num * l.cost).rounded()));
        });
        kzInsertRow(db(), QStringLiteral("Sale_Order"),
                    {{QStringLiteral("Sale_Order_ID"), id},
                     {QStringLiteral("Sale_Order_SerialNO"), number},
                     {QStringLiteral("Cust_ID"), party},
                     {QStringLiteral("Sale_Order_Date"), QDateTime(today().addDays(-3), QTime(0, 0))},
                     {QStringLiteral("Sale_Order_Money"), QVariant::fromValue(total)},
                     {QStringLiteral("Sale_Order_PayMoney"), 0},
                     {QStringLiteral("User_Name"), QStringLiteral("admin")},
                     {QStringLiteral("Sale_Order_Review"), reviewed ? 1 : 0},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
    }

    // The customer's order list as the customer window holds it.
    void loadList(const QString &custId = QStringLiteral("CS"))
    {
        list.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetSaleList"),
                                                {QStringLiteral("Customers.Cust_ID")}, {custId}));
    }
    // Appends a new order as the callers do.
    QString appendNew(const QString &custId = QStringLiteral("CS"), const QString &name = QStringLiteral("客户CS"))
    {
        if (!list.Active())
            loadList(custId);
        const QString id = QStringLiteral("SO-NEW-%1").arg(++m_added);
        list.Append();
        list.FieldByName(QStringLiteral("Sale_Order_ID")).setAsString(id);
        list.FieldByName(QStringLiteral("Cust_ID")).setAsString(custId);
        list.FieldByName(QStringLiteral("Cust_Name")).setAsString(name);
        list.FieldByName(QStringLiteral("User_Name")).setAsString(QStringLiteral("admin"));
        list.FieldByName(QStringLiteral("Sale_Order_Review")).setAsBoolean(false);
        list.FieldByName(QStringLiteral("Sale_Order_PayMoney")).setAsCurrency(KzMoney());
        return id;
    }

    // Opens the editor through the sales face on the list's current row and
    // lets `act` work in it; a dialog still open afterwards is cancelled.
    void openEditor(TSale_OrderEditType type, const std::function<void(TSetSale_OrderForm *)> &act,
                    const std::function<void(KzSale_OrderEditorRequest &)> &prepare = {})
    {
        KzSale_OrderEditorRequest request;
        request.DataSet = &list;
        request.EditType = type;
        request.Logname = QStringLiteral("InsertLog_Sale");
        if (prepare)
            prepare(request);
        bool shown = false;
        auto watch = whenModalShows<TSetSale_OrderForm>([&](TSetSale_OrderForm *dialog) {
            shown = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->KzButton2->click();
        });
        KzSalesFace::get().ShowSale_OrderEditor(request);
        EXPECT_TRUE(shown);
    }
    static void addLines(PickedLinesProducts &products, TSetSale_OrderForm *dialog,
                         const QList<PickedLinesProducts::Line> &lines)
    {
        pickLines(products, dialog->AddProduct, lines);
    }

    QVariant storedOrder(const QString &id, const QString &column)
    {
        return storedValue(QStringLiteral("select %1 from Sale_Order where Sale_Order_ID=%2").arg(column, db().p(1)),
                           {id});
    }

    KzOrdersSalesServices services;
    PickedLinesProducts products;
};

#define SALE_EDIT_ROADS KZ_DOCUMENT_WINDOW_ROADS

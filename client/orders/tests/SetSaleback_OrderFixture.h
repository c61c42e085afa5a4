#pragma once

#include "SetSale_OrderFixture.h"
#include "client/orders/SetSaleback_Order.h"

// The sales-return editor's tests: the sale-order editor's client, parties,
// warehouse and products, with returns numbered "TH" + 4 digits,
// automatically. The caller's list is the customer window's return tab,
// which carries no party name (the editor shows the stored one).
class SetSaleback_OrderFixture : public SetSale_OrderFixture
{
protected:
    void SetUp() override
    {
        SetSale_OrderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TSystemOptions *options = client->SystemOptions();
        options->Saleback_OrderNOPrefix = QStringLiteral("TH");
        options->Saleback_OrderNOLength = 4;
        options->AutoCreateSaleback_SerialNO = true;
    }

    // A return stored straight into the database, one line per entry of
    // `lines` (product, quantity, price).
    void storeReturn(const QString &id, const QString &number, const QString &party, bool reviewed = false,
                     const QList<PickedLinesProducts::Line> &lines = {})
    {
        const KzMoney total = storeLines(QStringLiteral("Saleback_Order"), id, lines);
        kzInsertRow(db(), QStringLiteral("Saleback_Order"),
                    {{QStringLiteral("Saleback_Order_ID"), id},
                     {QStringLiteral("Saleback_Order_SerialNO"), number},
                     {QStringLiteral("Cust_ID"), party},
                     {QStringLiteral("Saleback_Order_Date"), QDateTime(today().addDays(-3), QTime(0, 0))},
                     {QStringLiteral("Saleback_Order_Money"), QVariant::fromValue(total)},
                     {QStringLiteral("Saleback_Order_PayMoney"), 0},
                     {QStringLiteral("User_Name"), QStringLiteral("admin")},
                     {QStringLiteral("Saleback_Order_Review"), reviewed ? 1 : 0},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
    }

    // The party's return list as the customer window holds it.
    void loadReturns(const QString &custId = QStringLiteral("CS"))
    {
        returns.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetSaleback"),
                                                   {QStringLiteral("Saleback_Order.Cust_ID")}, {custId}));
    }
    // Appends a new return as the customer window does.
    QString appendReturn(const QString &custId = QStringLiteral("CS"))
    {
        if (!returns.Active())
            loadReturns(custId);
        const QString id = QStringLiteral("TH-NEW-%1").arg(++m_addedReturns);
        returns.Append();
        returns.FieldByName(QStringLiteral("Saleback_Order_ID")).setAsString(id);
        returns.FieldByName(QStringLiteral("Cust_ID")).setAsString(custId);
        returns.FieldByName(QStringLiteral("User_Name")).setAsString(QStringLiteral("admin"));
        returns.FieldByName(QStringLiteral("Saleback_Order_Review")).setAsBoolean(false);
        returns.FieldByName(QStringLiteral("Saleback_Order_PayMoney")).setAsCurrency(KzMoney());
        return id;
    }

    // Opens the editor on the list's current row and lets `act` work in it;
    // a dialog still open afterwards is cancelled. True when it saved.
    bool openReturn(TSale_OrderEditType type, const std::function<void(TSetSaleback_OrderForm *)> &act,
                    TSale_OrderType kind = SOTCustomer)
    {
        bool shown = false;
        auto watch = whenModalShows<TSetSaleback_OrderForm>([&](TSetSaleback_OrderForm *dialog) {
            shown = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->KzButton2->click();
        });
        const bool saved = kzShowSaleback_OrderEditor(returns, type, kind);
        EXPECT_TRUE(shown);
        return saved;
    }
    static void addReturnLines(PickedLinesProducts &products, TSetSaleback_OrderForm *dialog,
                               const QList<PickedLinesProducts::Line> &lines)
    {
        products.nextPick = lines;
        dialog->AddProduct->trigger();
    }
    QVariant storedReturn(const QString &id, const QString &column)
    {
        const KzDataPacket rows = queryDb(
            db(), QStringLiteral("select %1 from Saleback_Order where Saleback_Order_ID=%2").arg(column, db().p(1)),
            {id});
        return rows.rows.isEmpty() ? QVariant() : rows.rows[0][0];
    }
    qint64 storedLines(const QString &id)
    {
        return storedCount(QStringLiteral("Saleback_Order_Detail"), QStringLiteral("Saleback_Order_ID"), id);
    }

    KzDataSet returns;
    int m_addedReturns = 0;
};

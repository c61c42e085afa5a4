#pragma once

#include <QString>

#include <optional>

#include "client/faces/KzProductsServices.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

// The order-line dialog: prices one line of an order or quotation for one
// product (unit price, discount, quantity, total, serial numbers) and
// proposes them from the product and the party's reviewed history. It saves
// nothing: the caller copies the results into its own lines.
class TProduct_AddForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TProduct_AddForm(QWidget *AOwner = nullptr);

    // Set by the caller before showing.
    QString Product_ID;
    QString Cust_ID;
    QString Provide_ID;
    // The line's unit price; -1: none given.
    KzMoney Product_Price = KzMoney::fromUnits(-KzMoney::Scale);
    // The line's discount percent; -1 marks a new line.
    KzMoney Product_Agio = KzMoney::fromUnits(KzMoney::Scale);
    TSelect_ProductType Select_ProductType = SPTSale;
    QString Product_Serial;
    QString Product_Storage_ID;
    // An existing line's quantity text and total, stored before showing.
    void PresetLine(const QString &quantityText, std::optional<KzMoney> total);

    // Read by the caller after the dialog closed: true after OK.
    bool Succeed = false;
    // The product row; after OK its Product_Price is the final unit price.
    KzDataSet ClientDataSet2;
    // The product's stock row in the warehouse.
    KzDataSet ClientDataSet1;
    KzDataSet CustomerDataSet;
    KzDataSet ProvideDataSet;
    QString QuantityText() const;
    std::optional<KzMoney> Total() const;
    std::optional<KzMoney> Discount() const;
};

// Opens the dialog modally as an editor does, with the request's values.
KzProductLineResult kzEditProductLine(const KzProductLineRequest &request);

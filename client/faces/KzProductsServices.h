#pragma once

#include "client/faces/KzFace.h"
#include "client/faces/KzProductLineKinds.h"
#include "common/types/KzMoney.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class KzDataSet;

// What the client's core, the main window and the editors of other modules
// call of the products and stock module. The module installs its
// implementation when it lands; until then the stand-in below answers (its
// windows and dialogs open as placeholders, see KzModuleForms).

// What an editor opens the product picker with.
struct KzProductPickRequest
{
    TSelect_ProductType Kind = SPTSale;
    // The document's warehouse: products are listed with their amount there.
    QString DefaultStorageID;
    // The party whose history the line dialogs show.
    QString Cust_ID;
    QString Provide_ID;
    // Storage transfers: a type lists only products that keep stock.
    bool UsedStorage = false;
};

// What an editor opens the order-line dialog with, for one product.
struct KzProductLineRequest
{
    TSelect_ProductType Kind = SPTSale;
    QString Product_ID;
    QString Cust_ID;
    QString Provide_ID;
    QString Product_Storage_ID;
    // A new line proposes its price and discount from the list price and the
    // history; an existing line brings its own values below.
    bool NewLine = true;
    KzMoney Product_Price;
    KzMoney Product_Agio;
    QString Product_Serial;
    QString QuantityText;
    std::optional<KzMoney> Total;
};

// What the order-line dialog gives back; the values hold only when
// Succeed is true.
struct KzProductLineResult
{
    bool Succeed = false;
    // The product row by column name; Product_Price is the line's final unit
    // price.
    QVariantMap Product;
    QString QuantityText;
    KzMoney Total;
    KzMoney Product_Agio;
    QString Product_Serial;
};

class IKzProductsServices
{
public:
    virtual ~IKzProductsServices() = default;
    // The stock-limit check: shows the products above or below their limits;
    // with IsShowMessage an empty result is told too.
    virtual void CheckProductStateEx(bool IsShowMessage) = 0;
    // The product picker, modal. Lines is opened with the chosen-line
    // columns (Product_ID … Product_Serial, Product_Num, Product_Total,
    // Product_Agio) and holds the chosen lines after OK; after Cancel it is
    // empty. True after OK.
    virtual bool SelectProducts(const KzProductPickRequest &request, KzDataSet &Lines) = 0;
    // The order-line dialog for one product, modal.
    virtual KzProductLineResult EditProductLine(const KzProductLineRequest &request) = 0;
};

// Answers until the module lands: does nothing of its own, cancels every
// dialog and keeps a line per call, so callers can be tested.
class KzProductsServicesStandIn : public IKzProductsServices
{
public:
    void CheckProductStateEx(bool IsShowMessage) override;
    bool SelectProducts(const KzProductPickRequest &request, KzDataSet &Lines) override;
    KzProductLineResult EditProductLine(const KzProductLineRequest &request) override;
    QStringList calls;
};

// The installed implementation, or the stand-in (see KzFace).
using KzProductsFace = KzFace<IKzProductsServices, KzProductsServicesStandIn>;

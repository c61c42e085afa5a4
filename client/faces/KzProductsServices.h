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

// How a purchase-order or purchase-return editor opens: a new document, an
// existing one to edit, or one to look at only (a reviewed document opens
// read-only whatever the caller asks).
enum TStock_OrderType { SOTNew = 0, SOTEdit = 1, SOTReadOnly = 2 };
using TStockback_OrderType = TStock_OrderType;

// What a purchase-order editor opens on: the caller's order list, standing on
// the order's row (appended for a new order), which the editor saves.
struct KzStock_OrderEditorRequest
{
    KzDataSet *OrderDataSet = nullptr;
    TStock_OrderType Type = SOTNew;
    // A new order takes the lines of this quotation (a Quote_ID) …
    QString Quote_ID;
    // … or of this purchase order (a Stock_ID).
    QString ReNewID;
    // The warehouse the editor presets (a quotation's), empty for the first.
    QString Product_Storage_ID;
};

// What a purchase-return editor opens on, as above.
struct KzStockback_OrderEditorRequest
{
    KzDataSet *OrderDataSet = nullptr;
    TStockback_OrderType Type = SOTNew;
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
    // The purchase-order and purchase-return editors, modal; true when the
    // document was saved.
    virtual bool ShowStock_OrderEditor(const KzStock_OrderEditorRequest &request) = 0;
    virtual bool ShowStockback_OrderEditor(const KzStockback_OrderEditorRequest &request) = 0;
    // A new purchase order made from a reviewed supplier quotation (a
    // Quote_ID): the quotation's supplier, amount, currency, memo, number and
    // warehouse, appended to StockDataSet (opened with the purchase-order
    // list's columns when it is closed) and entered in the purchase-order
    // editor, which copies the quotation's lines. A quotation that is gone,
    // no longer reviewed or not a supplier's gives no order. True when the
    // order was saved.
    virtual bool ConvertToStock(KzDataSet &StockDataSet, const QString &QuoteID) = 0;
    // Opens the purchase-order (purchase-return) window through the main
    // window's command, when the user has it, and lists the documents that
    // match the number over every date and state; nothing otherwise.
    virtual void GetStockDataBySerialNO(const QString &SerialNO) = 0;
    virtual void GetStockbackDataBySerialNO(const QString &SerialNO) = 0;
};

// Answers until the module lands: does nothing of its own, cancels every
// dialog and keeps a line per call, so callers can be tested.
class KzProductsServicesStandIn : public IKzProductsServices
{
public:
    void CheckProductStateEx(bool IsShowMessage) override;
    bool SelectProducts(const KzProductPickRequest &request, KzDataSet &Lines) override;
    KzProductLineResult EditProductLine(const KzProductLineRequest &request) override;
    bool ShowStock_OrderEditor(const KzStock_OrderEditorRequest &request) override;
    bool ShowStockback_OrderEditor(const KzStockback_OrderEditorRequest &request) override;
    bool ConvertToStock(KzDataSet &StockDataSet, const QString &QuoteID) override;
    void GetStockDataBySerialNO(const QString &SerialNO) override;
    void GetStockbackDataBySerialNO(const QString &SerialNO) override;
    QStringList calls;
};

// The installed implementation, or the stand-in (see KzFace).
using KzProductsFace = KzFace<IKzProductsServices, KzProductsServicesStandIn>;

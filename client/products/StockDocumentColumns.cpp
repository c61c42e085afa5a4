#include "client/products/StockDocumentColumns.h"

namespace {

using E = KzGridEditor;

KzColumnRow stockDocumentColumnsColumn(const QString &field, const QString &captionKey, E editor = E::Text)
{
    KzColumnRow c;
    c.field = field;
    c.captionKey = captionKey;
    c.editor = editor;
    c.readOnly = true;
    return c;
}

// A list column captioned by the window's own key ("<window>_<field>").
KzColumnRow own(const char *window, const char *field, E editor = E::Text)
{
    return stockDocumentColumnsColumn(QString::fromLatin1(field),
                                      QLatin1String(window) + QLatin1Char('_') + QLatin1String(field), editor);
}

KzColumnRow product(const QString &field)
{
    return stockDocumentColumnsColumn(field, QStringLiteral("ProductManagerForm_") + field);
}

KzColumnRow summed(KzColumnRow c, KzSummaryKind kind = KzSummaryKind::Sum)
{
    c.footer = kind;
    return c;
}

KzColumnRow wide(KzColumnRow c, int width)
{
    c.width = width;
    return c;
}

// Numbers and names need more room than the grid's default.
constexpr int kNumberWidth = 140;
constexpr int kStockDocumentColumnsNameWidth = 160;

KzColumnRow supplier()
{
    return wide(
        stockDocumentColumnsColumn(QStringLiteral("Provide_Name"), QStringLiteral("ProvideManagerForm_Provide_Name")),
        kStockDocumentColumnsNameWidth);
}

KzColumnRow currency()
{
    return stockDocumentColumnsColumn(QString::fromLatin1(kzMoneyTypeField), QStringLiteral("MainForm_CurrencyFormat"));
}

KzColumnRow warehouse()
{
    return product(QStringLiteral("Product_Storage_Name"));
}

// The product's columns of a line; the purchase order shows its custom
// columns before the price, the return after the total.
QList<KzColumnRow> lineColumns(bool customFirst)
{
    QList<KzColumnRow> c;
    c << wide(product(QStringLiteral("Product_SerialNO")), kNumberWidth)
      << summed(wide(product(QStringLiteral("Product_Name")), kStockDocumentColumnsNameWidth), KzSummaryKind::Count)
      << product(QStringLiteral("Product_Type_Name")) << product(QStringLiteral("Product_Spec"))
      << product(QStringLiteral("Product_Unit"));
    QList<KzColumnRow> custom;
    for (int i = 1; i <= 6; ++i)
        custom << product(QStringLiteral("Product_TextCustom%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        custom << product(QStringLiteral("Product_Select%1").arg(i));
    // The priced columns carry the purchase editor's captions in both lists.
    const auto priced = [](const char *field, E editor = E::Money) {
        return stockDocumentColumnsColumn(QString::fromLatin1(field),
                                          QStringLiteral("SetStock_OrderForm_") + QLatin1String(field), editor);
    };
    KzColumnRow agio = priced("Product_Agio", E::Text);
    agio.displayFormat = QStringLiteral("0.0000%");
    QList<KzColumnRow> prices;
    // A quantity is a number, not money: no currency sign.
    prices << priced("Product_Price") << agio << summed(priced("Product_Num", E::Text))
           << summed(priced("Product_Total"));
    if (customFirst)
        c << custom << prices;
    else
        c << prices << custom;
    c << wide(
        stockDocumentColumnsColumn(QStringLiteral("Product_Serial"), QStringLiteral("Product_AddForm_Product_Serial")),
        kStockDocumentColumnsNameWidth)
      << product(QStringLiteral("Product_Memo"));
    return c;
}

} // namespace

const QList<KzColumnRow> &kzStockOrderListColumns()
{
    static const QList<KzColumnRow> columns = [] {
        const char *w = "StockManagerForm";
        QList<KzColumnRow> c;
        c << supplier() << summed(wide(own(w, "Stock_SerialNO"), kNumberWidth), KzSummaryKind::Count)
          << own(w, "Stock_Date", E::Date) << own(w, "Stock_UserName") << currency()
          << summed(own(w, "Stock_Money", E::Money)) << own(w, "Stock_Review", E::Check)
          << own(w, "Stock_ReviewUserName") << own(w, "Stock_ReviewDate", E::Date) << own(w, "Stock_Memo", E::Memo)
          << own(w, "Stock_User") << own(w, "Stock_Phone") << own(w, "Stock_Fax") << own(w, "Stock_Address")
          << own(w, "Stock_Maker") << wide(own(w, "Quote_Order_ID"), kNumberWidth) << warehouse()
          << summed(own(w, "Stock_PayMoney", E::Money)) << summed(own(w, "Stock_Order_ArrearageMoney", E::Money));
        return c;
    }();
    return columns;
}

const QList<KzColumnRow> &kzStockOrderLineColumns()
{
    static const QList<KzColumnRow> columns = lineColumns(true);
    return columns;
}

const QList<KzColumnRow> &kzStockbackOrderListColumns()
{
    static const QList<KzColumnRow> columns = [] {
        const char *w = "StockbackManagerForm";
        QList<KzColumnRow> c;
        c << supplier() << summed(wide(own(w, "Stockback_SerialNO"), kNumberWidth), KzSummaryKind::Count)
          << own(w, "Stockback_Date", E::Date) << own(w, "User_Name") << currency()
          << summed(own(w, "Stockback_Money", E::Money)) << own(w, "Stockback_Review", E::Check)
          << own(w, "Stockback_ReviewUserName") << own(w, "Stockback_ReviewDate", E::Date)
          << own(w, "Stockback_Memo", E::Memo) << own(w, "Stockback_User") << own(w, "Stockback_Address")
          << own(w, "Stockback_Phone") << own(w, "Stockback_Fax") << own(w, "Stockback_Maker") << warehouse()
          << summed(own(w, "Stockback_PayMoney", E::Money))
          << summed(own(w, "Stockback_Order_ArrearageMoney", E::Money));
        return c;
    }();
    return columns;
}

const QList<KzColumnRow> &kzStockbackOrderLineColumns()
{
    static const QList<KzColumnRow> columns = lineColumns(false);
    return columns;
}

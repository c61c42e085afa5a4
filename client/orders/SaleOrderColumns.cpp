#include "client/orders/SaleOrderColumns.h"

#include "client/widgets/KzGrid.h"

namespace {

KzColumnRow saleOrderColumnsColumn(const QString &field, const QString &captionKey,
                                   KzGridEditor editor = KzGridEditor::Text)
{
    KzColumnRow c;
    c.field = field;
    c.captionKey = captionKey;
    c.editor = editor;
    c.readOnly = true;
    return c;
}

// The list's own captions are the field names (shared with the customer
// window's order tab); the delivery fields are the editor's.
KzColumnRow own(const char *field, KzGridEditor editor = KzGridEditor::Text)
{
    return saleOrderColumnsColumn(QString::fromLatin1(field), QString::fromLatin1(field), editor);
}

KzColumnRow editors(const char *field, KzGridEditor editor = KzGridEditor::Text)
{
    return saleOrderColumnsColumn(QString::fromLatin1(field),
                                  QStringLiteral("SetSale_OrderForm_") + QLatin1String(field), editor);
}

KzColumnRow windows(const char *field)
{
    return saleOrderColumnsColumn(QString::fromLatin1(field),
                                  QStringLiteral("SalesManagerForm_") + QLatin1String(field));
}

KzColumnRow product(const QString &field)
{
    return saleOrderColumnsColumn(field, QStringLiteral("ProductManagerForm_") + field);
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
constexpr int kNameWidth = 160;

} // namespace

const QList<KzColumnRow> &kzSaleOrderListColumns()
{
    static const QList<KzColumnRow> columns = [] {
        using E = KzGridEditor;
        QList<KzColumnRow> c;
        c << wide(windows("Cust_Name"), kNameWidth)
          << summed(wide(own("Sale_Order_SerialNO"), kNumberWidth), KzSummaryKind::Count)
          << own("Sale_Order_Date", E::Date) << own("Sale_Order_NO")
          << saleOrderColumnsColumn(QStringLiteral("User_Name"), QStringLiteral("Sale_Order_User_Name"))
          << saleOrderColumnsColumn(QString::fromLatin1(kzMoneyTypeField), QStringLiteral("MainForm_CurrencyFormat"))
          << summed(own("Sale_Order_Money", E::Money)) << own("Sale_Order_Review", E::Check)
          << own("Sale_Order_ReviewUserName") << own("Sale_Order_ReviewDate", E::Date)
          << own("Sale_Order_Memo", E::Memo) << editors("Sale_Order_Type") << editors("Sale_Order_Address")
          << editors("Sale_Order_User") << editors("Sale_Order_Phone") << windows("Sale_Order_Fax")
          << editors("Sale_Order_SignUser") << editors("Sale_Order_SignDate", E::Date)
          << editors("Sale_Order_ConsignmentUser") << editors("Sale_Order_ConsignmentDate", E::Date)
          << editors("Sale_Order_Maker") << wide(windows("Quote_Order_ID"), kNumberWidth)
          << product(QStringLiteral("Product_Storage_Name")) << summed(own("Sale_Order_PayMoney", E::Money))
          << summed(own("Sale_Order_ArrearageMoney", E::Money));
        return c;
    }();
    return columns;
}

namespace {

// The lines of a sales document: the sale order shows the product's custom
// columns after the total, the return before the price.
QList<KzColumnRow> salesLineColumns(bool customFirst)
{
    using E = KzGridEditor;
    const auto priced = [](const char *field, E editor = E::Money) {
        return saleOrderColumnsColumn(QString::fromLatin1(field),
                                      QStringLiteral("SetSale_OrderForm_") + QLatin1String(field), editor);
    };
    QList<KzColumnRow> c;
    c << wide(product(QStringLiteral("Product_SerialNO")), kNumberWidth)
      << summed(wide(product(QStringLiteral("Product_Name")), kNameWidth), KzSummaryKind::Count)
      << product(QStringLiteral("Product_Type_Name")) << product(QStringLiteral("Product_Spec"))
      << product(QStringLiteral("Product_Unit"));
    QList<KzColumnRow> custom;
    for (int i = 1; i <= 6; ++i)
        custom << product(QStringLiteral("Product_TextCustom%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        custom << product(QStringLiteral("Product_Select%1").arg(i));
    KzColumnRow agio = priced("Product_Agio", E::Text);
    agio.displayFormat = QStringLiteral("0.0000%");
    // A quantity is a number, not money: no currency sign.
    const QList<KzColumnRow> prices = {priced("Product_Price"), agio, summed(priced("Product_Num", E::Text)),
                                       summed(priced("Product_Total"))};
    c << (customFirst ? custom + prices : prices + custom);
    c << wide(
        saleOrderColumnsColumn(QStringLiteral("Product_Serial"), QStringLiteral("Product_AddForm_Product_Serial")),
        kNameWidth)
      << product(QStringLiteral("Product_Memo"));
    return c;
}

} // namespace

const QList<KzColumnRow> &kzSaleOrderLineColumns()
{
    static const QList<KzColumnRow> columns = salesLineColumns(false);
    return columns;
}

// ---- sales returns
const QList<KzColumnRow> &kzSalebackOrderListColumns()
{
    static const QList<KzColumnRow> columns = [] {
        using E = KzGridEditor;
        // The contact columns share the customer window's return-tab captions.
        const auto contact = [](const char *item) {
            return saleOrderColumnsColumn(QStringLiteral("Saleback_") + QLatin1String(item),
                                          QStringLiteral("SalebackManagerForm_") + QLatin1String(item));
        };
        QList<KzColumnRow> c;
        c << wide(windows("Cust_Name"), kNameWidth)
          << summed(wide(own("Saleback_Order_SerialNO"), kNumberWidth), KzSummaryKind::Count)
          << own("Saleback_Order_Date", E::Date)
          << saleOrderColumnsColumn(QStringLiteral("User_Name"), QStringLiteral("Saleback_Order_User_Name"))
          << saleOrderColumnsColumn(QString::fromLatin1(kzMoneyTypeField), QStringLiteral("MainForm_CurrencyFormat"))
          << summed(own("Saleback_Order_Money", E::Money)) << own("Saleback_Order_Review", E::Check)
          << own("Saleback_Order_ReviewUserName") << own("Saleback_Order_ReviewDate", E::Date)
          << own("Saleback_Order_Memo", E::Memo) << contact("User") << contact("Phone") << contact("Fax")
          << contact("Address") << contact("Maker") << product(QStringLiteral("Product_Storage_Name"))
          << summed(own("Saleback_Order_PayMoney", E::Money)) << summed(own("Saleback_Order_ArrearageMoney", E::Money));
        return c;
    }();
    return columns;
}

const QList<KzColumnRow> &kzSalebackOrderLineColumns()
{
    static const QList<KzColumnRow> columns = salesLineColumns(true);
    return columns;
}

void kzSaleOrderGroupSums(TKzGrid *grid, const QList<KzColumnRow> &columns)
{
    kzSetGroupSums(grid, columns);
}

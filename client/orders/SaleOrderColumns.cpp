/*
 * Builds the column lists of the sale-order and sales-return windows, for the documents and for
 * their lines. The first call of a list function fills a static list, and later calls hand out the
 * same one by reference. Small helpers join a dataset field with its caption and editor, and
 * wrappers such as wide and summed add a width or a footer figure. The order of the << chain is
 * the order of the columns.
 */
#include "client/orders/SaleOrderColumns.h"

#include "client/kit/KzDocumentListColumns.h"
#include "client/widgets/KzGrid.h"

namespace {

using namespace KzDocumentColumns;

// The list's own captions are the field names (shared with the customer
// window's order tab); the delivery fields are the editor's.
KzColumnRow own(const char *field, KzGridEditor editor = KzGridEditor::Text)
{
    // The field name serves twice, as the dataset field and as the caption key, so renaming a
    // field here changes the caption looked up too.
    return column(QString::fromLatin1(field), QString::fromLatin1(field), editor);
}

KzColumnRow editors(const char *field, KzGridEditor editor = KzGridEditor::Text)
{
    return captioned(QStringLiteral("SetSale_OrderForm"), QString::fromLatin1(field), editor);
}

KzColumnRow windows(const char *field)
{
    return captioned(QStringLiteral("SalesManagerForm"), QString::fromLatin1(field));
}

} // namespace

const QList<KzColumnRow> &kzSaleOrderListColumns()
{
    static const QList<KzColumnRow> columns = [] {
        using E = KzGridEditor;
        QList<KzColumnRow> c;
        // The wrappers take a row and return it, so they can be nested. The serial number asks for
        // a Count because adding up numbers of documents means nothing; the money columns leave
        // the kind to the default of summed.
        c << wide(windows("Cust_Name"), NameWidth)
          << summed(wide(own("Sale_Order_SerialNO"), NumberWidth), KzSummaryKind::Count)
          << own("Sale_Order_Date", E::Date) << own("Sale_Order_NO")
          << column(QStringLiteral("User_Name"), QStringLiteral("Sale_Order_User_Name")) << currency()
          << summed(own("Sale_Order_Money", E::Money)) << own("Sale_Order_Review", E::Check)
          << own("Sale_Order_ReviewUserName") << own("Sale_Order_ReviewDate", E::Date)
          << own("Sale_Order_Memo", E::Memo) << editors("Sale_Order_Type") << editors("Sale_Order_Address")
          << editors("Sale_Order_User") << editors("Sale_Order_Phone") << windows("Sale_Order_Fax")
          << editors("Sale_Order_SignUser") << editors("Sale_Order_SignDate", E::Date)
          << editors("Sale_Order_ConsignmentUser") << editors("Sale_Order_ConsignmentDate", E::Date)
          << editors("Sale_Order_Maker") << wide(windows("Quote_Order_ID"), NumberWidth)
          << product(QStringLiteral("Product_Storage_Name")) << summed(own("Sale_Order_PayMoney", E::Money))
          << summed(own("Sale_Order_ArrearageMoney", E::Money));
        return c;
    }();
    return columns;
}

// The lines of a sales document carry the sale editor's captions: the sale
// order shows the product's custom columns after the total, the return
// before the price.
const QList<KzColumnRow> &kzSaleOrderLineColumns()
{
    // The flag places the product's custom columns: false puts them after the total, true before
    // the price.
    static const QList<KzColumnRow> columns = pricedLines(QStringLiteral("SetSale_OrderForm"), false);
    return columns;
}

// ---- sales returns
const QList<KzColumnRow> &kzSalebackOrderListColumns()
{
    static const QList<KzColumnRow> columns = [] {
        using E = KzGridEditor;
        // The contact columns share the customer window's return-tab captions.
        const auto contact = [](const char *item) {
            // contact("Phone") gives the field Saleback_Phone with the caption
            // SalebackManagerForm_Phone. These fields have no "Order_" in their names, unlike the
            // neighbouring ones, so own() would not fit them.
            return column(QStringLiteral("Saleback_") + QLatin1String(item),
                          QStringLiteral("SalebackManagerForm_") + QLatin1String(item));
        };
        QList<KzColumnRow> c;
        c << wide(windows("Cust_Name"), NameWidth)
          << summed(wide(own("Saleback_Order_SerialNO"), NumberWidth), KzSummaryKind::Count)
          << own("Saleback_Order_Date", E::Date)
          << column(QStringLiteral("User_Name"), QStringLiteral("Saleback_Order_User_Name")) << currency()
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
    // Still the sale editor's captions; only the flag differs from the sale order's lines.
    static const QList<KzColumnRow> columns = pricedLines(QStringLiteral("SetSale_OrderForm"), true);
    return columns;
}

void kzSaleOrderGroupSums(TKzGrid *grid, const QList<KzColumnRow> &columns)
{
    kzSetGroupSums(grid, columns);
}

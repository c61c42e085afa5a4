/*
 * Builds the column layouts of the purchase-order and purchase-return windows as constant lists.
 * Each function fills a static list on its first call and returns a reference to it, so later
 * calls cost nothing and callers may keep the reference while the program runs. The document lists
 * take their captions from their own window's keys through PurchaseList, while both line lists
 * come from pricedLines with the order editor's key.
 */
#include "client/products/StockDocumentColumns.h"

#include "client/kit/KzDocumentListColumns.h"

namespace {

using namespace KzDocumentColumns;
using E = KzGridEditor;

// The caption key belongs to the supplier window, so both lists show the same heading for this
// column.
KzColumnRow supplier()
{
    return wide(column(QStringLiteral("Provide_Name"), QStringLiteral("ProvideManagerForm_Provide_Name")), NameWidth);
}

// The columns of a purchase list, captioned by its window's keys of their
// fields; the money and the arrears summed, the documents counted.
class PurchaseList
{
public:
    explicit PurchaseList(const char *window) : m_window(QString::fromLatin1(window)) {}
    // Lets a list be written as short calls: own("Stock_Date", E::Date) on the order list asks for
    // field Stock_Date under StockManagerForm with a date editor. Without a second argument the
    // column is plain text.
    KzColumnRow operator()(const char *field, E editor = E::Text) const
    {
        return captioned(m_window, QString::fromLatin1(field), editor);
    }

private:
    QString m_window;
};

} // namespace

const QList<KzColumnRow> &kzStockOrderListColumns()
{
    // The lambda runs once, on the first call; C++ guards that initialization against concurrent
    // callers.
    static const QList<KzColumnRow> columns = [] {
        const PurchaseList own("StockManagerForm");
        QList<KzColumnRow> c;
        c << supplier() << summed(wide(own("Stock_SerialNO"), NumberWidth), KzSummaryKind::Count)
          << own("Stock_Date", E::Date) << own("Stock_UserName") << currency() << summed(own("Stock_Money", E::Money))
          << own("Stock_Review", E::Check) << own("Stock_ReviewUserName") << own("Stock_ReviewDate", E::Date)
          << own("Stock_Memo", E::Memo) << own("Stock_User") << own("Stock_Phone") << own("Stock_Fax")
          << own("Stock_Address") << own("Stock_Maker") << wide(own("Quote_Order_ID"), NumberWidth)
          << product(QStringLiteral("Product_Storage_Name")) << summed(own("Stock_PayMoney", E::Money))
          << summed(own("Stock_Order_ArrearageMoney", E::Money));
        return c;
    }();
    return columns;
}

// The lines of both purchase lists carry the purchase editor's captions:
// the order shows the product's custom columns before the price, the return
// after the total.
const QList<KzColumnRow> &kzStockOrderLineColumns()
{
    static const QList<KzColumnRow> columns = pricedLines(QStringLiteral("SetStock_OrderForm"), true);
    return columns;
}

const QList<KzColumnRow> &kzStockbackOrderListColumns()
{
    // The sequence of the << calls is the order of the columns. Unlike the order's list this one
    // has no Quote_Order_ID column, and its address comes before phone and fax.
    static const QList<KzColumnRow> columns = [] {
        const PurchaseList own("StockbackManagerForm");
        QList<KzColumnRow> c;
        c << supplier() << summed(wide(own("Stockback_SerialNO"), NumberWidth), KzSummaryKind::Count)
          << own("Stockback_Date", E::Date) << own("User_Name") << currency()
          << summed(own("Stockback_Money", E::Money)) << own("Stockback_Review", E::Check)
          << own("Stockback_ReviewUserName") << own("Stockback_ReviewDate", E::Date) << own("Stockback_Memo", E::Memo)
          << own("Stockback_User") << own("Stockback_Address") << own("Stockback_Phone") << own("Stockback_Fax")
          << own("Stockback_Maker") << product(QStringLiteral("Product_Storage_Name"))
          << summed(own("Stockback_PayMoney", E::Money)) << summed(own("Stockback_Order_ArrearageMoney", E::Money));
        return c;
    }();
    return columns;
}

const QList<KzColumnRow> &kzStockbackOrderLineColumns()
{
    // The form key is the order editor's here as well, so changing its captions affects both
    // windows; the false is the one difference between the two line lists.
    static const QList<KzColumnRow> columns = pricedLines(QStringLiteral("SetStock_OrderForm"), false);
    return columns;
}

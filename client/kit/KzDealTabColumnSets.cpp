/*
 * Describes the columns of the deal tabs (quotes, sales, sale returns, contracts, expenses,
 * consignments) as lists of rows. Each row starts in kzDealColumn, which picks the editor and
 * width from the field name; small wrappers then add a footer or the read-only flag, and the tab
 * functions string the rows together in display order. A field's spelling therefore decides how it
 * edits, and its caption key is built separately, since the tabs follow different key patterns.
 * The functions keep no state beyond the constant name sets, so each call returns a fresh list.
 */
#include "client/kit/KzDealTabColumnSets.h"

#include <QSet>

#include <utility>

namespace {

using Col = KzColumnRow;

// Editors follow the field's kind, so the sets name only what differs.
KzGridEditor dealEditorFor(const QString &field)
{
    // The three sets are built on the first call and matched by whole name, case included. A money
    // field left out of this one is not caught by any later rule and gets the plain text editor.
    static const QSet<QString> money = {
        QStringLiteral("Quote_Money"),
        QStringLiteral("Quote_Expense"),
        QStringLiteral("Sale_Order_Money"),
        QStringLiteral("Sale_Order_PayMoney"),
        QStringLiteral("Sale_Order_ArrearageMoney"),
        QStringLiteral("Saleback_Order_Money"),
        QStringLiteral("Saleback_Order_PayMoney"),
        QStringLiteral("Saleback_Order_ArrearageMoney"),
        QStringLiteral("Stock_Money"),
        QStringLiteral("Stock_PayMoney"),
        QStringLiteral("Stock_Order_ArrearageMoney"),
        QStringLiteral("Stockback_Money"),
        QStringLiteral("Stockback_PayMoney"),
        QStringLiteral("Stockback_Order_ArrearageMoney"),
        QStringLiteral("Contract_Money"),
        QStringLiteral("Project_Money"),
        QStringLiteral("SalesForecast_Price"),
        QStringLiteral("SalesForecast_Sum"),
        QStringLiteral("Expense_Money"),
        QStringLiteral("Consignment_Expense"),
    };
    // Whole-name matching matters here: Sale_Order_Review is a check box, while
    // Sale_Order_ReviewDate falls through to the date rule and Sale_Order_ReviewUserName to text.
    static const QSet<QString> checks = {
        QStringLiteral("Contact_IsMain"),    QStringLiteral("Quote_Review"),
        QStringLiteral("Sale_Order_Review"), QStringLiteral("Saleback_Order_Review"),
        QStringLiteral("Stock_Review"),      QStringLiteral("Stockback_Review"),
        QStringLiteral("Contract_Reviewed"), QStringLiteral("SalesForecast_Completed"),
        QStringLiteral("Expense_Reviewed"),
    };
    static const QSet<QString> memos = {
        QStringLiteral("Contact_Memo"),     QStringLiteral("Cust_Active_Msg"),     QStringLiteral("Quote_Memo"),
        QStringLiteral("Sale_Order_Memo"),  QStringLiteral("Saleback_Order_Memo"), QStringLiteral("Stock_Memo"),
        QStringLiteral("Stockback_Memo"),   QStringLiteral("Contract_Describing"), QStringLiteral("Contract_Memo"),
        QStringLiteral("Project_Memo"),     QStringLiteral("SalesForecast_Memo"),  QStringLiteral("Expense_Memo"),
        QStringLiteral("Expense_Estimate"), QStringLiteral("Consignment_Memo"),    QStringLiteral("Cust_Move_Reason"),
    };
    if (money.contains(field))
        return KzGridEditor::Money;
    if (checks.contains(field))
        return KzGridEditor::Check;
    if (memos.contains(field))
        return KzGridEditor::Memo;
    // Comes after the sets, so a name listed there wins over this looser test. Quote_ValidDate and
    // Contract_DateCustom1 both match "Date"; Contact_Birthday does not contain the word and has
    // to be named.
    if (field.contains(QLatin1String("Date")) || field == QLatin1String("Contact_Birthday"))
        return KzGridEditor::Date;
    return KzGridEditor::Text;
}

Col dealCol(const QString &field, const QString &key)
{
    return kzDealColumn(field, key);
}

// For captions whose key ends in the field name itself: Quote_Date with the prefix
// "QuoteManagerForm_" gives "QuoteManagerForm_Quote_Date". An empty prefix makes the field name
// the whole key.
Col dealField(const char *field, const QString &keyPrefix)
{
    return dealCol(QString::fromLatin1(field), keyPrefix + QString::fromLatin1(field));
}

// "Prefix1" .. "PrefixN" columns, each made by `make`.
template <typename F>
void dealRange(QList<Col> &cols, const QString &prefix, int count, F make)
{
    // Numbering starts at 1 and includes `count`. `make` gets the number as well as the full name,
    // because some caption keys use only the number.
    for (int i = 1; i <= count; ++i)
        cols << make(prefix + QString::number(i), i);
}

} // namespace

// The editor comes from the field name alone, so the caption key has no influence on it. A width
// is set just for the names tested below; elsewhere it stays 0, which means the grid's default.
// Quote_SerialNO gets 140, Sale_Order_NO does not.
KzColumnRow kzDealColumn(const QString &field, const QString &captionKey)
{
    Col c;
    c.field = field;
    c.captionKey = captionKey;
    c.editor = dealEditorFor(field);
    // Numbers, times of day and long texts get room to show whole.
    if (field.endsWith(QLatin1String("SerialNO")) || field == QLatin1String("Cust_Active_Start")
        || field == QLatin1String("Cust_Active_End") || field == QLatin1String("Document_File_Name"))
        c.width = 140;
    return c;
}

// Uses kzMoneyTypeField, the name kzSetColumnCaptions compares with when it drops the money-type
// columns, so this column goes with them. Its kind stays Plain: it brings no drop-down of money
// types.
KzColumnRow kzCurrencyColumn()
{
    return dealCol(QString::fromLatin1(kzMoneyTypeField), QStringLiteral("MainForm_CurrencyFormat"));
}

KzColumnRow kzStorageColumn()
{
    return kzReadOnlyColumn(
        dealCol(QStringLiteral("Product_Storage_Name"), QStringLiteral("ProductManagerForm_Product_Storage_Name")));
}

// Takes and returns the row by value, as the next two do, so they can be nested without changing
// the caller's row. A row has a single footer: if Count and Sum are both applied, the outer call
// wins.
KzColumnRow kzCountedColumn(KzColumnRow column)
{
    column.footer = KzSummaryKind::Count;
    return column;
}

KzColumnRow kzSummedColumn(KzColumnRow column)
{
    column.footer = KzSummaryKind::Sum;
    return column;
}

// Touches only the flag, so it combines with a footer in either order.
KzColumnRow kzReadOnlyColumn(KzColumnRow column)
{
    column.readOnly = true;
    return column;
}

// The count sits on the serial number, the first column. Both amounts are summed, and the currency
// column follows the quote's money directly.
QList<KzColumnRow> kzQuoteTabColumns()
{
    const QString key = QStringLiteral("QuoteManagerForm_");
    QList<Col> cols;
    cols << kzCountedColumn(dealField("Quote_SerialNO", key));
    for (const char *f :
         {"Quote_Date", "Quote_Title", "Quote_State", "Quote_Phase", "Quote_Contact", "Quote_Competitor"})
        cols << dealField(f, key);
    cols << kzSummedColumn(dealField("Quote_Money", key)) << kzCurrencyColumn();
    for (const char *f : {"Quote_Odds", "Quote_SendDate", "Quote_ValidDate"})
        cols << dealField(f, key);
    cols << kzSummedColumn(dealField("Quote_Expense", key));
    for (const char *f : {"Quote_UserName", "Quote_CreateDate", "Quote_Memo"})
        cols << dealField(f, key);
    // Read-only in the row itself, so they stay so even in a grid that lets the other columns be
    // edited.
    for (const char *f : {"Quote_Maker", "Quote_Phone", "Quote_Review"})
        cols << kzReadOnlyColumn(dealField(f, key));
    cols << kzStorageColumn();
    return cols;
}

QList<KzColumnRow> kzSaleTabColumns()
{
    // Most captions here have the bare field name as their key, hence the empty prefix; the later
    // group takes its texts from the "SetSale_OrderForm_" keys instead.
    const auto own = [](const char *f) { return dealField(f, QString()); };
    const QString set = QStringLiteral("SetSale_OrderForm_");
    QList<Col> cols;
    // User_Name cannot use `own`: the return tab shows the same field under another caption, so
    // each names its own key.
    cols << kzCountedColumn(own("Sale_Order_SerialNO")) << own("Sale_Order_Date") << own("Sale_Order_NO")
         << dealCol(QStringLiteral("User_Name"), QStringLiteral("Sale_Order_User_Name")) << kzCurrencyColumn()
         << kzSummedColumn(own("Sale_Order_Money")) << kzSummedColumn(own("Sale_Order_PayMoney"))
         << own("Sale_Order_Review") << own("Sale_Order_ReviewUserName") << own("Sale_Order_ReviewDate")
         << own("Sale_Order_Memo");
    for (const char *f :
         {"Sale_Order_Type", "Sale_Order_Address", "Sale_Order_User", "Sale_Order_Phone", "Sale_Order_SignUser",
          "Sale_Order_SignDate", "Sale_Order_ConsignmentUser", "Sale_Order_ConsignmentDate", "Sale_Order_Maker"})
        cols << dealField(f, set);
    // The arrears are read-only yet still summed in the footer.
    cols << kzStorageColumn() << kzSummedColumn(kzReadOnlyColumn(own("Sale_Order_ArrearageMoney")));
    return cols;
}

QList<KzColumnRow> kzSalebackTabColumns()
{
    const auto own = [](const char *f) { return dealField(f, QString()); };
    QList<Col> cols;
    // Unlike in the sales tab, the paid amount is read-only here.
    cols << kzCountedColumn(own("Saleback_Order_SerialNO")) << own("Saleback_Order_Date")
         << dealCol(QStringLiteral("User_Name"), QStringLiteral("Saleback_Order_User_Name")) << kzCurrencyColumn()
         << kzSummedColumn(own("Saleback_Order_Money"))
         << kzSummedColumn(kzReadOnlyColumn(own("Saleback_Order_PayMoney"))) << own("Saleback_Order_Review")
         << own("Saleback_Order_ReviewUserName") << own("Saleback_Order_ReviewDate") << own("Saleback_Order_Memo");
    // Field and key suffix are paired by hand because the key drops the "Saleback_" part:
    // Saleback_Fax takes "SalebackManagerForm_Fax".
    for (const auto &[f, k] :
         {std::pair{"Saleback_User", "User"}, std::pair{"Saleback_Phone", "Phone"}, std::pair{"Saleback_Fax", "Fax"},
          std::pair{"Saleback_Address", "Address"}, std::pair{"Saleback_Maker", "Maker"}})
        cols << kzReadOnlyColumn(
            dealCol(QString::fromLatin1(f), QStringLiteral("SalebackManagerForm_") + QString::fromLatin1(k)));
    // kzStorageColumn returns a read-only row; the flag is lifted on this copy only, and the other
    // tabs keep theirs.
    Col store = kzStorageColumn();
    store.readOnly = false;
    cols << store << kzSummedColumn(kzReadOnlyColumn(own("Saleback_Order_ArrearageMoney")));
    return cols;
}

QList<KzColumnRow> kzContractTabColumns()
{
    // Takes the key's suffix rather than the field, since the two differ for several columns:
    // Contract_Memo is captioned by "ContractEditForm_Memo", Contract_Cust_Name by
    // "ContractEditForm_Cust_Name".
    const auto key = [](const QString &f) { return QStringLiteral("ContractEditForm_") + f; };
    QList<Col> cols;
    cols << kzCountedColumn(dealCol(QStringLiteral("Contract_SerialNO"), key(QStringLiteral("Contract_SerialNO"))))
         << dealCol(QStringLiteral("Contract_Name"), key(QStringLiteral("Contract_Name")))
         << dealCol(QStringLiteral("Contract_Cust_Name"), key(QStringLiteral("Cust_Name")));
    for (const char *f : {"Contract_Contact_Name", "Contract_SignDate", "Contract_InureDate", "Contract_EndDate"})
        cols << dealCol(QString::fromLatin1(f), key(QString::fromLatin1(f)));
    cols << kzSummedColumn(dealCol(QStringLiteral("Contract_Money"), key(QStringLiteral("Contract_Money"))));
    for (const char *f : {"Contract_Type", "User_Name", "Contract_Execute"})
        cols << dealCol(QString::fromLatin1(f), key(QString::fromLatin1(f)));
    cols << dealCol(QStringLiteral("Contract_Describing"), key(QStringLiteral("TabDescribing")))
         << dealCol(QStringLiteral("Contract_Memo"), key(QStringLiteral("Memo")))
         << dealCol(QStringLiteral("Contract_Reviewed"), key(QStringLiteral("Contract_Reviewed")))
         << dealCol(QStringLiteral("Contract_ReviewUserName"), key(QStringLiteral("ReviewUserName")))
         << dealCol(QStringLiteral("Contract_ReviewDate"), key(QStringLiteral("ReviewDate")));
    // The number is ignored in these three ranges, because the key repeats the full field name, as
    // in "ContractEditForm_Contract_TextCustom2".
    dealRange(cols, QStringLiteral("Contract_TextCustom"), 3,
              [&](const QString &f, int) { return dealCol(f, key(f)); });
    dealRange(cols, QStringLiteral("Contract_Select"), 3, [&](const QString &f, int) { return dealCol(f, key(f)); });
    // These get the date editor without being listed anywhere, through the "Date" in their name.
    dealRange(cols, QStringLiteral("Contract_DateCustom"), 2,
              [&](const QString &f, int) { return dealCol(f, key(f)); });
    cols << kzCurrencyColumn();
    return cols;
}

QList<KzColumnRow> kzExpenseTabColumns()
{
    const auto key = [](const QString &f) { return QStringLiteral("ExpenseManagerForm_") + f; };
    QList<Col> cols;
    // The count goes on the date, which is the first column of this tab; it has no serial number
    // column to carry it.
    cols << kzCountedColumn(dealCol(QStringLiteral("Expense_Date"), key(QStringLiteral("Expense_Date"))))
         << dealCol(QStringLiteral("User_Name"), key(QStringLiteral("Expense_UserName")))
         << kzSummedColumn(dealCol(QStringLiteral("Expense_Money"), key(QStringLiteral("Expense_Money"))))
         << kzCurrencyColumn();
    for (const char *f :
         {"Expense_Type", "Expense_Memo", "Expense_Reviewed", "Expense_ReviewDate", "Expense_ReviewUserName"})
        cols << dealCol(QString::fromLatin1(f), key(QString::fromLatin1(f)));
    // The key drops "Expense_" and keeps the number: Expense_Custom3 is captioned by
    // "ExpenseManagerForm_Custom3". The next two ranges do the same.
    dealRange(cols, QStringLiteral("Expense_Custom"), 6,
              [&](const QString &f, int i) { return dealCol(f, key(QStringLiteral("Custom%1").arg(i))); });
    dealRange(cols, QStringLiteral("Expense_Select"), 4,
              [&](const QString &f, int i) { return dealCol(f, key(QStringLiteral("Select%1").arg(i))); });
    // Each of the four numbers has its own sum in the footer. They are not in the money set, so
    // they edit as text.
    dealRange(cols, QStringLiteral("Expense_Number"), 4, [&](const QString &f, int i) {
        return kzSummedColumn(dealCol(f, key(QStringLiteral("Number%1").arg(i))));
    });
    cols << dealCol(QStringLiteral("Expense_Estimate"), key(QStringLiteral("Expense_Estimate")))
         << dealCol(QStringLiteral("Expense_EstimateUser"), key(QStringLiteral("Expense_EstimateUser")));
    return cols;
}

QList<KzColumnRow> kzConsignmentTabColumns()
{
    const QString key = QStringLiteral("ExpressageManagerForm_");
    QList<Col> cols;
    // The count sits on the customer name, the first column here.
    cols << kzCountedColumn(dealField("Consignment_Cust_Name", key));
    for (const char *f : {"Consignment_Contact", "Consignment_Phone", "Consignment_SendDate", "User_Name",
                          "Consignment_NO", "Consignment_BillNO"})
        cols << dealField(f, key);
    // The only summed column of this tab. No currency column goes with it, so dropping the money
    // types changes nothing here.
    cols << kzSummedColumn(dealField("Consignment_Expense", key));
    for (const char *f : {"Consignment_ReceiveDate", "Consignment_Memo", "Expressage_Name"})
        cols << dealField(f, key);
    return cols;
}

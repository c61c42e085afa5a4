/*
 * Describes grid columns as plain data: the field a column shows, the key of its caption, its
 * editor, its width and whether it may be edited. One function composes the party list from the
 * names and the shape of a party kind, so suppliers and channels share one column order. The
 * detail tabs get one table; it takes the kit's column sets where they fit, local builders where a
 * tab differs, and marks the results read-only. The lookup keys given here have the form that
 * LookupKeyField of the party data module turns back into a field.
 */
#include "client/partners/PartyListColumns.h"

#include <initializer_list>
#include <utility>

#include "client/kit/KzCustomerListColumns.h"
#include "client/kit/KzDealTabColumnSets.h"
#include "client/kit/KzPartyTabColumnSets.h"
#include "client/partners/PartyManagerDM.h"

// Composes most fields as prefix plus stem, so the dataset behind the list must use the same
// prefix. With the prefix Provide_ the stem SerialNO becomes the field Provide_SerialNO. KeyField
// and NameField come whole from the names, and Department and User_Name carry no prefix in either
// kind.
QList<KzColumnRow> kzPartyListColumns(const KzPartyNames &names, const KzPartyListShape &shape)
{
    const QString &prefix = names.FieldPrefix;
    // The list is browsed, not edited in place; what the batch update may
    // set is not read-only.
    const auto column = [&names](const QString &field, int width, KzGridEditor editor = KzGridEditor::Text) {
        // The caption key repeats the whole field after the caption prefix: ProvideManagerForm_
        // and Provide_SerialNO give ProvideManagerForm_Provide_SerialNO. A field renamed here
        // therefore needs a caption under the new key as well.
        return KzColumnRow{.field = field, .captionKey = names.CaptionPrefix + field, .editor = editor, .width = width};
    };
    // The stem names the field and the key names the button. They are passed apart because the
    // select columns of a channel use a key that doesn't match their field.
    const auto lookup = [&](const QString &stem, const QString &key) {
        KzColumnRow row = column(prefix + stem, 100, KzGridEditor::LookupButton);
        row.lookupKey = key;
        return row;
    };
    const auto readOnly = [&](const QString &field, int width) {
        KzColumnRow row = column(field, width);
        row.readOnly = true;
        return row;
    };
    QList<KzColumnRow> c;
    KzColumnRow key = readOnly(names.KeyField, 100);
    // Only the column is hidden: CurrentPartyID reads the key from the dataset, whatever the grid
    // shows.
    key.visible = false;
    c << key << column(prefix + QStringLiteral("SerialNO"), 110) << column(names.NameField, 220)
      << readOnly(QStringLiteral("Department"), 90) << readOnly(QStringLiteral("User_Name"), 90)
      << column(prefix + QStringLiteral("PostCode"), 80);
    for (const char *place : {"Country", "Province", "City"})
        c << lookup(QString::fromLatin1(place), QStringLiteral("BE_") + QString::fromLatin1(place));
    for (const char *date : {"RegTime", "NextTime", "LastTime"})
        c << column(prefix + QString::fromLatin1(date), 100, KzGridEditor::Date);
    c << column(prefix + QStringLiteral("Address"), 200) << column(prefix + QStringLiteral("HomePage"), 160);
    QStringList details{QStringLiteral("Rate"), QStringLiteral("Habit"), QStringLiteral("Type"),
                        QStringLiteral("Source"), QStringLiteral("Trade")};
    // Region stands between Trade and Credit, so it has to be added before Credit is.
    // LookupKeyField answers its key with nothing for a channel, so WithRegion suits only a kind
    // whose region can be written as a field.
    if (shape.WithRegion)
        details << QStringLiteral("Region");
    details << QStringLiteral("Credit");
    // One stem gives both names: Rate becomes the field Provide_Rate and the key BE_Rate, which
    // LookupKeyField maps back by cutting BE_ and putting the prefix in front.
    for (const QString &detail : details)
        c << lookup(detail, QStringLiteral("BE_") + detail);
    // Numbered from 1: the stem TextCustom gives Provide_TextCustom1 to Provide_TextCustom6.
    for (int i = 1; i <= 6; ++i)
        c << column(prefix + shape.Custom + QString::number(i), 100);
    // The field is Select1 to Select6 after the prefix in both kinds; only the key varies. With
    // BE_Cust_Select the third column has the key BE_Cust_Select3, a form LookupKeyField accepts
    // for channels alone.
    for (int i = 1; i <= 6; ++i)
        c << lookup(QStringLiteral("Select%1").arg(i), shape.SelectKey + QString::number(i));
    for (int i = 1; i <= 3; ++i)
        c << column(prefix + shape.Date + QString::number(i), 100, KzGridEditor::Date);
    for (int i = 1; i <= 3; ++i)
        c << column(prefix + shape.Number + QString::number(i), 100);
    c << column(prefix + QStringLiteral("Memo"), 200, KzGridEditor::Memo);
    return c;
}

// Takes the caption key whole, unlike the list's columns, where it is put together from prefix and
// field. Both texts are read as Latin-1, so they have to stay within that character set.
KzColumnRow kzPartyTabColumn(const char *field, const char *captionKey, int width, KzGridEditor editor)
{
    return {.field = QString::fromLatin1(field),
            .captionKey = QString::fromLatin1(captionKey),
            .editor = editor,
            .readOnly = true,
            .width = width};
}

namespace {

// The supplier and channel windows browse their tabs; editing goes through
// the tabs' dialogs.
QList<KzColumnRow> readOnlyRows(QList<KzColumnRow> rows)
{
    // The list came in by value, so setting the flag changes this copy and not a list the caller
    // still holds.
    for (KzColumnRow &row : rows)
        row.readOnly = true;
    return rows;
}

// Puts the same prefix before each field to form its caption key; an empty prefix makes the key
// equal to the field, as marketColumns uses it. The order of the fields given is the order of the
// columns.
QList<KzColumnRow> latinColumns(const QString &keyPrefix, std::initializer_list<const char *> fields)
{
    QList<KzColumnRow> cols;
    for (const char *f : fields)
        cols << kzDealColumn(QString::fromLatin1(f), keyPrefix + QString::fromLatin1(f));
    return cols;
}

// A purchase order or return: number, date, buyer, currency, amount, paid,
// review flag, reviewer and date, memo, warehouse, what is still owed.
QList<KzColumnRow> purchaseColumns(const QString &stem, const KzColumnRow &buyer, const QString &owedField)
{
    // The stem occurs twice in a caption key: Stock gives StockManagerForm_, and with the suffix
    // _Date the key StockManagerForm_Stock_Date for the field Stock_Date. The buyer comes in
    // ready-made because orders keep him in Stock_UserName and returns in User_Name.
    const QString key = stem + QStringLiteral("ManagerForm_");
    const auto own = [&](const char *suffix) {
        const QString field = stem + QString::fromLatin1(suffix);
        return kzDealColumn(field, key + field);
    };
    return {kzCountedColumn(own("_SerialNO")),
            own("_Date"),
            buyer,
            kzCurrencyColumn(),
            kzSummedColumn(own("_Money")),
            kzSummedColumn(own("_PayMoney")),
            own("_Review"),
            own("_ReviewUserName"),
            own("_ReviewDate"),
            own("_Memo"),
            kzStorageColumn(),
            kzSummedColumn(kzDealColumn(owedField, key + owedField))};
}

// Extends the twelve columns shared with purchase orders by five of its own, so a column added to
// purchaseColumns appears in both tabs.
QList<KzColumnRow> stockbackColumns()
{
    // The return names its clerk where the return window shows him.
    QList<KzColumnRow> cols =
        purchaseColumns(QStringLiteral("Stockback"),
                        kzDealColumn(QStringLiteral("User_Name"), QStringLiteral("StockbackManagerForm_User_Name")),
                        QStringLiteral("Stockback_Order_ArrearageMoney"));
    // The return's contact and maker carry the return window's short keys.
    for (const auto &[field, key] : {std::pair{"Stockback_User", "User"}, std::pair{"Stockback_Address", "Address"},
                                     std::pair{"Stockback_Phone", "Phone"}, std::pair{"Stockback_Fax", "Fax"},
                                     std::pair{"Stockback_Maker", "Maker"}})
        cols << kzDealColumn(QString::fromLatin1(field),
                             QStringLiteral("StockbackManagerForm_") + QString::fromLatin1(key));
    return cols;
}

// A supplier's quotation shows no currency, and its phone before its maker.
QList<KzColumnRow> provideQuoteColumns()
{
    const QString key = QStringLiteral("QuoteManagerForm_");
    QList<KzColumnRow> cols;
    // The plain columns come in three runs because number, amount and expense need a wrapper each.
    // A run is appended whole, so the place in this chain is the place in the tab.
    cols << kzCountedColumn(kzDealColumn(QStringLiteral("Quote_SerialNO"), key + QStringLiteral("Quote_SerialNO")))
         << latinColumns(
                key, {"Quote_Date", "Quote_Title", "Quote_State", "Quote_Phase", "Quote_Contact", "Quote_Competitor"})
         << kzSummedColumn(kzDealColumn(QStringLiteral("Quote_Money"), key + QStringLiteral("Quote_Money")))
         << latinColumns(key, {"Quote_Odds", "Quote_SendDate", "Quote_ValidDate"})
         << kzSummedColumn(kzDealColumn(QStringLiteral("Quote_Expense"), key + QStringLiteral("Quote_Expense")))
         << latinColumns(
                key, {"Quote_UserName", "Quote_CreateDate", "Quote_Memo", "Quote_Phone", "Quote_Maker", "Quote_Review"})
         << kzStorageColumn();
    return cols;
}

// A supplier's contract shows its currency beside its amount.
QList<KzColumnRow> provideContractColumns()
{
    QList<KzColumnRow> cols = kzContractTabColumns();
    // Holds a reference to the list and searches it as it is at the moment of the call, so a call
    // after a change sees the shifted indices. The answer is -1 for a field that isn't there.
    const auto at = [&cols](const char *field) {
        for (qsizetype i = 0; i < cols.size(); ++i)
            if (cols.at(i).field == QLatin1String(field))
                return i;
        return qsizetype(-1);
    };
    // takeAt needs a valid index, so the contract set must hold the currency column.
    const KzColumnRow currency = cols.takeAt(at(kzMoneyTypeField));
    // This index has to be found after the removal: with the currency at 2 and the amount at 5,
    // the amount has moved to 4 by now, and the currency goes in at 5, right behind it.
    cols.insert(at("Contract_Money") + 1, currency);
    return cols;
}

// A channel's market activities: the remark is kept but not shown unless
// chosen.
QList<KzColumnRow> marketColumns()
{
    // The title must stay first and the memo last, because the steps below address them by
    // position.
    QList<KzColumnRow> cols =
        latinColumns(QString(),
                     {"Channel_MarketActive_Title", "Channel_MarketActive_Region", "Channel_MarketActive_Principal",
                      "Channel_MarketActive_Effect", "Channel_MarketActive_StartDate", "Channel_MarketActive_EndDate",
                      "Channel_MarketActive_Describing", "Channel_MarketActive_Memo"});
    cols.first() = kzCountedColumn(cols.first());
    // Region, principal and the two dates match none of the endings and keep the editor and width
    // kzDealColumn gave them.
    for (KzColumnRow &c : cols) {
        // The subject and the texts get room to be read.
        if (c.field.endsWith(QLatin1String("Describing")) || c.field.endsWith(QLatin1String("Memo"))) {
            c.editor = KzGridEditor::Memo;
            c.width = 200;
        } else if (c.field.endsWith(QLatin1String("Title"))) {
            c.width = 200;
        } else if (c.field.endsWith(QLatin1String("Effect"))) {
            c.width = 160;
        }
    }
    cols.last().visible = false;
    return cols;
}

} // namespace

// The table is built at the first call and kept until the program ends, so callers may hold on to
// the reference. Share needs no readOnlyRows, as kzPartyTabColumn sets the flag itself. A new tab
// goes where the struct declares it, since designated initializers must follow the declaration
// order.
const KzPartyTabColumns &kzPartyTabColumns()
{
    // clang-format off
    static const KzPartyTabColumns columns{
        .Contact = readOnlyRows(kzContactTabColumns()),
        .Active = readOnlyRows(kzActivityTabColumns()),
        .Document = readOnlyRows(kzDocumentTabColumns()),
        .Share = {kzPartyTabColumn("ShareUser_Name", "CustomerForm_ShareUser_Name", 160)},
        .Stock = readOnlyRows(purchaseColumns(QStringLiteral("Stock"),
                                              kzDealColumn(QStringLiteral("Stock_UserName"),
                                                           QStringLiteral("StockManagerForm_Stock_UserName")),
                                              QStringLiteral("Stock_Order_ArrearageMoney"))),
        .Stockback = readOnlyRows(stockbackColumns()),
        .ProvideQuote = readOnlyRows(provideQuoteColumns()),
        .Expense = readOnlyRows(kzExpenseTabColumns()),
        .ProvideContract = readOnlyRows(provideContractColumns()),
        .ProvideMove = readOnlyRows(kzMoveTabColumns(QStringLiteral("Provide_Move_Date"),
                                                     QStringLiteral("Provide_Move_Reason"))),
        .Customer = readOnlyRows(kzCustomerListColumns()),
        .Market = readOnlyRows(marketColumns()),
        .Sale = readOnlyRows(kzSaleTabColumns()),
        .Saleback = readOnlyRows(kzSalebackTabColumns()),
        .ChannelQuote = readOnlyRows(kzQuoteTabColumns()),
        .ChannelContract = readOnlyRows(kzContractTabColumns()),
        .Consignment = readOnlyRows(kzConsignmentTabColumns()),
        .ChannelMove = readOnlyRows(kzMoveTabColumns(QStringLiteral("Channel_Move_Date"),
                                                     QStringLiteral("Channel_Move_Reason"))),
    };
    // clang-format on
    return columns;
}

/*
 * Builds descriptions of columns, not live grid columns. Each row starts in column(), which makes
 * it read-only; captioned() and product() only put the caption key together on the way there.
 * summed() and wide() take a row by value and return the changed copy, so they can be nested
 * around the others, as pricedLines() does to join the full list.
 */
#include "client/kit/KzDocumentListColumns.h"

namespace KzDocumentColumns {

KzColumnRow column(const QString &field, const QString &captionKey, KzGridEditor editor)
{
    return {.field = field, .captionKey = captionKey, .editor = editor, .readOnly = true};
}

KzColumnRow captioned(const QString &form, const QString &field, KzGridEditor editor)
{
    // The underscore is added here: form "SaleForm" and field "Product_Num" give the key
    // SaleForm_Product_Num, so `form` comes without one.
    return column(field, form + QLatin1Char('_') + field, editor);
}

KzColumnRow product(const QString &field)
{
    return captioned(QStringLiteral("ProductManagerForm"), field);
}

KzColumnRow currency()
{
    return column(QString::fromLatin1(kzMoneyTypeField), QStringLiteral("MainForm_CurrencyFormat"));
}

KzColumnRow summed(KzColumnRow c, KzSummaryKind kind)
{
    c.footer = kind;
    return c;
}

KzColumnRow wide(KzColumnRow c, int width)
{
    c.width = width;
    return c;
}

QList<KzColumnRow> pricedLines(const QString &pricedForm, bool customFirst)
{
    using E = KzGridEditor;
    QList<KzColumnRow> c;
    // The footer under the name counts the lines, while those under quantity and total add up.
    c << wide(product(QStringLiteral("Product_SerialNO")), NumberWidth)
      << summed(wide(product(QStringLiteral("Product_Name")), NameWidth), KzSummaryKind::Count)
      << product(QStringLiteral("Product_Type_Name")) << product(QStringLiteral("Product_Spec"))
      << product(QStringLiteral("Product_Unit"));
    QList<KzColumnRow> custom;
    for (int i = 1; i <= 6; ++i)
        custom << product(QStringLiteral("Product_TextCustom%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        custom << product(QStringLiteral("Product_Select%1").arg(i));
    KzColumnRow agio = captioned(pricedForm, QStringLiteral("Product_Agio"));
    agio.displayFormat = QStringLiteral("0.0000%");
    // A quantity is a number, not money: no currency sign.
    const QList<KzColumnRow> prices = {captioned(pricedForm, QStringLiteral("Product_Price"), E::Money), agio,
                                       summed(captioned(pricedForm, QStringLiteral("Product_Num"))),
                                       summed(captioned(pricedForm, QStringLiteral("Product_Total"), E::Money))};
    // Only these two blocks change places: the nine custom columns and the four of price,
    // discount, quantity and total. The columns before and after stay put.
    c << (customFirst ? custom + prices : prices + custom);
    c << wide(column(QStringLiteral("Product_Serial"), QStringLiteral("Product_AddForm_Product_Serial")), NameWidth)
      << product(QStringLiteral("Product_Memo"));
    return c;
}

} // namespace KzDocumentColumns

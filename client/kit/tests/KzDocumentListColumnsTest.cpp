// The lines of a priced document as every sale and purchase list shows
// them: which columns, in which order, captioned by which form, and how the
// prices show and sum.
#include <gtest/gtest.h>

#include <QStringList>

#include "client/kit/KzDocumentListColumns.h"
#include "client/testsupport/QStringPrinter.h"

namespace {

// Writes each column as field=captionKey, followed by the settings that matter, so a whole column
// list compares as one string. The parts come in a fixed order: money, sum or count, width,
// display format, editable. Expected texts must keep that order, as in
// "Product_Total=SetSale_OrderForm_Product_Total money sum".
QString described(const QList<KzColumnRow> &columns)
{
    QStringList out;
    for (const KzColumnRow &c : columns) {
        QString item = c.field + u'=' + c.captionKey;
        if (c.editor == KzGridEditor::Money)
            item += QStringLiteral(" money");
        if (c.footer == KzSummaryKind::Sum)
            item += QStringLiteral(" sum");
        if (c.footer == KzSummaryKind::Count)
            item += QStringLiteral(" count");
        // A width of 0 adds nothing, so a column without a number in the expected text must have
        // no width of its own.
        if (c.width)
            item += u' ' + QString::number(c.width);
        if (!c.displayFormat.isEmpty())
            item += u' ' + c.displayFormat;
        // No expected text below contains "editable", so a column that stops being read-only fails
        // the comparison.
        if (!c.readOnly)
            item += QStringLiteral(" editable");
        out << item;
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

TEST(KzDocumentListColumns, PricedLinesPutTheCustomColumnsBeforeOrAfterThePricesOfTheirForm)
{
    const QString head =
        QStringLiteral("Product_SerialNO=ProductManagerForm_Product_SerialNO 140, "
                       "Product_Name=ProductManagerForm_Product_Name count 160, "
                       "Product_Type_Name=ProductManagerForm_Product_Type_Name, "
                       "Product_Spec=ProductManagerForm_Product_Spec, Product_Unit=ProductManagerForm_Product_Unit");
    // Nine custom columns, six texts and then three selections; arg(i) fills both places of %1, in
    // the field and in its caption key.
    QStringList customs;
    for (int i = 1; i <= 6; ++i)
        customs << QStringLiteral("Product_TextCustom%1=ProductManagerForm_Product_TextCustom%1").arg(i);
    for (int i = 1; i <= 3; ++i)
        customs << QStringLiteral("Product_Select%1=ProductManagerForm_Product_Select%1").arg(i);
    const QString custom = customs.join(QStringLiteral(", "));
    // The price columns alone take their captions from the document's own form; one arg(form)
    // fills all four keys.
    const auto prices = [](const QString &form) {
        return QStringLiteral("Product_Price=%1_Product_Price money, Product_Agio=%1_Product_Agio 0.0000%, "
                              "Product_Num=%1_Product_Num sum, Product_Total=%1_Product_Total money sum")
            .arg(form);
    };
    const QString tail = QStringLiteral(
        "Product_Serial=Product_AddForm_Product_Serial 160, Product_Memo=ProductManagerForm_Product_Memo");
    struct Case
    {
        const char *form;
        bool customFirst;
        QString middle;
    } cases[] = {
        {"SetSale_OrderForm", false, prices(QStringLiteral("SetSale_OrderForm")) + QStringLiteral(", ") + custom},
        {"SetStock_OrderForm", true, custom + QStringLiteral(", ") + prices(QStringLiteral("SetStock_OrderForm"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(described(KzDocumentColumns::pricedLines(QString::fromLatin1(c.form), c.customFirst)),
                  head + QStringLiteral(", ") + c.middle + QStringLiteral(", ") + tail);
    }
}

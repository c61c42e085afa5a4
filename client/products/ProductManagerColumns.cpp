/*
 * Builds the column lists that the product window's grids show, one accessor per grid. The small
 * helpers each start from the same base column and then set an editor, a width, a display format
 * or a footer, so a rule placed in the base holds for the whole window. An accessor fills its list
 * on the first call, keeps it in a function-local static and hands out a reference to that one
 * list from then on. The order of the entries is the order in which the columns are listed.
 */
#include "client/products/ProductManagerColumns.h"

namespace {

// Quantities and stock amounts show two decimals, as money does.
const QString kProductManagerColumnsAmountFormat = QStringLiteral("0.00");

// The other helpers end up here, so every column of these lists is read-only and takes its caption
// key from its field: Product_Unit gets ProductManagerForm_Product_Unit. A new field therefore
// needs a text under that key as well.
KzColumnRow productManagerColumnsColumn(const QString &field, KzGridEditor editor = KzGridEditor::Text)
{
    KzColumnRow c;
    c.field = field;
    c.captionKey = QStringLiteral("ProductManagerForm_") + field;
    c.editor = editor;
    c.readOnly = true;
    return c;
}

// A width of 0 is what a column passes when it asks for no extra room.
KzColumnRow productManagerColumnsText(const char *field, int width = 0)
{
    KzColumnRow c = productManagerColumnsColumn(QString::fromLatin1(field));
    c.width = width;
    return c;
}

// Names and memos need more room than the grid's default.
constexpr int kProductManagerColumnsNameWidth = 160;
// Used for the warehouse memo alone; the Product_Memo columns use the memo editor and set no width
// here.
constexpr int kMemoWidth = 300;

// Sets no display format of its own, unlike the amount columns: the money editor is what marks the
// column.
KzColumnRow productManagerColumnsMoney(const char *field, KzSummaryKind footer = KzSummaryKind::None)
{
    KzColumnRow c = productManagerColumnsColumn(QString::fromLatin1(field), KzGridEditor::Money);
    c.footer = footer;
    return c;
}

KzColumnRow check(const char *field)
{
    return productManagerColumnsColumn(QString::fromLatin1(field), KzGridEditor::Check);
}

// Stays a text column and gets its decimals from the format alone, so a quantity of 3.5 reads
// 3.50.
KzColumnRow productManagerColumnsAmount(const char *field, KzSummaryKind footer = KzSummaryKind::None)
{
    KzColumnRow c = productManagerColumnsText(field);
    c.displayFormat = kProductManagerColumnsAmountFormat;
    c.footer = footer;
    return c;
}

// The footer counts rows and does not add up values, which lets a name column carry the number of
// rows.
KzColumnRow counted(const char *field, int width = 0)
{
    KzColumnRow c = productManagerColumnsText(field, width);
    c.footer = KzSummaryKind::Count;
    return c;
}

// The six custom texts and the three pick lists of a product.
QList<KzColumnRow> customColumns()
{
    // Yields nine columns, Product_TextCustom1 to 6 and then Product_Select1 to 3. The product,
    // journal and stock search lists all splice them in after the memo, so a change here reaches
    // three grids.
    QList<KzColumnRow> c;
    for (int i = 1; i <= 6; ++i)
        c << productManagerColumnsColumn(QStringLiteral("Product_TextCustom%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        c << productManagerColumnsColumn(QStringLiteral("Product_Select%1").arg(i));
    return c;
}

} // namespace

const QList<KzColumnRow> &kzProductGridColumns()
{
    // The lambda runs once, when the static is initialised; later calls return the finished list.
    static const QList<KzColumnRow> columns = [] {
        QList<KzColumnRow> c;
        c << productManagerColumnsText("Product_SerialNO")
          << productManagerColumnsText("Product_Name", kProductManagerColumnsNameWidth)
          << productManagerColumnsText("Product_Type_Name") << productManagerColumnsText("Product_Spec")
          << productManagerColumnsText("Product_Unit") << productManagerColumnsMoney("Product_Cost")
          << productManagerColumnsMoney("Product_Price") << check("Product_IsStorage")
          << productManagerColumnsColumn(QStringLiteral("Product_Memo"), KzGridEditor::Memo);
        c << customColumns();
        c << check("Product_UseSerial") << productManagerColumnsAmount("Product_Upperlimit")
          << productManagerColumnsAmount("Product_Lowerlimit") << productManagerColumnsAmount("Product_Num_Amount");
        return c;
    }();
    return columns;
}

const QList<KzColumnRow> &kzStockRowColumns()
{
    // With two warehouses holding 3 and 4.5, the footers read 2 under the name and 7.50 under the
    // amount.
    static const QList<KzColumnRow> columns = {
        counted("Product_Storage_Name", kProductManagerColumnsNameWidth),
        productManagerColumnsAmount("Product_Num_Amount", KzSummaryKind::Sum),
        productManagerColumnsMoney("CostTotal", KzSummaryKind::Sum),
        productManagerColumnsMoney("PriceTotal", KzSummaryKind::Sum),
    };
    return columns;
}

const QList<KzColumnRow> &kzSerialColumns()
{
    static const QList<KzColumnRow> columns = {productManagerColumnsText("Product_Serial_Name"),
                                               productManagerColumnsText("Product_Serial_Num")};
    return columns;
}

const QList<KzColumnRow> &kzJournalColumns()
{
    static const QList<KzColumnRow> columns = [] {
        QList<KzColumnRow> c;
        // Put together by hand because no helper joins the date editor with a counting footer. The
        // footer gives the number of journal entries loaded.
        KzColumnRow day = productManagerColumnsColumn(QStringLiteral("Product_ChangeStorage"), KzGridEditor::Date);
        day.footer = KzSummaryKind::Count;
        c << day << productManagerColumnsText("Product_SerialNO")
          << productManagerColumnsText("Product_Name", kProductManagerColumnsNameWidth)
          << productManagerColumnsText("Product_Type") << productManagerColumnsText("Product_Spec")
          << productManagerColumnsText("Product_Unit") << productManagerColumnsMoney("Product_Cost")
          << productManagerColumnsAmount("Product_Num", KzSummaryKind::Sum)
          << productManagerColumnsColumn(QStringLiteral("Product_Memo"), KzGridEditor::Memo);
        c << customColumns();
        c << productManagerColumnsText("Product_Storage_Name", kProductManagerColumnsNameWidth);
        return c;
    }();
    return columns;
}

const QList<KzColumnRow> &kzStorageColumns()
{
    static const QList<KzColumnRow> columns = {
        productManagerColumnsText("Product_Storage_Name", kProductManagerColumnsNameWidth),
        productManagerColumnsText("Product_Storage_Memo", kMemoWidth)};
    return columns;
}

const QList<KzColumnRow> &kzStorageUserColumns()
{
    static const QList<KzColumnRow> columns = {productManagerColumnsText("DepartmentName"),
                                               productManagerColumnsText("User_Name")};
    return columns;
}

const QList<KzColumnRow> &kzStorageInfoColumns()
{
    // Repeats the product columns and adds the warehouse and the two totals. The amount has a sum
    // footer here, which the product grid's amount lacks.
    static const QList<KzColumnRow> columns = [] {
        QList<KzColumnRow> c;
        c << productManagerColumnsText("Product_SerialNO")
          << productManagerColumnsText("Product_Name", kProductManagerColumnsNameWidth)
          << productManagerColumnsText("Product_Type_Name") << productManagerColumnsText("Product_Spec")
          << productManagerColumnsText("Product_Unit") << productManagerColumnsMoney("Product_Cost")
          << productManagerColumnsMoney("Product_Price") << check("Product_IsStorage")
          << productManagerColumnsColumn(QStringLiteral("Product_Memo"), KzGridEditor::Memo);
        c << customColumns();
        c << check("Product_UseSerial") << productManagerColumnsAmount("Product_Upperlimit")
          << productManagerColumnsAmount("Product_Lowerlimit")
          << productManagerColumnsAmount("Product_Num_Amount", KzSummaryKind::Sum)
          << productManagerColumnsText("Product_Storage_Name", kProductManagerColumnsNameWidth)
          << productManagerColumnsMoney("CostTotal", KzSummaryKind::Sum)
          << productManagerColumnsMoney("PriceTotal", KzSummaryKind::Sum);
        return c;
    }();
    return columns;
}

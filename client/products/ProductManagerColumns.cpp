#include "client/products/ProductManagerColumns.h"

namespace {

// Quantities and stock amounts show two decimals, as money does.
const QString kAmountFormat = QStringLiteral("0.00");

KzColumnRow column(const QString &field, KzGridEditor editor = KzGridEditor::Text)
{
    KzColumnRow c;
    c.field = field;
    c.captionKey = QStringLiteral("ProductManagerForm_") + field;
    c.editor = editor;
    c.readOnly = true;
    return c;
}

KzColumnRow text(const char *field, int width = 0)
{
    KzColumnRow c = column(QString::fromLatin1(field));
    c.width = width;
    return c;
}

// Names and memos need more room than the grid's default.
constexpr int kNameWidth = 160;
constexpr int kMemoWidth = 300;

KzColumnRow money(const char *field, KzSummaryKind footer = KzSummaryKind::None)
{
    KzColumnRow c = column(QString::fromLatin1(field), KzGridEditor::Money);
    c.footer = footer;
    return c;
}

KzColumnRow check(const char *field)
{
    return column(QString::fromLatin1(field), KzGridEditor::Check);
}

KzColumnRow amount(const char *field, KzSummaryKind footer = KzSummaryKind::None)
{
    KzColumnRow c = text(field);
    c.displayFormat = kAmountFormat;
    c.footer = footer;
    return c;
}

KzColumnRow counted(const char *field, int width = 0)
{
    KzColumnRow c = text(field, width);
    c.footer = KzSummaryKind::Count;
    return c;
}

// The six custom texts and the three pick lists of a product.
QList<KzColumnRow> customColumns()
{
    QList<KzColumnRow> c;
    for (int i = 1; i <= 6; ++i)
        c << column(QStringLiteral("Product_TextCustom%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        c << column(QStringLiteral("Product_Select%1").arg(i));
    return c;
}

} // namespace

const QList<KzColumnRow> &kzProductGridColumns()
{
    static const QList<KzColumnRow> columns = [] {
        QList<KzColumnRow> c;
        c << text("Product_SerialNO") << text("Product_Name", kNameWidth) << text("Product_Type_Name")
          << text("Product_Spec") << text("Product_Unit") << money("Product_Cost") << money("Product_Price")
          << check("Product_IsStorage") << column(QStringLiteral("Product_Memo"), KzGridEditor::Memo);
        c << customColumns();
        c << check("Product_UseSerial") << amount("Product_Upperlimit") << amount("Product_Lowerlimit")
          << amount("Product_Num_Amount");
        return c;
    }();
    return columns;
}

const QList<KzColumnRow> &kzStockRowColumns()
{
    static const QList<KzColumnRow> columns = {
        counted("Product_Storage_Name", kNameWidth),
        amount("Product_Num_Amount", KzSummaryKind::Sum),
        money("CostTotal", KzSummaryKind::Sum),
        money("PriceTotal", KzSummaryKind::Sum),
    };
    return columns;
}

const QList<KzColumnRow> &kzSerialColumns()
{
    static const QList<KzColumnRow> columns = {text("Product_Serial_Name"), text("Product_Serial_Num")};
    return columns;
}

const QList<KzColumnRow> &kzJournalColumns()
{
    static const QList<KzColumnRow> columns = [] {
        QList<KzColumnRow> c;
        KzColumnRow day = column(QStringLiteral("Product_ChangeStorage"), KzGridEditor::Date);
        day.footer = KzSummaryKind::Count;
        c << day << text("Product_SerialNO") << text("Product_Name", kNameWidth) << text("Product_Type")
          << text("Product_Spec") << text("Product_Unit") << money("Product_Cost")
          << amount("Product_Num", KzSummaryKind::Sum) << column(QStringLiteral("Product_Memo"), KzGridEditor::Memo);
        c << customColumns();
        c << text("Product_Storage_Name", kNameWidth);
        return c;
    }();
    return columns;
}

const QList<KzColumnRow> &kzStorageColumns()
{
    static const QList<KzColumnRow> columns = {text("Product_Storage_Name", kNameWidth),
                                               text("Product_Storage_Memo", kMemoWidth)};
    return columns;
}

const QList<KzColumnRow> &kzStorageUserColumns()
{
    static const QList<KzColumnRow> columns = {text("DepartmentName"), text("User_Name")};
    return columns;
}

const QList<KzColumnRow> &kzStorageInfoColumns()
{
    static const QList<KzColumnRow> columns = [] {
        QList<KzColumnRow> c;
        c << text("Product_SerialNO") << text("Product_Name", kNameWidth) << text("Product_Type_Name")
          << text("Product_Spec") << text("Product_Unit") << money("Product_Cost") << money("Product_Price")
          << check("Product_IsStorage") << column(QStringLiteral("Product_Memo"), KzGridEditor::Memo);
        c << customColumns();
        c << check("Product_UseSerial") << amount("Product_Upperlimit") << amount("Product_Lowerlimit")
          << amount("Product_Num_Amount", KzSummaryKind::Sum) << text("Product_Storage_Name", kNameWidth)
          << money("CostTotal", KzSummaryKind::Sum) << money("PriceTotal", KzSummaryKind::Sum);
        return c;
    }();
    return columns;
}

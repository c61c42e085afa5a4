/*
 * Works on a lines dataset that its owner keeps: sets up the grid columns and line commands over
 * it, copies product fields into its rows, and turns the current row into a dialog request and the
 * dialog's result back into the row. The columns and the copying draw on the same list of product
 * texts, so they stay in step. addColumns comes before captionColumns, which names whatever
 * columns the grid then has, and addCommands makes the actions that captionCommands and
 * setCommandsEnabled work on. The request from editRequest is handed back to takeEdited, which
 * compares its product with the one chosen.
 */
#include "client/kit/KzDocumentLines.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <utility>

#include "client/core/KzLinePrices.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzKitCommandNames.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzMoneyFormat.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

// Counts from 1: the prefix "Product_Select" with 3 gives Product_Select1, Product_Select2 and
// Product_Select3; a count of 0 gives an empty list.
QStringList numbered(const char *prefix, int count)
{
    QStringList fields;
    for (int i = 1; i <= count; ++i)
        fields << QString::fromLatin1(prefix) + QString::number(i);
    return fields;
}

QStringList fieldList(std::initializer_list<const char *> names)
{
    QStringList fields;
    for (const char *name : names)
        fields << QString::fromLatin1(name);
    return fields;
}

// The figures a line has of its own; the other columns are the product's.
const QStringList &ownFigures()
{
    // Built once, on the first call, because captionColumns asks for it again for every column.
    static const QStringList fields =
        fieldList({"Product_Price", "Product_Agio", "Product_Num", "Product_Total", "Product_Serial"});
    return fields;
}

} // namespace

KzMoney kzMoneyOfValue(const QVariant &value)
{
    // A value that already is money is taken as it is; only other types go through their text.
    if (value.metaType() == QMetaType::fromType<KzMoney>())
        return value.value<KzMoney>();
    KzMoney money;
    if (!value.isNull() && KzMoney::fromString(value.toString(), &money))
        return money;
    // A fresh zero instead of `money`, so nothing a failed read may have left there gets out.
    return KzMoney();
}

// The dataset is held by reference and must outlive this object; the two key names are the fields
// append fills on each new line.
KzDocumentLines::KzDocumentLines(KzDataSet &lines, QString lineKey, QString documentKey)
    : m_lines(lines), m_lineKey(std::move(lineKey)), m_documentKey(std::move(documentKey))
{
}

// Ten names: six custom texts, three selections and the memo. addColumns, copiedFields,
// pickedFields and takeEdited all use this list, so a name added here reaches the grid and the
// copies alike.
QStringList KzDocumentLines::productTextFields()
{
    return numbered("Product_TextCustom", 6) + numbered("Product_Select", 3)
        + QStringList{QStringLiteral("Product_Memo")};
}

// Differs from pickedFields by leaving out Product_Cost, Product_CostTotal and Product_IsStorage:
// a line appended with this list takes none of them from its source.
QStringList KzDocumentLines::copiedFields()
{
    return fieldList({"Product_ID", "Product_SerialNO", "Product_Name", "Product_Type_Name", "Product_Spec",
                      "Product_Unit", "Product_UseSerial", "Product_Price", "Product_Agio", "Product_Num",
                      "Product_Total", "Product_Serial"})
        + productTextFields();
}

QStringList KzDocumentLines::pickedFields()
{
    return fieldList({"Product_ID", "Product_SerialNO", "Product_Name", "Product_Type_Name", "Product_Spec",
                      "Product_Unit", "Product_Price", "Product_Agio", "Product_Num", "Product_Total", "Product_Cost",
                      "Product_CostTotal", "Product_Serial", "Product_UseSerial", "Product_IsStorage"})
        + productTextFields();
}

void KzDocumentLines::addColumns(TKzGrid &grid)
{
    // What a user enters and checks on every line (how many, at what price,
    // the total) stands next to the product's name, inside the dialog as it
    // opens; the product's other facts follow.
    const QStringList readOnly =
        fieldList({"Product_SerialNO", "Product_Name", "Product_Num", "Product_Price", "Product_Total", "Product_Agio",
                   "Product_Unit", "Product_Spec", "Product_Type_Name", "Product_Serial"});
    for (const QString &field : readOnly)
        grid.addColumn(field).readOnly = true;
    // Columns are looked up as "Column_" + field and the result is used unchecked, so
    // Product_Agio, Product_Price and Product_Total have to stay in the list above.
    grid.column(QStringLiteral("Column_Product_Agio"))->displayFormat = QStringLiteral("0.0000%");
    // Price and total are money and read as the amount box beside the grid
    // does: the money format's currency and decimals.
    for (const char *money : {"Column_Product_Price", "Column_Product_Total"}) {
        KzGridColumn *column = grid.column(QLatin1String(money));
        column->editor = KzGridEditor::Money;
        column->displayFormat = KzMoneyFormat::CurrentDisplayFormat();
        column->editFormat = KzMoneyFormat::CurrentEditFormat();
    }
    grid.setFooterSummary(QStringLiteral("Column_Product_Total"), KzSummaryKind::Sum);
    for (const QString &field : productTextFields())
        grid.addColumn(field);
    // The settings were written straight into the columns after they were added, so the grid is
    // told of each column once all of them are in place.
    for (int i = 0; i < grid.columnCount(); ++i)
        grid.columnChanged(grid.columnAt(i).name);
}

void KzDocumentLines::captionColumns(TKzGrid &grid, const QString &ownPrefix)
{
    for (int i = 0; i < grid.columnCount(); ++i) {
        KzGridColumn &column = grid.columnAt(i);
        // With the prefix "OrderForm_", Product_Price looks up OrderForm_Product_Price, while
        // Product_Name looks up ProductManagerForm_Product_Name. The prefix is joined as it
        // stands, so it must bring its own separator.
        const QString key = ownFigures().contains(column.fieldName)
            ? ownPrefix + column.fieldName
            : QStringLiteral("ProductManagerForm_") + column.fieldName;
        column.caption = kzUiText(key);
        grid.columnChanged(column.name);
    }
}

// The menu and the buttons belong to `owner` and the actions to the menu, so the returned pointers
// are good only while `owner` lives. The actions have no text until captionCommands is called.
KzDocumentLines::Commands KzDocumentLines::addCommands(QWidget *owner, TKzGrid *grid, QHBoxLayout *bar,
                                                       const QString &addName)
{
    Commands c;
    c.PopupMenu1 = new QMenu(owner);
    c.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto named = [](QAction *action, const char *name) {
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    c.AddProduct = c.PopupMenu1->addAction(QString());
    c.AddProduct->setObjectName(addName);
    c.EditProduct = named(c.PopupMenu1->addAction(QString()), KzKitCommand::EditProduct);
    c.DeleteProduct = named(c.PopupMenu1->addAction(QString()), KzKitCommand::DeleteProduct);
    c.PopupMenu1->addSeparator();
    c.SetGrid = named(c.PopupMenu1->addAction(QString()), KzKitCommand::SetGrid);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu *menu = c.PopupMenu1;
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu, [grid, menu](const QPoint &pos) {
        // setCommandsEnabled closes the popup by changing this policy, so a request that arrives
        // while it is closed opens nothing.
        if (grid->contextMenuPolicy() == Qt::CustomContextMenu)
            menu->popup(grid->mapToGlobal(pos));
    });
    // The line commands stand above the grid too, where a user finds them.
    for (QAction *action : {c.AddProduct, c.EditProduct, c.DeleteProduct}) {
        auto *button = new QToolButton(owner);
        button->setObjectName(QStringLiteral("Button_") + action->objectName());
        // The button takes its text and enabled state from the action and follows later changes,
        // so captionCommands and setCommandsEnabled need not know the buttons.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(button);
    }
    bar->addStretch();
    return c;
}

void KzDocumentLines::captionCommands(const Commands &commands, const QString &prefix)
{
    // The object name is the last part of the key, so an add command given another name in
    // addCommands also gets another caption.
    for (QAction *action : {commands.AddProduct, commands.EditProduct, commands.DeleteProduct, commands.SetGrid})
        action->setText(kzUiText(prefix + action->objectName()));
}

// SetGrid itself is not disabled; it is only out of reach from the grid while the popup is closed.
void KzDocumentLines::setCommandsEnabled(const Commands &commands, TKzGrid *grid, bool enabled)
{
    grid->setContextMenuPolicy(enabled ? Qt::CustomContextMenu : Qt::NoContextMenu);
    commands.AddProduct->setEnabled(enabled);
    commands.EditProduct->setEnabled(enabled);
    commands.DeleteProduct->setEnabled(enabled);
}

void KzDocumentLines::append(const KzDataSet &source, const QStringList &fields, const QString &documentId)
{
    m_lines.Append();
    // Both keys are written before the copy loop, so `fields` must name neither: the source's
    // value would replace the one set here.
    m_lines.FieldByName(m_lineKey).setAsString(NewGUIDText());
    m_lines.FieldByName(m_documentKey).setAsString(documentId);
    for (const QString &field : fields) {
        const KzField *from = source.FindField(field);
        KzField *to = m_lines.FindField(field);
        // A field missing on either side is passed over and keeps what Append gave it.
        if (from && to)
            to->setValue(from->Value());
    }
    m_lines.Post();
}

// Moves `source` itself and leaves it at its end, so a caller that needs its current row must go
// back to it. An empty source appends nothing.
void KzDocumentLines::appendAll(KzDataSet &source, const QStringList &fields, const QString &documentId)
{
    for (source.First(); !source.Eof(); source.Next())
        append(source, fields, documentId);
}

int KzDocumentLines::count() const
{
    return m_lines.Active() ? m_lines.RecordCount() : 0;
}

KzMoney KzDocumentLines::total() const
{
    KzMoney sum;
    // The index is looked up once for the whole walk; a closed dataset or one without the field
    // gives -1 and so a total of zero.
    const int totalField = m_lines.Active() ? m_lines.fieldIndex(QStringLiteral("Product_Total")) : -1;
    if (totalField < 0)
        return sum;
    // The walk moves the dataset's own cursor, although the method is const, so the row number is
    // kept and set again before the controls are enabled; bound grids do not follow the walk. With
    // totals 10, 20 and 5 and row 2 current, the result is 35 and row 2 is current again.
    const int keep = m_lines.RecNo();
    m_lines.DisableControls();
    for (m_lines.First(); !m_lines.Eof(); m_lines.Next())
        sum += m_lines.Fields(totalField).AsCurrency();
    if (keep > 0)
        m_lines.setRecNo(keep);
    m_lines.EnableControls();
    return sum;
}

KzProductLineRequest KzDocumentLines::editRequest(TSelect_ProductType kind) const
{
    KzProductLineRequest request;
    request.Kind = kind;
    request.NewLine = false;
    request.Product_ID = kzFieldText(m_lines, QStringLiteral("Product_ID"));
    request.Product_Price = m_lines.FieldByName(QStringLiteral("Product_Price")).AsCurrency();
    request.Product_Agio = m_lines.FieldByName(QStringLiteral("Product_Agio")).AsCurrency();
    // The quantity travels as text both ways; takeEdited reads it back with kzReadQuantity.
    request.QuantityText = kzFieldText(m_lines, QStringLiteral("Product_Num"));
    request.Total = m_lines.FieldByName(QStringLiteral("Product_Total")).AsCurrency();
    request.Product_Serial = kzFieldText(m_lines, QStringLiteral("Product_Serial"));
    return request;
}

void KzDocumentLines::takeEdited(const KzProductLineRequest &request, const KzProductLineResult &result)
{
    const QString productId = result.Product.value(QStringLiteral("Product_ID")).toString();
    const bool otherProduct = productId != request.Product_ID;
    m_lines.Edit();
    const auto take = [this, &result](const QString &field) {
        // A field that the lines lack or the result does not carry is left alone, so the row keeps
        // its old value there.
        if (KzField *to = m_lines.FindField(field); to && result.Product.contains(field))
            to->setValue(result.Product.value(field));
    };
    for (const QString &field : fieldList(
             {"Product_ID", "Product_SerialNO", "Product_Name", "Product_Type_Name", "Product_Spec", "Product_Unit"}))
        take(field);
    // Example: a line whose Product_Memo was typed over keeps that memo when only the price was
    // edited, but takes the new product's memo when Product_ID changed.
    if (otherProduct) {
        for (const QString &field : productTextFields())
            take(field);
        take(QStringLiteral("Product_UseSerial"));
        take(QStringLiteral("Product_IsStorage"));
    }
    // The price comes from the product's values, unlike the discount and total, which are members
    // of the result; a missing or unreadable price is stored as 0.
    m_lines.FieldByName(QStringLiteral("Product_Price"))
        .setAsCurrency(kzMoneyOfValue(result.Product.value(QStringLiteral("Product_Price"))));
    m_lines.FieldByName(QStringLiteral("Product_Agio")).setAsCurrency(result.Product_Agio);
    // A quantity text that cannot be read is stored as 0.
    m_lines.FieldByName(QStringLiteral("Product_Num"))
        .setAsCurrency(kzReadQuantity(result.QuantityText).value_or(KzMoney()));
    // Stored as the dialog gave it, not worked out again from price, discount and quantity.
    m_lines.FieldByName(QStringLiteral("Product_Total")).setAsCurrency(result.Total);
    m_lines.FieldByName(QStringLiteral("Product_Serial")).setAsString(result.Product_Serial);
}

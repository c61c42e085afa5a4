#pragma once

#include <QString>
#include <QStringList>

#include "client/faces/KzProductsServices.h"
#include "client/kit/KzKitCommandNames.h"
#include "common/types/KzMoney.h"

class KzDataSet;
class QAction;
class QHBoxLayout;
class QMenu;
class QWidget;
class TKzGrid;

// The product lines of a document editor (orders, returns, quotations): the
// line grid's columns and commands, lines appended from the picker or copied
// from another document, a line rewritten from the order-line dialog, and
// the document's amount as the sum of the lines. The editor keeps the lines
// dataset; this works on it.
class KzDocumentLines
{
public:
    KzDocumentLines(KzDataSet &lines, QString lineKey, QString documentKey);

    // The product's descriptive texts every line copies (editable in grids).
    static QStringList productTextFields();
    // What a line copied from a quotation's or another document's line takes.
    static QStringList copiedFields();
    // What a line chosen in the product picker takes.
    static QStringList pickedFields();

    // The standard columns: number and name, then quantity, price and total,
    // then the discount and the product's other facts; the figures read-only, the
    // product's texts editable; the discount shown as a percentage, the
    // totals summed.
    static void addColumns(TKzGrid &grid);
    // Captions: the document's own figures (price, discount, quantity,
    // total, serials) from `ownPrefix` + field, the product's columns from
    // the product window's keys.
    static void captionColumns(TKzGrid &grid, const QString &ownPrefix);

    // The line menu (AddProduct, EditProduct, DeleteProduct, SetGrid) as the
    // grid's popup, and tool buttons for the first three in `bar`.
    struct Commands
    {
        QMenu *PopupMenu1 = nullptr;
        QAction *AddProduct = nullptr;
        QAction *EditProduct = nullptr;
        QAction *DeleteProduct = nullptr;
        QAction *SetGrid = nullptr;
    };
    // `addName` names the add command (its caption key's last part too).
    static Commands addCommands(QWidget *owner, TKzGrid *grid, QHBoxLayout *bar,
                                const QString &addName = QString::fromLatin1(KzKitCommand::AddProduct));
    // Captions of the commands: `prefix` + the action's name.
    static void captionCommands(const Commands &commands, const QString &prefix);
    // Closes or opens every line command and the grid's popup.
    static void setCommandsEnabled(const Commands &commands, TKzGrid *grid, bool enabled);

    // Appends a line of the document from the current row of `source`,
    // with a new key; fields that either side lacks are skipped.
    void append(const KzDataSet &source, const QStringList &fields, const QString &documentId);
    // Appends a line per row of `source`.
    void appendAll(KzDataSet &source, const QStringList &fields, const QString &documentId);

    // The sum of the lines' totals; 0 without lines. The current line stays.
    KzMoney total() const;
    int count() const;

    // The order-line dialog's request for the current line.
    KzProductLineRequest editRequest(TSelect_ProductType kind) const;
    // Rewrites the current line from the dialog's result: the product's
    // identity always, its texts only when another product was chosen (the
    // line keeps the texts typed for it otherwise), then price, discount,
    // quantity, total and serials. The row stays in edit state for a caller
    // that sets more (cost); the caller posts.
    void takeEdited(const KzProductLineRequest &request, const KzProductLineResult &result);

private:
    KzDataSet &m_lines;
    QString m_lineKey;
    QString m_documentKey;
};

// A money value of a product row, whichever way the row carries it (money or
// text); 0 for null or unreadable.
KzMoney kzMoneyOfValue(const QVariant &value);

// The steps a script takes in the product window: adding a type and a
// product, moving stock in and out, and searching products; and picking a
// product line as a document editor does. Each acts as a user would: through
// the window's controls and menus, reached by their component names, and
// through the dialogs the commands open.
#include "client/products/ProductScriptSteps.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <optional>

#include "client/core/DM_Client.h"
#include "client/faces/KzProductsServices.h"
#include "client/kit/KzScriptSteps.h"
#include "client/products/ProductCommandNames.h"
#include "client/products/ProductManager.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/Product_TypeAttribute.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzMoney.h"

namespace {

// Component name of the button that fillAndConfirm presses last, so a dialog filled through it
// needs a button of this name.
const QString kOkButton = QStringLiteral("KzButton1");

// The product window once the data module's delayed loads ran (a move in a
// list loads the stock rows and serials a moment later, and a step waits for
// them as a user waits to see them). Null: the step is tried again, or the
// run failed.
TProductManagerForm *productWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    auto *window = qobject_cast<TProductManagerForm *>(run.findWindow(QStringLiteral("ProductManagerForm")));
    // A window without its data module counts as not open, because the timers below and the grid
    // commands of the steps are read from it.
    if (!window || !window->DM()) {
        run.fail(QStringLiteral("the product window is not open"));
        return nullptr;
    }
    const TProductManagerDMForm *dm = window->DM();
    // Any of the three timers may be missing; only one still running holds the step back. The
    // steps leave at once on null without finishing, so a retry starts them from the top. That
    // works because each asks for the window before it clicks or types anything.
    for (const QTimer *timer : {dm->Timer1, dm->Timer2, dm->Timer3})
        if (timer && timer->isActive()) {
            run.retryLater(QStringLiteral("the product's stock rows never load"));
            return nullptr;
        }
    return window;
}

// The command of the tree's menu, opened as a right click on the current
// node opens it; null with the reason.
QAction *treeCommand(KzScriptRun &run, TProductManagerForm &window, const QString &name, QString *why)
{
    QTreeWidget *tree = window.KzTreeView1;
    // The menu is opened by emitting the tree's signal directly, and a real right click raises
    // that signal only under this policy. Under another one the emit could open a menu a user has
    // no way to reach.
    if (tree->contextMenuPolicy() != Qt::CustomContextMenu) {
        *why = QStringLiteral("the type tree has no menu");
        return nullptr;
    }
    QTreeWidgetItem *node = tree->currentItem();
    // The signal carries a position in viewport coordinates, which is also what visualItemRect
    // returns. Without a current node a point just inside the top left corner stands in.
    const QPoint at = node ? tree->visualItemRect(node).center() : QPoint(4, 4);
    // Cleared first, so that the messages joined below come from this request and not from an
    // earlier step.
    run.messages().clear();
    Q_EMIT tree->customContextMenuRequested(at);
    QAction *command = nullptr;
    // The popup is looked up right after the emit, so the handler has to show its menu without
    // blocking.
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        // Only the menu's own entries are compared, not those of submenus. The loop runs to the
        // end, so of two entries with one name the last is taken.
        for (QAction *action : menu->actions())
            if (action->objectName() == name)
                command = action;
        // The menu is closed before the caller triggers the action, so the action has to outlive
        // the popup's closing.
        menu->hide();
    }
    // A message raised while the menu was opening explains a missing command better than its name
    // does, so it goes first.
    if (!command) {
        *why = run.messages().isEmpty() ? QStringLiteral("no command ") + name : run.messages().join(QLatin1Char(' '));
        return nullptr;
    }
    // Triggering a disabled action does nothing, and the caller would then wait for a dialog that
    // never opens.
    if (!command->isEnabled() || !command->isVisible()) {
        *why = QStringLiteral("the command %1 is disabled").arg(name);
        return nullptr;
    }
    return command;
}

// The boxes of the dialog filled in order, the check box ticked, then OK.
std::function<QString(QDialog &)> fillAndConfirm(const QList<QPair<QString, QString>> &boxes,
                                                 const QString &tick = QString())
{
    // The boxes and the tick are captured by value, since the function runs later, once the dialog
    // is open. An empty result means success. The first problem ends it before OK is pressed, so a
    // half-filled dialog is not confirmed.
    return [boxes, tick](QDialog &dialog) {
        for (const auto &[box, value] : boxes) {
            const QString problem = KzScriptActions::typeInto(dialog, box, value);
            if (!problem.isEmpty())
                return problem;
        }
        if (!tick.isEmpty()) {
            auto *check = dialog.findChild<QCheckBox *>(tick);
            if (!check)
                return QStringLiteral("the dialog has no check box ") + tick;
            // A click on a disabled box has no effect, so without this test OK would be pressed
            // with the box still unticked.
            if (!check->isEnabled())
                return QStringLiteral("the check box %1 is disabled").arg(tick);
            // click() toggles, so a box that is already ticked must be left alone. Unlike
            // setChecked() it also emits clicked, as a user's click does.
            if (!check->isChecked())
                check->click();
        }
        return KzScriptActions::press(dialog, kOkButton);
    };
}

// A quantity or amount as a person writes it: "16", "6.5", "-4".
QString amountText(const QVariant &value)
{
    // A KzMoney is unpacked through its own type, other values through the variant's conversion.
    // Fifteen significant digits in the 'g' format drop trailing zeros, so 16.0000 gives "16" and
    // 6.5000 gives "6.5"; from 1e15 on the text turns to exponent notation.
    if (value.canConvert<KzMoney>() && value.userType() == qMetaTypeId<KzMoney>())
        return QString::number(value.value<KzMoney>().toDouble(), 'g', 15);
    return QString::number(value.toDouble(), 'g', 15);
}

// Compares the first column of the direct children only and returns the first match. A null parent
// gives null, because the loop condition tests it before the count is read.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &name)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == name)
            return parent->child(i);
    return nullptr;
}

// Adds a type below the current node through the tree's menu, and reports success only when a node
// of that name is found afterwards. An empty `why` means that everything so far went well, here as
// in the other steps.
void stepTypeAdd(KzScriptRun &run, const QString &name)
{
    const QString verb = QStringLiteral("product-type-add");
    TProductManagerForm *window = productWindow(run);
    if (!window)
        return;
    QTreeWidget *tree = window->KzTreeView1;
    // A new type needs a node to go under, so the first root is made current when none is. An
    // empty tree leaves the parent null and the menu opens on the free area.
    if (!tree->currentItem() && tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    // Taken before the dialog runs, because the save may make another node current and the search
    // below must start from the old one.
    QTreeWidgetItem *parent = tree->currentItem();
    QString why;
    QAction *command = treeCommand(run, *window, QLatin1String(KzProductCommand::NewType), &why);
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("SetProductTypeForm"),
                                           fillAndConfirm({{QStringLiteral("Edit_Product_Type_Name"), name}}));
    if (why.isEmpty()) {
        // The window may already have moved to the new node; if not, the node is looked up by name
        // under the remembered parent.
        QTreeWidgetItem *added = tree->currentItem() && tree->currentItem()->text(0) == name ? tree->currentItem()
                                                                                             : childNamed(parent, name);
        if (!added)
            why = QStringLiteral("the type is not in the tree");
        else if (tree->currentItem() != added)
            tree->setCurrentItem(added); // as a click on the new node
    }
    run.finishStep(KzScriptActions::outcome(verb, why));
}

// Adds a product from NAME, COST and PRICE with its storage box ticked. It then relies on the list
// standing on the new row, because the number it reports is read from there.
void stepProductAdd(KzScriptRun &run, const QStringList &args)
{
    const QString verb = QStringLiteral("product-add");
    TProductManagerForm *window = productWindow(run);
    if (!window)
        return;
    TKzGrid *grid = window->KzGrid1;
    QString why;
    QAction *command =
        KzScriptActions::gridCommand(run, grid, QLatin1String(KzProductCommand::NewProduct), window->DM(), &why);
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("SetProductForm"),
                                           fillAndConfirm({{QStringLiteral("Edit_Product_Name"), args.value(0)},
                                                           {QStringLiteral("Edit_Product_Cost"), args.value(1)},
                                                           {QStringLiteral("Edit_Product_Price"), args.value(2)}},
                                                          QStringLiteral("Edit_Product_IsStorage")));
    // The data set is asked for only now, after the dialog, so that the checks see what the grid
    // shows after the save.
    const KzDataSet *rows = grid->dataSet();
    if (why.isEmpty()
        && (!rows || rows->State() != KzDataSetState::Browse
            || kzFieldText(*rows, QStringLiteral("Product_Name")) != args.value(0)))
        why = QStringLiteral("the new product is not the list's current row");
    // The new product's number follows "ok ".
    run.finishStep(KzScriptActions::outcomeWith(
        verb, why, rows ? kzFieldText(*rows, QStringLiteral("Product_SerialNO")) : QString()));
}

// Changes the price of the list's current product and leaves the other boxes of the dialog as they
// are. The price itself is not checked here: it is reported, and the script can compare it.
void stepProductEdit(KzScriptRun &run, const QStringList &args)
{
    const QString verb = QStringLiteral("product-edit");
    TProductManagerForm *window = productWindow(run);
    if (!window)
        return;
    TKzGrid *grid = window->KzGrid1;
    const KzDataSet *rows = grid->dataSet();
    // Remembered before the dialog opens, so that the check after the save notices when the list
    // has come to stand on another product. Without a data set it stays empty and the check fails
    // on the missing rows instead.
    const QString product = rows ? kzFieldText(*rows, QStringLiteral("Product_ID")) : QString();
    QString why;
    QAction *command = KzScriptActions::gridCommand(run, grid, QStringLiteral("EditProduct"), window->DM(), &why);
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("SetProductForm"),
                                           fillAndConfirm({{QStringLiteral("Edit_Product_Price"), args.value(0)}}));
    if (why.isEmpty()
        && (!rows || rows->State() != KzDataSetState::Browse
            || kzFieldText(*rows, QStringLiteral("Product_ID")) != product))
        why = QStringLiteral("the product is not the list's current row");
    // The price the list shows after the save follows "ok ".
    run.finishStep(KzScriptActions::outcomeWith(
        verb, why, rows ? amountText(rows->FieldByName(QStringLiteral("Product_Price")).Value()) : QString()));
}

// In the stock dialog: the warehouse (the first one when none is named), the
// price and the quantity, then OK. `chosen` receives the warehouse's name.
std::function<QString(QDialog &)> moveStock(const QString &qty, const QString &price, const QString &warehouse,
                                            QString *chosen)
{
    // Everything is copied, but of `chosen` only the pointer, so the caller's string must live
    // until the dialog has closed. It is written only once a warehouse was found.
    return [=](QDialog &dialog) {
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("Edit_Storage"));
        if (!box)
            return QStringLiteral("the dialog has no box Edit_Storage");
        // findText gives -1 for an unknown name. With no name the index is 0, which an empty box
        // also refuses, since 0 is not below its count of 0; the message then says that there is
        // nothing to choose.
        const int index = warehouse.isEmpty() ? 0 : box->findText(warehouse);
        if (index < 0 || index >= box->count())
            return warehouse.isEmpty() ? QStringLiteral("no warehouse to choose")
                                       : QStringLiteral("no warehouse ") + warehouse;
        // The warehouse is set before the price and quantity are typed, so whatever the dialog
        // does on this change cannot overwrite them.
        if (box->currentIndex() != index)
            box->setCurrentIndex(index);
        *chosen = box->itemText(index);
        // The function that fillAndConfirm returns is called at once, on the dialog that is
        // already open, and its result becomes this one's.
        return fillAndConfirm({{QStringLiteral("Edit_Price"), price}, {QStringLiteral("Edit_Num"), qty}})(dialog);
    };
}

// Moves stock in or out for the current product; the directions differ only in the verb and the
// grid command. The quantity is typed as the script gave it, and no sign is added for a movement
// out.
void stepMove(KzScriptRun &run, const QStringList &args, bool in)
{
    const QString verb = in ? QStringLiteral("stock-in") : QStringLiteral("stock-out");
    TProductManagerForm *window = productWindow(run);
    if (!window)
        return;
    TKzGrid *grid = window->KzGrid1;
    QString why;
    QString warehouse;
    QAction *command = KzScriptActions::gridCommand(
        run, grid, in ? QStringLiteral("Stock") : QStringLiteral("Shipment"), window->DM(), &why);
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("Product_ChangeStorageForm"),
                                           moveStock(args.value(0), args.value(1), args.value(2), &warehouse));
    QString amount;
    if (why.isEmpty()) {
        // By now `warehouse` holds the name moveStock selected, also when the script named none.
        // The stock row is searched by that name, so it does not matter which row of the grid is
        // current.
        const int row = KzScriptActions::rowWith(window->KzGrid6, QStringLiteral("Product_Storage_Name"), warehouse);
        const KzDataSet *stock = window->KzGrid6 ? window->KzGrid6->dataSet() : nullptr;
        const int field = stock ? stock->fieldIndex(QStringLiteral("Product_Num_Amount")) : -1;
        // A missing row, a missing grid and a missing field all end here, so valueAt is reached
        // only with valid indexes.
        if (row < 0 || field < 0)
            why = QStringLiteral("no stock row in ") + warehouse;
        else
            amount = amountText(stock->valueAt(row, field));
    }
    // The stock row's new amount follows "ok ".
    run.finishStep(KzScriptActions::outcomeWith(verb, why, amount));
}

// Searches as typing a keyword and pressing the button would, and reports the number of rows then
// listed. Any message raised meanwhile becomes the outcome instead of the count. The keyword may
// be empty, as the verb needs no argument.
void stepFind(KzScriptRun &run, const QString &keyword)
{
    const QString verb = QStringLiteral("product-find");
    TProductManagerForm *window = productWindow(run);
    if (!window)
        return;
    // Old messages would otherwise be taken for a failure of this search.
    run.messages().clear();
    window->KzEdit2->setText(keyword);
    window->KzButton4->click();
    if (!run.messages().isEmpty())
        run.finishStep(KzScriptActions::outcome(verb, run.messages().join(QLatin1Char(' '))));
    else
        run.finishStep(KzScriptActions::rows(verb, KzScriptActions::rowCount(window->KzGrid1)));
}

// The kinds of document a line is picked for, by their script names.
std::optional<TSelect_ProductType> lineKind(const QString &name)
{
    // Built once, on the first call. The names are matched exactly, so "Sale" is not found.
    static const QHash<QString, TSelect_ProductType> kinds = {
        {QStringLiteral("sale"), SPTSale},
        {QStringLiteral("stock"), SPTStock},
        {QStringLiteral("customerquote"), SPTCustomerQuote},
        {QStringLiteral("saleback"), SPTSaleback},
        {QStringLiteral("stockback"), SPTStockback},
        {QStringLiteral("providequote"), SPTProvideQuote},
    };
    const auto found = kinds.constFind(name);
    return found == kinds.constEnd() ? std::nullopt : std::optional<TSelect_ProductType>(*found);
}

// Needs only the main window, not the product window, because the picker is opened by itself. An
// unknown kind fails before anything is opened.
void stepLinePick(KzScriptRun &run, const QStringList &args)
{
    const QString verb = QStringLiteral("line-pick");
    const std::optional<TSelect_ProductType> kind = lineKind(args.value(0));
    if (!kind) {
        run.fail(QStringLiteral("line-pick: no kind ") + args.value(0));
        return;
    }
    if (!run.waitForMainWindow())
        return;
    // Opened as an editor opens it: through the products face, for the
    // default warehouse, onto an empty line set.
    KzProductPickRequest request;
    request.Kind = *kind;
    request.DefaultStorageID = QStringLiteral("1");
    KzDataSet lines;
    QAction open;
    // runInDialog starts a dialog from a command, so the call is wrapped in a local action. The
    // lambda refers to `request` and `lines` in this function, which is sound because the action,
    // and its connection, end together with them.
    QObject::connect(&open, &QAction::triggered, [&] { KzProductsFace::get().SelectProducts(request, lines); });
    QString why = KzScriptActions::runInDialog(
        run, &open, QStringLiteral("Select_ProductForm"),
        KzScriptActions::pickProductLine(run, args.value(1), args.value(2), args.value(3)));
    // Exactly one line must come back. An inactive set counts as 0 lines in the message, since its
    // record count is not read.
    if (why.isEmpty() && (!lines.Active() || lines.RecordCount() != 1))
        why = QStringLiteral("the picker gave %1 lines").arg(lines.Active() ? lines.RecordCount() : 0);
    QString detail;
    if (why.isEmpty()) {
        // Puts the set on its one row before the fields are read.
        lines.First();
        detail = lines.FieldByName(QStringLiteral("Product_Price")).AsCurrency().toString() + u' '
            + lines.FieldByName(QStringLiteral("Product_Total")).AsCurrency().toString();
    }
    // The line's unit price and total follow "ok ".
    run.finishStep(KzScriptActions::outcomeWith(verb, why, detail));
}

} // namespace

// Registers the verbs under one module name. The handlers that use `rest`, the argument as one
// text, set no upper limit with most = -1, so a type name or keyword may contain spaces. The
// others read single words from `args` and bound their number.
void kzAddProductScriptSteps(KzScriptSteps &steps)
{
    const QString module = QStringLiteral("products");
    steps.add({.verb = QStringLiteral("product-type-add"),
               .fewest = 1,
               .most = -1,
               .usage = QStringLiteral("product-type-add NAME"),
               .module = module,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &rest) { stepTypeAdd(run, rest); }});
    steps.add(
        {.verb = QStringLiteral("product-add"),
         .fewest = 3,
         .most = 3,
         .usage = QStringLiteral("product-add NAME COST PRICE"),
         .module = module,
         .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepProductAdd(run, args); }});
    steps.add(
        {.verb = QStringLiteral("product-edit"),
         .fewest = 1,
         .most = 1,
         .usage = QStringLiteral("product-edit PRICE"),
         .module = module,
         .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepProductEdit(run, args); }});
    // WAREHOUSE may be left out: args.value(2) is then an empty string, which moveStock takes as
    // the first warehouse.
    steps.add(
        {.verb = QStringLiteral("stock-in"),
         .fewest = 2,
         .most = 3,
         .usage = QStringLiteral("stock-in QTY PRICE [WAREHOUSE]"),
         .module = module,
         .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepMove(run, args, true); }});
    // Shares stepMove with stock-in; the last argument alone sets the direction.
    steps.add(
        {.verb = QStringLiteral("stock-out"),
         .fewest = 2,
         .most = 3,
         .usage = QStringLiteral("stock-out QTY PRICE [WAREHOUSE]"),
         .module = module,
         .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepMove(run, args, false); }});
    // clang-format off
    steps.add({.verb = QStringLiteral("product-find"), .fewest = 0, .most = -1,
               .usage = QStringLiteral("product-find KEYWORD"), .module = module,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &rest) { stepFind(run, rest); }});
    // PRICE may be left out and then reaches the picker as an empty string.
    steps.add({.verb = QStringLiteral("line-pick"), .fewest = 3, .most = 4,
               .usage = QStringLiteral("line-pick KIND PRODUCT QTY [PRICE]"), .module = module,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepLinePick(run, args); }});
    // clang-format on
}

// The steps a script takes in the expense window: adding an expense for a
// customer and reviewing the current expense. Each acts as a user would:
// through the list's menu, reached by the items' component names, and
// through the dialog the command opens.
#include "client/orders/OrdersScriptSteps.h"

#include <QAction>
#include <QDialog>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include "client/kit/KzDocumentSteps.h"
#include "client/kit/KzScriptSteps.h"
#include "client/orders/ExpenseManager.h"
#include "client/orders/ExpenseManagerDM.h"
#include "client/orders/OrdersCommandNames.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

const QString kModule = QStringLiteral("orders");

// The open expense window, or null after failing the run or asking for the
// step again (waiting for the main window).
TExpenseManagerForm *expenseWindow(KzScriptRun &run)
{
    // Null here is not a failure: the step is to be run again, so callers return at once without
    // finishing it.
    if (!run.waitForMainWindow())
        return nullptr;
    auto *window = qobject_cast<TExpenseManagerForm *>(run.findWindow(QStringLiteral("ExpenseManagerForm")));
    // The cast gives null for a window of another class as well as for none. The data module is
    // checked too, because both steps read its ExpenseDataSet without a test of their own.
    if (!window || !window->DM()) {
        run.fail(QStringLiteral("the expense window is not open"));
        return nullptr;
    }
    return window;
}

// Writes the text into the memo of the dialog as typing there would.
QString typeIntoMemo(QDialog &dialog, const QString &boxName, const QString &text)
{
    // Finds the box at any depth below the dialog; a widget of that name but another class counts
    // as missing.
    auto *box = dialog.findChild<QPlainTextEdit *>(boxName);
    if (!box)
        return QStringLiteral("the dialog has no box ") + boxName;
    // setPlainText would write into a disabled or read-only box just the same, so the script has
    // to refuse what a user could not type.
    if (!box->isEnabled() || box->isReadOnly())
        return QStringLiteral("the box %1 is read-only").arg(boxName);
    box->setFocus();
    box->setPlainText(text);
    return QString();
}

// Carries the first problem in `why` from stage to stage; an empty `why` at the end means success.
void stepExpenseAdd(KzScriptRun &run, const QStringList &args, const QString &rest)
{
    const QString verb = QStringLiteral("expense-add");
    TExpenseManagerForm *window = expenseWindow(run);
    if (!window)
        return;
    const QString customer = args.value(0);
    const QString money = args.value(1);
    // The memo: the rest of the line after the amount, blanks inside kept.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Skips two fields, the customer and the amount: "Acme 12.50 paid  by cash" gives "paid  by
    // cash". With nothing after the amount the memo is empty and its box is left alone.
    const QString memo = rest.section(blanks, 2, -1, QString::SectionSkipEmpty);
    QString why;
    QAction *command =
        KzScriptActions::gridCommand(run, window->KzGrid1, QLatin1String(KzOrdersCommand::Menu_Add), window, &why);
    // Each return inside the handler ends the work in the dialog with its problem text. OK is
    // pressed only after every entry was taken, so a half-filled expense is not confirmed by the
    // script.
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("ExpenseEditForm"), [&](QDialog &dialog) {
            for (const auto &[box, text] : {qMakePair(QStringLiteral("Edit_Cust"), customer),
                                            qMakePair(QStringLiteral("KzDBCurrencyEdit1"), money)}) {
                const QString problem = KzScriptActions::typeInto(dialog, box, text);
                if (!problem.isEmpty())
                    return problem;
            }
            if (!memo.isEmpty()) {
                const QString problem = typeIntoMemo(dialog, QStringLiteral("KzDBMemo1"), memo);
                if (!problem.isEmpty())
                    return problem;
            }
            return KzScriptActions::press(dialog, QStringLiteral("KzButton1"));
        });
    const KzDataSet &rows = window->DM()->ExpenseDataSet;
    // A dialog that closed without a problem is not yet proof. The list must be back in Browse,
    // with no insert or edit pending, and stand on the customer asked for: after "Acme", a current
    // row of another customer fails the step.
    if (why.isEmpty()
        && (rows.State() != KzDataSetState::Browse || kzFieldText(rows, QStringLiteral("Cust_Name")) != customer))
        why = QStringLiteral("the new expense is not the list's current row");
    run.finishStep(KzScriptActions::outcome(verb, why));
}

// One menu item both sets and withdraws the review, so the step is judged by whether the flag
// changed, not by its final value.
void stepExpenseReview(KzScriptRun &run)
{
    const QString verb = QStringLiteral("expense-review");
    TExpenseManagerForm *window = expenseWindow(run);
    if (!window)
        return;
    const KzDataSet &rows = window->DM()->ExpenseDataSet;
    QString why;
    if (!kzHasRows(rows))
        why = QStringLiteral("no current expense");
    // With a reason already found the menu is not searched, which keeps that reason as the one
    // reported.
    QAction *command = why.isEmpty()
        ? KzScriptActions::gridCommand(run, window->KzGrid1, QLatin1String(KzOrdersCommand::Menu_Review), window, &why)
        : nullptr;
    if (command) {
        // Must be read before the command runs, as `rows` refers to the live list. False before
        // and true after ends as "reviewed", true before and false after as "unreviewed".
        const bool before = rows.FieldByName(QStringLiteral("Expense_Reviewed")).AsBoolean();
        KzScriptActions::triggerAnsweringYes(run, command);
        // The rows are tested again because the command may leave the list empty; the flag then
        // counts as false.
        const bool after = kzHasRows(rows) && rows.FieldByName(QStringLiteral("Expense_Reviewed")).AsBoolean();
        // A message shown during the command tells more than the general text, so it comes first.
        if (!run.messages().isEmpty())
            why = run.messages().join(QLatin1Char(' '));
        else if (after == before)
            why = QStringLiteral("the expense's review did not change");
    }
    // "reviewed" or "unreviewed": the state the expense is in now.
    run.finishStep(
        KzScriptActions::outcomeWith(verb, why,
                                     kzHasRows(rows) && rows.FieldByName(QStringLiteral("Expense_Reviewed")).AsBoolean()
                                         ? QStringLiteral("reviewed")
                                         : QStringLiteral("unreviewed")));
}

} // namespace

void kzAddOrdersScriptSteps(KzScriptSteps &steps)
{
    // The customer and the amount are required, while the memo may run to any number of words,
    // hence no upper count. The handler also gets the rest of the line, from which the memo is cut
    // with its blanks intact.
    steps.add({.verb = QStringLiteral("expense-add"),
               .fewest = 2,
               .most = -1,
               .usage = QStringLiteral("expense-add CUSTOMER MONEY [MEMO]"),
               .module = kModule,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &rest) {
                   stepExpenseAdd(run, args, rest);
               }});
    steps.add({.verb = QStringLiteral("expense-review"),
               .fewest = 0,
               .most = 0,
               .usage = QStringLiteral("expense-review"),
               .module = kModule,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &) { stepExpenseReview(run); }});
}

// The document steps reach the window and its editor by these strings alone, so a renamed
// component must be renamed here as well; the compiler won't notice a mismatch.
void kzAddSaleOrderDocumentRow()
{
    KzDocumentWindowRow row;
    row.Window = QStringLiteral("SalesManagerForm");
    row.ListGrid = QStringLiteral("KzGrid12");
    row.KeywordBox = QStringLiteral("KzEdit1");
    row.SearchButton = QStringLiteral("KzButton1");
    row.NewCommand = QStringLiteral("MenuNewSale");
    row.DeleteCommand = QStringLiteral("MenuDeleteSale");
    // Review and its withdrawal are two commands here, unlike the single one of the expense list.
    row.ReviewCommand = QStringLiteral("MenuReview");
    row.UnReviewCommand = QStringLiteral("MenuUnReview");
    row.IdField = QStringLiteral("Sale_Order_ID");
    row.ReviewField = QStringLiteral("Sale_Order_Review");
    row.Editor = QStringLiteral("SetSale_OrderForm");
    row.PartyBox = QStringLiteral("Edit_Cust_Name");
    row.WarehouseBox = QStringLiteral("Edit_StorageName");
    row.AddLine = QStringLiteral("AddProduct");
    row.NumberBox = QStringLiteral("Edit_SerialNO");
    row.TotalBox = QStringLiteral("Edit_Money");
    // Same name as the search button above, but looked for in the editor, not in the list window.
    row.OkButton = QStringLiteral("KzButton1");
    kzDocumentWindows().add(row);
}

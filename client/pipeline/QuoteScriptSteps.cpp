// The steps a script takes in the quotation window: choosing the party kind,
// finding quotations, reviewing the current one, and turning it into a contract or an order.
// Each acts as a user would, through the window's menu and the dialogs it
// opens, reached by component names.
#include "client/pipeline/QuoteScriptSteps.h"

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/kit/KzScriptSteps.h"
#include "client/pipeline/QuoteManager.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// The quotation window the last `command` step opened, once its pending
// line load ran.
TQuoteManagerForm *quoteWindow(KzScriptRun &run)
{
    // On nullptr the steps return without calling finishStep(). Where the window or its data
    // module is missing the run has been failed here, and where lines are still loading it has
    // been told to try again.
    if (!run.waitForMainWindow())
        return nullptr;
    auto *window = qobject_cast<TQuoteManagerForm *>(run.lastOpenedWindow());
    // The last opened window may be of another type, in which case the cast gives null and the
    // quotation window is opened here.
    if (!window)
        window = TQuoteManagerForm::openWindow();
    if (!window || !window->DM()) {
        run.fail(QStringLiteral("no quotation window is open (command 51)"));
        return nullptr;
    }
    // An active timer means the line load is still pending. Every step calls quoteWindow() before
    // touching a control, so trying again repeats no action.
    if (window->DM()->Timer1->isActive()) {
        run.retryLater(QStringLiteral("the quotation's lines never load"));
        return nullptr;
    }
    return window;
}

// Types the text into the search box and clicks the search button. The row count is read straight
// after click() returns, so it relies on the search having filled the grid by then.
void stepQuoteFind(KzScriptRun &run, const QString &text)
{
    TQuoteManagerForm *window = quoteWindow(run);
    if (!window)
        return;
    window->ed_Search->setText(text);
    window->KzButton1->click();
    run.finishStep(KzScriptActions::rows(QStringLiteral("quote-find"), KzScriptActions::rowCount(window->KzGrid1)));
}

// Chooses the party kind in the window's box, as a user picks an item; the
// next search lists that kind.
void stepQuoteKind(KzScriptRun &run, const QString &kind)
{
    const QString verb = QStringLiteral("quote-kind");
    TQuoteManagerForm *window = quoteWindow(run);
    if (!window)
        return;
    // The position in this list becomes the index in the window's box, so both must keep the same
    // order: "supplier" gives 1. The match is exact and case-sensitive, so "Supplier" gives -1 and
    // is reported as the step's outcome without changing the box.
    const int index =
        QStringList{QStringLiteral("customer"), QStringLiteral("supplier"), QStringLiteral("channel")}.indexOf(kind);
    if (index < 0) {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("customer, supplier or channel, not ") + kind));
        return;
    }
    window->KzComboBox1->setCurrentIndex(index);
    run.finishStep(KzScriptActions::outcome(verb, QString()));
}

// Runs the review command from the grid's menu, then checks the data itself instead of trusting
// that the command ran. An empty why at the end stands for success.
void stepQuoteReview(KzScriptRun &run)
{
    const QString verb = QStringLiteral("quote-review");
    TQuoteManagerForm *window = quoteWindow(run);
    if (!window)
        return;
    KzDataSet &quotes = window->DM()->QuoteDataSet();
    // Remembered before the command runs, because the review may reload the list or move its
    // current row; Locate() below uses it to find the same quotation again.
    const QString id = kzFieldText(quotes, QStringLiteral("Quote_ID"));
    QString why;
    QAction *command = KzScriptActions::gridCommand(run, window->KzGrid1, QStringLiteral("MenuReView"), window, &why);
    if (command) {
        KzScriptActions::triggerAnsweringYes(run, command);
        const QString shown = run.messages().join(QLatin1Char(' '));
        // The data set must still be open and still hold the quotation before its flag is read; if
        // either fails, the step counts as not reviewed.
        const bool reviewed = quotes.Active() && quotes.Locate(QStringLiteral("Quote_ID"), id)
            && kzFieldValue(quotes, QStringLiteral("Quote_Review")).toBool();
        // Messages shown during the command explain a refusal best, so the general text is used
        // only when there were none.
        if (!reviewed)
            why = shown.isEmpty() ? QStringLiteral("the quotation is not reviewed") : shown;
    }
    run.finishStep(KzScriptActions::outcome(verb, why));
}

// What a conversion opens and where the new document's number is read.
struct Target
{
    const char *command;
    const char *dialog;
    const char *okButton;
    const char *numberField;
};

// Picks the dialog by the word given and the quotation's kind, fills in what the dialog needs,
// presses its OK button and reports the new document's number.
void stepQuoteConvert(KzScriptRun &run, const QString &what)
{
    const QString verb = QStringLiteral("quote-convert");
    TQuoteManagerForm *window = quoteWindow(run);
    if (!window)
        return;
    Target target{};
    // The supplier case has to stand before the plain "sale" case, which would otherwise catch it.
    // The same word and menu command thus lead to a stock order for a supplier's quotation and to
    // a sale order for the other kinds.
    if (what == QLatin1String("contract"))
        target = {"MenuConvertContract", "ContractEditForm", "KzButton1", "Contract_SerialNO"};
    else if (what == QLatin1String("sale") && window->DM()->CurrentKind() == qetProvide)
        target = {"MenuConvertSale", "SetStock_OrderForm", "Button_OK", "Stock_SerialNO"};
    else if (what == QLatin1String("sale"))
        target = {"MenuConvertSale", "SetSale_OrderForm", "KzButton1", "Sale_Order_SerialNO"};
    else {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("contract or sale, not ") + what));
        return;
    }
    QString why;
    QAction *command =
        KzScriptActions::gridCommand(run, window->KzGrid1, QString::fromLatin1(target.command), window, &why);
    // The new document's row, found by its number field in the dialog's
    // sources; it stays in its module's list after the dialog closed.
    KzDataSet *document = nullptr;
    const QString numberField = QString::fromLatin1(target.numberField);
    // Read before the command runs, while the quotation is still known to be the current row; the
    // contract dialog may need it as a name.
    const QString title = kzFieldText(window->DM()->QuoteDataSet(), QStringLiteral("Quote_Title"));
    const bool contract = what == QLatin1String("contract");
    if (command)
        why = KzScriptActions::runInDialog(run, command, QString::fromLatin1(target.dialog), [&](QDialog &dialog) {
            // The first source whose data set has the number field is taken. If none has it,
            // document stays null, the contract fields are not filled in, and the missing number
            // is reported at the end.
            for (KzDataSource *source : dialog.findChildren<KzDataSource *>())
                if (source->DataSet() && source->DataSet()->FindField(numberField)) {
                    document = source->DataSet();
                    break;
                }
            QString problem;
            // A contract needs a name and a signing date, which a quotation
            // does not give: the user types the quotation's subject and today.
            if (contract && document && kzFieldText(*document, QStringLiteral("Contract_Name")).isEmpty())
                problem = KzScriptActions::typeInto(dialog, QStringLiteral("Edit_Contract_Name"), title);
            // Tried only if typing the name went well, so the first problem is the one reported
            // and OK is not pressed after it.
            if (contract && problem.isEmpty() && document
                && kzFieldValue(*document, QStringLiteral("Contract_SignDate")).isNull())
                problem = KzScriptActions::typeInto(dialog, QStringLiteral("Edit_Contract_SignDate"),
                                                    DM_ClientForm->GetDate().toString(QStringLiteral("yyyy-MM-dd")));
            return problem.isEmpty() ? KzScriptActions::press(dialog, QString::fromLatin1(target.okButton)) : problem;
        });
    // Read after the dialog has closed, since the number may be given only when the document is
    // saved. A closed data set counts as having no number.
    const QString number = document && document->Active() ? kzFieldText(*document, numberField) : QString();
    // An earlier problem is kept; the missing number becomes the reason only when everything else
    // seemed to succeed.
    if (why.isEmpty() && number.isEmpty())
        why = QStringLiteral("the new document has no number");
    run.finishStep(KzScriptActions::outcomeWith(verb, why, number));
}

} // namespace

void kzAddQuoteScriptSteps(KzScriptSteps &steps)
{
    const QString module = QStringLiteral("pipeline");
    // The handler passes on the rest string instead of the split arguments, so a search text of
    // several words needs no joining here.
    steps.add(
        {.verb = QStringLiteral("quote-find"),
         .fewest = 1,
         .most = -1,
         .usage = QStringLiteral("quote-find TEXT"),
         .module = module,
         .handler = [](KzScriptRun &run, const QStringList &, const QString &rest) { stepQuoteFind(run, rest); }});
    steps.add({.verb = QStringLiteral("quote-kind"),
               .fewest = 1,
               .most = 1,
               .usage = QStringLiteral("quote-kind customer|supplier|channel"),
               .module = module,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) {
                   stepQuoteKind(run, args.value(0));
               }});
    steps.add({.verb = QStringLiteral("quote-review"),
               .fewest = 0,
               .most = 0,
               .usage = QStringLiteral("quote-review"),
               .module = module,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &) { stepQuoteReview(run); }});
    // Only the argument count is declared here; which words are accepted is decided in
    // stepQuoteConvert(), so a new target must be added there and in this usage text.
    steps.add({.verb = QStringLiteral("quote-convert"),
               .fewest = 1,
               .most = 1,
               .usage = QStringLiteral("quote-convert contract|sale"),
               .module = module,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) {
                   stepQuoteConvert(run, args.value(0));
               }});
}

// The step a script takes to enter a quotation: from the quotation window's
// new-quotation command through the editor, its warehouse box and its
// product picker, as a user would.
#include "client/pipeline/QuoteEditScriptSteps.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "client/core/DM_Client.h"
#include "client/faces/KzPipelineServices.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/TRootForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// The quotation list of the quotation data module, null before it exists.
KzDataSet *quoteList()
{
    // The cast gives null for a module that lacks this interface, so callers have one null test
    // for every cause.
    auto *dm = DM_ClientForm ? dynamic_cast<IQuoteManagerDM *>(
                   DM_ClientForm->GetDataModule(QString::fromLatin1(IQuoteManagerDM::RegistryName)))
                             : nullptr;
    return dm ? &dm->QuoteDataSet() : nullptr;
}

// In the editor: party, title, the first warehouse, one line through the
// picker, a validity date when the row has none; then OK.
QString enterQuote(KzScriptRun &run, QDialog &editor, const QStringList &args)
{
    // The five arguments are, from 0, party, title, product, quantity and price. An empty problem
    // means success, and the first failure ends the entry before OK is pressed.
    QString problem = KzScriptActions::typeInto(editor, QStringLiteral("Edit_Quote_Customer"), args.value(0));
    if (problem.isEmpty())
        problem = KzScriptActions::typeInto(editor, QStringLiteral("Edit_Quote_Title"), args.value(1));
    if (!problem.isEmpty())
        return problem;
    auto *storage = editor.findChild<QComboBox *>(QStringLiteral("Edit_StorageName"));
    // An empty warehouse list stops the step even when the box is disabled; a disabled box that
    // has entries passes and keeps its choice.
    if (!storage || storage->count() == 0)
        return QStringLiteral("no warehouse to choose in Edit_StorageName");
    if (storage->isEnabled())
        storage->setCurrentIndex(0);
    auto *valid = editor.findChild<QLineEdit *>(QStringLiteral("Edit_Quote_ValidDate"));
    // A date already in the box is kept, and an editor without this box is accepted.
    if (valid && valid->text().trimmed().isEmpty()) {
        // Counted from the client module's date: the 1st of a 30-day month gives the 1st of the
        // next.
        const QDate until = DM_ClientForm->GetDate().addDays(30);
        problem = KzScriptActions::typeInto(editor, QStringLiteral("Edit_Quote_ValidDate"),
                                            until.toString(QStringLiteral("yyyy-MM-dd")));
        if (!problem.isEmpty())
            return problem;
    }
    QAction *add = editor.findChild<QAction *>(QStringLiteral("AddProduct"));
    if (!add || !add->isEnabled())
        return QStringLiteral("the command AddProduct is disabled");
    // The picker opens on top of the editor, so this is a dialog run nested in the one that called
    // enterQuote.
    problem = KzScriptActions::runInDialog(
        run, add, QStringLiteral("Select_ProductForm"),
        KzScriptActions::pickProductLine(run, args.value(2), args.value(3), args.value(4)));
    // Still entering the quotation, which the picker's run let go.
    run.setActingInDialog(true);
    if (!problem.isEmpty())
        return problem;
    // Drops the messages gathered while filling in, so that those found after OK come from OK
    // itself.
    run.messages().clear();
    return KzScriptActions::press(editor, QStringLiteral("Button_OK"));
}

void stepQuoteAdd(KzScriptRun &run, const QStringList &args)
{
    const QString verb = QStringLiteral("quote-add");
    // Returns without failing or finishing the step.
    if (!run.waitForMainWindow())
        return;
    QWidget *window = run.lastOpenedWindow();
    if (!window) {
        run.fail(QStringLiteral("no quotation window is open"));
        return;
    }
    auto *grid = window->findChild<TKzGrid *>(QStringLiteral("KzGrid1"));
    // Carries the outcome through the whole step: empty means that all went well so far, and any
    // text is the reason for failure.
    QString why;
    QAction *command =
        grid ? KzScriptActions::gridCommand(run, grid, QStringLiteral("MenuNewQuote"), window, &why) : nullptr;
    if (!grid)
        why = QStringLiteral("the quotation window has no grid KzGrid1");
    // The lambda holds run and args by reference, so it may only be used while this call lasts.
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("SetQuoteForm"),
                                           [&run, &args](QDialog &editor) { return enterQuote(run, editor, args); });
    KzDataSet *list = quoteList();
    const QString title = args.value(1);
    // A closed editor alone is no proof. With the title "Spring" the step succeeds only if the
    // list is open and its current row has exactly that title.
    if (why.isEmpty() && !(list && list->Active() && kzFieldText(*list, QStringLiteral("Quote_Title")) == title))
        why = QStringLiteral("the new quotation is not the list's current row");
    // The serial number is read from the current row, or left empty when there is no open list.
    run.finishStep(KzScriptActions::outcomeWith(
        verb, why, list && list->Active() ? kzFieldText(*list, QStringLiteral("Quote_SerialNO")) : QString()));
}

} // namespace

void kzAddQuoteEditScriptSteps(KzScriptSteps &steps)
{
    // Fewest and most are both 5, which is what lets enterQuote read arguments 0 to 4 without
    // counting them.
    steps.add({.verb = QStringLiteral("quote-add"),
               .fewest = 5,
               .most = 5,
               .usage = QStringLiteral("quote-add PARTY TITLE PRODUCT QTY PRICE"),
               .module = QStringLiteral("pipeline"),
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepQuoteAdd(run, args); }});
}

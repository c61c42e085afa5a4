// The steps a script takes in a project window: adding a project with a
// forecast and a task, converting it, finding and deleting it. Each acts as a
// user would: through the window's menus and the dialogs they open, reached
// by component names.
#include "client/pipeline/PipelineScriptSteps.h"

#include <QAction>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>

#include "client/kit/KzScriptSteps.h"
#include "client/pipeline/ProjectManager.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// The project window the last `command` step opened, once its pending
// detail load ran; null after failing the run or asking for the step again.
TProjectManagerForm_Root *projectWindow(KzScriptRun &run)
{
    // Callers treat a null window as "this attempt is over" and return at once, because the run
    // has already been told what to do next.
    if (!run.waitForMainWindow())
        return nullptr;
    // The cast accepts any window derived from the common root form, so one helper serves commands
    // 30, 31 and 32. It gives null for another kind of window and also when none was opened.
    auto *window = qobject_cast<TProjectManagerForm_Root *>(run.lastOpenedWindow());
    if (!window || !window->DM()) {
        run.fail(QStringLiteral("no project window is open (command 30, 31 or 32)"));
        return nullptr;
    }
    // A running Timer1 means the detail load is still to come. Acting now would work on lists that
    // are about to change, so the step is put off instead of failed.
    if (window->DM()->Timer1->isActive()) {
        run.retryLater(QStringLiteral("the project's details never load"));
        return nullptr;
    }
    return window;
}

// Shows the page of that name; false (the step tried again later) while the
// page was not current yet, so its lists load first.
bool onPage(KzScriptRun &run, TProjectManagerForm_Root *window, const QString &page)
{
    // Pages are told apart by object name, not by index or caption, so their order and language do
    // not matter to a script.
    QWidget *current = window->KzPageControl1->currentWidget();
    if (current && current->objectName() == page)
        return true;
    for (int i = 0; i < window->KzPageControl1->count(); ++i)
        if (window->KzPageControl1->widget(i)->objectName() == page) {
            // The switch takes effect in this attempt and the work is done in a later one: the
            // repeated step finds the page current and passes the test above.
            window->KzPageControl1->setCurrentIndex(i);
            run.retryLater(QStringLiteral("the page %1 never loads").arg(page));
            return false;
        }
    // Waiting cannot bring a page that does not exist, so the step ends here with a problem
    // instead of being retried.
    run.finishStep(KzScriptActions::outcome(QStringLiteral("page"), QStringLiteral("no page ") + page));
    return false;
}

// Name in the project list's current row; project-add uses it to see where the list stands after
// the save.
QString projectName(TProjectManagerForm_Root *window)
{
    return kzFieldText(window->DM()->ProjectDataSet, QStringLiteral("Project_Name"));
}

// In the customer picker: searches the name and takes its exact row.
QString pickCustomer(QDialog &picker, const QString &customer)
{
    // An empty string means success here and in the other helpers that return a problem text, so
    // each action runs only while the text is still empty.
    QString problem = KzScriptActions::typeInto(picker, QStringLiteral("Edit_Search"), customer);
    if (problem.isEmpty())
        problem = KzScriptActions::press(picker, QStringLiteral("Button_Search"));
    if (!problem.isEmpty())
        return problem;
    auto *list = picker.findChild<TKzGrid *>(QStringLiteral("KzGrid1"));
    // The search may leave several customers in the grid, so the row is looked up by its
    // Cust_Name; a negative row means that none matches.
    const int row = KzScriptActions::rowWith(list, QStringLiteral("Cust_Name"), customer);
    if (row < 0)
        return QStringLiteral("no customer ") + customer;
    // The focus has to move before the button is pressed, since the picker is confirmed on the
    // chosen row.
    list->focusDataRow(row);
    return KzScriptActions::press(picker, QStringLiteral("KzButton1"));
}

// Adds a project through two nested dialogs: the editor opens from the grid's menu, and the
// customer picker opens from inside the editor. The window check comes first, so a retried step
// has not changed anything yet.
void stepProjectAdd(KzScriptRun &run, const QString &rest)
{
    const QString verb = QStringLiteral("project-add");
    TProjectManagerForm_Root *window = projectWindow(run);
    if (!window)
        return;
    // The first word is the customer and all that follows is the subject: "C1 New roof" gives "C1"
    // and "New roof". A customer name with a space in it therefore cannot be given.
    const QString customer = rest.section(QLatin1Char(' '), 0, 0);
    const QString subject = rest.section(QLatin1Char(' '), 1).trimmed();
    QString why;
    // Without a command, the reason is left in why, the dialog part is skipped and the step
    // reports that reason.
    QAction *command = KzScriptActions::gridCommand(run, window->KzGrid4, QStringLiteral("NewProject"), window, &why);
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("ProjectEditForm"), [&](QDialog &editor) {
            auto *box = editor.findChild<TKzButtonEdit *>(QStringLiteral("KzDBButtonEdit3"));
            if (!box)
                return QStringLiteral("the editor has no box KzDBButtonEdit3");
            // runInDialog starts from an action, but the picker opens from a box's button. This
            // local action bridges the two: triggering it calls ButtonClick. Its connection ends
            // with it when the lambda returns.
            QAction openPicker;
            QObject::connect(&openPicker, &QAction::triggered, box, &TKzButtonEdit::ButtonClick);
            QString problem =
                KzScriptActions::runInDialog(run, &openPicker, QStringLiteral("Select_CustomerForm"),
                                             [&customer](QDialog &picker) { return pickCustomer(picker, customer); });
            // Still acting in the editor, which the picker's run let go.
            run.setActingInDialog(true);
            // The subject is typed and the editor confirmed only when a customer was picked;
            // otherwise the picker's problem is passed on.
            if (problem.isEmpty())
                problem = KzScriptActions::typeInto(editor, QStringLiteral("Edit_Project_Name"), subject);
            return problem.isEmpty() ? KzScriptActions::press(editor, QStringLiteral("KzButton1")) : problem;
        });
    // A dialog that closed without complaint is not enough: the list must also stand on the row
    // with the new subject.
    if (why.isEmpty() && projectName(window) != subject)
        why = QStringLiteral("the new project is not the list's current row");
    run.finishStep(KzScriptActions::outcome(verb, why));
}

// Adds a forecast row to the current project. When another page is showing, the first attempt only
// switches to Tab_Project_Sales, so the retry cannot add the row twice.
void stepForecastAdd(KzScriptRun &run, const QStringList &args)
{
    const QString verb = QStringLiteral("forecast-add");
    TProjectManagerForm_Root *window = projectWindow(run);
    if (!window || !onPage(run, window, QStringLiteral("Tab_Project_Sales")))
        return;
    TKzGrid *grid = window->PageGrid(ptsProduct);
    QString why;
    QAction *command = KzScriptActions::gridCommand(run, grid, QStringLiteral("NewSalesForecast"), window, &why);
    if (command)
        why = KzScriptActions::runInDialog(
            run, command, QStringLiteral("SalesForecastEditForm"), [&args](QDialog &dialog) {
                // The arguments go in as product, quantity and price: "forecast-add Lamp 3 20"
                // types Lamp, 3 and 20 in turn, stopping at the first box that reports a problem.
                QString problem =
                    KzScriptActions::typeInto(dialog, QStringLiteral("Edit_SalesForecast_Product"), args.value(0));
                if (problem.isEmpty())
                    problem =
                        KzScriptActions::typeInto(dialog, QStringLiteral("Edit_SalesForecast_Num"), args.value(1));
                if (problem.isEmpty())
                    problem =
                        KzScriptActions::typeInto(dialog, QStringLiteral("Edit_SalesForecast_Price"), args.value(2));
                return problem.isEmpty() ? KzScriptActions::press(dialog, QStringLiteral("KzButton1")) : problem;
            });
    const KzDataSet &rows = window->DM()->SalesForecastDataSet;
    if (why.isEmpty() && KzScriptActions::rowWith(grid, QStringLiteral("SalesForecast_Product"), args.value(0)) < 0)
        why = QStringLiteral("the forecast is not listed");
    // The sum comes from the dataset's current row, not from a calculation here, so the script
    // sees the figure the program holds.
    run.finishStep(KzScriptActions::outcomeWith(
        verb, why, QStringLiteral("sum ") + kzFieldText(rows, QStringLiteral("SalesForecast_Sum"))));
}

// The name is the whole rest of the line, so it may contain spaces. As with forecasts, the page
// must be current before the task is added.
void stepTaskAdd(KzScriptRun &run, const QString &name)
{
    const QString verb = QStringLiteral("task-add");
    TProjectManagerForm_Root *window = projectWindow(run);
    if (!window || !onPage(run, window, QStringLiteral("Tab_Project_Task")))
        return;
    TKzGrid *grid = window->PageGrid(ptsTask);
    QString why;
    QAction *command = KzScriptActions::gridCommand(run, grid, QStringLiteral("NewProject_Task"), window, &why);
    if (command)
        why = KzScriptActions::runInDialog(
            run, command, QStringLiteral("Project_TaskEditForm"),
            KzScriptActions::typeAndConfirm(QStringLiteral("Edit_Project_Task_Name"), name));
    if (why.isEmpty() && KzScriptActions::rowWith(grid, QStringLiteral("Project_Task_Name"), name) < 0)
        why = QStringLiteral("the task is not listed");
    run.finishStep(KzScriptActions::outcome(verb, why));
}

void stepProjectConvert(KzScriptRun &run, const QString &target)
{
    const QString verb = QStringLiteral("project-convert");
    TProjectManagerForm_Root *window = projectWindow(run);
    if (!window)
        return;
    // Maps the script's word to the name of a menu action. These names must match the window's own
    // letter for letter, "ConvertPrjoect" included; an unknown word gives an empty name.
    const QString name = target == QLatin1String("chance") ? QStringLiteral("ConvertChance")
        : target == QLatin1String("project")               ? QStringLiteral("ConvertPrjoect")
        : target == QLatin1String("saleafter")             ? QStringLiteral("ConvertAfterSale")
                                                           : QString();
    // An unknown word is a mistake in the script itself, so it fails the run before any menu or
    // dialog is touched.
    if (name.isEmpty()) {
        run.fail(QStringLiteral("project-convert takes chance, project or saleafter"));
        return;
    }
    QString why;
    QAction *command = KzScriptActions::gridCommand(run, window->KzGrid4, name, window, &why);
    // The editor is confirmed as it opens, with no box changed.
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("ProjectEditForm"), [](QDialog &editor) {
            return KzScriptActions::press(editor, QStringLiteral("KzButton1"));
        });
    if (!why.isEmpty()) {
        run.finishStep(KzScriptActions::outcome(verb, why));
        return;
    }
    // The row count is read after the dialog has closed, so it shows the list as the conversion
    // left it.
    run.finishStep(
        QStringLiteral("script: %1 ok, list %2 rows").arg(verb).arg(KzScriptActions::rowCount(window->KzGrid4)));
}

// Counts the projects whose name equals the subject exactly, case included: for "A", the rows "A",
// "a" and "A" give 2. A closed dataset gives 0.
void stepProjectFind(KzScriptRun &run, const QString &subject)
{
    TProjectManagerForm_Root *window = projectWindow(run);
    if (!window)
        return;
    KzDataSet &rows = window->DM()->ProjectDataSet;
    int count = 0;
    if (rows.Active())
        for (int i = 0; i < rows.RecordCount(); ++i)
            if (rows.valueAt(i, rows.fieldIndex(QStringLiteral("Project_Name"))).toString() == subject)
                ++count;
    if (count > 0) {
        // With a match, both the grid's focus and the dataset's record are moved to it, because
        // later steps use the grid's menu and read the dataset. Without one, the current row stays
        // where it was.
        window->KzGrid4->focusDataRow(
            KzScriptActions::rowWith(window->KzGrid4, QStringLiteral("Project_Name"), subject));
        rows.Locate(QStringLiteral("Project_Name"), subject);
    }
    run.finishStep(KzScriptActions::rows(QStringLiteral("project-find"), count));
}

// Takes no name and deletes the current project, so a script has to select it first, for example
// with project-find.
void stepProjectDelete(KzScriptRun &run)
{
    const QString verb = QStringLiteral("project-delete");
    TProjectManagerForm_Root *window = projectWindow(run);
    if (!window)
        return;
    KzDataSet &rows = window->DM()->ProjectDataSet;
    // The ID is read before the delete, as afterwards the current row is no longer the deleted
    // one.
    const QString id = kzFieldText(rows, QStringLiteral("Project_ID"));
    QString why;
    QAction *command =
        KzScriptActions::gridCommand(run, window->KzGrid4, QStringLiteral("DeleteProject"), window, &why);
    if (command) {
        // The delete question is answered with yes. Success is then judged by the ID: if it can
        // still be located, the step reports the messages shown, or a default text when there were
        // none.
        KzScriptActions::triggerAnsweringYes(run, command);
        if (rows.Active() && rows.Locate(QStringLiteral("Project_ID"), id))
            why = KzScriptActions::messagesOr(run, QStringLiteral("the project is still listed"));
    }
    run.finishStep(KzScriptActions::outcome(verb, why));
}

} // namespace

void kzAddPipelineScriptSteps(KzScriptSteps &steps)
{
    const QString module = QStringLiteral("pipeline");
    // Handlers receive both the split words and the raw rest of the line. This adapter wraps a
    // step that needs only the raw text; it captures the function pointer by value, so the handler
    // stays usable after this function returns.
    const auto text = [](void (*step)(KzScriptRun &, const QString &)) {
        return [step](KzScriptRun &run, const QStringList &, const QString &rest) { step(run, rest); };
    };
    // At least two words are needed, a customer and a subject; -1 sets no upper limit, so the
    // subject may run to several words.
    steps.add({.verb = QStringLiteral("project-add"),
               .fewest = 2,
               .most = -1,
               .usage = QStringLiteral("project-add CUSTOMER SUBJECT"),
               .module = module,
               .handler = text(stepProjectAdd)});
    // Exactly three words, since each one fills its own box; a product name with spaces would not
    // fit.
    steps.add(
        {.verb = QStringLiteral("forecast-add"),
         .fewest = 3,
         .most = 3,
         .usage = QStringLiteral("forecast-add PRODUCT QTY PRICE"),
         .module = module,
         .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepForecastAdd(run, args); }});
    steps.add({.verb = QStringLiteral("task-add"),
               .fewest = 1,
               .most = -1,
               .usage = QStringLiteral("task-add NAME"),
               .module = module,
               .handler = text(stepTaskAdd)});
    steps.add({.verb = QStringLiteral("project-convert"),
               .fewest = 1,
               .most = 1,
               .usage = QStringLiteral("project-convert chance|project|saleafter"),
               .module = module,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) {
                   stepProjectConvert(run, args.value(0));
               }});
    // clang-format off
    steps.add({.verb = QStringLiteral("project-find"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("project-find SUBJECT"), .module = module, .handler = text(stepProjectFind)});
    steps.add({.verb = QStringLiteral("project-delete"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("project-delete"), .module = module,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &) { stepProjectDelete(run); }});
    // clang-format on
}

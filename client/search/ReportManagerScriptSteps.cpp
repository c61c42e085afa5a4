/*
 * Drives the report-template manager from scripted runs, through the same window and menu actions
 * a user works with. Each verb hands a lambda to inManager, which opens the manager with the main
 * window's command, runs the lambda inside it, closes it and reports the outcome. The lambda
 * selects the type and, where needed, the template, then triggers the action; it returns an empty
 * string for success or the reason for failure. The manager's two dialog hooks are set just before
 * an action and cleared right after it, because they refer to the step's own arguments.
 */
#include "client/search/ReportManagerScriptSteps.h"

#include <QAction>
#include <QDialog>

#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzScriptSteps.h"
#include "client/search/ReportManager.h"
#include "client/search/SetReport.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

const QString kReportManagerScriptStepsModule = QStringLiteral("search");

// Selects the type (its name or caption) and loads its templates at once;
// then the template NAME when given. Empty when found, otherwise why not.
QString selectTemplate(TReportManagerForm &w, const QString &type, const QString &name)
{
    KzDataSet &types = w.ReportTypeDataSet;
    bool found = false;
    // The break leaves the cursor on the matching row, so the type that was found is the current
    // one when its templates are loaded below.
    for (types.First(); !types.Eof(); types.Next()) {
        const QString typeName = kzFieldText(types, QStringLiteral("ReportType_Name"));
        if (typeName == type || TReportManagerForm::TypeCaption(typeName) == type) {
            found = true;
            break;
        }
    }
    if (!found)
        return QStringLiteral("no report type %1").arg(type);
    // Called directly instead of waiting for the timer to fire: ReportDataSet must hold this
    // type's templates before Locate searches it.
    w.Timer1Timer();
    if (name.isEmpty())
        return QString();
    if (!w.ReportDataSet.Locate(QStringLiteral("Report_Name"), name))
        return QStringLiteral("no template %1").arg(name);
    return QString();
}

// The manager's command with `act` inside the manager; the messages the program showed
// meanwhile are the step's failure.
void inManager(KzScriptRun &run, const QString &verb, const std::function<QString(TReportManagerForm &)> &act,
               const QString &okDetail = QString())
{
    if (!run.waitForMainWindow())
        return;
    QAction command;
    QObject::connect(&command, &QAction::triggered,
                     [] { KzMainWindowServices::ClickCommand(KzMainWindowServices::ReportManagerCommand); });
    // Emptied first, so that a message left by an earlier step is not counted as this one's
    // failure.
    run.messages().clear();
    QString problem;
    const QString why =
        KzScriptActions::runInDialog(run, &command, QStringLiteral("ReportManagerForm"), [&](QDialog &dialog) {
            auto *w = qobject_cast<TReportManagerForm *>(&dialog);
            problem = w ? act(*w) : QStringLiteral("no report manager");
            // OK is pressed even when the action failed, so the modal window never stays open
            // behind the step. Nothing more is saved by it, since the manager writes its changes
            // at once.
            return KzScriptActions::press(dialog, QStringLiteral("Button_OK"));
        });
    // The lambda's own reason comes first, then a reason from running the dialog, and the
    // program's messages only when both are empty.
    QString failed = problem.isEmpty() ? why : problem;
    if (failed.isEmpty() && !run.messages().isEmpty())
        failed = run.messages().join(QStringLiteral(" / "));
    run.finishStep(okDetail.isEmpty() || !failed.isEmpty() ? KzScriptActions::outcome(verb, failed)
                                                           : KzScriptActions::outcomeWith(verb, failed, okDetail));
}

// report-add TYPE NAME ROWS: a template added from the type's first one.
void reportAdd(KzScriptRun &run, const QStringList &args)
{
    inManager(run, QStringLiteral("report-add"), [&](TReportManagerForm &w) {
        QString why = selectTemplate(w, args.at(0), QString());
        if (!why.isEmpty())
            return why;
        // Tested before the trigger, so that the step ends with a reason instead of passing
        // without a new template.
        if (!w.Menu_AddReport->isEnabled())
            return QStringLiteral("the type has no template to add from");
        // For "report-add T Monthly 5" this types Monthly into KzEdit1 and 5 into KzEdit2 and
        // presses bn_OK, in place of a user.
        w.OnSetReportDialog = [&](TSetReportForm &d) {
            d.KzEdit1->setText(args.at(1));
            d.KzEdit2->setText(args.at(2));
            d.bn_OK->click();
        };
        w.Menu_AddReport->trigger();
        w.OnSetReportDialog = nullptr;
        return QString();
    });
}

// report-delete TYPE NAME: deleted, the question answered Yes.
void reportDelete(KzScriptRun &run, const QStringList &args)
{
    run.answerQuestionsYes(true);
    inManager(run, QStringLiteral("report-delete"), [&](TReportManagerForm &w) {
        const QString why = selectTemplate(w, args.at(0), args.at(1));
        if (why.isEmpty())
            w.Menu_DeleteReport->trigger();
        return why;
    });
    // Reset for the steps that follow. The returns inside the lambda only leave the lambda, so
    // this line is reached when the template was not found too.
    run.answerQuestionsYes(false);
}

// report-saveas TYPE NAME FILE: the template written to FILE.kzr.
void reportSaveAs(KzScriptRun &run, const QStringList &args)
{
    inManager(
        run, QStringLiteral("report-saveas"),
        [&](TReportManagerForm &w) {
            const QString why = selectTemplate(w, args.at(0), args.at(1));
            if (!why.isEmpty())
                return why;
            // The hook answers with FILE as it was given, and the success detail adds the
            // extension: FILE "out" is reported as "out.kzr".
            w.ChooseSaveFile = [&] { return args.at(2); };
            w.Menu_SaveAs->trigger();
            w.ChooseSaveFile = nullptr;
            return QString();
        },
        args.at(2) + QStringLiteral(".kzr"));
}

} // namespace

// The handlers read args.at(0) up to args.at(2) without checking the count, so fewest and most
// must agree with the highest index each verb uses.
void kzAddReportManagerScriptSteps(KzScriptSteps &steps)
{
    // clang-format off
    steps.add({.verb = QStringLiteral("report-add"), .fewest = 3, .most = 3,
               .usage = QStringLiteral("report-add TYPE NAME ROWS"), .module = kReportManagerScriptStepsModule,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { reportAdd(run, args); }});
    steps.add({.verb = QStringLiteral("report-delete"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("report-delete TYPE NAME"), .module = kReportManagerScriptStepsModule,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { reportDelete(run, args); }});
    steps.add({.verb = QStringLiteral("report-saveas"), .fewest = 3, .most = 3,
               .usage = QStringLiteral("report-saveas TYPE NAME FILE"), .module = kReportManagerScriptStepsModule,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { reportSaveAs(run, args); }});
    // clang-format on
}

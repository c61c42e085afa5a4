#include "ExampleScriptSteps.h"

#include "ExampleNotes.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzScriptSteps.h"

namespace {

// example-new: opens the notes window (no main-window command opens a new
// module's window) or takes the open one, adds a note as the command does,
// and prints the notes now held.
void stepExampleNew(KzScriptRun &run, const QStringList &, const QString &)
{
    if (!run.waitForMainWindow())
        return;
    auto *window = dynamic_cast<TExampleNotesForm *>(run.findWindow(QStringLiteral("ExampleNotesForm")));
    if (!window)
        window =
            dynamic_cast<TExampleNotesForm *>(KzMainWindowServices::OpenWindow(QStringLiteral("TExampleNotesForm")));
    if (!window)
        return run.retryLater(QStringLiteral("no notes window"));
    QString why;
    run.messages().clear();
    QAction *command =
        KzScriptActions::gridCommand(run, window->DM->ListGrid, QStringLiteral("NewNote"), window->DM, &why);
    if (command)
        command->trigger();
    // A failure the command showed was only recorded: it is the step's.
    if (why.isEmpty())
        why = KzScriptActions::messagesOr(run, QString());
    run.finishStep(KzScriptActions::outcomeWith(QStringLiteral("example-new"), why,
                                                QString::number(window->DM->Notes.RecordCount())));
}

} // namespace

void kzAddExampleScriptSteps(KzScriptSteps &steps)
{
    steps.add({.verb = QStringLiteral("example-new"),
               .fewest = 0,
               .most = 0,
               .usage = QStringLiteral("example-new"),
               .module = QStringLiteral("example"),
               .handler = stepExampleNew});
}

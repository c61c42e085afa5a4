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

// example-retitle TITLE: the current note's edit dialog, opened by its
// command as a user opens it, with the words of the line as the new title
// typed in and OK pressed; prints the title the list now shows.
void stepExampleRetitle(KzScriptRun &run, const QStringList &, const QString &title)
{
    if (!run.waitForMainWindow())
        return;
    auto *window = dynamic_cast<TExampleNotesForm *>(run.findWindow(QStringLiteral("ExampleNotesForm")));
    if (!window)
        return run.retryLater(QStringLiteral("no notes window"));
    QString why;
    run.messages().clear();
    if (QAction *command =
            KzScriptActions::gridCommand(run, window->DM->ListGrid, QStringLiteral("EditNote"), window->DM, &why))
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("ExampleNoteEditForm"),
                                           KzScriptActions::typeAndConfirm(QStringLiteral("Edit_Title"), title));
    if (why.isEmpty())
        why = KzScriptActions::messagesOr(run, QString());
    run.finishStep(
        KzScriptActions::outcomeWith(QStringLiteral("example-retitle"), why,
                                     window->DM->Notes.FieldByName(QStringLiteral("Note_Title")).AsString()));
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
    steps.add({.verb = QStringLiteral("example-retitle"),
               .fewest = 1,
               .most = -1, // the rest of the line is the title, blanks and all
               .usage = QStringLiteral("example-retitle TITLE"),
               .module = QStringLiteral("example"),
               .handler = stepExampleRetitle});
}

// The steps a script takes in the supplier window. Each acts as a user
// would: through the window's commands, reached by their component names,
// and through the dialogs the commands open.
#include "client/partners/PartnersScriptSteps.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

#include "client/core/DM_Client.h"
#include "client/kit/KzPartySteps.h"
#include "client/kit/KzScriptSteps.h"
#include "client/partners/BatchUpdateFieldValue.h"
#include "client/partners/ProvideManager.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

using namespace KzScriptActions;

// The open supplier window, or null after failing the run or asking for the
// step again (waiting for the main window).
TProvideManagerForm *supplierWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    auto *window = dynamic_cast<TProvideManagerForm *>(run.findWindow(QStringLiteral("ProvideManagerForm")));
    if (!window)
        run.fail(QStringLiteral("the supplier window is not open"));
    return window;
}

void stepSupplierAdd(KzScriptRun &run, const QString &name)
{
    TProvideManagerForm *window = supplierWindow(run);
    if (!window)
        return;
    QString why;
    QAction *command = gridCommand(run, window->KzGrid1, QStringLiteral("NewProvide"), window->DM, &why);
    if (command)
        why = runInDialog(run, command, QStringLiteral("ProvideEditForm"), [&name](QDialog &dialog) {
            const QString problem = typeInto(dialog, QStringLiteral("Edit_Provide_Name"), name);
            return problem.isEmpty() ? press(dialog, QStringLiteral("KzButton1")) : problem;
        });
    const KzDataSet &rows = window->DM->ProvideDataSet;
    if (why.isEmpty() && kzFieldText(rows, QStringLiteral("Provide_Name")) != name.trimmed())
        why = QStringLiteral("the new supplier is not the list's current row");
    // The new supplier's number follows "ok ".
    run.finishStep(
        outcomeWith(QStringLiteral("supplier-add"), why, kzFieldText(rows, QStringLiteral("Provide_SerialNO"))));
}

// In the batch update dialog: the column whose field or caption is FIELD,
// replace all, the value, OK (its question answered Yes).
void stepBatchSet(KzScriptRun &run, const QStringList &args)
{
    TProvideManagerForm *window = supplierWindow(run);
    if (!window)
        return;
    const QString field = args.value(0);
    const QString value = args.value(1);
    QString why;
    int changed = 0;
    QAction *command = gridCommand(run, window->KzGrid1, QStringLiteral("BatchEdit"), window->DM, &why);
    if (command) {
        run.answerQuestionsYes(true);
        run.messages().clear();
        why = runInDialog(run, command, QStringLiteral("BatchUpdateFieldValueForm"), [&](QDialog &dialog) {
            auto *form = qobject_cast<TBatchUpdateFieldValueForm *>(&dialog);
            if (!form)
                return QStringLiteral("no batch update dialog");
            int index = form->cb_FieldName->findData(field);
            if (index < 0)
                index = form->cb_FieldName->findText(field);
            if (index <= 0)
                return QStringLiteral("no column ") + field;
            form->cb_FieldName->setCurrentIndex(index);
            form->cb_ReplaceAll->setChecked(true);
            const QString problem = typeInto(dialog, QStringLiteral("ed_FieldValue"), value);
            if (!problem.isEmpty())
                return problem;
            const QString pressed = press(dialog, QStringLiteral("bn_OK"));
            changed = form->ChangedRows;
            return pressed;
        });
        run.answerQuestionsYes(false);
        if (why.isEmpty() && !run.messages().isEmpty())
            why = run.messages().join(QLatin1Char(' '));
    }
    run.finishStep(why.isEmpty() ? QStringLiteral("script: batch-set ok %1 rows").arg(changed)
                                 : outcome(QStringLiteral("batch-set"), why));
}

void stepSupplierDelete(KzScriptRun &run)
{
    TProvideManagerForm *window = supplierWindow(run);
    if (!window)
        return;
    const QString id = window->DM->CurrentPartyID();
    QString why;
    if (id.isEmpty())
        why = QStringLiteral("no current supplier");
    QAction *command =
        why.isEmpty() ? gridCommand(run, window->KzGrid1, QStringLiteral("DeleteProvide"), window->DM, &why) : nullptr;
    if (command) {
        // The question "delete?" is answered Yes; every other one No.
        run.answerQuestionsYes(true);
        run.messages().clear();
        command->trigger();
        run.answerQuestionsYes(false);
        if (!run.messages().isEmpty())
            why = run.messages().join(QLatin1Char(' '));
        else if (rowWith(window->KzGrid1, QStringLiteral("Provide_ID"), id) >= 0)
            why = QStringLiteral("the supplier is still listed");
    }
    run.finishStep(outcome(QStringLiteral("supplier-delete"), why));
}

} // namespace

void kzAddPartnersScriptSteps(KzScriptSteps &steps)
{
    const QString module = QStringLiteral("partners");
    kzPartyWindows().add({.Window = QStringLiteral("ProvideManagerForm"),
                          .ListGrid = QStringLiteral("KzGrid1"),
                          .KeywordBox = QStringLiteral("SearchEdit"),
                          .SearchButton = QStringLiteral("SearchButton"),
                          .Tree = QStringLiteral("KzTreeView1"),
                          .Tabs = QStringLiteral("DetailTabs"),
                          .DataModule = QStringLiteral("ProvideManagerDMForm"),
                          .DetailTimer = QStringLiteral("Timer1")});
    steps.add({QStringLiteral("supplier-add"), 1, -1, QStringLiteral("supplier-add NAME"), module,
               [](KzScriptRun &run, const QStringList &, const QString &rest) { stepSupplierAdd(run, rest); }});
    steps.add({QStringLiteral("batch-set"), 2, 2, QStringLiteral("batch-set FIELD VALUE"), module,
               [](KzScriptRun &run, const QStringList &args, const QString &) { stepBatchSet(run, args); }});
    steps.add({QStringLiteral("supplier-delete"), 0, 0, QStringLiteral("supplier-delete"), module,
               [](KzScriptRun &run, const QStringList &, const QString &) { stepSupplierDelete(run); }});
}

// The office module's verbs: they act in the open document window as a user
// would (a click on a folder, the menu's commands, the dialogs answered).
#include "client/office/OfficeScriptSteps.h"

#include <QTreeWidget>

#include "client/kit/KzScriptSteps.h"
#include "client/office/DocumentManagerTemplate.h"
#include "common/types/KzError.h"

namespace {

const QString kModule = QStringLiteral("office");

// The open document window's tree and list; null (the step tried again
// later) until the main window and the document window are there.
TDocumentManagerTemplateForm *documentWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    QWidget *window = run.findWindow(QStringLiteral("DocumentManagerForm"));
    auto *form = window ? window->findChild<TDocumentManagerTemplateForm *>() : nullptr;
    if (!form) {
        run.retryLater(QStringLiteral("the document window is not open"));
        return nullptr;
    }
    form->FormActivate();
    return form;
}

// The last message shown since the step began, or the error's text.
QString failure(KzScriptRun &run, const QString &fallback)
{
    return run.messages().isEmpty() ? fallback : run.messages().last();
}

template <typename Act>
QString attempt(KzScriptRun &run, Act act)
{
    run.messages().clear();
    try {
        if (act())
            return QString();
        return failure(run, QStringLiteral("refused"));
    } catch (const KzError &e) {
        return e.message();
    }
}

} // namespace

void kzAddOfficeScriptSteps(KzScriptSteps &steps)
{
    using namespace KzScriptActions;
    steps.add({QStringLiteral("folder-select"), 1, -1, QStringLiteral("folder-select CAPTION"), kModule,
               [](KzScriptRun &run, const QStringList &, const QString &rest) {
                   TDocumentManagerTemplateForm *form = documentWindow(run);
                   if (!form)
                       return;
                   TFolderNode *node = form->DM->findNode(rest.trimmed());
                   if (!node) {
                       run.finishStep(outcome(QStringLiteral("folder-select"), QStringLiteral("no such folder")));
                       return;
                   }
                   form->selectNode(node);
                   run.finishStep(rows(QStringLiteral("folder-select"), form->ListView1->topLevelItemCount()));
               }});
    steps.add({QStringLiteral("folder-add"), 1, -1, QStringLiteral("folder-add NAME"), kModule,
               [](KzScriptRun &run, const QStringList &, const QString &rest) {
                   TDocumentManagerTemplateForm *form = documentWindow(run);
                   if (!form)
                       return;
                   TFolderNode *parent = form->DM->selectedNode();
                   if (!parent || parent->attr.FolderType == TFolderType::ftRoot)
                       parent = form->DM->branchNode(TFolderType::ftMy);
                   const QString why = attempt(run, [&] { return form->DM->SaveNewFolder(parent, rest); });
                   run.finishStep(outcome(QStringLiteral("folder-add"), why));
               }});
    steps.add({QStringLiteral("file-import"), 1, -1, QStringLiteral("file-import PATH"), kModule,
               [](KzScriptRun &run, const QStringList &, const QString &rest) {
                   TDocumentManagerTemplateForm *form = documentWindow(run);
                   if (!form)
                       return;
                   TFolderNode *folder = form->DM->selectedNode();
                   run.answerQuestionsYes(true);
                   const QString why = attempt(run, [&] {
                       return folder && folder->isFolder() && !form->DM->ImportFile(folder, rest.trimmed()).isEmpty();
                   });
                   run.answerQuestionsYes(false);
                   run.finishStep(outcome(QStringLiteral("file-import"), why));
               }});
    steps.add({QStringLiteral("file-open"), 1, -1, QStringLiteral("file-open NAME"), kModule,
               [](KzScriptRun &run, const QStringList &, const QString &rest) {
                   TDocumentManagerTemplateForm *form = documentWindow(run);
                   if (!form)
                       return;
                   const QList<QTreeWidgetItem *> items =
                       form->ListView1->findItems(rest.trimmed(), Qt::MatchExactly, dlName);
                   if (items.isEmpty()) {
                       run.finishStep(outcome(QStringLiteral("file-open"), QStringLiteral("no such file")));
                       return;
                   }
                   form->ListView1->setCurrentItem(items.first());
                   const QString why = attempt(run, [&] {
                       form->ListView1DblClick();
                       return true;
                   });
                   run.finishStep(outcome(QStringLiteral("file-open"), why));
               }});
}

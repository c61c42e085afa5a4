// The office module's verbs: they act in the open document window as a user
// would (a click on a folder, the menu's commands, the dialogs answered).
#include "client/office/OfficeScriptSteps.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "client/kit/KzScriptSteps.h"
#include "client/office/DocumentManagerTemplate.h"
#include "client/office/InfoManager.h"
#include "client/office/InfoManagerDM.h"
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

// The open knowledge window; null (the step tried again later) until it is.
TInfoManagerForm *infoWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    auto *form = qobject_cast<TInfoManagerForm *>(run.findWindow(QStringLiteral("InfoManagerForm")));
    if (!form)
        run.retryLater(QStringLiteral("the knowledge window is not open"));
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
    steps.add({QStringLiteral("info-category"), 1, -1, QStringLiteral("info-category NAME"), kModule,
               [](KzScriptRun &run, const QStringList &, const QString &rest) {
                   TInfoManagerForm *form = infoWindow(run);
                   if (!form)
                       return;
                   const QString why = attempt(run, [&] {
                       QTemporaryDir scratch;
                       const QString page = scratch.filePath(QStringLiteral("Info.htm"));
                       QFile f(page);
                       f.open(QIODevice::WriteOnly);
                       f.write(TInfoManagerDMForm::NewItemPage().toUtf8());
                       f.close();
                       return !form->AddItem(TInfoManagerDMForm::kFolderKind, rest.trimmed(), page).isEmpty();
                   });
                   run.finishStep(outcome(QStringLiteral("info-category"), why));
               }});
    steps.add({QStringLiteral("info-article"), 2, 2, QStringLiteral("info-article TITLE FILE"), kModule,
               [](KzScriptRun &run, const QStringList &args, const QString &) {
                   TInfoManagerForm *form = infoWindow(run);
                   if (!form)
                       return;
                   const QString why = attempt(run, [&] {
                       return !form->AddItem(TInfoManagerDMForm::kArticleKind, args.at(0), args.at(1)).isEmpty();
                   });
                   run.finishStep(outcome(QStringLiteral("info-article"), why));
               }});
    steps.add({QStringLiteral("info-view"), 1, -1, QStringLiteral("info-view TITLE"), kModule,
               [](KzScriptRun &run, const QStringList &, const QString &rest) {
                   TInfoManagerForm *form = infoWindow(run);
                   if (!form)
                       return;
                   QTreeWidgetItem *node = form->findNode(rest.trimmed());
                   if (!node) {
                       run.finishStep(outcome(QStringLiteral("info-view"), QStringLiteral("no such item")));
                       return;
                   }
                   int attachments = 0;
                   const QString why = attempt(run, [&] {
                       const QSignalBlocker quiet(form->KzTreeView1);
                       form->KzTreeView1->setCurrentItem(node);
                       attachments = form->ViewInfo(node);
                       return true;
                   });
                   run.finishStep(why.isEmpty() ? QStringLiteral("script: info-view -> %1 attachments").arg(attachments)
                                                : outcome(QStringLiteral("info-view"), why));
               }});
    steps.add({QStringLiteral("info-find"), 0, -1, QStringLiteral("info-find TEXT"), kModule,
               [](KzScriptRun &run, const QStringList &, const QString &rest) {
                   TInfoManagerForm *form = infoWindow(run);
                   if (!form)
                       return;
                   form->KzEdit3->setText(rest);
                   const QString why = attempt(run, [&] {
                       form->bn_SearchClick();
                       return true;
                   });
                   run.finishStep(why.isEmpty()
                                      ? rows(QStringLiteral("info-find"), form->DM->FolderDataSet.RecordCount())
                                      : outcome(QStringLiteral("info-find"), why));
               }});
}

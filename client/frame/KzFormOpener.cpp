/*
 * Turns a class name into a form and shows it. make() asks the form registry first and falls back
 * to a placeholder of the wanted kind. openWindow() looks for an open window by component name
 * before it makes one, while runDialog() makes a new form on each call. Both report through tell()
 * to one process-wide listener, the dialog before its exec() blocks, so that a listener can act on
 * it while it is open; createWindow() reports nothing.
 */
#include "client/frame/KzFormOpener.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzModuleForms.h"
#include "client/frame/KzPlaceholderForms.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/TRootForm.h"

namespace {

KzFormOpener::Listener g_listener;

void tell(const QString &className, const KzFormOpener::Opened &opened, bool dialog)
{
    if (g_listener)
        g_listener(className, opened, dialog);
}

QWidget *make(const QString &className, QWidget *owner, bool dialog, bool *placeholder)
{
    if (const KzFormEntry *entry = kzFormRegistry().find(className)) {
        *placeholder = false;
        QWidget *form = entry->create(owner);
        // Completes a TRootForm whose factory has not run its second construction step, and leaves
        // one that already reports Created() alone, so that the step is not run twice.
        if (auto *root = qobject_cast<TRootForm *>(form); root && !root->Created())
            root->AfterConstruction();
        return form;
    }
    *placeholder = true;
    if (dialog)
        return CreateForm<KzPlaceholderDialog>(className, owner);
    return CreateForm<KzPlaceholderWindow>(className, owner);
}

} // namespace

QWidget *KzFormOpener::findWindow(const QString &componentName)
{
    if (QMdiArea *area = kzFormHost().mdiArea) {
        for (QMdiSubWindow *sub : area->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == componentName)
                return sub->widget();
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == componentName && !qobject_cast<QMdiSubWindow *>(w))
            return w;
    return nullptr;
}

void KzFormOpener::bringForward(QWidget *window)
{
    if (!window)
        return;
    // Inside the MDI area the sub-window is maximised and activated, not the form, which is only
    // its content.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        sub->showMaximized();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        window->show();
        return;
    }
    window->showMaximized();
    window->raise();
    window->activateWindow();
}

KzFormOpener::Opened KzFormOpener::createWindow(const QString &className, QWidget *owner)
{
    Opened opened;
    opened.form = make(className, owner, false, &opened.placeholder);
    return opened;
}

KzFormOpener::Opened KzFormOpener::openWindow(const QString &className, QWidget *owner)
{
    Opened opened;
    if (QWidget *open = findWindow(kzComponentName(className))) {
        opened.form = open;
        opened.existed = true;
        opened.placeholder = qobject_cast<KzPlaceholderWindow *>(open) != nullptr;
        bringForward(open);
        tell(className, opened, false);
        return opened;
    }
    opened = createWindow(className, owner);
    // A form that became visible while it was made is not brought forward again.
    if (opened.form && !opened.form->isVisible())
        bringForward(opened.form);
    tell(className, opened, false);
    return opened;
}

KzFormOpener::Opened KzFormOpener::runDialog(const QString &className, QWidget *owner,
                                             const std::function<void(QWidget *)> &setup,
                                             const std::function<void(QWidget *)> &after)
{
    Opened opened;
    opened.form = make(className, owner, true, &opened.placeholder);
    QWidget *form = opened.form;
    if (!form)
        return opened;
    if (setup)
        setup(form);
    tell(className, opened, true);
    if (auto *dialog = qobject_cast<QDialog *>(form))
        dialog->exec();
    // opened.form is a QPointer: it turns null if the form was deleted during exec(), and `after`
    // is then skipped instead of getting a dangling pointer.
    if (after && opened.form)
        after(form);
    kzFreeForm(opened.form);
    return opened;
}

void KzFormOpener::setListener(Listener listener)
{
    g_listener = std::move(listener);
}

void KzFormOpener::notify(const QString &className, const Opened &opened, bool dialog)
{
    tell(className, opened, dialog);
}

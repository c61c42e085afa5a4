#include "client/widgets/KzCopyGuard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "client/widgets/KzFormHost.h"

namespace {

const char *const kGuardedProperty = "kzCopyGuarded";

bool copiesOut(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut);
}

} // namespace

KzCopyGuard::KzCopyGuard(QObject *parent) : QObject(parent)
{
}

KzCopyGuard *KzCopyGuard::instance()
{
    // Lives as long as the application, so that guarded editors never point
    // at a dead filter.
    static KzCopyGuard *guard = new KzCopyGuard(QCoreApplication::instance());
    return guard;
}

bool KzCopyGuard::active()
{
    const KzFormHost &host = kzFormHost();
    return host.servicesPresent && !host.canCopy;
}

bool KzCopyGuard::isEditor(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return false;
}

void KzCopyGuard::install(QWidget *editor)
{
    if (!editor || isInstalled(editor))
        return;
    editor->setProperty(kGuardedProperty, true);
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    editor->installEventFilter(instance());
    // Memo editors receive their context menu on the viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(editor)) {
        area->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
        area->viewport()->installEventFilter(instance());
    }
    // Composite editors (editable combos, date and spin boxes, button edits of
    // grid cells) type into a line edit of their own.
    for (QWidget *child : editor->findChildren<QWidget *>()) {
        if (isEditor(child))
            install(child);
    }
}

void KzCopyGuard::installIfActive(QWidget *editor)
{
    if (active())
        install(editor);
}

bool KzCopyGuard::isInstalled(const QWidget *editor)
{
    return editor && editor->property(kGuardedProperty).toBool();
}

bool KzCopyGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        if (copiesOut(static_cast<QKeyEvent *>(event))) {
            // Accepting the override keeps window shortcuts from seeing the
            // key; eating the press keeps the editor from copying.
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
        break;
    case QEvent::ContextMenu: event->accept(); return true;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

#include "client/widgets/KzCommitBeforeClick.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>

#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFieldBinding.h"

namespace {

class KzCommitBeforeClickRule : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Shortcut:
            // An ambiguous key only moves the focus; nothing runs yet.
            if (static_cast<QShortcutEvent *>(event)->isAmbiguous())
                return false;
            if (auto *button = qobject_cast<QAbstractButton *>(watched))
                return !kzCommitFocusedEditor(button);
            if (qobject_cast<QAction *>(watched))
                return !kzCommitFocusedEditor(nullptr);
            return false;
        case QEvent::MouseButtonPress:
            if (auto *button = qobject_cast<QAbstractButton *>(watched);
                button && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                return !kzCommitFocusedEditor(button);
            return false;
        default: return false;
        }
    }
};

} // namespace

bool kzCommitFocusedEditor(QWidget *target)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus == target || (target && focus->window() != target->window()))
        return true;
    if (auto *date = qobject_cast<TKzDateEdit *>(focus))
        return date->commit();
    // Other editors write as they are typed in; only a half-typed number or
    // an amount with too many decimals waits for the editor to be left.
    return KzFieldBinding::commitEditor(focus);
}

void kzInstallCommitBeforeClick()
{
    static QPointer<KzCommitBeforeClickRule> rule;
    if (rule || !qApp)
        return;
    rule = new KzCommitBeforeClickRule(qApp);
    qApp->installEventFilter(rule);
}

/*
 * Helpers for windows and edit dialogs: finding a window by name, icons, read-only switching and
 * keyboard order. The keyboard part rests on kzTabOrderByGrid, which sorts and chains a grid's
 * focusable widgets; pageOrder joins the grids of one page for the two functions that work on tab
 * pages. Both read the grid positions as they are at the call, so the pages must be laid out
 * before.
 */
#include "client/widgets/KzFormUtils.h"

#include "common/util/KzFileUtils.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

// Hidden top-level windows count as well. An empty name is refused because it would match any
// unnamed window.
bool FormExists(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows)
        if (w->objectName() == name)
            return true;
    return false;
}

QIcon fileTypeIcon(const QString &fileName)
{
    static const QIcon fallback = QFileIconProvider().icon(QFileIconProvider::File);
    return QIcon::fromTheme(GetFileIconIndex(fileName), fallback);
}

void AttachSystemImageLists(QAbstractItemView *view)
{
    if (!view)
        return;
    const QStyle *style = view->style();
    const auto *list = qobject_cast<QListView *>(view);
    const bool large = list && list->viewMode() == QListView::IconMode;
    const int extent = style->pixelMetric(large ? QStyle::PM_LargeIconSize : QStyle::PM_SmallIconSize, nullptr, view);
    view->setIconSize(QSize(extent, extent));
}

bool kzEditorReadOnly(const QWidget *editor)
{
    // A disabled editor counts as read-only whatever its kind. The kinds tested below are those
    // kzSetEditorReadOnly switches by property; it disables all others, which this test then
    // catches, so the two lists must stay alike.
    if (!editor->isEnabled())
        return true;
    if (auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->isReadOnly();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->isReadOnly();
    if (auto *date = qobject_cast<const QAbstractSpinBox *>(editor))
        return date->isReadOnly();
    return false;
}

void kzSetEditorReadOnly(QWidget *editor, bool readOnly)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setReadOnly(readOnly);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        memo->setReadOnly(readOnly);
    else if (auto *date = qobject_cast<QAbstractSpinBox *>(editor))
        date->setReadOnly(readOnly);
    else
        editor->setEnabled(!readOnly);
}

QList<QWidget *> kzTabOrderByGrid(QGridLayout *grid)
{
    struct Placed
    {
        int row;
        int column;
        QWidget *widget;
    };
    QList<Placed> placed;
    for (int i = 0; i < grid->count(); ++i) {
        QWidget *w = grid->itemAt(i)->widget();
        // Spacers and nested layouts have no widget, and plain labels take no focus, so they stay
        // out of the order.
        if (!w || w->focusPolicy() == Qt::NoFocus)
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        placed.append({row, column, w});
    }
    // Cells (1,0), (0,2), (0,0) come out as (0,0), (0,2), (1,0); widgets sharing a cell keep the
    // order they were added in.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    QList<QWidget *> order;
    for (const Placed &p : placed)
        order.append(p.widget);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return order;
}

bool kzFocusFirstEditable(const QList<QWidget *> &editors)
{
    for (QWidget *w : editors) {
        // Visibility is asked relative to the window, so this also works before the window is
        // first shown, while boxes on a hidden page are still skipped.
        if (!w->isVisibleTo(w->window()) || kzEditorReadOnly(w))
            continue;
        w->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

namespace {
class EnterPresses : public QObject
{
public:
    EnterPresses(QWidget *editor, QAbstractButton *button) : QObject(editor), m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && m_button) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Enter on the number pad carries the keypad modifier, which is masked out; Ctrl+Enter
            // or Shift+Enter goes on to the editor.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_button->isEnabled()) {
                m_button->click();
                // The key is used up here, so neither the editor nor a default button of the
                // dialog acts on it as well.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAbstractButton> m_button;
};
} // namespace

void kzEnterPresses(QWidget *editor, QAbstractButton *button)
{
    editor->installEventFilter(new EnterPresses(editor, button));
}

namespace {
QList<QWidget *> pageOrder(QWidget *page)
{
    QList<QWidget *> order;
    if (!page)
        return order;
    // Each grid is chained only within itself.
    for (QGridLayout *grid : page->findChildren<QGridLayout *>())
        order += kzTabOrderByGrid(grid);
    return order;
}
} // namespace

void kzArrangePageKeys(QTabWidget *pages, QAbstractButton *ok)
{
    for (int i = 0; i < pages->count(); ++i) {
        const QList<QWidget *> order = pageOrder(pages->widget(i));
        // Only a line edit that ends its page gets the filter; a memo there keeps Enter for new
        // lines.
        if (!order.isEmpty() && qobject_cast<QLineEdit *>(order.last()))
            kzEnterPresses(order.last(), ok);
    }
}

bool kzFocusFirstEditable(QTabWidget *pages)
{
    // Without a current page the order is empty and the result is false.
    return kzFocusFirstEditable(pageOrder(pages->currentWidget()));
}

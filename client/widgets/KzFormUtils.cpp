#include "client/widgets/KzFormUtils.h"

#include "common/util/KzFileUtils.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStyle>
#include <QWidget>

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

QIcon FileTypeIcon(const QString &fileName)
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

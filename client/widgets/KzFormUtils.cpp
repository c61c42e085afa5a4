#include "client/widgets/KzFormUtils.h"

#include "common/util/KzFileUtils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileIconProvider>
#include <QListView>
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

#include "client/kit/KzDetailTabPages.h"

#include <exception>

#include "client/core/KzClientMessages.h"
#include "client/widgets/KzGrid.h"

KzDetailTabPages::KzDetailTabPages(QWidget *parent) : QTabWidget(parent)
{
}

TKzGrid *KzDetailTabPages::addRowPage(const QString &name, const QString &captionKey, int image, KzDataSource *source,
                                      const QList<KzColumnRow> &columns, const KzColumnHandlers &handlers,
                                      bool noEditButtons)
{
    const int row = int(m_grids.size());
    TKzGrid *grid = kzAddDetailTabPage(this, name, captionKey, image, source, columns, handlers, noEditButtons);
    connect(grid->view(), &QWidget::customContextMenuRequested, this, [this, grid, row](const QPoint &pos) {
        Q_EMIT gridContextMenuRequested(row, grid->view()->viewport()->mapToGlobal(pos));
    });
    connect(grid, &TKzGrid::doubleClicked, this, [this, row] { Q_EMIT gridDoubleClicked(row); });
    m_grids << grid;
    m_pages << grid->parentWidget();
    return grid;
}

void KzDetailTabPages::followTabSwitch()
{
    m_lastIndex = currentIndex();
    connect(this, &QTabWidget::currentChanged, this, &KzDetailTabPages::onCurrentChanged);
}

TKzGrid *KzDetailTabPages::View(const QString &tabName) const
{
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->objectName() == tabName)
            return m_grids[i];
    return nullptr;
}

QWidget *KzDetailTabPages::Page(const QString &tabName) const
{
    for (QWidget *page : m_pages)
        if (page->objectName() == tabName)
            return page;
    return nullptr;
}

bool KzDetailTabPages::TabShown(const QString &tabName) const
{
    QWidget *page = Page(tabName);
    return page && isTabVisible(indexOf(page));
}

void KzDetailTabPages::showTab(const QString &tabName)
{
    if (QWidget *page = Page(tabName); page && isTabVisible(indexOf(page)))
        setCurrentWidget(page);
}

int KzDetailTabPages::currentRowIndex() const
{
    QWidget *page = currentWidget();
    return page && count() > 0 ? int(m_pages.indexOf(page)) : -1;
}

void KzDetailTabPages::reloadCurrentTab()
{
    if (const int row = currentRowIndex(); row >= 0)
        loadRow(row);
}

void KzDetailTabPages::onCurrentChanged(int index)
{
    if (m_reverting)
        return;
    const int previous = m_lastIndex;
    try {
        // Pending detail rows are posted before another tab shows; a row
        // that does not pass its check keeps the user on its tab.
        postPending();
    } catch (const std::exception &e) {
        m_reverting = true;
        setCurrentIndex(previous);
        m_reverting = false;
        KzClientMessages::showError(QString::fromUtf8(e.what()));
        return;
    }
    m_lastIndex = index;
    const int row = currentRowIndex();
    try {
        if (row >= 0)
            loadRow(row);
    } catch (const std::exception &e) {
        KzClientMessages::showError(QString::fromUtf8(e.what()));
    }
    applyRights();
    Q_EMIT currentTabLoaded(row);
}

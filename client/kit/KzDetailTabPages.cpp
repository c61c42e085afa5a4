/*
 * Runs a strip of tab pages whose grids are built late, and the switch between those tabs.
 * addRowPage files a page, an empty grid slot and a builder under one row index; the page's first
 * show or a gridAt call turns the builder into a grid. followTabSwitch comes after the last page,
 * and from then on a tab change posts pending rows, loads the new tab's rows, applies the rights
 * and emits currentTabLoaded. Rows index m_pages while QTabWidget has its own tab indexes, so the
 * code goes from one to the other through the page widget.
 */
#include "client/kit/KzDetailTabPages.h"

#include <QShowEvent>
#include <QWidget>

#include <exception>
#include <utility>

#include "client/core/KzClientMessages.h"
#include "client/widgets/KzGrid.h"

namespace {

// A tab page whose grid is put on it the first time it shows.
class KzDetailTabPage : public QWidget
{
public:
    KzDetailTabPage(QWidget *parent, std::function<void()> firstShown)
        : QWidget(parent), m_firstShown(std::move(firstShown))
    {
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // The callback is emptied before it runs, so a later show, or one caused by the callback
        // itself, does not run it again.
        if (m_firstShown)
            std::exchange(m_firstShown, {})();
        QWidget::showEvent(event);
    }

private:
    std::function<void()> m_firstShown;
};

} // namespace

KzDetailTabPages::KzDetailTabPages(QWidget *parent) : QTabWidget(parent)
{
}

void KzDetailTabPages::addRowPage(const QString &name, const QString &captionKey, int image,
                                  std::function<TKzGrid *(QWidget *page)> build)
{
    // Taken before the appends below, so it equals the index the page, grid and builder get; the
    // three lists must grow together.
    const int row = int(m_pages.size());
    auto *page = new KzDetailTabPage(this, [this, row] { gridAt(row); });
    kzAddDetailTabPage(this, page, name, captionKey, image);
    m_pages << page;
    m_grids << nullptr;
    m_builders << std::move(build);
}

TKzGrid *KzDetailTabPages::gridAt(int row) const
{
    if (row < 0 || row >= m_grids.size())
        return nullptr;
    if (TKzGrid *grid = m_grids[row])
        return grid;
    return const_cast<KzDetailTabPages *>(this)->buildGrid(row);
}

TKzGrid *KzDetailTabPages::buildGrid(int row)
{
    QWidget *page = m_pages[row];
    // The builder is moved out and can run only once. A second call for the same row would invoke
    // an empty std::function, which throws, so callers go through gridAt, which returns a grid
    // already stored.
    TKzGrid *grid = std::exchange(m_builders[row], {})(page);
    connect(grid->view(), &QWidget::customContextMenuRequested, this, [this, grid, row](const QPoint &pos) {
        Q_EMIT gridContextMenuRequested(row, grid->view()->viewport()->mapToGlobal(pos));
    });
    connect(grid, &TKzGrid::doubleClicked, this, [this, row] { Q_EMIT gridDoubleClicked(row); });
    // Stored before gridBuilt and gridReady, so code they run finds this grid by row or name
    // instead of starting another build.
    m_grids[row] = grid;
    // A page already on screen shows its new grid now, not after the next
    // turn of the event loop.
    if (page->isVisible())
        grid->show();
    gridBuilt(row, grid);
    Q_EMIT gridReady(row, grid);
    return grid;
}

void KzDetailTabPages::followTabSwitch()
{
    // The tab to return to if the first switch is refused. Connecting only now keeps the handler
    // out of the currentChanged that QTabWidget emits when its first page is added.
    m_lastIndex = currentIndex();
    connect(this, &QTabWidget::currentChanged, this, &KzDetailTabPages::onCurrentChanged);
}

int KzDetailTabPages::rowOfName(const QString &tabName) const
{
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->objectName() == tabName)
            return i;
    return -1;
}

TKzGrid *KzDetailTabPages::View(const QString &tabName) const
{
    // An unknown name gives row -1, which gridAt answers with null.
    return gridAt(rowOfName(tabName));
}

TKzGrid *KzDetailTabPages::builtView(const QString &tabName) const
{
    return m_grids.value(rowOfName(tabName));
}

QList<TKzGrid *> KzDetailTabPages::Views() const
{
    QList<TKzGrid *> grids;
    for (int i = 0; i < m_pages.size(); ++i)
        grids << gridAt(i);
    return grids;
}

QList<TKzGrid *> KzDetailTabPages::builtViews() const
{
    QList<TKzGrid *> grids;
    for (TKzGrid *grid : m_grids)
        if (grid)
            grids << grid;
    return grids;
}

QWidget *KzDetailTabPages::Page(const QString &tabName) const
{
    return m_pages.value(rowOfName(tabName));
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
    // Nothing is caught here: a failed load reaches the caller, while onCurrentChanged shows it as
    // a message.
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
        // setCurrentIndex emits currentChanged at once, and the flag makes that nested call
        // return. Going from tab 0 to tab 2 with a failed post, m_lastIndex is still 0, so the
        // strip goes back to 0 without posting or loading again.
        m_reverting = true;
        setCurrentIndex(previous);
        m_reverting = false;
        KzClientMessages::showError(QString::fromUtf8(e.what()));
        return;
    }
    m_lastIndex = index;
    const int row = currentRowIndex();
    // The tab the user turned to shows its grid, also in a window not on
    // screen (a script's or a test's).
    gridAt(row);
    // A failed load is reported but does not undo the switch; the rights and the signal still
    // follow for the new tab.
    try {
        if (row >= 0)
            loadRow(row);
    } catch (const std::exception &e) {
        KzClientMessages::showError(QString::fromUtf8(e.what()));
    }
    applyRights();
    Q_EMIT currentTabLoaded(row);
}

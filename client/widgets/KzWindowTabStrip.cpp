/*
 * Keeps one tab per open window and turns clicks on the tabs into activating or closing that
 * window. Tabs hold guarded pointers to their windows, and lookups go through those pointers,
 * because indexes shift as tabs come and go. The bar reports a change of tab whether the user or
 * the code made it, so the code's own changes run under m_programmatic and only the user's reach
 * chooseTab. Closing only asks the window to close; its tab goes when the window removes it or is
 * destroyed.
 */
#include "client/widgets/KzWindowTabStrip.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include "client/core/DM_Root.h"
#include "client/widgets/KzStandardIcons.h"

// Lets a QVariant, and so a tab's data, carry a guarded pointer that reads as null once its window
// is deleted.
Q_DECLARE_METATYPE(QPointer<QWidget>)

namespace {

// Counts from its first call, so only differences between two readings mean anything.
qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

constexpr qint64 kDoubleReleaseMs = 250;

} // namespace

KzWindowTabStrip::KzWindowTabStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cxTabControl1"));
    m_bar = new QTabBar(this);
    m_bar->setExpanding(false);
    m_bar->setDocumentMode(true);
    m_bar->setElideMode(Qt::ElideRight);
    m_bar->setUsesScrollButtons(true);
    m_bar->installEventFilter(this);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("TabCloseButton"));
    m_close->setIcon(kzStandardIcon(QStyle::SP_TitleBarCloseButton, style()));
    m_close->setAutoRaise(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_bar, 1);
    layout->addWidget(m_close);
    setToolTip(kzUiText(QStringLiteral("MainForm_TabHint")));

    // The index is -1 when the last tab has gone, and there is no window to bring forward then.
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_programmatic && index >= 0)
            chooseTab(index);
    });
    // The guard covers this button only; releases on the bar go straight to closeCurrent.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (closeButtonBlocked && closeButtonBlocked())
            return;
        closeCurrent();
    });
    m_clock = monotonicMs;
    TabTickCount = now();
}

qint64 KzWindowTabStrip::now() const
{
    return m_clock ? m_clock() : monotonicMs();
}

int KzWindowTabStrip::count() const
{
    return m_bar->count();
}

int KzWindowTabStrip::currentIndex() const
{
    return m_bar->currentIndex();
}

QString KzWindowTabStrip::tabText(int index) const
{
    return m_bar->tabText(index);
}

QWidget *KzWindowTabStrip::windowAt(int index) const
{
    if (index < 0 || index >= m_bar->count())
        return nullptr;
    return m_bar->tabData(index).value<QPointer<QWidget>>().data();
}

int KzWindowTabStrip::indexOfWindow(const QWidget *window) const
{
    if (!window)
        return -1;
    for (int i = 0; i < m_bar->count(); ++i) {
        if (windowAt(i) == window)
            return i;
    }
    return -1;
}

int KzWindowTabStrip::addWindowTab(QWidget *window, const QString &caption)
{
    int index = indexOfWindow(window);
    if (index < 0) {
        // The first tab added to an empty bar becomes current at once, before its data is set; the
        // flag keeps that signal away from chooseTab.
        m_programmatic = true;
        index = m_bar->addTab(caption);
        m_bar->setTabData(index, QVariant::fromValue(QPointer<QWidget>(window)));
        m_programmatic = false;
        // A window destroyed without removing its tab still loses it.
        connect(window, &QObject::destroyed, this, [this](QObject *gone) {
            // A widget announces its end before its guarded pointers clear.
            for (int i = m_bar->count() - 1; i >= 0; --i) {
                // The loop runs from the end because removing a tab moves the later ones down by
                // one.
                QWidget *w = windowAt(i);
                if (!w || static_cast<QObject *>(w) == gone) {
                    m_programmatic = true;
                    m_bar->removeTab(i);
                    m_programmatic = false;
                }
            }
        });
    }
    selectTab(index);
    update();
    return index;
}

void KzWindowTabStrip::setTabText(int index, const QString &caption)
{
    m_bar->setTabText(index, caption);
}

void KzWindowTabStrip::selectTab(int index)
{
    m_programmatic = true;
    m_bar->setCurrentIndex(index);
    m_programmatic = false;
}

void KzWindowTabStrip::removeWindowTab(const QWidget *window)
{
    const int index = indexOfWindow(window);
    if (index < 0)
        return;
    // Removing the current tab makes the bar select another one; without the flag that window
    // would be brought forward as if the user had chosen it.
    m_programmatic = true;
    m_bar->removeTab(index);
    m_programmatic = false;
    update();
}

void KzWindowTabStrip::chooseTab(int index)
{
    QWidget *window = windowAt(index);
    if (!window)
        return;
    selectTab(index);
    // A window inside an MDI area is activated through its frame and the area; a top-level window
    // is activated itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        if (sub->isMinimized())
            sub->showMaximized();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        if (window->isMinimized())
            window->showMaximized();
        window->raise();
        window->activateWindow();
    }
    update();
    Q_EMIT windowChosen(window);
}

void KzWindowTabStrip::closeCurrent()
{
    closeWindow(windowAt(currentIndex()));
}

void KzWindowTabStrip::closeWindow(QWidget *window)
{
    if (!window)
        return;
    // An MDI window is closed through its frame, so that no empty frame stays behind.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

// The time is stored for each left release, whether or not it closes anything. After a release at
// 1000 ms, one at 1249 closes the window and one at 1250 does not; releases at 1000, 1200 and 1400
// close twice.
void KzWindowTabStrip::releaseOnBar(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qint64 at = now();
    // The keypad flag is masked out, while Ctrl with Shift or Alt does not count as only Ctrl.
    const bool onlyCtrl = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    const bool second = at - TabTickCount < kDoubleReleaseMs;
    TabTickCount = at;
    if (onlyCtrl || second)
        closeCurrent();
}

// Following a new window first drops the filter on the old one; null stops following and leaves
// the last width fixed. With 191 less, a window 1000 wide gives 809, and one 150 wide gives 0
// instead of a negative width.
void KzWindowTabStrip::followWidth(QWidget *window, int less)
{
    if (m_followed)
        m_followed->removeEventFilter(this);
    m_followed = window;
    m_followLess = less;
    if (window) {
        window->installEventFilter(this);
        setFixedWidth(qMax(0, window->width() - less));
    }
}

bool KzWindowTabStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar && event->type() == QEvent::MouseButtonRelease)
        releaseOnBar(static_cast<QMouseEvent *>(event));
    else if (watched == m_followed && event->type() == QEvent::Resize)
        setFixedWidth(qMax(0, m_followed->width() - m_followLess));
    return QWidget::eventFilter(watched, event);
}

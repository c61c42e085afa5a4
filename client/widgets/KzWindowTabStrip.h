#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QTabBar;
class QToolButton;

// The main window's strip of open windows: one tab per module window, each
// tab carrying its window. Choosing a tab brings its window to the top (a
// minimised one maximised); a left-button release with only Ctrl held, or a
// second release within 250 ms of the previous one, closes the window of the
// current tab; the strip's close button closes it too unless a guard says
// no. The windows add, rename and remove their own tabs (TRootForm).
class KzWindowTabStrip : public QWidget
{
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock; replaceable so that tests can step it.
    using Clock = std::function<qint64()>;

    explicit KzWindowTabStrip(QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_bar; }
    QToolButton *closeButton() const { return m_close; }
    int count() const;
    int currentIndex() const;
    QString tabText(int index) const;
    // The tab's window; null for a bad index or a window already gone.
    QWidget *windowAt(int index) const;
    // The index of the window's tab, -1 when it has none.
    int indexOfWindow(const QWidget *window) const;

    // Adds a tab for the window and selects it; returns its index. A window
    // that already has a tab keeps it.
    int addWindowTab(QWidget *window, const QString &caption);
    void setTabText(int index, const QString &caption);
    // Selects a tab without bringing its window forward (the window is
    // already the active one when it asks).
    void selectTab(int index);
    // Deletes the window's tab, if any, and repaints.
    void removeWindowTab(const QWidget *window);

    // Brings the window of a tab forward: maximised when minimised, on top.
    void chooseTab(int index);
    // Closes the window of the current tab (the window may refuse).
    void closeCurrent();

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Time of the last left-button release on the strip (TabTickCount).
    qint64 TabTickCount = 0;
    // Asked before the close button closes anything; true keeps the window.
    // The main window keeps its customer window this way.
    std::function<bool()> closeButtonBlocked;
    // Keeps the strip as wide as `window` less `less` pixels on every resize.
    void followWidth(QWidget *window, int less = 191);

Q_SIGNALS:
    // A tab was chosen by the user and its window brought forward.
    void windowChosen(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void releaseOnBar(const QMouseEvent *event);
    static void closeWindow(QWidget *window);
    qint64 now() const;

    QTabBar *m_bar = nullptr;
    QToolButton *m_close = nullptr;
    QPointer<QWidget> m_followed;
    int m_followLess = 0;
    bool m_programmatic = false;
    Clock m_clock;
};

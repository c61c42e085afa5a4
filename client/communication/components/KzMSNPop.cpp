/*
 * Shows a notice window and takes it away again. Popup() copies the public texts, fonts, StayTime
 * and ClickHide into the window, places it and starts the clock and the timer; the timer, a press
 * or Close() then leads to hide(), which ends with OnClose. Changes to the copied fields therefore
 * show at the next Popup(), while hide() reads AnimateTime directly. The slides up and down share
 * one animation pointer, so a running slide is stopped before another replaces it.
 */
#include "client/communication/components/KzMSNPop.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWidget>

// The widget behind the notice. It paints itself and turns presses and the timer into calls on its
// owner, which must outlive it.
class TKzMSNPopForm::Window : public QWidget
{
public:
    explicit Window(TKzMSNPopForm *owner)
        : QWidget(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          m_owner(owner)
    {
        setObjectName(QStringLiteral("KzCustomMSNPopForm"));
        // Together with the flag that refuses focus, this leaves the keyboard with the window the
        // user is working in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(kWidth, kHeight);
        lbl_title = new QLabel(this);
        lbl_title->setObjectName(QStringLiteral("lbl_title"));
        lbl_title->setGeometry(10, 5, width() - 30, 18);
        lbl_text = new QLabel(this);
        lbl_text->setObjectName(QStringLiteral("lbl_text"));
        lbl_text->setGeometry(10, 40, width() - 20, height() - 50);
        lbl_text->setAlignment(Qt::AlignCenter);
        lbl_text->setWordWrap(true);
        for (QLabel *label : {lbl_title, lbl_text}) {
            // Presses on the labels must reach mousePressEvent below, which decides by position in
            // the window.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, QColor(0, 0, 128));
            label->setPalette(p);
        }
        // The stay is checked every 100 ms, so the notice may leave slightly late. It is counted
        // from Popup(), so with 2000 ms and a slide of 400 ms it rests for about 1600.
        Timer1.setInterval(100);
        QObject::connect(&Timer1, &QTimer::timeout, this, [this] {
            if (m_shown.elapsed() >= StayTime) {
                Timer1.stop();
                m_owner->hide(false);
            }
        });
    }

    QLabel *lbl_title = nullptr;
    QLabel *lbl_text = nullptr;
    QTimer Timer1;
    QElapsedTimer m_shown;
    int StayTime = 0;
    bool ClickHide = false;
    // Null until the first animated show or hide; a child of the window.
    QPropertyAnimation *slide = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xE8, 0xF0, 0xFB));
        g.setColorAt(1, QColor(0xC4, 0xD8, 0xF2));
        p.fillRect(rect(), g);
        // The same 26 pixels count as the title in mousePressEvent.
        p.fillRect(QRect(0, 0, width(), 26), QColor(0xA9, 0xC4, 0xEB));
        p.setPen(QColor(0x5A, 0x7E, 0xB5));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // The close mark.
        const QRect mark(kCloseLeft, kCloseTop, kCloseRight - kCloseLeft, kCloseBottom - kCloseTop);
        p.setPen(QPen(QColor(0, 0, 128), 2));
        p.drawLine(mark.topLeft() + QPoint(3, 3), mark.bottomRight() - QPoint(3, 3));
        p.drawLine(mark.topRight() + QPoint(-3, 3), mark.bottomLeft() + QPoint(3, -3));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        // Tested before the title, because the close mark lies inside the title band and a press
        // on it would otherwise run OnTitleClick.
        if (event->button() == Qt::LeftButton && at.x() >= kCloseLeft && at.x() <= kCloseRight && at.y() >= kCloseTop
            && at.y() <= kCloseBottom) {
            Timer1.stop();
            m_owner->hide(true);
            return;
        }
        // A press on the title without an OnTitleClick handler falls through to OnClick.
        if (at.y() < 26 && m_owner->OnTitleClick)
            m_owner->OnTitleClick();
        else if (m_owner->OnClick)
            m_owner->OnClick();
        if (ClickHide) {
            Timer1.stop();
            m_owner->hide(false);
        }
    }

private:
    TKzMSNPopForm *m_owner;
};

TKzMSNPopForm::TKzMSNPopForm(QObject *owner) : QObject(owner), m_window(std::make_unique<Window>(this))
{
    TitleFont.setBold(true);
}

// Defined here because the unique_ptr needs the complete Window type to delete it, and the header
// only declares it.
TKzMSNPopForm::~TKzMSNPopForm() = default;

QWidget *TKzMSNPopForm::window() const
{
    return m_window.get();
}

namespace {

QRect workArea()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

} // namespace

void TKzMSNPopForm::Popup()
{
    Window &w = *m_window;
    w.StayTime = StayTime;
    w.ClickHide = ClickHide;
    w.lbl_title->setText(Title);
    w.lbl_title->setFont(TitleFont);
    w.lbl_text->setText(MessageText);
    w.lbl_text->setFont(MessageFont);
    // Runs after the texts are copied but before the position and AnimateTime are read, so a
    // handler can still change where and how this notice appears.
    if (OnShow)
        OnShow();
    QPoint target(PositionX, PositionY);
    if (AutoPosition) {
        const QRect area = workArea();
        // QRect::right() is one less than the true edge, hence the + 1. In a 1280 x 800 area the
        // window goes to x = 1280 - 190 - 18 = 1072 and y = 800 - 120 = 680.
        target = QPoint(area.right() + 1 - w.width() - 18, area.bottom() + 1 - w.height());
    }
    // A slide still running would go on moving the window. Stopping it does not emit finished, so
    // an interrupted slide down does not hide the new notice.
    if (w.slide)
        w.slide->stop();
    if (AnimateTime > 0) {
        // Slides up from the edge below.
        w.move(target.x(), target.y() + w.height());
        w.show();
        w.raise();
        delete w.slide;
        w.slide = new QPropertyAnimation(&w, "pos", &w);
        w.slide->setDuration(AnimateTime);
        w.slide->setStartValue(w.pos());
        w.slide->setEndValue(target);
        w.slide->start();
    } else {
        w.move(target);
        w.show();
        w.raise();
    }
    w.m_shown.start();
    w.Timer1.start();
}

void TKzMSNPopForm::Close()
{
    // Otherwise the timer would call hide() again and OnClose would run a second time.
    m_window->Timer1.stop();
    hide(false);
}

void TKzMSNPopForm::hide(bool quick)
{
    Window &w = *m_window;
    if (w.slide)
        w.slide->stop();
    // Nothing is left to animate when the window is already hidden.
    if (quick || AnimateTime <= 0 || !w.isVisible()) {
        w.hide();
    } else {
        delete w.slide;
        w.slide = new QPropertyAnimation(&w, "pos", &w);
        w.slide->setDuration(AnimateTime);
        w.slide->setStartValue(w.pos());
        w.slide->setEndValue(w.pos() + QPoint(0, w.height()));
        // The window stays visible until the slide has ended; OnClose below is called as it
        // starts.
        QObject::connect(w.slide, &QPropertyAnimation::finished, &w, [&w] { w.hide(); });
        w.slide->start();
    }
    if (OnClose)
        OnClose();
}

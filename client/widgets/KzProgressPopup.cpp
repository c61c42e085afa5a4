/*
 * Shows a message and a bar during work that blocks the event loop, so popup and setPosition paint
 * directly. An application-wide event filter hides the popup when a modal window shows; from then
 * on popup or another show call must bring it back.
 */
#include "client/widgets/KzProgressPopup.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

KzProgressPopup::KzProgressPopup(const QString &text, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("KzProgressPopup"));
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    m_label = new QLabel(text, frame);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_bar = new QProgressBar(frame);
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    setMinimumWidth(320);
    // Any window that shows while the popup is up is seen here first.
    qApp->installEventFilter(this);
}

bool KzProgressPopup::eventFilter(QObject *watched, QEvent *event)
{
    // Does nothing while the popup is hidden. Windows that are not modal leave it up, and the
    // event itself is passed on.
    if (event->type() == QEvent::Show && watched != this && isVisible()) {
        const auto *window = qobject_cast<QWidget *>(watched);
        if (window && window->isWindow() && window->windowModality() != Qt::NonModal)
            hide();
    }
    return QDialog::eventFilter(watched, event);
}

void KzProgressPopup::setText(const QString &text)
{
    m_label->setText(text);
}

QString KzProgressPopup::text() const
{
    return m_label->text();
}

// A negative maximum counts as 0; the percentage text appears only with a real range.
void KzProgressPopup::setRange(int maximum)
{
    m_bar->setRange(0, qMax(0, maximum));
    m_bar->setTextVisible(maximum > 0);
}

void KzProgressPopup::setPosition(int position)
{
    m_bar->setValue(position);
    m_bar->repaint();
}

int KzProgressPopup::position() const
{
    return m_bar->value();
}

void KzProgressPopup::popup()
{
    // The size must be settled before centring, which uses rect().
    adjustSize();
    QRect area;
    if (QWidget *p = parentWidget())
        area = QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // A parent at (100, 100) of 800 by 600 has its centre at (499, 399); a popup of 320 by 100 has
    // (159, 49), so it moves to (340, 350). With neither parent nor screen it is not moved.
    if (area.isValid())
        move(area.center() - rect().center());
    show();
    raise();
    repaint();
}

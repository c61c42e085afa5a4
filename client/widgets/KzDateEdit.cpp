/*
 * Turns typed text or a calendar click into one stored wall-clock value and writes that value back
 * as the box's text. Typing goes through commit and parse, a calendar click through setDate, and
 * both end in setDateTime, which stores the value, redraws the text and signals a change. The text
 * is only a draft until commit takes it; a refused draft is replaced by the stored value. The
 * calendar is built on first opening and then reused.
 */
#include "client/widgets/KzDateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzStandardIcons.h"
#include "common/types/KzWallClock.h"

namespace {

// Slashes count as hyphens, so 2024/3/5 is read as 2024-3-5. The hyphen test has to come before
// the length test, because 2024-3-5 is also eight characters long. Anything else gives an invalid
// date.
QDate parseDate(QString text)
{
    text.replace(u'/', u'-');
    if (text.contains(u'-'))
        return QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    if (text.size() == 8)
        return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return QDate();
}

QTime parseTime(const QString &text)
{
    // A format must match the whole text, so 9:30:15 fails H:mm and is taken by H:mm:ss, and
    // 093015 fails HHmm and is taken by HHmmss.
    for (const char *f : {"H:mm", "H:mm:ss", "HHmm", "HHmmss"}) {
        const QTime t = QTime::fromString(text, QLatin1String(f));
        if (t.isValid())
            return t;
    }
    return QTime();
}

} // namespace

TKzDateEdit::TKzDateEdit(QWidget *parent) : QLineEdit(parent)
{
    QAction *open = addAction(kzStandardIcon(QStyle::SP_ArrowDown, style()), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("CalendarButton"));
    connect(open, &QAction::triggered, this, &TKzDateEdit::showCalendar);
    connect(this, &QLineEdit::editingFinished, this, &TKzDateEdit::commit);
}

// Changes only how the value is written and how typed text is taken; the stored time stays, so
// switching times off and on again loses nothing.
void TKzDateEdit::setShowsTime(bool on)
{
    m_showsTime = on;
    showValue();
}

QString TKzDateEdit::format() const
{
    return m_showsTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd");
}

// Rewrites the text from m_value, discarding any draft. setText does not emit editingFinished, so
// this cannot start another commit.
void TKzDateEdit::showValue()
{
    const QString text = m_value.isValid() ? m_value.toString(format()) : QString();
    if (QLineEdit::text() != text)
        setText(text);
}

// Keeps the time already held: with 2024-03-05 14:20 stored, choosing 10 March gives 2024-03-10
// 14:20. An empty box gets midnight, and an invalid date empties the box.
void TKzDateEdit::setDate(const QDate &date)
{
    setDateTime(date.isValid() ? kzWallClock(date, m_value.isValid() ? m_value.time() : QTime(0, 0)) : QDateTime());
}

void TKzDateEdit::setDateTime(const QDateTime &value)
{
    const QDateTime v = value.isValid() ? kzWallClock(value) : QDateTime();
    const bool changed = v != m_value || v.isValid() != m_value.isValid();
    // The value is stored and shown before the signal, so a handler that reads the box sees the
    // new state. The text is redrawn even when nothing changed, which turns a typed 2024/3/5 into
    // 2024-03-05.
    m_value = v;
    showValue();
    if (changed)
        Q_EMIT dateTimeChanged(m_value);
}

bool TKzDateEdit::parse(const QString &text, QDateTime *value)
{
    // Runs of blanks count as one and outer blanks are dropped, leaving a date and at most one
    // time. A date alone means midnight. The result is made invalid beforehand, so a refusal never
    // leaves an older value in it.
    const QStringList parts = text.simplified().split(u' ', Qt::SkipEmptyParts);
    *value = QDateTime();
    if (parts.isEmpty())
        return true;
    if (parts.size() > 2)
        return false;
    const QDate date = parseDate(parts[0]);
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (parts.size() == 2) {
        time = parseTime(parts[1]);
        if (!time.isValid())
            return false;
    }
    *value = kzWallClock(date, time);
    return true;
}

QString TKzDateEdit::invalidEntryMessage(const QString &refused) const
{
    // A user reads an example date faster than format codes: the box's own
    // date, or today's, written the ways the box takes.
    const QDateTime example = m_value.isValid() ? m_value : kzWallClock(QDate::currentDate(), QTime(9, 30));
    // The texts go in with a single arg call, so a percent sign and digit typed by the user are
    // not taken for a placeholder.
    if (m_showsTime)
        return kzUiText(QStringLiteral("KzDateEdit_InvalidDateTime"))
            .arg(refused, example.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return kzUiText(QStringLiteral("KzDateEdit_InvalidDate"))
        .arg(refused, example.toString(QStringLiteral("yyyy-MM-dd")), example.toString(QStringLiteral("yyyyMMdd")));
}

bool TKzDateEdit::commit()
{
    // The error message can take the focus and so raise editingFinished again; the flag makes that
    // nested call return at once instead of showing a second message.
    if (m_committing || isReadOnly())
        return true;
    m_committing = true;
    QDateTime typed;
    const bool taken = parse(text(), &typed);
    if (!taken) {
        // The refused text is copied first because showValue overwrites it, and the message needs
        // to quote it.
        const QString refused = text();
        showValue();
        KzClientMessages::showError(invalidEntryMessage(refused));
    } else {
        // A box without times keeps the time of its value.
        if (typed.isValid() && !m_showsTime && m_value.isValid())
            typed = kzWallClock(typed.date(), m_value.time());
        setDateTime(typed);
    }
    m_committing = false;
    return taken;
}

void TKzDateEdit::keyPressEvent(QKeyEvent *event)
{
    // F4 counts only without modifiers, while Alt is tested as one bit, so other modifier flags on
    // the Down key do not matter. In a read-only box both keys go on to QLineEdit.
    const bool open = (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)
        || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (open && !isReadOnly()) {
        showCalendar();
        return;
    }
    // Enter reaches the dialog's default button only with a text taken.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !commit()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TKzDateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    // Takes a typed draft first so that the calendar opens on it. A refused draft does not stop
    // the opening: the calendar then uses the old value.
    commit();
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setFrameShape(QFrame::Box);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("Calendar"));
        m_calendar->setGridVisible(true);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate day) {
            // The pop-up closes before the value is set, so handlers of dateTimeChanged run with
            // the calendar gone. If both signals arrive for one day, the second setDate finds the
            // same value and emits nothing.
            m_popup->hide();
            setDate(day);
            setFocus();
        });
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate day) {
            m_popup->hide();
            setDate(day);
            setFocus();
        });
    }
    const QDate shown = m_value.isValid() ? m_value.date() : kzWallClockNow().date();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect room = s->availableGeometry();
        // Opens below the box, or above it when there is no room. With the box at y 1000, 24 high,
        // a pop-up of 200 and a screen ending at 1079, 1024 + 200 is too low, so it goes to 1000 -
        // 200 = 800. Sideways it is pushed inside the screen, the left edge winning when it is too
        // wide.
        if (at.y() + m_popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(std::max(room.left(), std::min(at.x(), room.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus();
}

/*
 * Draws a calendar for a day, five weekdays, a week, a month or a year and turns mouse positions
 * back into entries and times. refresh reads the dataset into m_entries and expands it into
 * m_shown for the visible range; each change of dataset, view or date ends there. layoutPieces
 * places the occurrences, and both painting and hit testing use it, so a click finds what was
 * drawn. The index in a piece or a signal points into m_shown and holds until the next refresh.
 */
#include "client/office/SchedulerView.h"

#include <QHash>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include "common/dataset/KzDataSet.h"

using KzScheduling::Occurrence;

namespace {

// Pixel sizes: the header strip above the body, the hour column left of it in the timed views, and
// the height of one text line in a week or month cell.
constexpr int kHeader = 24;
constexpr int kHourColumn = 48;
constexpr int kLine = 18;

// Qt counts Monday as 1 and Sunday as 7, so a Thursday (4) moves back 3 days, a Sunday 6, and a
// Monday stays.
QDate mondayOf(const QDate &d)
{
    return d.addDays(1 - d.dayOfWeek());
}

// The Monday on or before the first of the month. At most 6 days precede the first, so 6 + 31 = 37
// days fit the 42 cells of the month view.
QDate gridStartOfMonth(const QDate &d)
{
    return mondayOf(QDate(d.year(), d.month(), 1));
}

QDateTime dayStart(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// An entry's own colour is cut to its low 24 bits and lightened so that black text stays readable
// on it. Zero or a negative value means the default: light blue for a recurring pattern, light
// green for the rest.
QColor colourOf(const KzScheduling::Entry &e)
{
    if (e.color > 0)
        return QColor::fromRgb(QRgb(e.color & 0xffffff)).lighter(130);
    return e.type == KzScheduling::EventType::Pattern ? QColor(0xd6, 0xe9, 0xff) : QColor(0xe3, 0xf2, 0xd9);
}

} // namespace

TSchedulerView::TSchedulerView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cxScheduler1"));
    setMinimumSize(400, 300);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Nine o'clock is the time given to a day chosen without an hour, here and in setDate and
    // slotAt.
    m_selection = dayStart(m_date).addSecs(9 * 3600);
}

// Keeps the pointer without taking ownership. The entries are copied in refresh, so a later change
// in the dataset shows after another refresh; null empties the view.
void TSchedulerView::setDataSet(KzDataSet *dataSet)
{
    m_dataSet = dataSet;
    refresh();
}

void TSchedulerView::setView(ViewKind kind)
{
    m_view = kind;
    refresh();
}

void TSchedulerView::setDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_date = date;
    // A selection already on this date keeps its time; otherwise it moves to the new date.
    if (m_selection.date() != date)
        m_selection = dayStart(date).addSecs(9 * 3600);
    refresh();
}

// The year view yields no columns. The timed branches divide by the size of this list, so a timed
// view must have at least one day here.
QList<QDate> TSchedulerView::columns() const
{
    QList<QDate> out;
    switch (m_view) {
    case ViewKind::Day: out << m_date; break;
    case ViewKind::TimeGrid:
        for (int i = 0; i < 5; ++i)
            out << mondayOf(m_date).addDays(i);
        break;
    case ViewKind::Week:
    case ViewKind::Month:
        for (int i = 0; i < 7; ++i)
            out << mondayOf(m_date).addDays(i);
        break;
    case ViewKind::Year: break;
    }
    return out;
}

QDateTime TSchedulerView::rangeStart() const
{
    switch (m_view) {
    case ViewKind::Day: return dayStart(m_date);
    case ViewKind::TimeGrid:
    case ViewKind::Week: return dayStart(mondayOf(m_date));
    case ViewKind::Month: return dayStart(gridStartOfMonth(m_date));
    case ViewKind::Year: return dayStart(QDate(m_date.year(), 1, 1));
    }
    return {};
}

// Midnight after the last visible day, so the range must grow along with the cells that
// layoutPieces and render draw: 42 days are the six month rows of seven.
QDateTime TSchedulerView::rangeEnd() const
{
    const QDateTime s = rangeStart();
    switch (m_view) {
    case ViewKind::Day: return s.addDays(1);
    case ViewKind::TimeGrid: return s.addDays(5);
    case ViewKind::Week: return s.addDays(7);
    case ViewKind::Month: return s.addDays(42);
    case ViewKind::Year: return s.addYears(1);
    }
    return {};
}

// The order matters: occurrences refer to their entries by position in m_entries, so both lists
// are replaced together, the entries first.
void TSchedulerView::refresh()
{
    m_entries = m_dataSet ? KzScheduling::entriesOf(*m_dataSet) : QList<KzScheduling::Entry>();
    m_shown = KzScheduling::occurrencesIn(m_entries, rangeStart(), rangeEnd());
    update();
}

QRect TSchedulerView::bodyOf(const QRect &area) const
{
    const bool timed = m_view == ViewKind::Day || m_view == ViewKind::TimeGrid;
    return area.adjusted(timed ? kHourColumn : 0, kHeader, 0, 0);
}

// Gives the rectangles for the shown occurrences within the area. One that spans several days gets
// a piece per day, all with the same index; one that does not fit its cell, or is not the first of
// its day in the year view, gets none.
QList<TSchedulerView::Piece> TSchedulerView::layoutPieces(const QRect &area) const
{
    QList<Piece> pieces;
    const QRect body = bodyOf(area);
    if (m_view == ViewKind::Day || m_view == ViewKind::TimeGrid) {
        const QList<QDate> days = columns();
        const double colW = double(body.width()) / days.size();
        const double hourH = double(body.height()) / 24.0;
        for (int c = 0; c < days.size(); ++c) {
            const QDateTime from = dayStart(days[c]);
            const QDateTime to = from.addDays(1);
            // Side by side where entries overlap: the first free lane.
            QList<QDateTime> laneEnds;
            QList<std::pair<int, int>> placed; // shown index, lane
            for (int i = 0; i < m_shown.size(); ++i) {
                const Occurrence &o = m_shown[i];
                // An occurrence without a positive length is treated as half an hour long, so that
                // it takes up a lane and can be seen.
                const QDateTime f = o.finish > o.start ? o.finish : o.start.addSecs(1800);
                // Both ends are half open: an entry that finishes at midnight is left out of the
                // next day.
                if (o.start >= to || f <= from)
                    continue;
                int lane = 0;
                // A lane is free when its last entry has ended by this start. With 9:00-10:00,
                // 9:30-11:00 and 10:00-10:30 in that order, the first takes lane 0, the second
                // lane 1, and the third lane 0 again because 10:00 is not after 10:00.
                while (lane < laneEnds.size() && laneEnds[lane] > o.start)
                    ++lane;
                if (lane == laneEnds.size())
                    laneEnds << f;
                else
                    laneEnds[lane] = f;
                placed << std::make_pair(i, lane);
            }
            // The lane count holds for the whole day, so one overlap narrows every entry of that
            // day. That is why placing and drawing are two passes.
            const int lanes = std::max<int>(1, laneEnds.size());
            for (const auto &[i, lane] : placed) {
                const Occurrence &o = m_shown[i];
                // Cuts the piece to this day; the rest of a longer entry appears in the
                // neighbouring columns.
                const QDateTime s = std::max(o.start, from);
                const QDateTime f = std::min(o.finish > o.start ? o.finish : o.start.addSecs(1800), to);
                // With a body 480 pixels high an hour takes 20, so 9:00-10:30 runs from 180 to 210
                // below the top of the body.
                const double y0 = body.top() + from.secsTo(s) / 3600.0 * hourH;
                const double y1 = body.top() + from.secsTo(f) / 3600.0 * hourH;
                const double x0 = body.left() + c * colW + lane * colW / lanes;
                // At least 16 pixels high, so that a short entry still has room to be seen and
                // clicked.
                pieces << Piece{i, QRect(int(x0) + 1, int(y0), int(colW / lanes) - 2, std::max(int(y1 - y0), 16))};
            }
        }
    } else if (m_view == ViewKind::Week || m_view == ViewKind::Month) {
        const int rows = m_view == ViewKind::Week ? 1 : 6;
        const QDate first = m_view == ViewKind::Week ? mondayOf(m_date) : gridStartOfMonth(m_date);
        const double colW = body.width() / 7.0;
        const double rowH = double(body.height()) / rows;
        for (int d = 0; d < rows * 7; ++d) {
            const QDate day = first.addDays(d);
            const QRect cell(int(body.left() + (d % 7) * colW), int(body.top() + (d / 7) * rowH), int(colW), int(rowH));
            int line = 0;
            for (int i = 0; i < m_shown.size(); ++i) {
                const Occurrence &o = m_shown[i];
                // One second is taken off so that an entry ending at midnight does not spill into
                // the next day: 22:00 to 0:00 fills one cell.
                const QDate last = o.finish > o.start ? o.finish.addSecs(-1).date() : o.start.date();
                if (o.start.date() > day || last < day)
                    continue;
                // The first line of the cell is left to the day number.
                const QRect r(cell.left() + 2, cell.top() + kLine + line * kLine, cell.width() - 4, kLine - 2);
                // Lines that do not fit are dropped. In a cell 80 pixels high they start at 18, 36
                // and 54; a fourth at 72 would pass the bottom.
                if (r.bottom() <= cell.bottom())
                    pieces << Piece{i, r};
                ++line;
            }
        }
    } else {
        // The year: a row per month, a cell per day; a day with entries is
        // one piece, its first entry's.
        const double colW = body.width() / 31.0;
        const double rowH = body.height() / 12.0;
        QHash<QDate, int> firstOfDay;
        for (int i = 0; i < m_shown.size(); ++i) {
            // Keeps the lowest index for each start date; an entry of several days marks just the
            // day it starts.
            if (!firstOfDay.contains(m_shown[i].start.date()))
                firstOfDay.insert(m_shown[i].start.date(), i);
        }
        for (auto it = firstOfDay.cbegin(); it != firstOfDay.cend(); ++it) {
            const QDate d = it.key();
            // An entry running over from the year before starts outside this grid.
            if (d.year() != m_date.year())
                continue;
            pieces << Piece{it.value(),
                            QRect(int(body.left() + (d.day() - 1) * colW) + 1,
                                  int(body.top() + (d.month() - 1) * rowH) + 1, int(colW) - 2, int(rowH) - 2)};
        }
    }
    return pieces;
}

// Paints into the given area, not the widget's own rectangle, so the same drawing can go to
// another painter. Grid and backgrounds come first and the entries last, on top of them.
void TSchedulerView::render(QPainter &p, const QRect &area) const
{
    const QLocale zh(QLocale::Chinese, QLocale::China);
    p.fillRect(area, Qt::white);
    const QRect body = bodyOf(area);
    p.setPen(QColor(0xc0, 0xc0, 0xc0));
    if (m_view == ViewKind::Day || m_view == ViewKind::TimeGrid) {
        const QList<QDate> days = columns();
        const double colW = double(body.width()) / days.size();
        const double hourH = double(body.height()) / 24.0;
        // Runs to 24 to draw the closing line, which has no label. Labels are left out when an
        // hour is less than 12 pixels high.
        for (int h = 0; h <= 24; ++h) {
            const int y = int(body.top() + h * hourH);
            p.setPen(QColor(0xd8, 0xd8, 0xd8));
            p.drawLine(area.left(), y, area.right(), y);
            if (h < 24 && hourH >= 12) {
                p.setPen(Qt::darkGray);
                p.drawText(QRect(area.left(), y, kHourColumn - 4, int(hourH)), Qt::AlignRight | Qt::AlignTop,
                           QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
            }
        }
        for (int c = 0; c < days.size(); ++c) {
            const int x = int(body.left() + c * colW);
            p.setPen(QColor(0xc0, 0xc0, 0xc0));
            p.drawLine(x, area.top(), x, area.bottom());
            p.setPen(Qt::black);
            p.drawText(QRect(x, area.top(), int(colW), kHeader), Qt::AlignCenter,
                       zh.toString(days[c], QStringLiteral("M月d日 dddd")));
        }
    } else if (m_view == ViewKind::Week || m_view == ViewKind::Month) {
        const int rows = m_view == ViewKind::Week ? 1 : 6;
        const QDate first = m_view == ViewKind::Week ? mondayOf(m_date) : gridStartOfMonth(m_date);
        const double colW = body.width() / 7.0;
        const double rowH = double(body.height()) / rows;
        for (int c = 0; c < 7; ++c) {
            p.setPen(Qt::black);
            // dayName counts from Monday as 1, which matches rows that start on Monday.
            p.drawText(QRect(int(body.left() + c * colW), area.top(), int(colW), kHeader), Qt::AlignCenter,
                       zh.dayName(c + 1));
        }
        for (int d = 0; d < rows * 7; ++d) {
            const QDate day = first.addDays(d);
            const QRect cell(int(body.left() + (d % 7) * colW), int(body.top() + (d / 7) * rowH), int(colW), int(rowH));
            if (m_view == ViewKind::Month && day.month() != m_date.month())
                p.fillRect(cell, QColor(0xf4, 0xf4, 0xf4));
            // Filled after the grey of the neighbouring months, so a selected day there still
            // stands out.
            if (day == m_selection.date())
                p.fillRect(cell, QColor(0xff, 0xf6, 0xd5));
            p.setPen(QColor(0xc0, 0xc0, 0xc0));
            p.drawRect(cell);
            p.setPen(Qt::black);
            // The month is named on the first cell and on each first of a month; other cells show
            // the bare day.
            p.drawText(cell.adjusted(4, 1, -4, 0), Qt::AlignLeft | Qt::AlignTop,
                       zh.toString(day, day.day() == 1 || d == 0 ? QStringLiteral("M月d日") : QStringLiteral("d")));
        }
    } else {
        const double colW = body.width() / 31.0;
        const double rowH = body.height() / 12.0;
        for (int m = 0; m < 12; ++m) {
            const int y = int(body.top() + m * rowH);
            p.setPen(Qt::black);
            p.drawText(QRect(area.left(), y, 40, int(rowH)), Qt::AlignVCenter | Qt::AlignLeft,
                       zh.standaloneMonthName(m + 1, QLocale::ShortFormat));
            // Short months end early, so their row has fewer than 31 cells.
            const int days = QDate(m_date.year(), m + 1, 1).daysInMonth();
            for (int d = 0; d < days; ++d) {
                p.setPen(QColor(0xd8, 0xd8, 0xd8));
                p.drawRect(QRect(int(body.left() + d * colW), y, int(colW), int(rowH)));
            }
        }
        for (int d = 0; d < 31; ++d) {
            p.setPen(Qt::darkGray);
            p.drawText(QRect(int(body.left() + d * colW), area.top(), int(colW), kHeader), Qt::AlignCenter,
                       QString::number(d + 1));
        }
    }
    // The entries.
    for (const Piece &piece : layoutPieces(area)) {
        const Occurrence &o = m_shown[piece.shown];
        const KzScheduling::Entry &e = m_entries[o.entry];
        p.fillRect(piece.rect, colourOf(e));
        p.setPen(QColor(0x5b, 0x86, 0xb5));
        // A one-pixel outline reaches a pixel beyond the rectangle's width and height; the
        // adjustment keeps it on the filled piece.
        p.drawRect(piece.rect.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        QString text = e.subject;
        // These cells have no time axis, so the text carries the start time, the original one even
        // on later days of a long entry.
        if (m_view == ViewKind::Week || m_view == ViewKind::Month)
            text = o.start.toString(QStringLiteral("HH:mm ")) + text;
        if (m_view != ViewKind::Year)
            p.drawText(piece.rect.adjusted(3, 1, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
}

void TSchedulerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    render(p, rect());
}

// Lays out again for rect(), the area paintEvent uses. Gives an index into m_shown, or -1 when no
// piece is there.
int TSchedulerView::occurrenceAt(const QPoint &pos) const
{
    for (const Piece &piece : layoutPieces(rect())) {
        if (piece.rect.contains(pos))
            return piece.shown;
    }
    return -1;
}

// The first piece of the occurrence, thus its earliest visible day when it has several; an empty
// rectangle when it has no piece.
QRect TSchedulerView::rectOf(int shownIndex) const
{
    for (const Piece &piece : layoutPieces(rect())) {
        if (piece.shown == shownIndex)
            return piece.rect;
    }
    return {};
}

// The inverse of the layout. Positions are clamped, so a click on the header or the hour column
// counts for the nearest slot and a date always comes out.
QDateTime TSchedulerView::slotAt(const QPoint &pos) const
{
    const QRect body = bodyOf(rect());
    if (m_view == ViewKind::Day || m_view == ViewKind::TimeGrid) {
        const QList<QDate> days = columns();
        const double colW = double(body.width()) / days.size();
        const int c = std::clamp(int((pos.x() - body.left()) / colW), 0, int(days.size()) - 1);
        const double hourH = double(body.height()) / 24.0;
        // Rounds down to the half hour: with 20 pixels an hour, 187 below the top gives 18 half
        // hours, 9:00. The last slot is 23:30.
        const int halfHours = std::clamp(int((pos.y() - body.top()) / (hourH / 2)), 0, 47);
        return dayStart(days[c]).addSecs(halfHours * 1800);
    }
    if (m_view == ViewKind::Week || m_view == ViewKind::Month) {
        const int rows = m_view == ViewKind::Week ? 1 : 6;
        const QDate first = m_view == ViewKind::Week ? mondayOf(m_date) : gridStartOfMonth(m_date);
        const int c = std::clamp(int((pos.x() - body.left()) / (body.width() / 7.0)), 0, 6);
        const int r = std::clamp(int((pos.y() - body.top()) / (double(body.height()) / rows)), 0, rows - 1);
        return dayStart(first.addDays(r * 7 + c)).addSecs(9 * 3600);
    }
    const int m = std::clamp(int((pos.y() - body.top()) / (body.height() / 12.0)), 0, 11);
    const QDate month(m_date.year(), m + 1, 1);
    // Clamped to the month's length, so a click right of the last day in April gives the 30th.
    const int d = std::clamp(int((pos.x() - body.left()) / (body.width() / 31.0)), 0, month.daysInMonth() - 1);
    return dayStart(month.addDays(d)).addSecs(9 * 3600);
}

// The selection is set before the signal, so a receiver already sees the new one. m_date stays, so
// choosing a grey day does not turn the month.
void TSchedulerView::mousePressEvent(QMouseEvent *e)
{
    m_selection = slotAt(e->position().toPoint());
    Q_EMIT selectionChanged();
    update();
    QWidget::mousePressEvent(e);
}

void TSchedulerView::mouseDoubleClickEvent(QMouseEvent *e)
{
    const int hit = occurrenceAt(e->position().toPoint());
    // An entry under the mouse is edited and nothing new is requested.
    if (hit >= 0) {
        Q_EMIT editRequested(hit);
        return;
    }
    const QDateTime start = slotAt(e->position().toPoint());
    const bool timed = m_view == ViewKind::Day || m_view == ViewKind::TimeGrid;
    // Half an hour from the clicked slot in the timed views; elsewhere an hour from nine o'clock
    // on the clicked day.
    Q_EMIT newRequested(start, start.addSecs(timed ? 1800 : 3600));
}

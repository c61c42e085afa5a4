/*
 * Shows a column of consecutive months in which the first calendar leads and the others follow.
 * The arrows turn the first calendar, its page-change signal runs fill, and fill sets the
 * remaining pages and all the titles. Code that changes the first page with signals blocked must
 * therefore call fill itself, as showDate does. The height of the widget decides how many months
 * are visible, with the first one kept in view.
 */
#include "client/office/KzDateNavigator.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "client/core/KzUiText.h"

// Builds a title row and a calendar per month; Months and Titles stay parallel, so one index
// serves both.
KzDateNavigator::KzDateNavigator(int months, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DateNavigator"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < months; ++i) {
        auto *title = new QLabel(this);
        title->setObjectName(QStringLiteral("NavigatorTitle%1").arg(i + 1));
        title->setAlignment(Qt::AlignCenter);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        // A title no higher than its text: four months must fit the window.
        title->setFixedHeight(title->fontMetrics().height() + 2);
        auto *month = new QCalendarWidget(this);
        month->setObjectName(QStringLiteral("NavigatorMonth%1").arg(i + 1));
        // The calendar's own navigation bar is replaced by the title row, which leaves a single
        // pair of arrows for the whole column.
        month->setNavigationBarVisible(false);
        month->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        month->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
        month->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        month->setFirstDayOfWeek(Qt::Monday);
        // As large as its seven columns and six weeks need, never squeezed.
        month->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *titleRow = new QHBoxLayout;
        titleRow->setContentsMargins(0, 0, 0, 0);
        titleRow->setSpacing(0);
        // Only the first month gets arrows and the page-change connection, because the others take
        // their page from it.
        if (i == 0) {
            auto arrow = [&](Qt::ArrowType type, const char *name) {
                auto *b = new QToolButton(this);
                b->setObjectName(QString::fromLatin1(name));
                b->setArrowType(type);
                b->setAutoRaise(true);
                b->setFixedSize(title->height() + 4, title->height());
                return b;
            };
            Previous = arrow(Qt::LeftArrow, "NavigatorPrevious");
            Next = arrow(Qt::RightArrow, "NavigatorNext");
            connect(Previous, &QToolButton::clicked, month, &QCalendarWidget::showPreviousMonth);
            connect(Next, &QToolButton::clicked, month, &QCalendarWidget::showNextMonth);
            connect(month, &QCalendarWidget::currentPageChanged, this, [this](int y, int m) { fill(QDate(y, m, 1)); });
            titleRow->addWidget(Previous);
            titleRow->addWidget(title, 1);
            titleRow->addWidget(Next);
        } else {
            titleRow->addWidget(title, 1);
        }
        column->addLayout(titleRow);
        column->addWidget(month);
        Months << month;
        Titles << title;
        // Each month forwards its clicks to the navigator's own signal, so a listener connects
        // once whichever month is used.
        connect(month, &QCalendarWidget::clicked, this, &KzDateNavigator::clicked);
    }
    column->addStretch();
    // The column's full height is no minimum: the months that do not fit
    // are hidden instead (resizeEvent).
    column->setSizeConstraint(QLayout::SetNoConstraint);
    // Comes last because it reads the arrows and the filled Months and Titles lists.
    InitUI();
}

// Uses the title's fixed height and the calendar's size hint rather than current geometry, so the
// result also holds before the first layout.
int KzDateNavigator::monthHeight() const
{
    if (Months.isEmpty())
        return 0;
    return Titles.first()->minimumHeight() + Months.first()->sizeHint().height();
}

// Asks for the height of one month only, which lets the window shrink below the full column.
QSize KzDateNavigator::minimumSizeHint() const
{
    return QSize(sizeHint().width(), monthHeight());
}

int KzDateNavigator::shownMonths() const
{
    // isHidden reflects what fitHeight set even while the window is not on screen, when isVisible
    // would be false for every month.
    return int(std::count_if(Months.cbegin(), Months.cend(), [](const QCalendarWidget *m) { return !m->isHidden(); }));
}

void KzDateNavigator::fitHeight(int height)
{
    const int each = monthHeight();
    // With months 200 high and four of them, a height of 500 shows 2, 150 gives 0 and is raised to
    // 1, and 1000 gives 5 and is cut to 4. An empty list has height 0 and skips both the division
    // and the clamp, whose bounds would be reversed.
    const int fit = each > 0 ? std::clamp(height / each, 1, int(Months.size())) : int(Months.size());
    for (int i = 0; i < Months.size(); ++i) {
        Titles[i]->setVisible(i < fit);
        Months[i]->setVisible(i < fit);
    }
    // The arrows sit in the first title's row, which always shows.
}

void KzDateNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeight(height());
}

// Can run again to renew the texts: the titles are rebuilt from the page now shown. The arrows are
// null when no month was built.
void KzDateNavigator::InitUI()
{
    if (Previous)
        Previous->setToolTip(kzUiText("SchedulerForm_PreviousMonth"));
    if (Next)
        Next->setToolTip(kzUiText("SchedulerForm_NextMonth"));
    if (!Months.isEmpty())
        fill(QDate(Months.first()->yearShown(), Months.first()->monthShown(), 1));
}

// Expects the first day of the leading month. From 1 November, the next months are December and
// then January of the following year, as addMonths carries the year.
void KzDateNavigator::fill(const QDate &first)
{
    for (int i = 0; i < Months.size(); ++i) {
        const QDate d = first.addMonths(i);
        // The first calendar is already on its page, being the source of the change; the others
        // are turned without emitting signals.
        if (i > 0) {
            const QSignalBlocker block(Months[i]);
            Months[i]->setCurrentPage(d.year(), d.month());
        }
        Titles[i]->setText(
            kzUiText("SchedulerForm_NavigatorMonth").arg(QString::number(d.year()), QString::number(d.month())));
    }
}

void KzDateNavigator::showDate(const QDate &date)
{
    if (Months.isEmpty())
        return;
    {
        // Blocked so that turning the page does not run fill on its own; the call after this block
        // does it once, even when the page stays the same.
        const QSignalBlocker block(Months.first());
        Months.first()->setCurrentPage(date.year(), date.month());
        Months.first()->setSelectedDate(date);
    }
    fill(QDate(date.year(), date.month(), 1));
}

void KzDateNavigator::setSelectedDate(const QDate &date)
{
    // Signals stay on here, so if the selection turns the first month's page, the connected fill
    // brings the other months along.
    if (!Months.isEmpty())
        Months.first()->setSelectedDate(date);
}

#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

class QCalendarWidget;
class QLabel;
class QToolButton;

// The calendar window's date navigator: a column of consecutive months, each
// whole (seven week days, six weeks) under a title of its own ("2024年5月");
// the arrows beside the first title turn the pages of all of them. Kept
// compact, so that four months fit the calendar window on a 1280 x 800
// screen.
class KzDateNavigator : public QWidget
{
    Q_OBJECT

public:
    KzDateNavigator(int months, QWidget *parent = nullptr);

    QList<QCalendarWidget *> Months;
    QList<QLabel *> Titles;
    QToolButton *Previous = nullptr;
    QToolButton *Next = nullptr;

    // Shows the date's month first, the date selected.
    void showDate(const QDate &date);
    // Marks the date in the first month, turning no page.
    void setSelectedDate(const QDate &date);
    void InitUI();

Q_SIGNALS:
    // A day was clicked in one of the months.
    void clicked(const QDate &date);

private:
    // Shows the months from the one of `first` on, with their titles.
    void fill(const QDate &first);
};

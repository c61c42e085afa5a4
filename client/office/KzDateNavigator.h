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
// screen. At most the months it was made with are shown, and only as many
// as its height holds whole (at least one): a window manager's frame or a
// smaller window hides the last months rather than cutting one off.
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
    // How many months the navigator shows now.
    int shownMonths() const;

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A day was clicked in one of the months.
    void clicked(const QDate &date);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shows the months from the one of `first` on, with their titles.
    void fill(const QDate &first);
    // The height of one month with its title.
    int monthHeight() const;
    // Shows the months that fit `height` whole, hides the others.
    void fitHeight(int height);
};

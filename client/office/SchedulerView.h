#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include "client/office/scheduling/SchedulerEngine.h"

class KzDataSet;
class QPainter;

// The calendar control of the calendar window: the entries of one calendar
// dataset in a day, time-grid (the working week), week, month or year view.
// Draws with QPainter; a double click asks to edit the entry under it or to
// make a new one at the slot.
class TSchedulerView : public QWidget
{
    Q_OBJECT

public:
    enum class ViewKind { Day, TimeGrid, Week, Month, Year };

    explicit TSchedulerView(QWidget *parent = nullptr);

    // The dataset whose rows are shown; null shows nothing.
    void setDataSet(KzDataSet *dataSet);
    KzDataSet *dataSet() const { return m_dataSet; }
    void setView(ViewKind kind);
    ViewKind view() const { return m_view; }
    // The date the view shows (its week, month or year for the larger ones).
    void setDate(const QDate &date);
    QDate date() const { return m_date; }
    // The start of the selected slot or day.
    QDateTime selectionStart() const { return m_selection; }
    void setSelectionStart(const QDateTime &start) { m_selection = start; }

    // The range the view shows and what it shows of it.
    QDateTime rangeStart() const;
    QDateTime rangeEnd() const;
    const QList<KzScheduling::Occurrence> &shown() const { return m_shown; }
    const QList<KzScheduling::Entry> &entries() const { return m_entries; }
    // Reads the dataset again (after a save or a reload).
    void refresh();

    // The occurrence drawn at the point, or -1; the slot's start otherwise.
    int occurrenceAt(const QPoint &pos) const;
    QDateTime slotAt(const QPoint &pos) const;
    // Where an occurrence of shown() is drawn (the first piece).
    QRect rectOf(int shownIndex) const;

    // Draws the view into a painter of the given size (print).
    void render(QPainter &p, const QRect &area) const;

Q_SIGNALS:
    void editRequested(int shownIndex);
    void newRequested(const QDateTime &start, const QDateTime &finish);
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    struct Piece
    {
        int shown;
        QRect rect;
    };
    QList<Piece> layoutPieces(const QRect &area) const;
    QList<QDate> columns() const;
    QRect bodyOf(const QRect &area) const;

    KzDataSet *m_dataSet = nullptr;
    ViewKind m_view = ViewKind::Day;
    QDate m_date = QDate::currentDate();
    QDateTime m_selection;
    QList<KzScheduling::Entry> m_entries;
    QList<KzScheduling::Occurrence> m_shown;
};

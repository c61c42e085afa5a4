#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "client/widgets/KzLayouting.h"

class QHBoxLayout;
class QLabel;
class QObject;
class QWidget;

// What a box of a filter bar stands for.
enum class KzFilterPart {
    Source,  // whose documents: customers', channels', suppliers'
    User,    // whose records by owner
    State,   // in which state
    From,    // first day
    To,      // last day
    Period,  // the named periods that set the two days
    Keyword, // a text to look for
    Search,  // the button that runs the search
    Other,   // anything else the window shows in the row (room, a choice of its own)
};

// One box of a filter bar: what it stands for, the box as the window made
// and named it (or room, stretch), and the name of its caption label (its
// UI-text item); no caption: the box stands alone.
struct KzFilterRow
{
    KzFilterPart part = KzFilterPart::Other;
    KzLayouting::Item box;
    QString caption = {};
    int stretch = 0;
};

// The row of boxes above a module window's list that says what it lists:
// source, user, state, the dates with the period that fills them, a keyword
// and the search button, in the order the window gives. The bar lays them out
// left to right with their caption labels, fills the dates from the period,
// and runs the window's search from the button and from Enter in the keyword
// box. The boxes stay the window's members, under the names scripted runs
// and tests find them by.
class KzFilterBar
{
public:
    // Lays out the rows; `trailingStretch` leaves the room after the last box
    // empty (a bar without a box that stretches). The caller adds the layout
    // to its window.
    QHBoxLayout *build(QWidget *window, const QList<KzFilterRow> &rows, bool trailingStretch = false);
    // The caption labels made, left to right, named after their items.
    const QList<QLabel *> &captions() const { return m_captions; }
    // Captions every label with the UI text "<keyPrefix><label name>".
    void setCaptions(const QString &keyPrefix) const;
    // The first box that stands for `part`; null without one.
    QWidget *box(KzFilterPart part) const;

    // Sets the two date boxes to the period box's range (the periods of the
    // client services, from the server's date); nothing before a login.
    void periodChange() const;
    // The search button's click and Return in the keyword box run `search`
    // as a command (a failure is shown, the window stays usable).
    void onSearch(QObject *context, const std::function<void()> &search) const;
    // Picking a period in its box runs `change` as a command.
    void onPeriod(QObject *context, const std::function<void()> &change) const;

private:
    QList<QPair<KzFilterPart, QWidget *>> m_boxes;
    QList<QLabel *> m_captions;
};

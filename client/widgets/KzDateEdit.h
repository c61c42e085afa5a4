#pragma once

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;
class QFrame;

// The date box of every dialog. It has an empty state of its own; a date is
// typed as yyyy-MM-dd or yyyyMMdd (a box that shows times also takes a time
// after a blank: HH:mm, HH:mm:ss or HHmm); F4, Alt+Down or its button open a
// calendar on the box's date, or on today when it is empty. One Tab leaves it.
// A text that is no real date is refused with a message and the box keeps its
// old value; Enter with such a text goes no further than the box (the
// dialog's default button does not run). Values are wall-clock values (KzWallClock.h); empty is an invalid
// QDateTime.
class TKzDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TKzDateEdit(QWidget *parent = nullptr);

    void setShowsTime(bool on);
    bool showsTime() const { return m_showsTime; }

    bool isNull() const { return !m_value.isValid(); }
    QDate date() const { return m_value.date(); }
    QDateTime dateTime() const { return m_value; }
    void setDate(const QDate &date);
    // An invalid value empties the box.
    void setDateTime(const QDateTime &value);
    void clearDate() { setDateTime(QDateTime()); }

    // Reads a typed text: true with an invalid `value` for an empty text,
    // false when the text is no real date (or time).
    static bool parse(const QString &text, QDateTime *value);

    // Takes what the user typed, as leaving the box does; false when the
    // text was refused (with its message, the box back at its old value).
    bool commit();

    void showCalendar();
    // The calendar's pop-up, once shown.
    QCalendarWidget *calendar() const { return m_calendar; }

Q_SIGNALS:
    // The value changed, by the user or by the program; invalid when emptied.
    void dateTimeChanged(const QDateTime &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The refusal of a typed text, with an example date in the box's forms.
    QString invalidEntryMessage(const QString &refused) const;
    QString format() const;
    void showValue();

    QDateTime m_value;
    bool m_showsTime = false;
    bool m_committing = false;
    QPointer<QFrame> m_popup;
    QCalendarWidget *m_calendar = nullptr;
};

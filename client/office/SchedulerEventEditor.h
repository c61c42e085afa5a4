#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

#include "client/office/SchedulerDM.h"
#include "client/office/scheduling/SchedulerRecurrence.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

// The dialog in which a recurring entry's pattern is set: daily, weekly on
// chosen days, monthly or yearly by a day number or a kind of day, every n
// periods, ending after a count, on a date or never. Bad input keeps the
// dialog open with its message.
class TcxSchedulerRecurrenceEventEditorForm : public QDialog
{
    Q_OBJECT
public:
    TcxSchedulerRecurrenceEventEditorForm(const KzRecurrence::Pattern &pattern, const QDateTime &start, bool hasPattern,
                                          QWidget *parent = nullptr);

    KzRecurrence::Pattern pattern() const;
    // The user asked to remove the recurrence.
    bool removed() const { return m_removed; }
    // Checks the fields; the message shown and false when they do not hold.
    bool check();

    QRadioButton *rbDaily, *rbWeekly, *rbMonthly, *rbYearly;
    QSpinBox *sePeriodicity;
    QCheckBox *cbDays[7];
    QRadioButton *rbByDayNumber, *rbByDayType;
    QSpinBox *seDayNumber;
    QComboBox *cbWeek, *cbDayType, *cbMonth;
    QRadioButton *rbEndAfter, *rbEndBy, *rbNoEnd;
    QSpinBox *seCount;
    QDateEdit *deEndBy;
    QPushButton *btnOk, *btnCancel, *btnRemove;

private:
    void updateEnabled();
    // The pattern into the fields (the end date a month on without one).
    void loadPattern(const KzRecurrence::Pattern &p, const QDateTime &start);
    QDateTime m_start;
    bool m_removed = false;
};

// The dialog in which one calendar entry is edited: subject, place, label,
// party and contact by the entry's kind, the short-message reminder, times
// with the all-day flag, task fields, the recurrence, the reminder and how
// the time shows. Works on the current row of a calendar dataset (appended
// or to edit): OK writes the controls into it and posts it; Cancel cancels.
class TcxSchedulerEventEditorForm : public QDialog
{
    Q_OBJECT
public:
    enum Outcome { Cancelled, Saved, DeleteOccurrence, DeleteSeries };

    TcxSchedulerEventEditorForm(TSchedulerDMForm *dm, KzDataSet &dataSet, const TSchedulerEditInfo &info,
                                QWidget *parent = nullptr);

    int ShowModal();
    Outcome outcome() const { return m_outcome; }
    KzScheduling::PartyKind partyKind() const { return m_kind; }

    // The questions of closing and deleting, and the pickers; tests answer
    // them instead of a person.
    using Question = std::function<int(const QString &text)>; // QMessageBox::Yes / No / Cancel
    static void setCloseQuestion(Question q);
    // Asked which part of a series to delete: true for the occurrence only.
    using DeleteChoice = std::function<std::optional<bool>()>;
    static void setDeleteChoice(DeleteChoice c);

    // OK: checks, writes the controls into the row and posts it; false (the
    // dialog stays) with the message shown when a check fails.
    bool OkClick();
    void CancelClick();
    void DeleteClick();
    void Cust_NameEditPropertiesButtonClick();
    void Contact_NameEditPropertiesButtonClick();
    void btnRecurrenceClick();
    // What the recurrence dialog's OK does with its pattern (nothing: the
    // recurrence removed).
    void SetRecurrence(const std::optional<KzRecurrence::Pattern> &pattern);
    void btnFindTimeClick();
    // Parses a lead time such as "15", "15 分钟", "1 小时" or "2 天"; empty
    // when it does not parse.
    static std::optional<int> parseMinutes(const QString &text);
    static QString minutesText(int minutes);
    bool modified() const { return m_modified; }
    bool conflicting() const;

    QLineEdit *teSubject, *teLocation;
    QComboBox *icbLabel;
    QLabel *lbCust_Name, *lbContact_Name, *lbNote, *lbNoteNumber, *lbInformation, *lbRecurrencePattern;
    QLineEdit *Cust_NameEdit, *Contact_NameEdit;
    QPushButton *Cust_NameButton, *Contact_NameButton;
    QCheckBox *cbNote;
    QPlainTextEdit *meNoteNumber, *meNote;
    QDateEdit *deStart, *deEnd;
    QTimeEdit *teStart, *teEnd;
    QCheckBox *cbAllDayEvent;
    QSpinBox *seTaskComplete;
    QComboBox *cbxTaskStatus;
    QComboBox *cbResources;
    QCheckBox *cbReminder;
    QComboBox *cbReminderMinutesBeforeStart;
    QComboBox *icbShowTimeAs;
    QPlainTextEdit *meMessage;
    QPushButton *btnOk, *btnCancel, *btnDelete, *btnRecurrence, *btnFindTime;

    // Cancel, the close box and Escape: the close question when changed.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void createControls();
    // Every change marks the dialog modified and checks conflicts again.
    void trackChanges();
    // The times stay inside what the entry's task links allow; otherwise the
    // range is shown.
    bool taskLinksAllowTimes();
    void loadRow();
    void layOut();
    void setModified();
    void checkConflicts();
    void cbAllDayEventPropertiesChange();
    void StartDateChanged();
    void seTaskCompleteChange();
    void cbxTaskStatusChange();
    void updateTitle();
    void updateRecurrenceText();
    QDateTime startOf() const;
    QDateTime finishOf() const;
    bool writeRow();

    TSchedulerDMForm *m_dm;
    KzDataSet &m_ds;
    TSchedulerEditInfo m_info;
    KzScheduling::PartyKind m_kind = KzScheduling::PartyKind::None;
    Outcome m_outcome = Cancelled;
    bool m_modified = false;
    bool FIsUpdating = false;
    bool m_loading = false;
    qint64 FDuration = 0; // seconds
    std::optional<KzRecurrence::Pattern> m_pattern;
    bool m_recurrenceChanged = false;
    bool m_labelChanged = false, m_stateChanged = false, m_reminderChanged = false, m_allDayChanged = false;
};

// Opens the editor on the row; the module installs it as the data module's
// editor. True when the user confirmed.
bool kzShowSchedulerEditor(TSchedulerDMForm &dm, KzDataSet &dataSet, const TSchedulerEditInfo &info);

#pragma once

#include <QDialog>
#include <QPointer>
#include <QSet>

#include "client/office/scheduling/SchedulerReminders.h"

class QComboBox;
class QPushButton;
class QTreeWidget;
class TSchedulerDMForm;

// The reminder window: the signed-in user's due reminders, each dismissed
// (for good), snoozed (it comes again) or opened (the windows of its
// parties). One instance, shown without blocking the user's work.
class TSchedulerReminderForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSchedulerReminderForm(TSchedulerDMForm *dm, QWidget *parent = nullptr);

    // Shows the due reminders; each new one alerts once (its short message).
    void showReminders(const QList<KzReminders::Reminder> &due);
    // The one window, made on first use.
    static TSchedulerReminderForm *instance(TSchedulerDMForm *dm);

    void DismissClick();
    void DismissAllClick();
    void SnoozeClick();
    void OpenClick();

    QTreeWidget *ReminderList;
    QComboBox *SnoozeMinutes;
    QPushButton *btnDismiss, *btnDismissAll, *btnSnooze, *btnOpen;

private:
    QStringList selectedIds() const;
    // Makes the main window the owner, once there is one.
    void keepAboveTheFrame();
    TSchedulerDMForm *m_dm;
    // What was alerted: entry and due moment.
    QSet<QString> m_alerted;
};

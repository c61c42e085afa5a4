/*
 * Lists due reminders in a small window and passes what the user decides about them to the data
 * module. showReminders rebuilds the list from what it is given; dismissing or snoozing changes
 * the data module first, then asks it again what is due and comes back through showReminders. The
 * entry id stored in each row is the link between the list and the data module. An empty result
 * hides the window.
 */
#include "client/office/SchedulerReminder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzCommand.h"
#include "client/core/KzUiText.h"
#include "client/office/SchedulerDM.h"
#include "client/office/SchedulerEventEditor.h"
#include "client/widgets/KzFormHost.h"

namespace {

// Item data role under which column 0 of a row keeps its entry id.
constexpr int IdRole = Qt::UserRole + 1;

} // namespace

TSchedulerReminderForm::TSchedulerReminderForm(TSchedulerDMForm *dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("SchedulerReminderForm"));
    setWindowTitle(kzUiText("SchedulerReminder_Caption"));
    setModal(false);
    resize(460, 280);
    ReminderList = new QTreeWidget(this);
    ReminderList->setObjectName(QStringLiteral("ReminderList"));
    ReminderList->setHeaderLabels({kzUiText("SchedulerReminder_Subject"), kzUiText("SchedulerReminder_DueIn")});
    ReminderList->setRootIsDecorated(false);
    ReminderList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ReminderList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    SnoozeMinutes = new QComboBox(this);
    SnoozeMinutes->setObjectName(QStringLiteral("SnoozeMinutes"));
    // The minutes travel as item data, so SnoozeClick need not parse the displayed text.
    for (int m : {5, 10, 15, 30, 60, 120, 1440})
        SnoozeMinutes->addItem(TcxSchedulerEventEditorForm::minutesText(m), m);
    auto make = [this](const char *name, const char *key) {
        auto *b = new QPushButton(kzUiText(key), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnDismiss = make("btnDismiss", "SchedulerReminder_Dismiss");
    btnDismissAll = make("btnDismissAll", "SchedulerReminder_DismissAll");
    btnSnooze = make("btnSnooze", "SchedulerReminder_Snooze");
    btnOpen = make("btnOpen", "SchedulerReminder_Open");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ReminderList, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(btnDismissAll);
    row->addWidget(btnOpen);
    row->addWidget(btnDismiss);
    row->addStretch();
    row->addWidget(SnoozeMinutes);
    row->addWidget(btnSnooze);
    layout->addLayout(row);
    connect(btnDismiss, &QPushButton::clicked, this, [this] { kzRunCommand([this] { DismissClick(); }); });
    connect(btnDismissAll, &QPushButton::clicked, this, [this] { kzRunCommand([this] { DismissAllClick(); }); });
    connect(btnSnooze, &QPushButton::clicked, this, [this] { kzRunCommand([this] { SnoozeClick(); }); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { kzRunCommand([this] { OpenClick(); }); });
}

// The QPointer turns null when the window is deleted on close, so the next call builds a new one
// with nothing alerted yet. Another data module also gets a new window, as m_dm is set just once.
TSchedulerReminderForm *TSchedulerReminderForm::instance(TSchedulerDMForm *dm)
{
    static QPointer<TSchedulerReminderForm> window;
    if (!window || window->m_dm != dm) {
        delete window;
        window = new TSchedulerReminderForm(dm);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dm, &QObject::destroyed, window, &QObject::deleteLater);
    }
    return window;
}

// A reminder names its entry by position in Entries(), so the due list must match the current
// entries; value() yields an empty entry for a position out of range. Clearing the list drops the
// user's selection at each refresh.
void TSchedulerReminderForm::showReminders(const QList<KzReminders::Reminder> &due)
{
    const QList<KzScheduling::Entry> entries = m_dm->Entries();
    ReminderList->clear();
    for (const KzReminders::Reminder &r : due) {
        const KzScheduling::Entry &e = entries.value(r.entry);
        auto *item =
            new QTreeWidgetItem(ReminderList, {e.subject, r.eventStart.toString(QStringLiteral("yyyy-MM-dd HH:mm"))});
        item->setData(0, IdRole, e.id);
        // Each reminder alerts once per moment it falls due: a snoozed one
        // alerts again.
        const QString key = e.id + QLatin1Char('@') + r.due.toString(Qt::ISODate);
        if (!m_alerted.contains(key)) {
            m_alerted.insert(key);
            m_dm->AlertReminder(e.id);
        }
    }
    // Makes the first row current, so the buttons have a row to work on.
    if (ReminderList->topLevelItemCount() > 0)
        ReminderList->setCurrentItem(ReminderList->topLevelItem(0));
    // Hiding is not closing: the window and m_alerted live on.
    if (due.isEmpty()) {
        hide();
        return;
    }
    keepAboveTheFrame();
    show();
    raise();
}

void TSchedulerReminderForm::keepAboveTheFrame()
{
    // A window of no owner can end behind the main window when it shows
    // while a modal dialog is open; one the main window owns is kept above
    // it by the window manager, whatever else is open.
    const QMdiArea *area = kzFormHost().mdiArea;
    QWidget *frame = area ? area->window() : nullptr;
    // setParent with flags hides the widget, so this has to run before show(). Qt::Dialog keeps it
    // a window of its own inside the new parent's ownership.
    if (frame && parentWidget() != frame)
        setParent(frame, windowFlags() | Qt::Dialog);
}

// Returns copies of the ids, which stay valid when showReminders deletes the rows. With nothing
// selected the current row counts.
QStringList TSchedulerReminderForm::selectedIds() const
{
    QStringList ids;
    for (QTreeWidgetItem *item : ReminderList->selectedItems())
        ids << item->data(0, IdRole).toString();
    if (ids.isEmpty() && ReminderList->currentItem())
        ids << ReminderList->currentItem()->data(0, IdRole).toString();
    return ids;
}

void TSchedulerReminderForm::DismissClick()
{
    // One moment serves both the dismissal and the new query.
    const QDateTime now = DM_ClientForm->GetDateTime();
    for (const QString &id : selectedIds())
        m_dm->DismissReminder(id, now);
    showReminders(m_dm->DueReminders(now));
}

// Works through the rows on display, whatever is selected. A reminder that fell due since the last
// refresh is not dismissed; the query at the end brings it in.
void TSchedulerReminderForm::DismissAllClick()
{
    const QDateTime now = DM_ClientForm->GetDateTime();
    for (int i = 0; i < ReminderList->topLevelItemCount(); ++i)
        m_dm->DismissReminder(ReminderList->topLevelItem(i)->data(0, IdRole).toString(), now);
    showReminders(m_dm->DueReminders(now));
}

void TSchedulerReminderForm::SnoozeClick()
{
    const QDateTime now = DM_ClientForm->GetDateTime();
    for (const QString &id : selectedIds())
        m_dm->SnoozeReminder(id, SnoozeMinutes->currentData().toInt(), now);
    showReminders(m_dm->DueReminders(now));
}

// Opens each selected entry and leaves the list as it is.
void TSchedulerReminderForm::OpenClick()
{
    for (const QString &id : selectedIds())
        m_dm->OpenEvent(m_dm->SchedulerDataSet, id);
}

#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QDateTime>

#include "client/kit/KzModuleCommands.h"
#include "client/widgets/TMDIForm.h"

class KzDateNavigator;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;
class TSchedulerDMForm;
class TSchedulerView;

// The view the calendar window shows; its number is the user's stored
// setting "SchedulerViewMode".
enum TViewMode { vmDefault, vmDate, vmTime, vmWeek, vmWeeks, vmYear };

// The calendar window: the calendar control over the calendar data module's
// entries, a date navigator, five view buttons and, for users who may see
// other people's calendars, the user whose calendar is shown. A double click
// opens the entry editor, or for an entry that is a customer's activity the
// activity dialog. Remembers its last view.
class TSchedulerForm : public TMDIForm
{
    Q_OBJECT

public:
    explicit TSchedulerForm(QWidget *AOwner = nullptr);

    TSchedulerDMForm *DM = nullptr;
    TSchedulerView *cxScheduler1 = nullptr;
    QWidget *Panel2 = nullptr;
    QToolButton *ViewDate = nullptr;
    QToolButton *ViewTimeGrid = nullptr;
    QToolButton *ViewWeek = nullptr;
    QToolButton *ViewWeeks = nullptr;
    QToolButton *ViewYear = nullptr;
    QWidget *Panel3 = nullptr;
    QLabel *cxLabel1 = nullptr;
    QComboBox *cxComboBox1 = nullptr;
    KzDateNavigator *DateNavigator = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr;
    QAction *Print = nullptr;

    TViewMode ViewMode = vmDefault;

    void InitUI() override;
    void RefreshData() override;
    void Beginupdate() override;
    void Endupdate() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void FormDestroy(QObject *Sender) override;

    void ViewDateClick();
    void ViewTimeGridClick();
    void ViewWeekClick();
    void ViewWeeksClick();
    void ViewYearClick();
    void cxComboBox1PropertiesEditValueChanged();
    void PrintClick();
    void dxBarPopupMenu1Popup();

    // The before-editing rules for the entry shown at `shownIndex` of the
    // control; true when the entry editor may open.
    bool cxScheduler1BeforeEditing(int shownIndex);
    // Opens the entry shown at `shownIndex` as a double click does; an
    // occurrence of a series asks first whether the occurrence alone (then
    // stored as a changed occurrence) or the whole series is opened.
    void EditShown(int shownIndex);
    // Asks which part of a series to open: true the occurrence, false the
    // series, nothing to open nothing. Tests install their own; the default
    // asks the user.
    using OpenChoice = std::function<std::optional<bool>()>;
    static void setOpenChoice(OpenChoice choice);
    // A new entry from `start` to `finish` as drawing one does; true when it
    // was saved.
    bool NewEntry(const QDateTime &start, const QDateTime &finish);

    // The view mode a stored setting stands for (0, 1 or anything unknown:
    // the day view).
    static TViewMode viewModeOf(int stored);
    // How many month rows the navigator shows on a screen of that width.
    static int navigatorRowsFor(int screenWidth);
    void showDate(const QDate &date);
    // The occurrences of the shown calendar from `from` up to `to`.
    int CountOccurrences(const QDateTime &from, const QDateTime &to) const;

private:
    void setView(TViewMode mode);
    void attachOwn();
    bool FFillUserListed = false;
    bool m_showingOther = false;
    // The calendar menu's print command.
    KzModuleCommands m_commands;
};

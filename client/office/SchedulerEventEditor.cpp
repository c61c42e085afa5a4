/*
 * Shows the dialog for one calendar entry, with a second dialog for its repeat rule, and saves the
 * result into the data set's current row. kzShowSchedulerEditor opens the editor, whose
 * constructor builds the controls, loads the row into them and connects the change handlers last.
 * Edits then lead to setModified, which tests for overlaps and so decides whether OK is enabled.
 * OK checks the input and writeRow posts it; a deletion is just noted in m_outcome and carried out
 * by kzShowSchedulerEditor once the dialog has closed. m_loading and FIsUpdating silence the
 * handlers while code, not the user, sets controls.
 */
#include "client/office/SchedulerEventEditor.h"
#include "client/widgets/KzFormUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "client/core/KzClientMessages.h"
#include "client/core/KzScopedFlag.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

using KzScheduling::PartyKind;
namespace {

// Holds the function that answers in place of the message boxes in reject() and DeleteClick(). It
// is one object for the whole process, returned by reference so that setCloseQuestion() can assign
// it. While it is empty, the message boxes are shown.
TcxSchedulerEventEditorForm::Question &closeQuestion()
{
    static TcxSchedulerEventEditorForm::Question q;
    return q;
}

// The same arrangement for the occurrence-or-series question in DeleteClick(). The answer lands in
// an optional there: true deletes the occurrence, false the series, and no value keeps the entry.
TcxSchedulerEventEditorForm::DeleteChoice &deleteChoice()
{
    static TcxSchedulerEventEditorForm::DeleteChoice c;
    return c;
}

// The lead times the list offers, in minutes.
const int kLeadTimes[] = {0, 5, 10, 15, 30, 60, 120, 180, 240, 480, 720, 1440, 2880, 4320, 10080};

// The reminder's lead time: a list of usual times that also takes a typed
// one. What is typed stays as typed (no completion from the list, so "1" is
// not read as "10 分钟"); once typing ends or the list drops down, a number
// the parser reads shows in the list's own form, on its item when it has one.
class KzLeadTimeBox : public QComboBox
{
public:
    KzLeadTimeBox()
    {
        // This has to come first: the line edit exists only in an editable box, and setCompleter()
        // and the connect below both need it. Making the box editable also installs Qt's own
        // completer, which the next line takes away again.
        setEditable(true);
        setCompleter(nullptr);
        // Without this, Return would add the typed text to the list as an item that carries no
        // minutes as its data.
        setInsertPolicy(QComboBox::NoInsert);
        for (int m : kLeadTimes)
            addItem(TcxSchedulerEventEditorForm::minutesText(m), m);
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { normalise(); });
    }

    void showPopup() override
    {
        // The drop-down can open while the focus is still in the box, before editingFinished has
        // come, so the typed text is read here to let the list open on the matching item.
        normalise();
        QComboBox::showPopup();
    }

private:
    // Reads the text, then shows it in the form of minutesText(). Typing "60" selects the one-hour
    // item; typing "45" matches no item, so the index stays and just the text is rewritten. The
    // editor parses this text again on saving, so the words minutesText() uses must be ones
    // parseMinutes() accepts.
    void normalise()
    {
        const std::optional<int> minutes = TcxSchedulerEventEditorForm::parseMinutes(currentText());
        // Text that does not parse stays as typed, and OkClick() reports it.
        if (!minutes)
            return;
        const int index = findData(*minutes);
        if (index >= 0 && index != currentIndex())
            setCurrentIndex(index);
        // Still needed when the index did not move: with the one-hour item current and "60" typed
        // over it, no index change would put the item's text back.
        const QString shown = TcxSchedulerEventEditorForm::minutesText(*minutes);
        if (currentText() != shown)
            setEditText(shown);
    }
};

// The order must match the values of KzRecurrence::DayType, because the combo box index is cast to
// that type and back. It starts the week on Sunday, unlike the day check boxes, which start on
// Monday.
const char *const kDayTypeKeys[] = {
    "SchedulerRecurrence_Day",       "SchedulerRecurrence_Weekday",  "SchedulerRecurrence_WeekendDay",
    "SchedulerRecurrence_Sunday",    "SchedulerRecurrence_Monday",   "SchedulerRecurrence_Tuesday",
    "SchedulerRecurrence_Wednesday", "SchedulerRecurrence_Thursday", "SchedulerRecurrence_Friday",
    "SchedulerRecurrence_Saturday",
};

// Gives null when the data set has no such column, so callers can work with data sets that lack
// some of them. A const data set still yields a field that can be written.
KzField *fieldOf(const KzDataSet &ds, const char *name)
{
    return ds.FindField(QString::fromLatin1(name));
}

// A text column as an optional: null stays apart from empty.
std::optional<QString> textOf(const KzDataSet &ds, const char *name)
{
    const KzField *f = fieldOf(ds, name);
    if (!f || f->IsNull())
        return std::nullopt;
    return f->AsString();
}

// A missing column is passed over without an error, so this suits optional columns.
void writeText(KzDataSet &ds, const char *name, const QString &text)
{
    if (KzField *f = fieldOf(ds, name))
        f->setAsString(text);
}

// The labels' colours (0: none).
const QRgb kLabelColours[] = {0, 0xe7a1a2, 0xf9ba89, 0xf7dd8f, 0xfcfa90, 0x78d168, 0x9fdcc9};

} // namespace

// ====================================================================== recurrence

TcxSchedulerRecurrenceEventEditorForm::TcxSchedulerRecurrenceEventEditorForm(const KzRecurrence::Pattern &p,
                                                                             const QDateTime &start, bool hasPattern,
                                                                             QWidget *parent)
    : QDialog(parent), m_start(start)
{
    setObjectName(QStringLiteral("cxSchedulerRecurrenceEventEditorForm"));
    setWindowTitle(kzUiText("SchedulerRecurrence_Caption"));
    using namespace KzLayouting;
    rbDaily = kzNamed(new QRadioButton(kzUiText("SchedulerRecurrence_Daily")), "rbDaily");
    rbWeekly = kzNamed(new QRadioButton(kzUiText("SchedulerRecurrence_Weekly")), "rbWeekly");
    rbMonthly = kzNamed(new QRadioButton(kzUiText("SchedulerRecurrence_Monthly")), "rbMonthly");
    rbYearly = kzNamed(new QRadioButton(kzUiText("SchedulerRecurrence_Yearly")), "rbYearly");
    // updateEnabled() touches controls that are made further down, so no kind button may be
    // checked before all of them exist. The first check happens in loadPattern(), at the end of
    // the constructor.
    for (QRadioButton *b : {rbDaily, rbWeekly, rbMonthly, rbYearly})
        connect(b, &QRadioButton::toggled, this, &TcxSchedulerRecurrenceEventEditorForm::updateEnabled);
    sePeriodicity = kzNamed(new QSpinBox, "sePeriodicity");
    sePeriodicity->setRange(0, 999);
    auto days = Row{};
    const char *const dayKeys[] = {"SchedulerRecurrence_Monday",    "SchedulerRecurrence_Tuesday",
                                   "SchedulerRecurrence_Wednesday", "SchedulerRecurrence_Thursday",
                                   "SchedulerRecurrence_Friday",    "SchedulerRecurrence_Saturday",
                                   "SchedulerRecurrence_Sunday"};
    // Position i stands for bit i of Pattern::weekDays, Monday being bit 0. Monday and Wednesday
    // together give 1 + 4 = 5. Changing the order of dayKeys would change the meaning of stored
    // rules.
    for (int i = 0; i < 7; ++i) {
        cbDays[i] = kzNamed(new QCheckBox(kzUiText(dayKeys[i])), QStringLiteral("cbDay%1").arg(i + 1));
        days.addItem(cbDays[i]);
    }
    rbByDayNumber = kzNamed(new QRadioButton(kzUiText("SchedulerRecurrence_DayNumber")), "rbByDayNumber");
    seDayNumber = kzNamed(new QSpinBox, "seDayNumber");
    // The box admits numbers that no month has; the pattern is judged as a whole by problem(),
    // which check() calls on OK.
    seDayNumber->setRange(0, 99);
    rbByDayType = kzNamed(new QRadioButton(kzUiText("SchedulerRecurrence_TheDayType")), "rbByDayType");
    cbWeek = kzNamed(new QComboBox, "cbWeek");
    for (int i = 1; i <= 5; ++i)
        cbWeek->addItem(kzUiText(QStringLiteral("SchedulerRecurrence_Week%1").arg(i)));
    cbDayType = kzNamed(new QComboBox, "cbDayType");
    for (const char *k : kDayTypeKeys)
        cbDayType->addItem(kzUiText(k));
    cbMonth = kzNamed(new QComboBox, "cbMonth");
    for (int m = 1; m <= 12; ++m)
        cbMonth->addItem(QStringLiteral("%1月").arg(m));
    rbEndAfter = kzNamed(new QRadioButton(kzUiText("SchedulerRecurrence_EndAfter")), "rbEndAfter");
    seCount = kzNamed(new QSpinBox, "seCount");
    seCount->setRange(0, 9999);
    rbEndBy = kzNamed(new QRadioButton(kzUiText("SchedulerRecurrence_EndBy")), "rbEndBy");
    deEndBy = kzNamed(new QDateEdit, "deEndBy");
    deEndBy->setCalendarPopup(true);
    deEndBy->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    rbNoEnd = kzNamed(new QRadioButton(kzUiText("SchedulerRecurrence_NoEnd")), "rbNoEnd");
    btnOk = kzNamed(new QPushButton(kzUiText("SchedulerEventEditor_OK")), "btnOk");
    btnCancel = kzNamed(new QPushButton(kzUiText("SchedulerEventEditor_Cancel")), "btnCancel");
    btnRemove = kzNamed(new QPushButton(kzUiText("SchedulerRecurrence_Remove")), "btnRemove");
    // Removing makes sense just for an entry that already repeats, not for the default pattern
    // offered to one that does not.
    btnRemove->setEnabled(hasPattern);
    const auto label = [](const QString &text) { return new QLabel(text); };
    Column{
        Row{rbDaily, rbWeekly, rbMonthly, rbYearly},
        Grid{Field(label(kzUiText("SchedulerRecurrence_Every")), sePeriodicity), br, //
             span(days, 4), br,                                                      //
             Field(label(kzUiText("SchedulerRecurrence_Month")), cbMonth), br,       //
             Field(rbByDayNumber, seDayNumber), br,                                  //
             Field(rbByDayType, cbWeek), cbDayType},
        Grid{
            span(label(kzUiText("SchedulerRecurrence_Start") + start.date().toString(QStringLiteral("yyyy-MM-dd"))), 2),
            br,                             //
            Field(rbEndAfter, seCount), br, //
            Field(rbEndBy, deEndBy), br,    //
            rbNoEnd},
        Row{Stretch{}, btnOk, btnCancel, btnRemove},
    }
        .attachTo(this);
    // A pattern that fails check() leaves the dialog open with its values, so the user can correct
    // them.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (check())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Skips check(), since the pattern in the controls is thrown away. The dialog still ends as
    // accepted, so the caller has to ask removed() before it reads pattern().
    connect(btnRemove, &QPushButton::clicked, this, [this] {
        m_removed = true;
        accept();
    });

    // Three choices of one each: the kind, how a month names its day, the end.
    for (const auto &group : {std::initializer_list<QRadioButton *>{rbDaily, rbWeekly, rbMonthly, rbYearly},
                              std::initializer_list<QRadioButton *>{rbByDayNumber, rbByDayType},
                              std::initializer_list<QRadioButton *>{rbEndAfter, rbEndBy, rbNoEnd}}) {
        // Radio buttons under one parent exclude one another unless they are in groups. Without
        // these groups, choosing an end would uncheck the kind. They must exist before
        // loadPattern() checks one button in each.
        auto *buttons = new QButtonGroup(this);
        for (QRadioButton *b : group)
            buttons->addButton(b);
    }

    loadPattern(p, start);
    updateEnabled();
}

// Puts a pattern into the controls; pattern() is the reverse. Values the pattern's kind does not
// use are loaded too, so they are there if the user switches to another kind. Week and month are
// clamped because they become list positions: week 0 shows as the first week, month 13 as
// December.
void TcxSchedulerRecurrenceEventEditorForm::loadPattern(const KzRecurrence::Pattern &p, const QDateTime &start)
{
    (p.kind == KzRecurrence::Kind::Daily         ? rbDaily
         : p.kind == KzRecurrence::Kind::Weekly  ? rbWeekly
         : p.kind == KzRecurrence::Kind::Monthly ? rbMonthly
                                                 : rbYearly)
        ->setChecked(true);
    sePeriodicity->setValue(p.periodicity);
    for (int i = 0; i < 7; ++i)
        cbDays[i]->setChecked(p.weekDays & (1 << i));
    (p.by == KzRecurrence::MonthlyBy::DayNumber ? rbByDayNumber : rbByDayType)->setChecked(true);
    seDayNumber->setValue(p.dayNumber);
    cbWeek->setCurrentIndex(std::clamp(p.weekOfMonth, 1, 5) - 1);
    cbDayType->setCurrentIndex(int(p.dayType));
    cbMonth->setCurrentIndex(std::clamp(p.month, 1, 12) - 1);
    (p.end == KzRecurrence::EndKind::Count      ? rbEndAfter
         : p.end == KzRecurrence::EndKind::Date ? rbEndBy
                                                : rbNoEnd)
        ->setChecked(true);
    seCount->setValue(p.count);
    // A pattern without an end date gets a proposal one month after the start, ready for when the
    // user picks that kind of end.
    deEndBy->setDate(p.until.isValid() ? p.until : start.date().addMonths(1));
}

// Week days belong to the weekly kind, the day rule to monthly and yearly, the month to yearly
// alone. Disabled controls keep their values, and pattern() reads them all the same.
void TcxSchedulerRecurrenceEventEditorForm::updateEnabled()
{
    for (QCheckBox *b : cbDays)
        b->setEnabled(rbWeekly->isChecked());
    const bool monthly = rbMonthly->isChecked() || rbYearly->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{rbByDayNumber, seDayNumber, rbByDayType, cbWeek, cbDayType})
        w->setEnabled(monthly);
    cbMonth->setEnabled(rbYearly->isChecked());
}

// Collects the controls into a pattern without judging it. All members are filled whatever the
// kind and end, so a reader must look at kind, by and end first: until holds a date even for a
// rule without an end.
KzRecurrence::Pattern TcxSchedulerRecurrenceEventEditorForm::pattern() const
{
    KzRecurrence::Pattern p;
    p.kind = rbDaily->isChecked() ? KzRecurrence::Kind::Daily
        : rbWeekly->isChecked()   ? KzRecurrence::Kind::Weekly
        : rbMonthly->isChecked()  ? KzRecurrence::Kind::Monthly
                                  : KzRecurrence::Kind::Yearly;
    p.periodicity = sePeriodicity->value();
    // The loop below just adds bits, so it has to start from zero.
    p.weekDays = 0;
    for (int i = 0; i < 7; ++i) {
        if (cbDays[i]->isChecked())
            p.weekDays |= 1 << i;
    }
    p.by = rbByDayNumber->isChecked() ? KzRecurrence::MonthlyBy::DayNumber : KzRecurrence::MonthlyBy::DayType;
    p.dayNumber = seDayNumber->value();
    p.weekOfMonth = cbWeek->currentIndex() + 1;
    p.dayType = KzRecurrence::DayType(cbDayType->currentIndex());
    p.month = cbMonth->currentIndex() + 1;
    p.end = rbEndAfter->isChecked() ? KzRecurrence::EndKind::Count
        : rbEndBy->isChecked()      ? KzRecurrence::EndKind::Date
                                    : KzRecurrence::EndKind::Never;
    p.count = seCount->value();
    p.until = deEndBy->date();
    return p;
}

// problem() answers with the key of a UI text, empty when the pattern is fine. The end date is
// compared here because the pattern itself does not hold the entry's start.
bool TcxSchedulerRecurrenceEventEditorForm::check()
{
    const KzRecurrence::Pattern p = pattern();
    QString key = p.problem();
    // An end on the very day of the start is accepted; the day before is refused.
    if (key.isEmpty() && p.end == KzRecurrence::EndKind::Date && p.until < m_start.date())
        key = QStringLiteral("SchedulerRecurrence_EndBeforeStart");
    if (key.isEmpty())
        return true;
    KzClientMessages::showError(kzUiText(key));
    return false;
}

// ====================================================================== editor

void TcxSchedulerEventEditorForm::setCloseQuestion(Question q)
{
    // Applies to all editors from now on. Passing an empty function brings the message boxes back.
    closeQuestion() = std::move(q);
}

void TcxSchedulerEventEditorForm::setDeleteChoice(DeleteChoice c)
{
    deleteChoice() = std::move(c);
}

TcxSchedulerEventEditorForm::TcxSchedulerEventEditorForm(TSchedulerDMForm *dm, KzDataSet &dataSet,
                                                         const TSchedulerEditInfo &info, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ds(dataSet), m_info(info)
{
    setObjectName(QStringLiteral("cxSchedulerEventEditorForm"));
    setMinimumSize(458, 410);
    // The layout below uses the control pointers, so they must be made first.
    createControls();
    using namespace KzLayouting;
    const auto label = [](const char *key) { return new QLabel(kzUiText(QString::fromLatin1(key))); };
    QLabel *resourcesLabel = label("SchedulerEventEditor_Resources");
    resourcesLabel->setVisible(m_info.ShowResources);
    cbResources->setVisible(m_info.ShowResources);
    // Caption and box in pairs, two pairs to a row.
    // clang-format off
    Column{
        Grid{Field(label("SchedulerEventEditor_Subject"), span(teSubject, 3)), br,
             Field(label("SchedulerEventEditor_Location"), teLocation),
             Field(label("SchedulerEventEditor_Label"), icbLabel), br,
             Field(lbCust_Name, Row{Cust_NameEdit, Cust_NameButton}),
             Field(lbContact_Name, Row{Contact_NameEdit, Contact_NameButton}), br,
             cbNote, Space{}, Field(lbNoteNumber, meNoteNumber), br,
             Field(lbNote, span(meNote, 3)), br,
             Field(label("SchedulerEventEditor_Start"), Row{deStart, teStart}), span(cbAllDayEvent, 2), br,
             Field(label("SchedulerEventEditor_End"), Row{deEnd, teEnd}), br,
             Field(label("SchedulerEventEditor_TaskComplete"), seTaskComplete),
             Field(label("SchedulerEventEditor_TaskStatus"), cbxTaskStatus), br,
             Field(label("SchedulerEventEditor_Recurrence"), span(lbRecurrencePattern, 3)), br,
             Field(resourcesLabel, span(cbResources, 3)), br,
             Field(cbReminder, cbReminderMinutesBeforeStart),
             Field(label("SchedulerEventEditor_ShowTimeAs"), icbShowTimeAs)},
        stretch(meMessage, 1),
        lbInformation,
        Row{btnOk, btnCancel, btnDelete, Stretch{}, btnRecurrence, btnFindTime},
    }.attachTo(this);
    // clang-format on

    connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TcxSchedulerEventEditorForm::reject);
    connect(btnDelete, &QPushButton::clicked, this, &TcxSchedulerEventEditorForm::DeleteClick);
    connect(btnRecurrence, &QPushButton::clicked, this, &TcxSchedulerEventEditorForm::btnRecurrenceClick);
    connect(btnFindTime, &QPushButton::clicked, this, &TcxSchedulerEventEditorForm::btnFindTimeClick);
    connect(Cust_NameButton, &QPushButton::clicked, this,
            &TcxSchedulerEventEditorForm::Cust_NameEditPropertiesButtonClick);
    connect(Contact_NameButton, &QPushButton::clicked, this,
            &TcxSchedulerEventEditorForm::Contact_NameEditPropertiesButtonClick);

    // Fills the controls while none of the editor's handlers is connected yet.
    loadRow();

    // Must follow loadRow(). The label, time-status and reminder handlers set their changed flags
    // without asking m_loading, so if they were connected earlier, loading alone would count as a
    // change and writeRow() would write the colour of a row whose label nobody touched.
    trackChanges();

    m_modified = false;
    if (m_info.ReadOnly) {
        for (QWidget *w :
             std::initializer_list<QWidget *>{teSubject, cbReminder, cbReminderMinutesBeforeStart, deStart, teStart,
                                              deEnd, teEnd, cbAllDayEvent, cbResources, icbShowTimeAs, icbLabel,
                                              btnCancel, btnDelete, btnRecurrence, Cust_NameButton, Contact_NameButton})
            w->setEnabled(false);
        meMessage->setReadOnly(true);
    }
    // Comes after the read-only block and has the last word on this button. A row still being
    // inserted is not stored yet, so there is nothing to delete.
    btnDelete->setEnabled(m_info.AllowDelete && !m_info.ReadOnly && m_ds.State() != KzDataSetState::Insert);
    // Sets the first state of OK and of the conflict line; for a read-only entry this is also what
    // disables OK.
    checkConflicts();
}

// Makes the controls and fills their fixed lists, using nothing from the row. List positions are
// what gets stored or compared later, so the order of items matters as much as their texts.
void TcxSchedulerEventEditorForm::createControls()
{
    teSubject = kzNamed(new QLineEdit, "teSubject");
    teLocation = kzNamed(new QLineEdit, "teLocation");
    icbLabel = kzNamed(new QComboBox, "icbLabel");
    // Item i pairs colour i with the text of label i, so a new colour needs a matching UI text.
    // Entry 0 means no colour and gets a white swatch.
    for (int i = 0; i < int(std::size(kLabelColours)); ++i) {
        QPixmap swatch(12, 12);
        swatch.fill(kLabelColours[i] ? QColor::fromRgb(kLabelColours[i]) : QColor(Qt::white));
        icbLabel->addItem(QIcon(swatch), kzUiText(QStringLiteral("SchedulerEventEditor_Label%1").arg(i)));
    }
    lbCust_Name = kzNamed(new QLabel, "lbCust_Name");
    lbContact_Name = kzNamed(new QLabel, "lbContact_Name");
    Cust_NameEdit = kzNamed(new QLineEdit, "Cust_NameEdit");
    // Party and contact change through the pickers behind the two small buttons, not by typing.
    Cust_NameEdit->setReadOnly(true);
    Contact_NameEdit = kzNamed(new QLineEdit, "Contact_NameEdit");
    Contact_NameEdit->setReadOnly(true);
    Cust_NameButton = kzNamed(new QPushButton(QStringLiteral("…")), "Cust_NameButton");
    Contact_NameButton = kzNamed(new QPushButton(QStringLiteral("…")), "Contact_NameButton");
    for (QPushButton *b : {Cust_NameButton, Contact_NameButton})
        b->setFixedWidth(28);
    cbNote = kzNamed(new QCheckBox, "cbNote");
    lbNote = kzNamed(new QLabel, "lbNote");
    lbNoteNumber = kzNamed(new QLabel, "lbNoteNumber");
    meNoteNumber = kzNamed(new QPlainTextEdit, "meNoteNumber");
    meNote = kzNamed(new QPlainTextEdit, "meNote");
    meNoteNumber->setMaximumHeight(48);
    meNote->setMaximumHeight(48);
    deStart = kzNamed(new QDateEdit, "deStart");
    deEnd = kzNamed(new QDateEdit, "deEnd");
    teStart = kzNamed(new QTimeEdit, "teStart");
    teEnd = kzNamed(new QTimeEdit, "teEnd");
    for (QDateEdit *d : {deStart, deEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    for (QTimeEdit *t : {teStart, teEnd})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    cbAllDayEvent = kzNamed(new QCheckBox(kzUiText("SchedulerEventEditor_AllDay")), "cbAllDayEvent");
    seTaskComplete = kzNamed(new QSpinBox, "seTaskComplete");
    seTaskComplete->setRange(0, 100);
    // The arrows move in quarters, yet a value such as 40 can still be typed.
    seTaskComplete->setSingleStep(25);
    seTaskComplete->setSuffix(QStringLiteral("%"));
    cbxTaskStatus = kzNamed(new QComboBox, "cbxTaskStatus");
    // The position is the stored status, 0 to 4. loadRow() clamps to the same range, so both
    // places change together.
    for (int i = 0; i < 5; ++i)
        cbxTaskStatus->addItem(kzUiText(QStringLiteral("SchedulerEventEditor_TaskStatus%1").arg(i)));
    lbRecurrencePattern = kzNamed(new QLabel, "lbRecurrencePattern");
    lbRecurrencePattern->setWordWrap(true);
    cbResources = kzNamed(new QComboBox, "cbResources");
    cbReminder = kzNamed(new QCheckBox(kzUiText("SchedulerEventEditor_Reminder")), "cbReminder");
    cbReminderMinutesBeforeStart = kzNamed(new KzLeadTimeBox, "cbReminderMinutesBeforeStart");
    icbShowTimeAs = kzNamed(new QComboBox, "icbShowTimeAs");
    for (int i = 0; i < 4; ++i)
        icbShowTimeAs->addItem(kzUiText(QStringLiteral("SchedulerEventEditor_ShowTimeAs%1").arg(i)));
    meMessage = kzNamed(new QPlainTextEdit, "meMessage");
    btnOk = kzNamed(new QPushButton(kzUiText("SchedulerEventEditor_OK")), "btnOk");
    btnCancel = kzNamed(new QPushButton(kzUiText("SchedulerEventEditor_Cancel")), "btnCancel");
    btnDelete = kzNamed(new QPushButton(kzUiText("SchedulerEventEditor_Delete")), "btnDelete");
    btnRecurrence = kzNamed(new QPushButton(kzUiText("SchedulerEventEditor_RecurrenceButton")), "btnRecurrence");
    btnFindTime = kzNamed(new QPushButton(kzUiText("SchedulerEventEditor_FindTime")), "btnFindTime");
    lbInformation = kzNamed(new QLabel(kzUiText("SchedulerEventEditor_Conflict")), "lbInformation");
    lbInformation->setStyleSheet(QStringLiteral("color: #b00020"));
    lbInformation->hide();

    lbNote->setText(kzUiText("SchedulerForm_lbNote"));
    cbNote->setText(kzUiText("SchedulerForm_cbNote"));
    lbNoteNumber->setText(kzUiText("SchedulerForm_lbNoteNumber"));
    lbContact_Name->setText(kzUiText("ContactForm_Contact_Name"));
}

// Connects the controls to their handlers. Nothing here may run before loadRow() has finished.
void TcxSchedulerEventEditorForm::trackChanges()
{
    // Every change marks the dialog modified and checks conflicts again.
    for (QLineEdit *e : {teSubject, teLocation, Cust_NameEdit, Contact_NameEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { setModified(); });
    for (QPlainTextEdit *e : {meNoteNumber, meNote, meMessage})
        connect(e, &QPlainTextEdit::textChanged, this, [this] { setModified(); });
    connect(teSubject, &QLineEdit::textChanged, this, [this] { updateTitle(); });
    connect(cbNote, &QCheckBox::toggled, this, [this] { setModified(); });
    // The start date has a handler of its own because it also moves the end date; the other three
    // date and time boxes just measure the length anew.
    connect(deStart, &QDateEdit::dateChanged, this, [this] { StartDateChanged(); });
    for (QDateTimeEdit *e : std::initializer_list<QDateTimeEdit *>{deEnd, teStart, teEnd})
        connect(e, &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (m_loading)
                return;
            // FDuration follows each change of the end or the start time, because
            // StartDateChanged() derives the new end date from it.
            FDuration = startOf().secsTo(finishOf());
            setModified();
        });
    connect(cbAllDayEvent, &QCheckBox::toggled, this, [this] { cbAllDayEventPropertiesChange(); });
    // The flag tells writeRow() that the user picked a label; without it the stored colour is left
    // alone.
    connect(icbLabel, &QComboBox::currentIndexChanged, this, [this] {
        m_labelChanged = true;
        setModified();
    });
    connect(icbShowTimeAs, &QComboBox::currentIndexChanged, this, [this] {
        m_stateChanged = true;
        setModified();
    });
    connect(cbReminder, &QCheckBox::toggled, this, [this](bool on) {
        cbReminderMinutesBeforeStart->setEnabled(on);
        m_reminderChanged = true;
        setModified();
    });
    connect(cbReminderMinutesBeforeStart, &QComboBox::currentTextChanged, this, [this] {
        m_reminderChanged = true;
        setModified();
    });
    connect(seTaskComplete, &QSpinBox::valueChanged, this, [this] { seTaskCompleteChange(); });
    connect(cbxTaskStatus, &QComboBox::currentIndexChanged, this, [this] { cbxTaskStatusChange(); });
}

// Uses the largest unit that divides evenly: 1440 reads as 1 day, 120 as 2 hours, 90 stays 90
// minutes. There is no form for weeks, so 10080 reads as 7 days. Zero is shown in minutes, which
// is why the tests ask for more than 0.
QString TcxSchedulerEventEditorForm::minutesText(int minutes)
{
    if (minutes > 0 && minutes % 1440 == 0)
        return kzUiText(QStringLiteral("SchedulerEventEditor_Days"))
            .replace(QLatin1String("%d"), QString::number(minutes / 1440));
    if (minutes > 0 && minutes % 60 == 0)
        return kzUiText(QStringLiteral("SchedulerEventEditor_Hours"))
            .replace(QLatin1String("%d"), QString::number(minutes / 60));
    return kzUiText(QStringLiteral("SchedulerEventEditor_Minutes"))
        .replace(QLatin1String("%d"), QString::number(minutes));
}

// Reads a number of up to six digits with an optional unit; a bare number means minutes. "2小时"
// gives 120 and "1周" gives 10080. Empty text, signs, fractions and other words give no value.
std::optional<int> TcxSchedulerEventEditorForm::parseMinutes(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,6})\\s*(分钟|分|小时|时|天|日|周|星期)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 n = m.captured(1).toLongLong();
    const QString unit = m.captured(2);
    // Kept in 64 bits until the limit below is applied: six digits of weeks, 999999 * 10080, is
    // about ten thousand million and would not fit an int.
    qint64 minutes = n;
    if (unit == QStringLiteral("小时") || unit == QStringLiteral("时"))
        minutes = n * 60;
    else if (unit == QStringLiteral("天") || unit == QStringLiteral("日"))
        minutes = n * 1440;
    else if (unit == QStringLiteral("周") || unit == QStringLiteral("星期"))
        minutes = n * 10080;
    // The limit is 365 days, 525600 minutes. 52 weeks make 524160 and pass, 53 weeks make 534240
    // and do not.
    if (minutes > 60 * 24 * 365)
        return std::nullopt;
    return int(minutes);
}

// Copies the row into the controls and sets the members derived from it: m_kind, FDuration and
// m_pattern. Most columns may be missing or null and then show as empty or take a default.
void TcxSchedulerEventEditorForm::loadRow()
{
    const KzScopedFlag loading(m_loading);
    const KzDataSet &ds = m_ds;
    // The party's kind and text: customer, then supplier, then channel.
    const auto cust = textOf(ds, "Cust_Name");
    const auto provide = textOf(ds, "Provide_Name");
    const auto channel = textOf(ds, "Channel_Name");
    // The kind follows from which party column holds a value, not from the text in it. With none
    // of them set it is None, which disables the party controls below and makes both picker
    // methods return at once.
    m_kind = cust ? PartyKind::Customer : provide ? PartyKind::Provide : channel ? PartyKind::Channel : PartyKind::None;
    QString party;
    if (cust)
        party = *cust;
    if (provide)
        party = *provide;
    if (channel)
        party = *channel;
    Cust_NameEdit->setText(party);
    Contact_NameEdit->setText(textOf(ds, "Contact_Name").value_or(QString()));
    lbCust_Name->setText(m_kind == PartyKind::Provide       ? kzUiText("ProvideManagerForm_Provide_Name")
                             : m_kind == PartyKind::Channel ? kzUiText("ChannelManagerForm_Channel_Name")
                                                            : kzUiText("CustomerForm_Cust_Name"));
    for (QWidget *w : std::initializer_list<QWidget *>{lbCust_Name, Cust_NameEdit, Cust_NameButton, lbContact_Name,
                                                       Contact_NameEdit, Contact_NameButton})
        w->setEnabled(m_kind != PartyKind::None);
    if (const KzField *f = fieldOf(ds, "UseNote"); f && !f->IsNull())
        cbNote->setChecked(f->AsBoolean());
    meNote->setPlainText(textOf(ds, "NoteContent").value_or(QString()));
    meNoteNumber->setPlainText(textOf(ds, "NoteNumber").value_or(QString()));
    teSubject->setText(textOf(ds, "Cust_Active_Name").value_or(QString()));
    teLocation->setText(textOf(ds, "Cust_Active_Location").value_or(QString()));
    meMessage->setPlainText(textOf(ds, "Cust_Active_Msg").value_or(QString()));
    const int colour = fieldOf(ds, "Cust_Active_Color") ? fieldOf(ds, "Cust_Active_Color")->AsInteger() : 0;
    // A stored colour that is not in the list shows as label 0. Saving does not lose it, since
    // writeRow() writes the colour just when the label was changed.
    icbLabel->setCurrentIndex(0);
    for (int i = 1; i < int(std::size(kLabelColours)); ++i) {
        if (QRgb(colour) == kLabelColours[i])
            icbLabel->setCurrentIndex(i);
    }
    const KzField *state = fieldOf(ds, "Cust_Active_State");
    // A row without options counts as enabled, timed and without a reminder. writeRow() starts
    // from the same value.
    const int options = fieldOf(ds, "Cust_Active_Option") && !fieldOf(ds, "Cust_Active_Option")->IsNull()
        ? fieldOf(ds, "Cust_Active_Option")->AsInteger()
        : KzScheduling::EnabledBit;
    const bool allDay = options & KzScheduling::AllDayBit;
    // Without a stored state, an all-day entry shows item 0 and a timed one item 2.
    // cbAllDayEventPropertiesChange() relies on this same pair.
    icbShowTimeAs->setCurrentIndex(state && !state->IsNull() ? std::clamp(state->AsInteger(), 0, 3) : allDay ? 0 : 2);

    QDateTime start = fieldOf(ds, "Cust_Active_Start") ? fieldOf(ds, "Cust_Active_Start")->AsDateTime() : QDateTime();
    QDateTime finish = fieldOf(ds, "Cust_Active_End") ? fieldOf(ds, "Cust_Active_End")->AsDateTime() : QDateTime();
    // A row without a start is proposed for today at 9:00.
    if (!start.isValid())
        start = QDateTime(QDate::currentDate(), QTime(9, 0));
    // A missing end, or one before the start, becomes an entry of no length, so FDuration does not
    // begin negative.
    if (!finish.isValid() || finish < start)
        finish = start;
    // Measured from the stored times, before the all-day end is moved back for display. All day on
    // 3 and 4 May is stored up to 5 May 0:00 and gives 172800 seconds.
    FDuration = start.secsTo(finish);
    deStart->setDate(start.date());
    teStart->setTime(start.time());
    // An all-day entry ends at the next midnight; it shows its last day.
    deEnd->setDate(allDay ? finish.date().addDays(-1) : finish.date());
    teEnd->setTime(finish.time());
    cbAllDayEvent->setChecked(allDay);
    teStart->setVisible(!allDay);
    teEnd->setVisible(!allDay);

    cbReminder->setChecked(options & KzScheduling::ReminderBit);
    const KzField *lead = fieldOf(ds, "ReminderMinutesBeforeStart");
    const int minutes = lead && !lead->IsNull() ? lead->AsInteger() : 15;
    // A stored time outside the list, such as 45 minutes, is shown as text with no item of its
    // own. A row without one proposes 15 minutes.
    const int index = cbReminderMinutesBeforeStart->findData(minutes);
    if (index >= 0)
        cbReminderMinutesBeforeStart->setCurrentIndex(index);
    else
        cbReminderMinutesBeforeStart->setEditText(minutesText(minutes));
    // Set by hand here, as the handler that links the two controls is not connected yet.
    cbReminderMinutesBeforeStart->setEnabled(cbReminder->isChecked());

    if (const KzField *f = fieldOf(ds, "TaskCompleteField"))
        seTaskComplete->setValue(f->AsInteger());
    if (const KzField *f = fieldOf(ds, "TaskStatusField"))
        cbxTaskStatus->setCurrentIndex(std::clamp(f->AsInteger(), 0, 4));

    // RecurrenceInfo is read just for rows of the pattern type. For the others m_pattern stays
    // empty and the dialog shows them as not repeating.
    if (KzScheduling::eventTypeOfText(textOf(ds, "Cust_Active_Type").value_or(QString()))
        == KzScheduling::EventType::Pattern)
        m_pattern = KzRecurrence::Pattern::fromRule(textOf(ds, "RecurrenceInfo").value_or(QString()));
    // Title and recurrence line are brought up to date directly, because no change signal reaches
    // their updaters during loading.
    updateRecurrenceText();
    updateTitle();
}

void TcxSchedulerEventEditorForm::updateTitle()
{
    const QString subject =
        teSubject->text().isEmpty() ? kzUiText("SchedulerEventEditor_NoSubject") : teSubject->text();
    setWindowTitle(kzUiText("SchedulerEventEditor_Caption") + QStringLiteral(" - ") + subject);
}

// Builds a short line from the kind and the end of m_pattern, such as weekly followed by the count
// or the end date. The interval and the chosen days do not appear in it.
void TcxSchedulerEventEditorForm::updateRecurrenceText()
{
    if (!m_pattern) {
        lbRecurrencePattern->setText(kzUiText("SchedulerEventEditor_NoRecurrence"));
        return;
    }
    const KzRecurrence::Pattern &p = *m_pattern;
    const char *kind = p.kind == KzRecurrence::Kind::Daily ? "SchedulerRecurrence_Daily"
        : p.kind == KzRecurrence::Kind::Weekly             ? "SchedulerRecurrence_Weekly"
        : p.kind == KzRecurrence::Kind::Monthly            ? "SchedulerRecurrence_Monthly"
                                                           : "SchedulerRecurrence_Yearly";
    QString text = kzUiText(kind);
    if (p.end == KzRecurrence::EndKind::Count)
        text += QStringLiteral("，") + kzUiText("SchedulerRecurrence_EndAfter") + QString::number(p.count);
    else if (p.end == KzRecurrence::EndKind::Date)
        text += QStringLiteral("，") + kzUiText("SchedulerRecurrence_EndBy")
            + p.until.toString(QStringLiteral("yyyy-MM-dd"));
    else
        text += QStringLiteral("，") + kzUiText("SchedulerRecurrence_NoEnd");
    lbRecurrencePattern->setText(text);
}

// The start as it would be stored. An all-day entry begins at midnight whatever the hidden time
// box still holds.
QDateTime TcxSchedulerEventEditorForm::startOf() const
{
    return QDateTime(deStart->date(), cbAllDayEvent->isChecked() ? QTime(0, 0) : teStart->time());
}

// The end as it would be stored, the reverse of the shift in loadRow(): an all-day entry showing 4
// May as its last day ends on 5 May at 0:00. Read times through this pair rather than from the
// boxes, or all-day entries come out a day short.
QDateTime TcxSchedulerEventEditorForm::finishOf() const
{
    if (cbAllDayEvent->isChecked())
        return QDateTime(deEnd->date().addDays(1), QTime(0, 0));
    return QDateTime(deEnd->date(), teEnd->time());
}

// The common end of the change handlers. It does nothing under m_loading, so code that sets
// several controls under that flag has to call it once afterwards.
void TcxSchedulerEventEditorForm::setModified()
{
    if (m_loading)
        return;
    m_modified = true;
    checkConflicts();
}

// Tells whether the times now in the dialog overlap another entry. Repeating entries are expanded
// into occurrences first, around the entry's own span widened by a day on both sides.
bool TcxSchedulerEventEditorForm::conflicting() const
{
    if (m_info.AllowOverlap)
        return false;
    const QDateTime s = startOf();
    const QDateTime f = finishOf();
    const QString self = fieldOf(m_ds, "Cust_Active_ID") ? fieldOf(m_ds, "Cust_Active_ID")->AsString() : QString();
    const QList<KzScheduling::Entry> entries = KzScheduling::entriesOf(m_ds);
    for (const KzScheduling::Occurrence &o : KzScheduling::occurrencesIn(entries, s.addDays(-1), f.addDays(1))) {
        const KzScheduling::Entry &e = entries[o.entry];
        // The entry must not conflict with itself: its own row is passed over, and so are
        // occurrences that belong to it as their pattern.
        if (e.id == self || (o.patternEntry >= 0 && entries[o.patternEntry].id == self))
            continue;
        // Both comparisons are strict, so entries that merely touch are no conflict: 10:00 to
        // 11:00 goes with 11:00 to 12:00, while 10:59 to 12:00 overlaps.
        if (o.start < f && o.finish > s)
            return true;
    }
    return false;
}

// The enabled state of OK set here is more than looks: OkClick() refuses to run while it is off,
// and reject() then skips its question about saving.
void TcxSchedulerEventEditorForm::checkConflicts()
{
    const bool conflict = conflicting();
    lbInformation->setVisible(conflict);
    btnOk->setEnabled(!conflict && !m_info.ReadOnly);
}

// Hides or shows the times and measures the length again. The time boxes keep their values while
// hidden, so turning all-day on and off again brings the old times back.
void TcxSchedulerEventEditorForm::cbAllDayEventPropertiesChange()
{
    if (m_loading)
        return;
    const bool allDay = cbAllDayEvent->isChecked();
    // The default of the old setting follows to the new one's.
    const int oldDefault = allDay ? 2 : 0;
    // A value the user chose stays: turning all-day on changes item 2 to item 0 but leaves items 1
    // and 3. The change goes through the box's own handler, so m_stateChanged is set and the new
    // value gets saved.
    if (icbShowTimeAs->currentIndex() == oldDefault)
        icbShowTimeAs->setCurrentIndex(allDay ? 0 : 2);
    teStart->setVisible(!allDay);
    teEnd->setVisible(!allDay);
    m_allDayChanged = true;
    // Must come after the toggle: 10:00 to 11:00 on 3 May now runs from midnight to midnight, so
    // 3600 seconds become 86400.
    FDuration = startOf().secsTo(finishOf());
    setModified();
}

// Moves the end date along with the start date, by the whole days in FDuration. That length must
// still be the one from before the change, which is why it is measured anew at the end.
void TcxSchedulerEventEditorForm::StartDateChanged()
{
    if (m_loading)
        return;
    const bool allDay = cbAllDayEvent->isChecked();
    qint64 days = FDuration / 86400;
    // An all-day end lies one midnight past the last day shown. All day from 1 to 3 May lasts
    // three days, so the box must show two days after the new start.
    if (allDay)
        days = std::max<qint64>(days - 1, 0);
    {
        // Keeps the end date's handler from running in the middle of the move; the length and the
        // conflict test follow once, below.
        const KzScopedFlag loading(m_loading);
        deEnd->setDate(deStart->date().addDays(days));
    }
    FDuration = startOf().secsTo(finishOf());
    setModified();
}

// Keeps the status in step with the percentage: 0 gives status 0, 100 gives status 2, anything
// between, such as 40, gives status 1.
void TcxSchedulerEventEditorForm::seTaskCompleteChange()
{
    if (FIsUpdating || m_loading)
        return;
    {
        // Setting the status calls cbxTaskStatusChange(), which returns at once while this flag is
        // held. Otherwise the two handlers would react to each other.
        const KzScopedFlag updating(FIsUpdating);
        const int v = seTaskComplete->value();
        cbxTaskStatus->setCurrentIndex(v == 0 ? 0 : v == 100 ? 2 : 1);
    }
    setModified();
}

// The other direction. Status 0 and 2 force 0 and 100 percent. Status 1 moves to 25 just when the
// value is 0 or 100, so 60 percent stays 60; status 3 and 4 leave the percentage as it is.
void TcxSchedulerEventEditorForm::cbxTaskStatusChange()
{
    if (FIsUpdating || m_loading)
        return;
    {
        const KzScopedFlag updating(FIsUpdating);
        const int s = cbxTaskStatus->currentIndex();
        if (s == 0)
            seTaskComplete->setValue(0);
        else if (s == 2)
            seTaskComplete->setValue(100);
        else if (s == 1 && (seTaskComplete->value() == 0 || seTaskComplete->value() == 100))
            seTaskComplete->setValue(25);
    }
    setModified();
}

// Lets the user pick another party of the same kind. The kind itself cannot change here.
void TcxSchedulerEventEditorForm::Cust_NameEditPropertiesButtonClick()
{
    if (m_kind == PartyKind::None)
        return;
    // The pickers work on data set fields, so they get a one-row data set in memory instead of the
    // entry's row, which stays untouched until saving. The field pointers are valid as long as
    // this object lives.
    KzDataSet pick;
    pick.CreateDataSet(
        {{QStringLiteral("ID"), KzFieldType::String, 36}, {QStringLiteral("Name"), KzFieldType::String, 200}});
    pick.Append();
    KzField *id = &pick.FieldByName(QStringLiteral("ID"));
    KzField *name = &pick.FieldByName(QStringLiteral("Name"));
    name->setAsString(Cust_NameEdit->text());
    QString chosen;
    if (m_kind == PartyKind::Customer) {
        if (KzCustomersFace::get().SelectCustomer(id, name))
            chosen = name->AsString();
    } else if (m_kind == PartyKind::Provide) {
        chosen = KzPartnersFace::get().SelectProvide(id, name).Name;
    } else {
        chosen = KzPartnersFace::get().SelectChannel(id, name).Name;
    }
    // An empty result keeps the party that was there. A new name reaches setModified() through the
    // text box's own signal.
    if (!chosen.isEmpty())
        Cust_NameEdit->setText(chosen);
}

// Picks a contact, and possibly another party with it. Customers go through a picker that fills
// fields; the other two kinds share one that takes a request and returns a choice.
void TcxSchedulerEventEditorForm::Contact_NameEditPropertiesButtonClick()
{
    if (m_kind == PartyKind::None)
        return;
    if (m_kind == PartyKind::Customer) {
        KzDataSet pick;
        pick.CreateDataSet({{QStringLiteral("Cust_ID"), KzFieldType::String, 36},
                            {QStringLiteral("Cust_Name"), KzFieldType::String, 200},
                            {QStringLiteral("Contact_ID"), KzFieldType::String, 36},
                            {QStringLiteral("Contact_Name"), KzFieldType::String, 100}});
        pick.Append();
        // The present names go in before the call, so the picker starts from them and they are
        // what comes back if it changes nothing.
        pick.FieldByName(QStringLiteral("Cust_Name")).setAsString(Cust_NameEdit->text());
        pick.FieldByName(QStringLiteral("Contact_Name")).setAsString(Contact_NameEdit->text());
        KzCustomersFace::get().SelectContact(
            &pick.FieldByName(QStringLiteral("Cust_ID")), &pick.FieldByName(QStringLiteral("Cust_Name")),
            &pick.FieldByName(QStringLiteral("Contact_ID")), &pick.FieldByName(QStringLiteral("Contact_Name")));
        // However the picker closed, its texts come back.
        Cust_NameEdit->setText(pick.FieldByName(QStringLiteral("Cust_Name")).AsString());
        Contact_NameEdit->setText(pick.FieldByName(QStringLiteral("Contact_Name")).AsString());
        return;
    }
    KzPartyContactRequest request;
    request.PartyName = Cust_NameEdit->text();
    const KzPartyContactChoice choice = m_kind == PartyKind::Provide
        ? KzPartnersFace::get().SelectProvideContact(request)
        : KzPartnersFace::get().SelectChannelContact(request);
    // An empty party name in the choice keeps the old party, whereas an empty contact name clears
    // the contact.
    Cust_NameEdit->setText(choice.PartyName.isEmpty() ? request.PartyName : choice.PartyName);
    Contact_NameEdit->setText(choice.Contact_Name);
}

// Opens the repeat dialog on the entry's rule, or on a weekly default built from the start now in
// the controls, which need not be saved yet.
void TcxSchedulerEventEditorForm::btnRecurrenceClick()
{
    const KzRecurrence::Pattern current =
        m_pattern.value_or(KzRecurrence::defaultPattern(KzRecurrence::Kind::Weekly, startOf()));
    TcxSchedulerRecurrenceEventEditorForm dialog(current, startOf(), m_pattern.has_value(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // removed() is asked first, because the controls still hold a pattern after Remove. An empty
    // optional means the entry no longer repeats.
    SetRecurrence(dialog.removed() ? std::nullopt : std::optional<KzRecurrence::Pattern>(dialog.pattern()));
}

// Changes the dialog's copy of the rule; the row gets it in writeRow(), which looks at
// m_recurrenceChanged.
void TcxSchedulerEventEditorForm::SetRecurrence(const std::optional<KzRecurrence::Pattern> &pattern)
{
    m_pattern = pattern;
    m_recurrenceChanged = true;
    updateRecurrenceText();
    setModified();
}

void TcxSchedulerEventEditorForm::btnFindTimeClick()
{
    // The next slot of the entry's length, within working hours (8 to 18)
    // of the next 30 days, that overlaps nothing else.
    const qint64 length = std::max<qint64>(startOf().secsTo(finishOf()), 1800);
    const QString self = fieldOf(m_ds, "Cust_Active_ID") ? fieldOf(m_ds, "Cust_Active_ID")->AsString() : QString();
    const QList<KzScheduling::Entry> entries = KzScheduling::entriesOf(m_ds);
    // The search begins where the entry now ends, so pressing the button again moves on to a later
    // slot.
    QDateTime from = finishOf();
    const QDateTime limit = from.addDays(30);
    // Fetched once for all slots. The extra day covers a slot that starts just before the limit
    // and ends after it.
    const auto busy = KzScheduling::occurrencesIn(entries, from, limit.addDays(1));
    // Slots lie on the full and half hours. The first one is rounded down: with an end at 10:40 it
    // is 10:30, dropped below for lying before the end, and 11:00 is the first real candidate.
    for (QDateTime s = QDateTime(from.date(), QTime(from.time().hour(), from.time().minute() < 30 ? 0 : 30)); s < limit;
         s = s.addSecs(1800)) {
        // The date has to be compared as well as the time: 8:00 plus 24 hours ends at 8:00, which
        // the hour test alone would let through. So an entry longer than ten hours, and any
        // all-day entry, ends with the message below.
        if (s < from || s.time() < QTime(8, 0) || s.addSecs(length).time() > QTime(18, 0)
            || s.addSecs(length).date() != s.date())
            continue;
        bool free = true;
        for (const KzScheduling::Occurrence &o : busy) {
            if (entries[o.entry].id != self && o.start < s.addSecs(length) && o.finish > s) {
                free = false;
                break;
            }
        }
        if (free) {
            {
                // The four boxes are set as one change. Without the flag, the new start date would
                // move the end date and the conflict test would run on half-set times.
                const KzScopedFlag loading(m_loading);
                deStart->setDate(s.date());
                teStart->setTime(s.time());
                deEnd->setDate(s.addSecs(length).date());
                teEnd->setTime(s.addSecs(length).time());
            }
            setModified();
            return;
        }
    }
    KzClientMessages::showInformation(kzUiText("SchedulerEventEditor_NoFreeTime"));
}

// Copies the controls into the row and posts it. The input must have passed the checks in
// OkClick(). A KzError from the data set is left to that caller.
bool TcxSchedulerEventEditorForm::writeRow()
{
    KzDataSet &ds = m_ds;
    // A row already in edit or insert keeps its state, as on a second try after a failed save.
    if (ds.State() == KzDataSetState::Browse)
        ds.Edit();
    // Party, contact and the short message: always.
    const QString party = Cust_NameEdit->text().trimmed();
    // Goes just into party columns that already hold a value. The null ones stay null, because
    // loadRow() tells the party's kind by them.
    for (const char *column : {"Cust_Name", "Provide_Name", "Channel_Name"}) {
        if (const KzField *f = fieldOf(ds, column); f && !f->IsNull())
            writeText(ds, column, party);
    }
    if (m_kind != PartyKind::None || !Contact_NameEdit->text().isEmpty())
        writeText(ds, "Contact_Name", Contact_NameEdit->text().trimmed());
    if (KzField *f = fieldOf(ds, "UseNote"))
        f->setAsBoolean(cbNote->isChecked());
    writeText(ds, "NoteContent", meNote->toPlainText());
    writeText(ds, "NoteNumber", meNoteNumber->toPlainText());
    writeText(ds, "Cust_Active_Name", teSubject->text());
    writeText(ds, "Cust_Active_Location", teLocation->text());
    writeText(ds, "Cust_Active_Msg", meMessage->toPlainText());
    const QDateTime start = startOf();
    // From here on most columns are written without a test for null, so the data set must have
    // them, whereas the ones above may be missing.
    fieldOf(ds, "Cust_Active_Start")->setAsDateTime(start);
    fieldOf(ds, "Cust_Active_End")->setAsDateTime(finishOf());
    // Starts from the stored options so that bits this dialog does not know survive; just the
    // all-day and reminder bits are set or cleared, and the enabled bit is set.
    int options = fieldOf(ds, "Cust_Active_Option") && !fieldOf(ds, "Cust_Active_Option")->IsNull()
        ? fieldOf(ds, "Cust_Active_Option")->AsInteger()
        : KzScheduling::EnabledBit;
    options = cbAllDayEvent->isChecked() ? (options | KzScheduling::AllDayBit) : (options & ~KzScheduling::AllDayBit);
    options = cbReminder->isChecked() ? (options | KzScheduling::ReminderBit) : (options & ~KzScheduling::ReminderBit);
    fieldOf(ds, "Cust_Active_Option")->setAsInteger(options | KzScheduling::EnabledBit);
    // A row without a state gets the one shown, even if the user did not touch it.
    if (m_stateChanged || fieldOf(ds, "Cust_Active_State")->IsNull())
        fieldOf(ds, "Cust_Active_State")->setAsInteger(icbShowTimeAs->currentIndex());
    if (m_labelChanged)
        fieldOf(ds, "Cust_Active_Color")->setAsInteger(int(kLabelColours[icbLabel->currentIndex()]));
    // With the reminder off, the stored lead time and moment stay as they were. With it on, a
    // start at 9:00 and 15 minutes give 8:45.
    if (cbReminder->isChecked()) {
        const int minutes = *parseMinutes(cbReminderMinutesBeforeStart->currentText().isEmpty()
                                              ? QStringLiteral("0")
                                              : cbReminderMinutesBeforeStart->currentText());
        fieldOf(ds, "ReminderMinutesBeforeStart")->setAsInteger(minutes);
        // The reminder's moment follows the start, as the activity dialog's.
        fieldOf(ds, "Duration")->setAsDateTime(start.addSecs(-qint64(minutes) * 60));
    }
    fieldOf(ds, "TaskCompleteField")->setAsInteger(seTaskComplete->value());
    fieldOf(ds, "TaskStatusField")->setAsInteger(cbxTaskStatus->currentIndex());
    // Must depend on the flag: m_pattern is empty for all rows not of the pattern type, so writing
    // without it would turn any of them into a simple entry on each save.
    if (m_recurrenceChanged) {
        if (m_pattern) {
            writeText(ds, "Cust_Active_Type", KzScheduling::textOfEventType(KzScheduling::EventType::Pattern));
            writeText(ds, "RecurrenceInfo", m_pattern->toRule());
        } else {
            writeText(ds, "Cust_Active_Type", KzScheduling::textOfEventType(KzScheduling::EventType::Simple));
            fieldOf(ds, "RecurrenceInfo")->Clear();
        }
    }
    ds.Post();
    return true;
}

// Tests the times against the range that the entry's links to other entries leave open, and
// reports that range when they fall outside it. Without an ID column there is nothing to look up
// and the times pass.
bool TcxSchedulerEventEditorForm::taskLinksAllowTimes()
{
    const KzField *id = fieldOf(m_ds, "Cust_Active_ID");
    const KzField *links = fieldOf(m_ds, "TaskLinksField");
    if (!id)
        return true;
    const KzScheduling::TaskLinkRange range = KzScheduling::taskLinkRange(KzScheduling::entriesOf(m_ds), id->AsString(),
                                                                          links ? links->AsString() : QString());
    if (range.allows(startOf(), finishOf()))
        return true;
    // A side of the range with no valid date appears as empty text in the message.
    const auto shown = [](const QDateTime &t) {
        return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
    };
    KzClientMessages::showError(kzFormatS(kzUiText("SchedulerEventEditor_TaskLinkRange"),
                                          {shown(range.earliestStart), shown(range.latestFinish)}));
    return false;
}

// Checks first, then writes. Each failed check puts the focus on the control to correct and
// returns before the row is touched, so the dialog stays open and reject() can call this too.
bool TcxSchedulerEventEditorForm::OkClick()
{
    if (!btnOk->isEnabled())
        return false;
    // Equal times pass, so an entry from 10:00 to 10:00 can be saved.
    if (finishOf() < startOf()) {
        KzClientMessages::showError(kzUiText("SchedulerEventEditor_EndBeforeStart"));
        deEnd->setFocus();
        return false;
    }
    if (!taskLinksAllowTimes()) {
        deStart->setFocus();
        return false;
    }
    if (cbReminder->isChecked() && !cbReminderMinutesBeforeStart->currentText().trimmed().isEmpty()
        && !parseMinutes(cbReminderMinutesBeforeStart->currentText())) {
        KzClientMessages::showError(kzUiText("SchedulerEventEditor_BadMinutes"));
        cbReminderMinutesBeforeStart->setFocus();
        return false;
    }
    try {
        writeRow();
    } catch (const KzError &e) {
        // The row stays in edit for another try unless the save reloaded.
        KzClientMessages::showError(e.message());
        // Back in browse, there is no edit left to retry, so the dialog closes as cancelled. The
        // base class is called directly, as the editor's own reject() would ask about saving
        // again.
        if (m_ds.State() == KzDataSetState::Browse) {
            m_outcome = Cancelled;
            QDialog::reject();
        }
        return false;
    }
    // Set before closing, because kzShowSchedulerEditor() goes by the outcome and ignores the
    // dialog's result code.
    m_outcome = Saved;
    accept();
    return true;
}

// Drops the open edit or insert and closes without asking. Questions belong in reject(), which
// ends here.
void TcxSchedulerEventEditorForm::CancelClick()
{
    if (m_ds.State() != KzDataSetState::Browse)
        m_ds.Cancel();
    m_outcome = Cancelled;
    QDialog::reject();
}

// The Cancel button and Escape come through here, so the question about unsaved changes is asked
// in one place.
void TcxSchedulerEventEditorForm::reject()
{
    // Asks just when saving is possible. With a conflict shown, or for a read-only entry, OK is
    // disabled and the dialog closes without a question.
    if (m_modified && btnOk->isEnabled() && !m_info.ReadOnly) {
        const Question &q = closeQuestion();
        const int answer = q
            ? q(kzUiText("SchedulerEventEditor_SaveChanges"))
            : QMessageBox::question(this, windowTitle(), kzUiText("SchedulerEventEditor_SaveChanges"),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            // OkClick() closes the dialog itself when it succeeds. If a check fails the dialog
            // stays open, so the code must not go on to CancelClick().
            OkClick();
            return;
        }
    }
    CancelClick();
}

// Finds out what to delete and closes the dialog; kzShowSchedulerEditor() does the deleting by the
// outcome left here.
void TcxSchedulerEventEditorForm::DeleteClick()
{
    if (m_modified) {
        const Question &q = closeQuestion();
        const int answer = q
            ? q(kzUiText("SchedulerEventEditor_DeleteChanged"))
            : QMessageBox::question(this, windowTitle(), kzUiText("SchedulerEventEditor_DeleteChanged"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    // Also the outcome for an entry that does not repeat, which is deleted whole without a further
    // question.
    Outcome outcome = DeleteSeries;
    // The choice is offered when one occurrence was opened, which a position of 0 or more marks,
    // and not when the series itself is being edited.
    if (m_info.Occurrence >= 0 && !m_info.EditSeries) {
        std::optional<bool> occurrenceOnly;
        if (const DeleteChoice &c = deleteChoice()) {
            occurrenceOnly = c();
        } else {
            QMessageBox box(QMessageBox::Question, windowTitle(), kzUiText("SchedulerEventEditor_DeleteWhich"),
                            QMessageBox::Cancel, this);
            QAbstractButton *one =
                box.addButton(kzUiText("SchedulerEventEditor_DeleteOccurrence"), QMessageBox::YesRole);
            QAbstractButton *all = box.addButton(kzUiText("SchedulerEventEditor_DeleteSeries"), QMessageBox::NoRole);
            box.exec();
            if (box.clickedButton() == one)
                occurrenceOnly = true;
            else if (box.clickedButton() == all)
                occurrenceOnly = false;
        }
        // Cancel, or closing the box, leaves no value, and the editor stays open as it was.
        if (!occurrenceOnly)
            return;
        outcome = *occurrenceOnly ? DeleteOccurrence : DeleteSeries;
    }
    // The edit is given up before the deletion, so no half-changed row is open when the data
    // module goes to work on the data set.
    if (m_ds.State() != KzDataSetState::Browse)
        m_ds.Cancel();
    m_outcome = outcome;
    // Closes through done() because reject() would ask about saving an entry that is about to be
    // deleted.
    done(QDialog::Rejected);
}

void TcxSchedulerEventEditorForm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

int TcxSchedulerEventEditorForm::ShowModal()
{
    // A new entry starts at its subject, an existing one at its message.
    if (m_ds.State() == KzDataSetState::Insert)
        teSubject->setFocus();
    else
        meMessage->setFocus();
    return exec();
}

// Runs the editor on the current row and carries out its outcome. True means the entry was saved;
// cancelling and both kinds of deletion return false.
bool kzShowSchedulerEditor(TSchedulerDMForm &dm, KzDataSet &dataSet, const TSchedulerEditInfo &info)
{
    // Read before the editor opens, since cancelling an insert or deleting can leave the data set
    // on another row.
    const QString id = dataSet.FieldByName(QStringLiteral("Cust_Active_ID")).AsString();
    TcxSchedulerEventEditorForm editor(&dm, dataSet, info, QApplication::activeWindow());
    editor.ShowModal();
    // A changed occurrence's delete goes to its pattern: the occurrence is
    // then stored as deleted, or the series goes with all its occurrences.
    const QString series = info.Pattern.isEmpty() ? id : info.Pattern;
    switch (editor.outcome()) {
    case TcxSchedulerEventEditorForm::Saved: return true;
    case TcxSchedulerEventEditorForm::DeleteOccurrence:
        // Reached just when an occurrence was opened and the user chose it alone, so
        // info.Occurrence is 0 or more here.
        dm.DeleteOccurrence(dataSet, series, info.Occurrence);
        return false;
    case TcxSchedulerEventEditorForm::DeleteSeries: dm.DeleteEntry(dataSet, series); return false;
    case TcxSchedulerEventEditorForm::Cancelled: break;
    }
    return false;
}

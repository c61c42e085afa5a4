/*
 * Shows one calendar at a time in a view control, either the signed-in user's or one chosen in the
 * combo box, and lets the user edit, add and print entries. The entries live in the data module:
 * the control is bound to its SchedulerDataSet for the own calendar and to ClientDataSet1 for
 * another user's. A double click goes through EditShown, where the before-editing rules run first
 * and move the data set to the row that the editor then works on.
 */
#include "client/office/Scheduler.h"

#include <QMessageBox>

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzCommand.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/office/KzDateNavigator.h"
#include "client/office/OfficeCommandNames.h"
#include "client/office/SchedulerDM.h"
#include "client/office/SchedulerView.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

} // namespace

// The numbers are those of TViewMode: a stored 4 comes back as vmWeeks and 5 as vmYear, while 0, 1
// and 9 give vmDate. The result is never vmDefault.
TViewMode TSchedulerForm::viewModeOf(int stored)
{
    switch (stored) {
    case vmTime:
    case vmWeek:
    case vmWeeks:
    case vmYear: return TViewMode(stored);
    default: return vmDate;
    }
}

// A width of 1199 gives 3 rows, 1200 gives 4.
int TSchedulerForm::navigatorRowsFor(int screenWidth)
{
    return screenWidth < 1200 ? 3 : 4;
}

TSchedulerForm::TSchedulerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("SchedulerForm"));
    // The control does not exist yet, so only the base form's update begins here, which is why
    // Beginupdate tests for null. FormShow makes the matching Endupdate call.
    Beginupdate();
    FFillUserListed = false;
    DM = qobject_cast<TSchedulerDMForm *>(DM_ClientForm->GetDataModule(
        QString::fromLatin1(KzSchedulerServices::DataModuleName), [] { return new TSchedulerDMForm(nullptr); }));
    if (!DM)
        throw KzError(QStringLiteral("SchedulerDMForm"));

    cxScheduler1 = new TSchedulerView(this);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *buttons = new QHBoxLayout(Panel2);
    buttons->setContentsMargins(0, 0, 0, 0);
    // The five buttons share Panel2 as parent, which makes autoExclusive treat them as one group:
    // checking one in setView unchecks the one before.
    auto makeButton = [&](const char *name) {
        auto *b = new QToolButton(Panel2);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(b);
        return b;
    };
    ViewDate = makeButton("ViewDate");
    ViewTimeGrid = makeButton("ViewTimeGrid");
    ViewWeek = makeButton("ViewWeek");
    ViewWeeks = makeButton("ViewWeeks");
    ViewYear = makeButton("ViewYear");
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *userRow = new QHBoxLayout(Panel3);
    userRow->setContentsMargins(0, 0, 0, 0);
    cxLabel1 = new QLabel(Panel3);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    cxComboBox1 = new QComboBox(Panel3);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->setMinimumWidth(140);
    userRow->addWidget(cxLabel1);
    userRow->addWidget(cxComboBox1);

    const QScreen *screen = QGuiApplication::primaryScreen();
    DateNavigator = new KzDateNavigator(navigatorRowsFor(screen ? screen->geometry().width() : 1280), this);
    connect(DateNavigator, &KzDateNavigator::clicked, this, [this](const QDate &d) { showDate(d); });

    auto *top = new QHBoxLayout;
    top->addWidget(Panel2);
    top->addStretch();
    top->addWidget(Panel3);
    auto *right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(cxScheduler1, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(DateNavigator);
    layout->addLayout(right, 1);

    dxBarPopupMenu1 = new QMenu(this);
    dxBarPopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    m_commands.create<TSchedulerForm>(this,
                                      {{.name = KzOfficeCommand::Print, .operation = &TSchedulerForm::PrintClick}});
    Print = m_commands.find(QLatin1String(KzOfficeCommand::Print));
    dxBarPopupMenu1->addAction(Print);
    connect(dxBarPopupMenu1, &QMenu::aboutToShow, this, &TSchedulerForm::dxBarPopupMenu1Popup);
    connect(cxScheduler1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { dxBarPopupMenu1->popup(cxScheduler1->mapToGlobal(pos)); });

    // The buttons are wired to clicked, which setChecked does not emit, so setView can check a
    // button without starting its handler again.
    connect(ViewDate, &QToolButton::clicked, this, &TSchedulerForm::ViewDateClick);
    connect(ViewTimeGrid, &QToolButton::clicked, this, &TSchedulerForm::ViewTimeGridClick);
    connect(ViewWeek, &QToolButton::clicked, this, &TSchedulerForm::ViewWeekClick);
    connect(ViewWeeks, &QToolButton::clicked, this, &TSchedulerForm::ViewWeeksClick);
    connect(ViewYear, &QToolButton::clicked, this, &TSchedulerForm::ViewYearClick);
    connect(cxComboBox1, &QComboBox::currentTextChanged, this,
            [this] { kzRunCommand([this] { cxComboBox1PropertiesEditValueChanged(); }); });
    connect(cxScheduler1, &TSchedulerView::editRequested, this,
            [this](int shown) { kzRunCommand([this, shown] { EditShown(shown); }); });
    connect(cxScheduler1, &TSchedulerView::newRequested, this,
            [this](const QDateTime &s, const QDateTime &f) { kzRunCommand([this, s, f] { NewEntry(s, f); }); });
    connect(cxScheduler1, &TSchedulerView::selectionChanged, this,
            [this] { DateNavigator->setSelectedDate(cxScheduler1->selectionStart().date()); });

    // Only users who may see other calendars pick one.
    Panel3->setVisible(DM_ClientForm->HasRight(QStringLiteral("rcCalendarOther"), rtSystem, roReadOnly));
    attachOwn();
    showDate(DM_ClientForm->GetDateTime().date());
    ViewMode = viewModeOf(DM_ClientForm->LoadScheduler());
    setView(ViewMode);
    InitUI();
}

void TSchedulerForm::Beginupdate()
{
    TMDIForm::Beginupdate();
    if (cxScheduler1)
        cxScheduler1->setUpdatesEnabled(false);
}

void TSchedulerForm::Endupdate()
{
    if (cxScheduler1)
        cxScheduler1->setUpdatesEnabled(true);
    TMDIForm::Endupdate();
}

void TSchedulerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText("SchedulerForm_Caption"));
    const std::pair<QToolButton *, const char *> hints[] = {
        {ViewDate, "SchedulerForm_ViewDate"}, {ViewTimeGrid, "SchedulerForm_ViewTimeGrid"},
        {ViewWeek, "SchedulerForm_ViewWeek"}, {ViewWeeks, "SchedulerForm_ViewWeeks"},
        {ViewYear, "SchedulerForm_ViewYear"},
    };
    for (const auto &[button, key] : hints) {
        button->setText(kzUiText(key));
        button->setToolTip(kzUiText(key));
    }
    Print->setText(kzUiText("SchedulerForm_Print"));
    DateNavigator->InitUI();
    cxLabel1->setText(kzUiText("SchedulerForm_ViewUser"));
    // The users: an empty item on top, the signed-in user chosen.
    FFillUserListed = false;
    {
        // clear(), addItem() and setCurrentText() can change the current text, and each change
        // would otherwise run the combo box handler and load a calendar.
        const QSignalBlocker block(cxComboBox1);
        cxComboBox1->clear();
        cxComboBox1->addItem(QString());
        KzDataSet &users = DM->UserDataSet;
        if (users.Active()) {
            for (int row = 0; row < users.RecordCount(); ++row) {
                const QString name = users.valueAt(row, users.fieldIndex(QStringLiteral("User_Name"))).toString();
                if (cxComboBox1->findText(name) < 0)
                    cxComboBox1->addItem(name);
            }
        }
        // setCurrentText on a combo box that cannot be edited only selects an existing item, so
        // the signed-in user's name must be listed even when the user list is closed or lacks it.
        if (cxComboBox1->findText(DM_ClientForm->User_Name()) < 0)
            cxComboBox1->addItem(DM_ClientForm->User_Name());
        cxComboBox1->setCurrentText(DM_ClientForm->User_Name());
    }
    FFillUserListed = true;
}

void TSchedulerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    SetSystemLogByOpen(QStringLiteral("InsertLog_Scheduler"));
}

void TSchedulerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

void TSchedulerForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    TMDIForm::FormClose(Sender, Action);
    // Stored as the plain enum number that viewModeOf reads back, so the order of TViewMode must
    // stay as it is.
    kzRunCommand([this] { DM_ClientForm->SaveScheduler(int(ViewMode)); });
}

// After another user's calendar was shown, the module still has that user in FUser_ID; reading the
// own calendar puts the signed-in user back. Otherwise no read is needed.
void TSchedulerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QStringLiteral("InsertLog_Scheduler")); });
    // The own calendar stays bound for the reminders.
    if (DM && m_showingOther)
        kzRunCommand([this] { DM->GetData(DM_ClientForm->User_ID()); });
    TMDIForm::FormDestroy(Sender);
}

void TSchedulerForm::RefreshData()
{
    TMDIForm::RefreshData();
    DM->GetData(DM_ClientForm->User_ID());
    attachOwn();
}

// Binds the control but loads nothing: RefreshData and the combo box handler call GetData first.
void TSchedulerForm::attachOwn()
{
    m_showingOther = false;
    cxScheduler1->setDataSet(&DM->SchedulerDataSet);
}

// vmDefault becomes vmDate before it is kept, so 0 is not what gets stored later. Note that
// vmWeeks stands for the control's Month view.
void TSchedulerForm::setView(TViewMode mode)
{
    ViewMode = mode == vmDefault ? vmDate : mode;
    using K = TSchedulerView::ViewKind;
    switch (ViewMode) {
    case vmTime:
        ViewTimeGrid->setChecked(true);
        cxScheduler1->setView(K::TimeGrid);
        break;
    case vmWeek:
        ViewWeek->setChecked(true);
        cxScheduler1->setView(K::Week);
        break;
    case vmWeeks:
        ViewWeeks->setChecked(true);
        cxScheduler1->setView(K::Month);
        break;
    case vmYear:
        ViewYear->setChecked(true);
        cxScheduler1->setView(K::Year);
        break;
    default:
        ViewDate->setChecked(true);
        cxScheduler1->setView(K::Day);
        break;
    }
}

void TSchedulerForm::ViewDateClick()
{
    setView(vmDate);
}

void TSchedulerForm::ViewTimeGridClick()
{
    setView(vmTime);
}

void TSchedulerForm::ViewWeekClick()
{
    setView(vmWeek);
}

void TSchedulerForm::ViewWeeksClick()
{
    // The month of the selection's start.
    cxScheduler1->setDate(cxScheduler1->selectionStart().date());
    setView(vmWeeks);
}

void TSchedulerForm::ViewYearClick()
{
    setView(vmYear);
}

void TSchedulerForm::showDate(const QDate &date)
{
    cxScheduler1->setDate(date);
    DateNavigator->showDate(date);
}

// Loads another user's entries into ClientDataSet1, so SchedulerDataSet keeps the own ones. The
// combo box holds names only, hence the search in UserDataSet for the User_ID.
void TSchedulerForm::cxComboBox1PropertiesEditValueChanged()
{
    if (!FFillUserListed || cxComboBox1->count() == 0)
        return;
    const QString chosen = cxComboBox1->currentText();
    cxScheduler1->setDataSet(nullptr);
    if (!chosen.isEmpty() && chosen != DM_ClientForm->User_Name()) {
        KzDataSet &users = DM->UserDataSet;
        const int nameField = users.fieldIndex(QStringLiteral("User_Name"));
        for (int row = 0; users.Active() && row < users.RecordCount(); ++row) {
            if (users.valueAt(row, nameField).toString() == chosen) {
                DM->GetData(users.valueAt(row, users.fieldIndex(QStringLiteral("User_ID"))).toString());
                m_showingOther = true;
                cxScheduler1->setDataSet(&DM->ClientDataSet1);
                return;
            }
        }
    }
    // Reached for the empty item, for the signed-in user's own name and for a name with no row in
    // UserDataSet: all three show the own calendar.
    DM->GetData(DM_ClientForm->User_ID());
    attachOwn();
}

// Has side effects that EditShown builds on: it makes the entry the data set's current row, and
// for an entry without a party it leaves the data set in edit state. False means that nothing is
// to be edited or that the activity dialog has already done the work.
bool TSchedulerForm::cxScheduler1BeforeEditing(int shownIndex)
{
    KzDataSet *ds = cxScheduler1->dataSet();
    if (!ds || shownIndex < 0 || shownIndex >= cxScheduler1->shown().size())
        return false;
    const KzScheduling::Occurrence &o = cxScheduler1->shown()[shownIndex];
    // A computed occurrence has no row of its own, so the rules look at its pattern; a simple
    // entry or a changed occurrence is judged by its own row.
    const KzScheduling::Entry &e =
        cxScheduler1->entries()[o.patternEntry >= 0 && o.type == KzScheduling::EventType::Occurrence ? o.patternEntry
                                                                                                     : o.entry];
    // Locate also makes the entry the current row, which Edit() below and the editor afterwards
    // work on.
    if (!ds->Locate(QStringLiteral("Cust_Active_ID"), e.id))
        return false;
    bool madeCustomer = false;
    if (!e.custName && !e.provideName && !e.channelName) {
        // No party: a customer entry with empty names, asked nothing.
        ds->Edit();
        // QString("") is an empty string, whereas QString() would be a null one; an entry counts
        // as having no party while all three names are without a value.
        ds->FieldByName(QStringLiteral("Cust_Name")).setAsString(QString(""));
        ds->FieldByName(QStringLiteral("Contact_Name")).setAsString(QString(""));
        madeCustomer = true;
    }
    if (e.id.isEmpty())
        return true;
    // Entries of another user's calendar are never found here.
    KzDataSet own;
    // The search runs in a copy, so the current row of SchedulerDataSet stays on the entry for the
    // editor.
    own.CopyFrom(DM->SchedulerDataSet, false);
    if (madeCustomer || ds != &DM->SchedulerDataSet || !own.Locate(QStringLiteral("Cust_Active_ID"), e.id))
        return true;
    if (QueryMessage(kzUiText("SchedulerForm_Question")) == KzClientMessages::Yes)
        return true;
    // The link row of a supplier or channel entry holds that party's key:
    // only a customer's opens the activity dialog.
    const QString custId = DM_ClientForm->GetCust_IDByActive_ID(e.id);
    if (custId.isEmpty() || DM_ClientForm->GetCust_NameByID(custId).isEmpty())
        return true;
    // The activity dialog is handed the data set, so the entry must be its current row. Returning
    // false keeps EditShown from opening the entry editor as well.
    DM->SchedulerDataSet.Locate(QStringLiteral("Cust_Active_ID"), e.id);
    KzCustomersFace::get().ShowActivityEditor(DM->SchedulerDataSet, custId, 0);
    cxScheduler1->refresh();
    return false;
}

namespace {

// One choice for the whole program, empty until setOpenChoice fills it; while it is empty,
// askWhichPart shows its message box.
TSchedulerForm::OpenChoice &openChoice()
{
    static TSchedulerForm::OpenChoice choice;
    return choice;
}

// Which part of a series the user opens: the occurrence, the series, or
// nothing.
std::optional<bool> askWhichPart(QWidget *parent)
{
    if (const TSchedulerForm::OpenChoice &choice = openChoice())
        return choice();
    QMessageBox box(QMessageBox::Question, kzUiText(QStringLiteral("SchedulerForm_Caption")),
                    kzUiText(QStringLiteral("SchedulerForm_OpenWhich")), QMessageBox::Cancel, parent);
    QAbstractButton *one =
        box.addButton(kzUiText(QStringLiteral("SchedulerForm_OpenOccurrence")), QMessageBox::YesRole);
    QAbstractButton *all = box.addButton(kzUiText(QStringLiteral("SchedulerForm_OpenSeries")), QMessageBox::NoRole);
    box.exec();
    // Added buttons have no standard code that exec() could return, so the clicked button itself
    // is compared. Cancel matches neither and gives nullopt.
    if (box.clickedButton() == one)
        return true;
    if (box.clickedButton() == all)
        return false;
    return std::nullopt;
}

} // namespace

void TSchedulerForm::setOpenChoice(OpenChoice choice)
{
    openChoice() = std::move(choice);
}

// Runs the before-editing rules, settles which row is to be edited and hands it to EditEntry. For
// a series, the occurrence alone becomes a new row through ChangeOccurrence, while the whole
// series means the pattern row already located.
void TSchedulerForm::EditShown(int shownIndex)
{
    KzDataSet *ds = cxScheduler1->dataSet();
    if (!ds)
        return;
    // value() gives a default occurrence for an index out of range, which the rules below then
    // reject.
    const KzScheduling::Occurrence o = cxScheduler1->shown().value(shownIndex);
    // Runs on every way out, exceptions included, and cancels an edit or insert that was not
    // posted. It is set up before the rules because they can leave the data set in edit state.
    const auto cleanup = qScopeGuard([&] {
        if (ds->State() != KzDataSetState::Browse)
            ds->Cancel();
        cxScheduler1->refresh();
    });
    if (!cxScheduler1BeforeEditing(shownIndex))
        return;
    TSchedulerEditInfo info;
    const QString pattern = o.patternEntry >= 0 && o.patternEntry < cxScheduler1->entries().size()
        ? cxScheduler1->entries()[o.patternEntry].id
        : QString();
    if (o.type == KzScheduling::EventType::Occurrence) {
        const std::optional<bool> occurrenceOnly = askWhichPart(this);
        if (!occurrenceOnly)
            return;
        info.Occurrence = o.index;
        if (*occurrenceOnly) {
            // The rules above may have named an entry without a party a
            // customer entry: the changed occurrence is one too, the
            // pattern stays as stored.
            const bool noParty = ds->State() != KzDataSetState::Browse;
            if (!DM->ChangeOccurrence(*ds, pattern, o.index))
                return;
            if (noParty) {
                ds->FieldByName(QStringLiteral("Cust_Name")).setAsString(QString(""));
                ds->FieldByName(QStringLiteral("Contact_Name")).setAsString(QString(""));
            }
            info.Pattern = pattern;
        } else {
            info.EditSeries = true;
        }
    } else if (o.type == KzScheduling::EventType::Custom && !pattern.isEmpty()) {
        // A changed occurrence already has its own row, so it is edited as it is and no question
        // is asked.
        info.Occurrence = o.index;
        info.Pattern = pattern;
    }
    // The own calendar is never read-only here; another user's is, unless the user has the edit
    // right for other calendars.
    info.ReadOnly =
        ds != &DM->SchedulerDataSet && !DM_ClientForm->HasRight(QStringLiteral("rcCalendarOther"), rtSystem, roEdit);
    DM->EditEntry(*ds, info);
}

// Works on whichever calendar is shown. Append() runs the module's AfterInsert handler, which sets
// the id, the owner and the flags, so only the remaining columns are filled in here.
bool TSchedulerForm::NewEntry(const QDateTime &start, const QDateTime &finish)
{
    KzDataSet *ds = cxScheduler1->dataSet();
    if (!ds || !ds->Active())
        return false;
    const auto cleanup = qScopeGuard([&] {
        if (ds->State() != KzDataSetState::Browse)
            ds->Cancel();
        cxScheduler1->refresh();
    });
    ds->Append();
    ds->FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(start);
    ds->FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(finish);
    ds->FieldByName(QStringLiteral("Cust_Active_Type"))
        .setAsString(KzScheduling::textOfEventType(KzScheduling::EventType::Simple));
    ds->FieldByName(QStringLiteral("Cust_Active_Option")).setAsInteger(KzScheduling::EnabledBit);
    ds->FieldByName(QStringLiteral("Cust_Active_State")).setAsInteger(2);
    // A new entry has no party: it becomes a customer entry with empty names.
    ds->FieldByName(QStringLiteral("Cust_Name")).setAsString(QString(""));
    ds->FieldByName(QStringLiteral("Contact_Name")).setAsString(QString(""));
    return DM->EditEntry(*ds, TSchedulerEditInfo());
}

int TSchedulerForm::CountOccurrences(const QDateTime &from, const QDateTime &to) const
{
    const KzDataSet *ds = cxScheduler1->dataSet();
    if (!ds)
        return 0;
    return int(KzScheduling::occurrencesIn(KzScheduling::entriesOf(*ds), from, to).size());
}

void TSchedulerForm::dxBarPopupMenu1Popup()
{
    Print->setEnabled(DM_ClientForm->HasRight(QStringLiteral("rcPrint"), rtSystem, roInsert));
}

void TSchedulerForm::PrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
        QPainter painter(p);
        const QRect page = p->pageLayout().paintRectPixels(p->resolution());
        // Fits the control's width to the page: 6000 printable pixels over a control 1200 wide
        // give a scale of 5, and a page 4000 high then takes 4000 / 5 = 800 units of the calendar.
        // max() prevents a division by zero.
        const double scale = double(page.width()) / std::max(1, cxScheduler1->width());
        painter.scale(scale, scale);
        cxScheduler1->render(painter, QRect(0, 0, cxScheduler1->width(), int(page.height() / scale)));
    });
    preview.exec();
}

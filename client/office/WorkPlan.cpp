/*
 * Shows the plan list with executors and progress in tabs, and turns clicks into commands of the
 * data module DM, which holds the datasets and does the queries and saves. The constructor builds
 * the widgets, joins grids and menus to DM, then runs InitUI, InitData and ApplyRight. A search
 * passes the filter values to DM; a tab change passes the tab number and starts DM's timer for the
 * detail rows. Menu items take their state from the current rows when a menu opens or a
 * double-click is answered.
 */
#include "client/office/WorkPlan.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "client/core/DM_Client.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzGridCommands.h"
#include "client/office/OfficeCommandNames.h"
#include "client/office/WorkPlanDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

// Pairs a dataset field with the text key of its caption. The same list builds the grid and sets
// its captions in InitUI, so a new column needs both values here. The third value is set for the
// review mark, which the menu code reads as a boolean.
const QList<KzOfficeColumn> kPlanColumns = {
    {"WorkPlan_Title", "WorkPlanForm_Title"},
    {"WorkPlan_Date", "WorkPlanForm_WorkPlan_Date"},
    {"WorkPlan_Content", "WorkPlanForm_WorkPlan_Content"},
    {"WorkPlan_Owner", "WorkPlanForm_Owner"},
    {"WorkPlan_BeginDate", "WorkPlanForm_BeginDate"},
    {"WorkPlan_EndDate", "WorkPlanForm_EndDate"},
    {"WorkPlan_Review", "WorkPlanForm_WorkPlan_Review", true},
    {"WorkPlan_ReviewUser", "WorkPlanForm_ReviewUser"},
    {"WorkPlan_Memo", "WorkPlanForm_Memo"},
};
const QList<KzOfficeColumn> kUserColumns = {
    {"User_Name", "UserForm_User_Name"},           {"Department_Name", "UserForm_Department"},
    {"User_PhoneWork", "UserForm_User_PhoneWork"}, {"User_Mobile", "UserForm_User_Mobile"},
    {"User_Mail", "UserForm_User_Mail"},
};
const QList<KzOfficeColumn> kProgressColumns = {
    {"WorkPlanProgress_User_Name", "WorkPlanForm_WorkPlanProgress_User_Name"},
    {"WorkPlanProgress_Date", "WorkPlanForm_WorkPlanProgress_Date"},
    {"WorkPlanProgress_Content", "WorkPlanForm_WorkPlanProgress_Content"},
    {"WorkPlanProgress_Estimate", "WorkPlanForm_WorkPlanProgress_Estimate"},
    {"WorkPlanProgress_EstimateUser", "WorkPlanForm_WorkPlanProgress_EstimateUser"},
    {"WorkPlanProgress_Review", "WorkPlanForm_WorkPlanProgress_Review", true},
    {"WorkPlanProgress_ReviewUser", "WorkPlanForm_ProgressReviewUser"},
};

QString current(const KzDataSet &rows, const char *field)
{
    return kzFieldText(rows, QString::fromLatin1(field));
}

// Without rows the answer is false, so an empty list counts as not reviewed; callers test for rows
// separately before enabling a command.
bool currentFlag(const KzDataSet &rows, const char *field)
{
    return kzHasRows(rows) && rows.FieldByName(QString::fromLatin1(field)).AsBoolean();
}

} // namespace

TWorkPlanForm::TWorkPlanForm(QWidget *AOwner) : TOfficeListForm(AOwner, "WorkPlanForm", "InsertLog_Workplan")
{
    DM = kzDataModule<TWorkPlanDMForm>();

    Combox_Owner = kzNewNamed<QComboBox>(this, "Combox_Owner");
    Combox_Owner->setMinimumWidth(120);
    // The date boxes, period box and button are created inside the list, so their members are set
    // by the time build returns; the code below relies on that.
    QHBoxLayout *top = m_filter.build(
        this,
        {
            {KzFilterPart::User, Combox_Owner, "Label_Owner"},
            {KzFilterPart::From, DateEdit_from = kzNewNamed<TKzDateEdit>(this, "DateEdit_from"), "Label_From"},
            {KzFilterPart::To, DateEdit_to = kzNewNamed<TKzDateEdit>(this, "DateEdit_to"), "Label_To"},
            {KzFilterPart::Period, KzComboBox3 = kzNewNamed<QComboBox>(this, "KzComboBox3")},
            {KzFilterPart::Search, Button_Search = kzNewNamed<QPushButton>(this, "Button_Search")},
        },
        true);

    KzGrid1 = makeGrid("KzGrid1", kPlanColumns, 150);
    KzGrid2 = makeGrid("KzGrid2", kUserColumns, 150);
    KzGrid3 = makeGrid("KzGrid3", kProgressColumns, 150);
    KzPageControl1 = new QTabWidget(this);
    KzPageControl1->setObjectName(QStringLiteral("KzPageControl1"));
    KzPageControl1->addTab(KzGrid2, QString());
    KzPageControl1->addTab(KzGrid3, QString());
    KzPageControl1->widget(0)->setObjectName(QStringLiteral("Tab_UserList"));
    layOut(top, KzGrid1, KzPageControl1);

    KzGridCommands *planGrid = addGridCommands("Main", KzGrid1);
    KzGridCommands *userGrid = addGridCommands("UserList", KzGrid2);
    KzGridCommands *progressGrid = addGridCommands("Progress", KzGrid3);
    if (DM) {
        m_command = [this](const QString &command) { return DM->Action(command); };
        Menu_Main =
            addGridMenu(KzGrid1, "Menu_Main",
                        {{KzOfficeCommand::NewWorkPlan, KzOfficeCommand::EditWorkPlan, KzOfficeCommand::DeleteWorkPlan},
                         {KzOfficeCommand::ReviewWorkPlan}},
                        planGrid, [this] { Menu_MainPopup(); });
        Menu_UserList =
            addGridMenu(KzGrid2, "Menu_UserList", {{KzOfficeCommand::AddUserList, KzOfficeCommand::DeleteUserList}},
                        userGrid, [this] { Menu_UserListPopup(); });
        Menu_Progress =
            addGridMenu(KzGrid3, "Menu_Progress",
                        {{KzOfficeCommand::NewProgress, KzOfficeCommand::EditProgress, KzOfficeCommand::DeleteProgress},
                         {KzOfficeCommand::ReviewProgress}},
                        progressGrid, [this] { Menu_ProgressPopup(); });
        KzGrid1->setDataSource(DM->WorkPlanDataSource);
        KzGrid2->setDataSource(DM->UserListDataSource);
        KzGrid3->setDataSource(DM->ProgressDataSource);
    }
    m_filter.onSearch(this, [this] { Button_SearchClick(); });
    // Connected after both tabs are in, because QTabWidget emits currentChanged when its first tab
    // is added, and that would start DM's detail timer during construction.
    connect(KzPageControl1, &QTabWidget::currentChanged, this, [this] { KzPageControl1Change(); });
    connectPeriods(KzComboBox3);
    onDoubleClick(KzGrid1, [this] { KzGrid1DBTableView1DblClick(); });
    onDoubleClick(KzGrid3, [this] { cxGridDBTableView1DblClick(); });

    // InitUI fills the period box that InitData then hands to presetDates, so this order must
    // stay.
    InitUI();
    InitData();
    ApplyRight();
}

void TWorkPlanForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText("WorkPlanForm_Caption"));
    findChild<QLabel *>(QStringLiteral("Label_Owner"))->setText(kzUiText("WorkPlanForm_Owner"));
    findChild<QLabel *>(QStringLiteral("Label_From"))->setText(kzUiText("WorkPlanForm_from"));
    findChild<QLabel *>(QStringLiteral("Label_To"))->setText(kzUiText("WorkPlanForm_to"));
    Button_Search->setText(kzUiText("WorkPlanForm_Search"));
    KzPageControl1->setTabText(0, kzUiText("WorkPlanForm_TabUserList"));
    KzPageControl1->setTabText(1, kzUiText("WorkPlanForm_TabProgress"));
    setColumnCaptions(KzGrid1, kPlanColumns);
    setColumnCaptions(KzGrid2, kUserColumns);
    setColumnCaptions(KzGrid3, kProgressColumns);
    if (DM) {
        const std::pair<const char *, const char *> captions[] = {
            {KzOfficeCommand::NewWorkPlan, "WorkPlanForm_NewWorkPlan"},
            {KzOfficeCommand::EditWorkPlan, "WorkPlanForm_EditWorkPlan"},
            {KzOfficeCommand::DeleteWorkPlan, "WorkPlanForm_DeleteWorkPlan"},
            {KzOfficeCommand::ReviewWorkPlan, "WorkPlanForm_Review_Main"},
            {KzOfficeCommand::AddUserList, "WorkPlanForm_AddUserList"},
            {KzOfficeCommand::DeleteUserList, "WorkPlanForm_DeleteUserList"},
            {KzOfficeCommand::NewProgress, "WorkPlanForm_AddProgress"},
            {KzOfficeCommand::EditProgress, "WorkPlanForm_EditProgress"},
            {KzOfficeCommand::DeleteProgress, "WorkPlanForm_DeleteProgress"},
            {KzOfficeCommand::ReviewProgress, "WorkPlanForm_Review_Progress"},
        };
        for (const auto &[name, key] : captions)
            DM->Action(QString::fromLatin1(name))->setText(kzUiText(key));
    }
    for (KzGridCommands *grid : m_gridCommands)
        grid->setCaptions(QStringLiteral("WorkPlanForm_Print"), QStringLiteral("WorkPlanForm_Exprot"));
    fillPeriods(KzComboBox3);
}

void TWorkPlanForm::InitData()
{
    TMDIForm::InitData();
    if (!DM)
        return;
    presetDates(KzComboBox3, DateEdit_from, DateEdit_to);
    // Button_SearchClick treats index 0 as no owner condition, so the entry for all users has to
    // come first.
    fillUsers(Combox_Owner, "WorkPlanForm_All", DM->FillUserList());
}

void TWorkPlanForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    if (!DM_ClientForm)
        return;
    applyGridRights();
}

void TWorkPlanForm::Menu_MainPopup()
{
    const KzDataSet &plans = DM->WorkPlanDataSet;
    const bool hasRows = kzHasRows(plans);
    const bool mine = hasRows && current(plans, "WorkPlan_Owner") == DM_ClientForm->User_Name();
    const bool system = DM_ClientForm->IsSystemAccount();
    const bool reviewed = currentFlag(plans, "WorkPlan_Review");
    DM->Action(QLatin1String(KzOfficeCommand::NewWorkPlan))->setEnabled(true);
    // The owner or a system account may change a plan until it is reviewed. For the owner's own
    // reviewed plan, mine and reviewed are both true, so edit and delete are off; a system account
    // is held to the same limit.
    DM->Action(QLatin1String(KzOfficeCommand::EditWorkPlan))->setEnabled(hasRows && (mine || system) && !reviewed);
    DM->Action(QLatin1String(KzOfficeCommand::DeleteWorkPlan))->setEnabled(hasRows && (mine || system) && !reviewed);
    QAction *review = DM->Action(QLatin1String(KzOfficeCommand::ReviewWorkPlan));
    review->setVisible(DM_ClientForm->HasRight(QStringLiteral("rcWorkPlanReview"), rtSystem, roReadOnly));
    review->setEnabled(hasRows);
    review->setText(kzUiText(reviewed ? "WorkPlanForm_UnReview_Main" : "WorkPlanForm_Review_Main"));
    ApplyRight();
}

void TWorkPlanForm::Menu_UserListPopup()
{
    const KzDataSet &plans = DM->WorkPlanDataSet;
    const bool hasPlan = kzHasRows(plans);
    // The plan's owner and review mark govern here, not the executor row; deleting also needs a
    // row in the executor list.
    const bool allowed = hasPlan && !currentFlag(plans, "WorkPlan_Review")
        && (current(plans, "WorkPlan_Owner") == DM_ClientForm->User_Name() || DM_ClientForm->IsSystemAccount());
    const bool hasRows = kzHasRows(DM->UserListDataSet);
    DM->Action(QLatin1String(KzOfficeCommand::AddUserList))->setEnabled(allowed);
    DM->Action(QLatin1String(KzOfficeCommand::DeleteUserList))->setEnabled(allowed && hasRows);
    ApplyRight();
}

void TWorkPlanForm::Menu_ProgressPopup()
{
    const KzDataSet &plans = DM->WorkPlanDataSet;
    const KzDataSet &progress = DM->ProgressDataSet;
    const bool hasRows = kzHasRows(progress);
    const QString me = DM_ClientForm->User_Name();
    // The author, the plan's owner or a system account may change an entry. If A owns the plan and
    // B wrote the entry, both may edit it, while C with an ordinary account may not. The entry's
    // review mark then blocks them all.
    const bool allowed = hasRows
        && (current(progress, "WorkPlanProgress_User_Name") == me || DM_ClientForm->IsSystemAccount()
            || current(plans, "WorkPlan_Owner") == me);
    const bool reviewed = currentFlag(progress, "WorkPlanProgress_Review");
    // Stays enabled on an empty list so that a first entry can be made; without a plan DM's
    // NewProgress returns at once.
    DM->Action(QLatin1String(KzOfficeCommand::NewProgress))->setEnabled(true);
    DM->Action(QLatin1String(KzOfficeCommand::EditProgress))->setEnabled(allowed && !reviewed);
    DM->Action(QLatin1String(KzOfficeCommand::DeleteProgress))->setEnabled(allowed && !reviewed);
    QAction *review = DM->Action(QLatin1String(KzOfficeCommand::ReviewProgress));
    review->setVisible(DM_ClientForm->HasRight(QStringLiteral("rcWorkPlanReview"), rtSystem, roReadOnly));
    review->setEnabled(hasRows);
    review->setText(kzUiText(reviewed ? "WorkPlanForm_UnReview_Progress" : "WorkPlanForm_Review_Progress"));
    ApplyRight();
}

void TWorkPlanForm::KzGrid1DBTableView1DblClick()
{
    // A double-click opens no menu, so the item states may still belong to an earlier row; they
    // are worked out again before the edit action is tried.
    Menu_MainPopup();
    triggerIfOffered(DM->Action(QLatin1String(KzOfficeCommand::EditWorkPlan)));
}

void TWorkPlanForm::cxGridDBTableView1DblClick()
{
    Menu_ProgressPopup();
    triggerIfOffered(DM->Action(QLatin1String(KzOfficeCommand::EditProgress)));
}

void TWorkPlanForm::Button_SearchClick()
{
    // Index 0 and the -1 of an empty box both send an empty owner, which Search takes as no owner
    // condition.
    const int owner = Combox_Owner->currentIndex();
    DM->Search(owner > 0 ? Combox_Owner->currentText() : QString(), DateEdit_from->date(), DateEdit_to->date());
}

void TWorkPlanForm::KzPageControl1Change()
{
    if (!DM)
        return;
    // The tab number goes to DM before the timer starts, since LoadDetail picks its query by it.
    DM->DetailTab = KzPageControl1->currentIndex();
    DM->Timer1->start();
}

void TWorkPlanForm::GetWorktableData(bool IsSystem, bool IsReview)
{
    {
        // Signals are blocked for this one change so that the period box's handler does not run;
        // the dates are set explicitly below.
        const QSignalBlocker quiet(KzComboBox3);
        KzComboBox3->setCurrentIndex(KzComboBox3->count() - 1);
    }
    if (IsSystem) {
        Combox_Owner->setCurrentIndex(0);
    } else {
        // findText gives -1 for an absent name. A hit at 3 selects entry 3; -1 selects entry 0, so
        // a user missing from the list searches without an owner condition.
        const int mine = Combox_Owner->findText(DM_ClientForm->User_Name());
        Combox_Owner->setCurrentIndex(mine > 0 ? mine : 0);
    }
    // DM adds the date condition only when both dates are valid, so clearing the boxes lifts the
    // limit for a review list; otherwise both ends are the day GetDate gives.
    if (IsReview) {
        DateEdit_from->clearDate();
        DateEdit_to->clearDate();
    } else {
        DateEdit_from->setDate(DM_ClientForm->GetDate());
        DateEdit_to->setDate(DM_ClientForm->GetDate());
    }
    Button_SearchClick();
    // The old grid filter goes first, or a condition from an earlier review call would still hide
    // rows when IsReview is false.
    KzGrid1->clearFilter();
    if (IsReview)
        KzGrid1->setFilterCondition(QStringLiteral("Grid_WorkPlan_Review"), KzGridColumnFilter::Equal,
                                    QStringLiteral("false"));
}

void TWorkPlanForm::GetWorktableDataByEstimate(const QString &AUserName)
{
    // The filter boxes keep their values although the list no longer follows them; DM remembers
    // this mode for the next refresh.
    DM->GetWorktableDataByEstimate(AUserName);
}

void TWorkPlanForm::RefreshData()
{
    TMDIForm::RefreshData();
    // Repeats the query DM ran last with the values it kept, so changes in the filter boxes not
    // yet searched for have no effect.
    DM->SearchAgain();
}

#include "client/office/WorkPlan.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzGridCommands.h"
#include "client/office/OfficeGridMenu.h"
#include "client/office/WorkPlanDM.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzField.h"

namespace {

struct WorkPlanColumn
{
    const char *field;
    const char *captionKey;
    bool check;
};

const WorkPlanColumn kPlanColumns[] = {
    {"WorkPlan_Title", "WorkPlanForm_Title", false},
    {"WorkPlan_Date", "WorkPlanForm_WorkPlan_Date", false},
    {"WorkPlan_Content", "WorkPlanForm_WorkPlan_Content", false},
    {"WorkPlan_Owner", "WorkPlanForm_Owner", false},
    {"WorkPlan_BeginDate", "WorkPlanForm_BeginDate", false},
    {"WorkPlan_EndDate", "WorkPlanForm_EndDate", false},
    {"WorkPlan_Review", "WorkPlanForm_WorkPlan_Review", true},
    {"WorkPlan_ReviewUser", "WorkPlanForm_ReviewUser", false},
    {"WorkPlan_Memo", "WorkPlanForm_Memo", false},
};
const WorkPlanColumn kUserColumns[] = {
    {"User_Name", "UserForm_User_Name", false},           {"Department_Name", "UserForm_Department", false},
    {"User_PhoneWork", "UserForm_User_PhoneWork", false}, {"User_Mobile", "UserForm_User_Mobile", false},
    {"User_Mail", "UserForm_User_Mail", false},
};
const WorkPlanColumn kProgressColumns[] = {
    {"WorkPlanProgress_User_Name", "WorkPlanForm_WorkPlanProgress_User_Name", false},
    {"WorkPlanProgress_Date", "WorkPlanForm_WorkPlanProgress_Date", false},
    {"WorkPlanProgress_Content", "WorkPlanForm_WorkPlanProgress_Content", false},
    {"WorkPlanProgress_Estimate", "WorkPlanForm_WorkPlanProgress_Estimate", false},
    {"WorkPlanProgress_EstimateUser", "WorkPlanForm_WorkPlanProgress_EstimateUser", false},
    {"WorkPlanProgress_Review", "WorkPlanForm_WorkPlanProgress_Review", true},
    {"WorkPlanProgress_ReviewUser", "WorkPlanForm_ProgressReviewUser", false},
};

template <size_t N>
TKzGrid *workPlanMakeGrid(QWidget *owner, const char *name, const WorkPlanColumn (&columns)[N])
{
    auto *grid = new TKzGrid(owner);
    grid->setObjectName(QString::fromLatin1(name));
    for (const WorkPlanColumn &c : columns)
        grid->addColumn(QString::fromLatin1(c.field), QString(), c.check ? KzGridEditor::Check : KzGridEditor::Text,
                        QStringLiteral("Grid_") + QLatin1String(c.field))
            .width = QLatin1String(c.field).endsWith(QLatin1String("Date")) ? 150 : 120;
    grid->setAllReadOnly(true);
    grid->setCellSelect(false);
    grid->setNavigatorVisible(false);
    grid->setNewItemRowVisible(false);
    return grid;
}

template <size_t N>
void workPlanSetCaptions(TKzGrid *grid, const WorkPlanColumn (&columns)[N])
{
    for (const WorkPlanColumn &c : columns)
        grid->setColumnCaption(QStringLiteral("Grid_") + QLatin1String(c.field), kzUiText(c.captionKey));
}

QString current(const KzDataSet &rows, const char *field)
{
    if (!rows.Active() || rows.IsEmpty())
        return QString();
    return rows.FieldByName(QString::fromLatin1(field)).AsString();
}

bool currentFlag(const KzDataSet &rows, const char *field)
{
    return rows.Active() && !rows.IsEmpty() && rows.FieldByName(QString::fromLatin1(field)).AsBoolean();
}

} // namespace

TWorkPlanForm::TWorkPlanForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("WorkPlanForm"));
    Beginupdate();
    DM = kzDataModule<TWorkPlanDMForm>();

    Combox_Owner = kzNewNamed<QComboBox>(this, "Combox_Owner");
    Combox_Owner->setMinimumWidth(120);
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

    KzGrid1 = workPlanMakeGrid(this, "KzGrid1", kPlanColumns);
    KzGrid2 = workPlanMakeGrid(this, "KzGrid2", kUserColumns);
    KzGrid3 = workPlanMakeGrid(this, "KzGrid3", kProgressColumns);
    KzPageControl1 = new QTabWidget(this);
    KzPageControl1->setObjectName(QStringLiteral("KzPageControl1"));
    KzPageControl1->addTab(KzGrid2, QString());
    KzPageControl1->addTab(KzGrid3, QString());
    KzPageControl1->widget(0)->setObjectName(QStringLiteral("Tab_UserList"));
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(KzGrid1);
    splitter->addWidget(KzPageControl1);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);

    m_planGrid =
        new KzGridCommands(this,
                           {QStringLiteral("PrintMain"), QStringLiteral("ExportMain"), QStringLiteral("SetGridMain"),
                            QStringLiteral("FullExpandMain"), QStringLiteral("FullCollapseMain")},
                           [this] { return KzGrid1; });
    m_userGrid = new KzGridCommands(this,
                                    {QStringLiteral("PrintUserList"), QStringLiteral("ExportUserList"),
                                     QStringLiteral("SetGridUserList"), QStringLiteral("FullExpandUserList"),
                                     QStringLiteral("FullCollapseUserList")},
                                    [this] { return KzGrid2; });
    m_progressGrid = new KzGridCommands(this,
                                        {QStringLiteral("PrintProgress"), QStringLiteral("ExportProgress"),
                                         QStringLiteral("SetGridProgress"), QStringLiteral("FullExpandProgress"),
                                         QStringLiteral("FullCollapseProgress")},
                                        [this] { return KzGrid3; });
    const auto makeMenu = [this](const char *name, const QList<QList<const char *>> &groups, KzGridCommands *grid) {
        return kzOfficeGridMenu(
            this, name, groups, [this](const QString &command) { return DM->Action(command); }, *grid);
    };
    if (DM) {
        Menu_Main =
            makeMenu("Menu_Main", {{"NewWorkPlan", "EditWorkPlan", "DeleteWorkPlan"}, {"ReviewWorkPlan"}}, m_planGrid);
        Menu_UserList = makeMenu("Menu_UserList", {{"AddUserList", "DeleteUserList"}}, m_userGrid);
        Menu_Progress = makeMenu(
            "Menu_Progress", {{"NewProgress", "EditProgress", "DeleteProgress"}, {"ReviewProgress"}}, m_progressGrid);
        KzGrid1->setDataSource(DM->WorkPlanDataSource);
        KzGrid2->setDataSource(DM->UserListDataSource);
        KzGrid3->setDataSource(DM->ProgressDataSource);
        kzAttachGridMenu(KzGrid1, Menu_Main, [this] { Menu_MainPopup(); });
        kzAttachGridMenu(KzGrid2, Menu_UserList, [this] { Menu_UserListPopup(); });
        kzAttachGridMenu(KzGrid3, Menu_Progress, [this] { Menu_ProgressPopup(); });
    }
    m_filter.onSearch(this, [this] { Button_SearchClick(); });
    connect(KzPageControl1, &QTabWidget::currentChanged, this, [this] { KzPageControl1Change(); });
    connect(KzComboBox3, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_filter.periodChange();
    });
    connect(KzGrid1->view(), &QAbstractItemView::doubleClicked, this,
            [this] { kzRunCommand([this] { KzGrid1DBTableView1DblClick(); }); });
    connect(KzGrid3->view(), &QAbstractItemView::doubleClicked, this,
            [this] { kzRunCommand([this] { cxGridDBTableView1DblClick(); }); });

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
    workPlanSetCaptions(KzGrid1, kPlanColumns);
    workPlanSetCaptions(KzGrid2, kUserColumns);
    workPlanSetCaptions(KzGrid3, kProgressColumns);
    if (DM) {
        const std::pair<const char *, const char *> captions[] = {
            {"NewWorkPlan", "WorkPlanForm_NewWorkPlan"},       {"EditWorkPlan", "WorkPlanForm_EditWorkPlan"},
            {"DeleteWorkPlan", "WorkPlanForm_DeleteWorkPlan"}, {"ReviewWorkPlan", "WorkPlanForm_Review_Main"},
            {"AddUserList", "WorkPlanForm_AddUserList"},       {"DeleteUserList", "WorkPlanForm_DeleteUserList"},
            {"NewProgress", "WorkPlanForm_AddProgress"},       {"EditProgress", "WorkPlanForm_EditProgress"},
            {"DeleteProgress", "WorkPlanForm_DeleteProgress"}, {"ReviewProgress", "WorkPlanForm_Review_Progress"},
        };
        for (const auto &[name, key] : captions)
            DM->Action(QString::fromLatin1(name))->setText(kzUiText(key));
    }
    for (KzGridCommands *grid : {m_planGrid, m_userGrid, m_progressGrid})
        grid->setCaptions(QStringLiteral("WorkPlanForm_Print"), QStringLiteral("WorkPlanForm_Exprot"));
    if (DM_ClientForm && KzComboBox3->count() == 0) {
        const QSignalBlocker quiet(KzComboBox3);
        FillStatwheel(*DM_ClientForm, KzComboBox3);
    }
}

void TWorkPlanForm::InitData()
{
    TMDIForm::InitData();
    if (!DM)
        return;
    // The period preset puts the current month into the date boxes.
    QDate from, to;
    DM_ClientForm->StatwheelChange(from, to, KzComboBox3->currentIndex());
    DateEdit_from->setDate(from);
    DateEdit_to->setDate(to);
    Combox_Owner->clear();
    Combox_Owner->addItem(kzUiText("WorkPlanForm_All"));
    Combox_Owner->addItems(DM->FillUserList());
    Combox_Owner->setCurrentIndex(0);
}

void TWorkPlanForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    if (!DM_ClientForm)
        return;
    const auto granted = [](const QString &rightClass) {
        return DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly);
    };
    for (KzGridCommands *grid : {m_planGrid, m_userGrid, m_progressGrid})
        grid->applyRights(granted);
}

void TWorkPlanForm::Menu_MainPopup()
{
    const KzDataSet &plans = DM->WorkPlanDataSet;
    const bool hasRows = plans.Active() && !plans.IsEmpty();
    const bool mine = hasRows && current(plans, "WorkPlan_Owner") == DM_ClientForm->User_Name();
    const bool system = DM_ClientForm->IsSystemAccount();
    const bool reviewed = currentFlag(plans, "WorkPlan_Review");
    DM->Action(QStringLiteral("NewWorkPlan"))->setEnabled(true);
    DM->Action(QStringLiteral("EditWorkPlan"))->setEnabled(hasRows && (mine || system) && !reviewed);
    DM->Action(QStringLiteral("DeleteWorkPlan"))->setEnabled(hasRows && (mine || system) && !reviewed);
    QAction *review = DM->Action(QStringLiteral("ReviewWorkPlan"));
    review->setVisible(DM_ClientForm->HasRight(QStringLiteral("rcWorkPlanReview"), rtSystem, roReadOnly));
    review->setEnabled(hasRows);
    review->setText(kzUiText(reviewed ? "WorkPlanForm_UnReview_Main" : "WorkPlanForm_Review_Main"));
    ApplyRight();
}

void TWorkPlanForm::Menu_UserListPopup()
{
    const KzDataSet &plans = DM->WorkPlanDataSet;
    const bool hasPlan = plans.Active() && !plans.IsEmpty();
    const bool allowed = hasPlan && !currentFlag(plans, "WorkPlan_Review")
        && (current(plans, "WorkPlan_Owner") == DM_ClientForm->User_Name() || DM_ClientForm->IsSystemAccount());
    const bool hasRows = DM->UserListDataSet.Active() && !DM->UserListDataSet.IsEmpty();
    DM->Action(QStringLiteral("AddUserList"))->setEnabled(allowed);
    DM->Action(QStringLiteral("DeleteUserList"))->setEnabled(allowed && hasRows);
    ApplyRight();
}

void TWorkPlanForm::Menu_ProgressPopup()
{
    const KzDataSet &plans = DM->WorkPlanDataSet;
    const KzDataSet &progress = DM->ProgressDataSet;
    const bool hasRows = progress.Active() && !progress.IsEmpty();
    const QString me = DM_ClientForm->User_Name();
    const bool allowed = hasRows
        && (current(progress, "WorkPlanProgress_User_Name") == me || DM_ClientForm->IsSystemAccount()
            || current(plans, "WorkPlan_Owner") == me);
    const bool reviewed = currentFlag(progress, "WorkPlanProgress_Review");
    DM->Action(QStringLiteral("NewProgress"))->setEnabled(true);
    DM->Action(QStringLiteral("EditProgress"))->setEnabled(allowed && !reviewed);
    DM->Action(QStringLiteral("DeleteProgress"))->setEnabled(allowed && !reviewed);
    QAction *review = DM->Action(QStringLiteral("ReviewProgress"));
    review->setVisible(DM_ClientForm->HasRight(QStringLiteral("rcWorkPlanReview"), rtSystem, roReadOnly));
    review->setEnabled(hasRows);
    review->setText(kzUiText(reviewed ? "WorkPlanForm_UnReview_Progress" : "WorkPlanForm_Review_Progress"));
    ApplyRight();
}

void TWorkPlanForm::KzGrid1DBTableView1DblClick()
{
    Menu_MainPopup();
    QAction *edit = DM->Action(QStringLiteral("EditWorkPlan"));
    if (edit->isEnabled() && edit->isVisible())
        edit->trigger();
}

void TWorkPlanForm::cxGridDBTableView1DblClick()
{
    Menu_ProgressPopup();
    QAction *edit = DM->Action(QStringLiteral("EditProgress"));
    if (edit->isEnabled() && edit->isVisible())
        edit->trigger();
}

void TWorkPlanForm::Button_SearchClick()
{
    const int owner = Combox_Owner->currentIndex();
    DM->Search(owner > 0 ? Combox_Owner->currentText() : QString(), DateEdit_from->date(), DateEdit_to->date());
}

void TWorkPlanForm::KzPageControl1Change()
{
    if (!DM)
        return;
    DM->DetailTab = KzPageControl1->currentIndex();
    DM->Timer1->start();
}

void TWorkPlanForm::GetWorktableData(bool IsSystem, bool IsReview)
{
    {
        const QSignalBlocker quiet(KzComboBox3);
        KzComboBox3->setCurrentIndex(KzComboBox3->count() - 1);
    }
    if (IsSystem) {
        Combox_Owner->setCurrentIndex(0);
    } else {
        const int mine = Combox_Owner->findText(DM_ClientForm->User_Name());
        Combox_Owner->setCurrentIndex(mine > 0 ? mine : 0);
    }
    if (IsReview) {
        DateEdit_from->clearDate();
        DateEdit_to->clearDate();
    } else {
        DateEdit_from->setDate(DM_ClientForm->GetDate());
        DateEdit_to->setDate(DM_ClientForm->GetDate());
    }
    Button_SearchClick();
    KzGrid1->clearFilter();
    if (IsReview)
        KzGrid1->setFilterCondition(QStringLiteral("Grid_WorkPlan_Review"), KzGridColumnFilter::Equal,
                                    QStringLiteral("false"));
}

void TWorkPlanForm::GetWorktableDataByEstimate(const QString &AUserName)
{
    DM->GetWorktableDataByEstimate(AUserName);
}

void TWorkPlanForm::RefreshData()
{
    TMDIForm::RefreshData();
    DM->SearchAgain();
}

void TWorkPlanForm::StoreUI()
{
    TMDIForm::StoreUI();
    DM_ClientForm->SaveGridUI({KzGrid1, KzGrid2, KzGrid3});
}

void TWorkPlanForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    DM_ClientForm->LoadGridUI({KzGrid1, KzGrid2, KzGrid3});
}

void TWorkPlanForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    SetSystemLogByOpen(QStringLiteral("InsertLog_Workplan"));
}

void TWorkPlanForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    KzPageControl1->setCurrentIndex(0);
    kzRunCommand([this] { Button_SearchClick(); });
    Endupdate();
}

void TWorkPlanForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QStringLiteral("InsertLog_Workplan")); });
    TMDIForm::FormDestroy(Sender);
}

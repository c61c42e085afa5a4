/*
 * Builds the window of service cases: a filter row on top, the case list, and tabs for the staff,
 * log and documents of the current case, each grid with its own popup menu. The window owns the
 * widgets; rows, data sources and command actions belong to the data module in DM. A search runs
 * from Button_SearchClick through Filter() into DM->Search, which replaces the rows the grids show
 * through their data sources. ApplyRight sets the commands from the user's rights, and the menu
 * steps call it first and then switch off what the present rows do not allow. The constructor
 * creates and names the widgets before it calls InitUI, InitData and ApplyRight, which rely on
 * them.
 */
#include "client/office/ServiceManager.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "client/core/DM_Client.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzDetailTabPages.h"
#include "client/kit/KzGridCommands.h"
#include "client/office/OfficeCommandNames.h"
#include "client/office/ServiceManagerDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

// Each entry pairs a data field with the text key of its heading. The constructor builds the
// columns of KzGrid1 from this list and InitUI passes the same list to setColumnCaptions, so one
// entry here serves both steps.
const QList<KzOfficeColumn> kServiceColumns = {
    {"Service_Name", "ServiceManagerForm_Service_Name"},
    {"User_Name", "ServiceManagerForm_User_Name"},
    {"Service_State", "ServiceManagerForm_Service_State"},
    {"Service_CustName", "ServiceManagerForm_Service_CustName"},
    {"Service_Contact", "ServiceManagerForm_Service_Contact"},
    {"Service_Phone", "ServiceManagerForm_Service_Phone"},
    {"Service_Mobile", "ServiceManagerForm_Service_Mobile"},
    {"Service_EMail", "ServiceManagerForm_Service_EMail"},
    {"Service_QQ", "ServiceManagerForm_Service_QQ"},
    {"Service_MSN", "ServiceManagerForm_Service_MSN"},
    {"Service_Type", "ServiceManagerForm_Service_Type"},
    {"Service_PRI", "ServiceManagerForm_Service_PRI"},
    {"Service_FeedbackDate", "ServiceManagerForm_Service_FeedbackDate"},
    {"Service_WiseSolveDate", "ServiceManagerForm_Service_WiseSolveDate"},
    {"Service_Feedback", "ServiceManagerForm_Service_Feedback"},
    {"Service_SolveDate", "ServiceManagerForm_Service_SolveDate"},
    {"Service_SolveUserName", "ServiceManagerForm_Service_SolveUserName"},
    {"Service_Satisfaction", "ServiceManagerForm_Service_Satisfaction"},
    {"Service_Memo", "ServiceManagerForm_Service_Memo"},
};

// The case's tabs: a tab switch starts the data module's detail timer
// instead of loading at once, so a burst of switches and moves loads once.
class ServiceDetailTabs : public KzDetailTabs<TServiceManagerDMForm, TServiceTabSheetType>
{
public:
    // The tab definitions come from the static tabRows(), not from the module object, so the tabs
    // can be built on an empty module too.
    ServiceDetailTabs(TServiceManagerDMForm &dm, QWidget *parent)
        : KzDetailTabs(dm, TServiceManagerDMForm::tabRows(), parent)
    {
        for (TKzGrid *grid : Views()) {
            grid->setCellSelect(false);
            grid->setNavigatorVisible(false);
        }
    }

protected:
    // The row number is the position in tabRows(), and LoadDetail switches on it: 0 loads the
    // staff, 1 the log, anything else the documents. It is stored before the timer starts, so the
    // delayed load finds the new tab.
    void loadRow(int row) override
    {
        module().DetailTab = row;
        module().Timer1->start();
    }
};

// Answers false while DM_ClientForm is null, so without a login no right counts as given.
bool right(const char *rightClass, TRightSetType type, TUserRightOper oper)
{
    return DM_ClientForm && DM_ClientForm->HasRight(QString::fromLatin1(rightClass), type, oper);
}

} // namespace

TServiceManagerForm::TServiceManagerForm(QWidget *AOwner)
    : TOfficeListForm(AOwner, "ServiceManagerForm", "InsertLog_Service")
{
    // Null when no module is registered; the wiring of menus, data sources and commands further
    // down is then left out.
    DM = kzDataModule<TServiceManagerDMForm>();

    Edit_Source = kzNewNamed<QComboBox>(this, "Edit_Source");
    Edit_User_Name = kzNewNamed<QComboBox>(this, "Edit_User_Name");
    Edit_User_Name->setMinimumWidth(110);
    // The text after a widget is the object name of its label, by which InitUI later finds the
    // label to caption it. The period box and the button have no label. Four of the date, period
    // and text widgets, and the button, are created inside this list, so their members are set
    // only once it has been evaluated.
    QHBoxLayout *top = m_filter.build(
        this,
        {
            {KzFilterPart::Source, Edit_Source, "Label_Source"},
            {KzFilterPart::User, Edit_User_Name, "Label_User_Name"},
            {KzFilterPart::From, Edit_From = kzNewNamed<TKzDateEdit>(this, "Edit_From"), "Label_From"},
            {KzFilterPart::To, Edit_To = kzNewNamed<TKzDateEdit>(this, "Edit_To"), "Label_To"},
            {KzFilterPart::Period, KzComboBox3 = kzNewNamed<QComboBox>(this, "KzComboBox3")},
            {KzFilterPart::Keyword, Edit_Search = kzNewNamed<QLineEdit>(this, "Edit_Search"), "Label_Search", 1},
            {KzFilterPart::Search, Button_Search = kzNewNamed<QPushButton>(this, "Button_Search")},
        });

    KzGrid1 = makeGrid("KzGrid1", kServiceColumns, 110);
    // Before a login there is no registered module: the tabs then sit on
    // an empty one of the window's own and stay empty.
    auto *tabs = new ServiceDetailTabs(DM ? *DM : *new TServiceManagerDMForm(this), this);
    // ServiceDetailTabs is known only inside this source file, while the header holds the tabs as
    // KzDetailTabPages. These two closures keep the full type for InitUI and ApplyRight. They must
    // be set before those run at the end of the constructor, since calling an empty std::function
    // throws.
    m_tabsInitUI = [tabs] { tabs->InitUI(); };
    m_tabsApplyRight = [tabs] { tabs->ApplyRight(); };
    KzPageControl1 = tabs;
    KzPageControl1->setObjectName(QStringLiteral("KzPageControl1"));
    // The views are looked up by the tab names given in tabRows(); a tab renamed there has to be
    // renamed here as well.
    KzGrid2 = KzPageControl1->View(QStringLiteral("TabServiceUserList"));
    KzGrid3 = KzPageControl1->View(QStringLiteral("TabServiceLog"));
    KzGrid4 = KzPageControl1->View(QStringLiteral("TabServiceDocument"));
    layOut(top, KzGrid1, KzPageControl1);

    // Keep the order of these four calls: InitUI addresses the grid commands by index, with one
    // caption pair for 0 to 2 and another for 3, the documents.
    KzGridCommands *mainGrid = addGridCommands("Main", KzGrid1);
    KzGridCommands *userGrid = addGridCommands("UserList", KzGrid2);
    KzGridCommands *logGrid = addGridCommands("Log", KzGrid3);
    KzGridCommands *documentGrid = addGridCommands("Document", KzGrid4);
    if (DM) {
        // Turns a command name into the module's action. It is set ahead of the addGridMenu calls
        // because the menus are described by command names alone.
        m_command = [this](const QString &command) { return DM->Action(command); };
        // Lets the module ask which kind of party the filter stands on when no case can tell it. A
        // combo box without a selection reports -1, which becomes 0 here.
        DM->SourceIndex = [this] { return Edit_Source->currentIndex() < 0 ? 0 : Edit_Source->currentIndex(); };
        // Each inner list is a group of related commands. The closure at the end re-applies the
        // rights and checks the rows, so the items fit the moment the menu is used.
        Menu_Main =
            addGridMenu(KzGrid1, "Menu_Main",
                        {{KzOfficeCommand::NewService, KzOfficeCommand::EditService, KzOfficeCommand::DeleteService},
                         {KzOfficeCommand::ViewCustomer},
                         {KzOfficeCommand::OpenQQ, KzOfficeCommand::OpenMSN, KzOfficeCommand::ToPhone},
                         {KzOfficeCommand::SendNote, KzOfficeCommand::SendMail}},
                        mainGrid, [this] { Menu_MainPopup(); });
        Menu_UserList = addGridMenu(KzGrid2, "Menu_UserList",
                                    {{KzOfficeCommand::AddUserList, KzOfficeCommand::DeleteUserList},
                                     {KzOfficeCommand::ToPhone_1},
                                     {KzOfficeCommand::SendNote_1, KzOfficeCommand::SendMail_1}},
                                    userGrid, [this] { Menu_UserListPopup(); });
        Menu_Log =
            addGridMenu(KzGrid3, "Menu_Log",
                        {{KzOfficeCommand::NewLog, KzOfficeCommand::EditLog, KzOfficeCommand::DeleteLog},
                         {KzOfficeCommand::RecordPlay, KzOfficeCommand::RecordStop, KzOfficeCommand::RecordSave}},
                        logGrid, [this] { Menu_LogPopup(); });
        Menu_Document = addGridMenu(
            KzGrid4, "Menu_Document",
            {{KzOfficeCommand::NewDocument, KzOfficeCommand::ViewDocument, KzOfficeCommand::DeleteDocument}},
            documentGrid, [this] { Menu_DocumentPopup(); });
        // From here on the grids follow the four data sets: a search or a detail load replaces the
        // rows there, and no code in the window copies them.
        KzGrid1->setDataSource(DM->ServiceDataSource);
        KzGrid2->setDataSource(DM->UserListDataSource);
        KzGrid3->setDataSource(DM->LogDataSource);
        KzGrid4->setDataSource(DM->DocumentDataSource);
    }
    connect(Button_Search, &QPushButton::clicked, this, [this] { kzRunCommand([this] { Button_SearchClick(); }); });
    connectPeriods(KzComboBox3);
    // Only the case and log grids get a double-click here, as these are the two lists whose rows
    // have an edit dialog.
    onDoubleClick(KzGrid1, [this] { KzGrid1DBTableView1DblClick(); });
    onDoubleClick(KzGrid3, [this] { KzGrid3DBTableView1DblClick(); });

    // The order counts: InitUI fills the period box, InitData then presets the dates with it, and
    // ApplyRight sets the state of the finished menus and tabs.
    InitUI();
    InitData();
    ApplyRight();
}

void TServiceManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText("ServiceManagerForm_Caption"));
    // The names must be those given to m_filter.build, since findChild yields null for a name it
    // does not find.
    findChild<QLabel *>(QStringLiteral("Label_Source"))->setText(kzUiText("ServiceManagerForm_Source"));
    findChild<QLabel *>(QStringLiteral("Label_User_Name"))->setText(kzUiText("ServiceManagerForm_User_Name"));
    findChild<QLabel *>(QStringLiteral("Label_From"))->setText(kzUiText("ServiceManagerForm_From"));
    findChild<QLabel *>(QStringLiteral("Label_To"))->setText(kzUiText("ServiceManagerForm_To"));
    findChild<QLabel *>(QStringLiteral("Label_Search"))->setText(kzUiText("ServiceManagerForm_SearchText"));
    Button_Search->setText(kzUiText("ServiceManagerForm_Search"));
    // Filled once only: another run of InitUI would append the three entries again. The position
    // of an entry is the Service_Source value a search asks for, so the order is part of the data:
    // ViewCustomer treats 1 as a channel, 2 as a provider and the rest as a customer.
    if (Edit_Source->count() == 0)
        Edit_Source->addItems({kzUiText("ServiceManagerForm_Source1"), kzUiText("ServiceManagerForm_Source2"),
                               kzUiText("ServiceManagerForm_Source3")});
    m_tabsInitUI();
    setColumnCaptions(KzGrid1, kServiceColumns);
    if (DM) {
        // The commands ending in _1 belong to the staff menu and share their text keys with those
        // of the case menu. They are still separate actions, so each menu can enable its own.
        const std::pair<const char *, const char *> captions[] = {
            {KzOfficeCommand::NewService, "ServiceManagerForm_NewService"},
            {KzOfficeCommand::EditService, "ServiceManagerForm_EditService"},
            {KzOfficeCommand::DeleteService, "ServiceManagerForm_DeleteService"},
            {KzOfficeCommand::ViewCustomer, "ServiceManagerForm_ViewCustomer"},
            {KzOfficeCommand::OpenQQ, "ServiceManagerForm_OpenQQ"},
            {KzOfficeCommand::OpenMSN, "ServiceManagerForm_OpenMSN"},
            {KzOfficeCommand::ToPhone, "ServiceManagerForm_ToPhone"},
            {KzOfficeCommand::SendNote, "ServiceManagerForm_SendNote"},
            {KzOfficeCommand::SendMail, "ServiceManagerForm_SendMail"},
            {KzOfficeCommand::AddUserList, "ServiceManagerForm_AddUser"},
            {KzOfficeCommand::DeleteUserList, "ServiceManagerForm_DeleteUser"},
            {KzOfficeCommand::ToPhone_1, "ServiceManagerForm_ToPhone"},
            {KzOfficeCommand::SendNote_1, "ServiceManagerForm_SendNote"},
            {KzOfficeCommand::SendMail_1, "ServiceManagerForm_SendMail"},
            {KzOfficeCommand::NewLog, "ServiceManagerForm_NewLog"},
            {KzOfficeCommand::EditLog, "ServiceManagerForm_EditLog"},
            {KzOfficeCommand::DeleteLog, "ServiceManagerForm_DeleteLog"},
            {KzOfficeCommand::RecordPlay, "IncomingForm_PlayRecord"},
            {KzOfficeCommand::RecordStop, "IncomingForm_StopRecord"},
            {KzOfficeCommand::RecordSave, "IncomingForm_SaveRecord"},
            {KzOfficeCommand::NewDocument, "ServiceManagerForm_NewDocument"},
            {KzOfficeCommand::ViewDocument, "ServiceManagerForm_ViewDocument"},
            {KzOfficeCommand::DeleteDocument, "ServiceManagerForm_DeleteDocument"},
        };
        for (const auto &[name, key] : captions)
            DM->Action(QString::fromLatin1(name))->setText(kzUiText(key));
    }
    // Indexes follow the addGridCommands calls in the constructor: cases, staff and log share
    // these captions.
    for (int i = 0; i < 3; ++i)
        m_gridCommands[i]->setCaptions(QStringLiteral("ServiceManagerForm_Print"),
                                       QStringLiteral("ServiceManagerForm_Export"));
    m_gridCommands[3]->setCaptions(QStringLiteral("ServiceManagerForm_PrintDocument"),
                                   QStringLiteral("ServiceManagerForm_ExportDocument"));
    fillPeriods(KzComboBox3);
}

void TServiceManagerForm::InitData()
{
    TMDIForm::InitData();
    // Without the module there is no login either, and the user list below needs DM_ClientForm.
    if (!DM)
        return;
    presetDates(KzComboBox3, Edit_From, Edit_To);
    // The entry for all users comes first, and Filter() relies on that when it reads index 0 as no
    // user chosen.
    fillUsers(Edit_User_Name, "ServiceManagerForm_All", DM_ClientForm->UserNames());
}

// Sets each listed command from the rights alone, on as well as off. That is why the menu steps
// start with it: if EditService was switched off over an empty list, the next call turns it on
// again for a user who has the right. The recording commands are not set here but in
// Menu_LogPopup.
void TServiceManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    // The constructor calls this even without a login, when there are no rights to ask for and no
    // actions to set.
    if (!DM_ClientForm || !DM)
        return;
    const auto enable = [this](const char *name, bool on) { DM->Action(QString::fromLatin1(name))->setEnabled(on); };
    enable(KzOfficeCommand::NewService, right("rcService", rtEdit, roInsert));
    enable(KzOfficeCommand::EditService, right("rcService", rtEdit, roEdit));
    enable(KzOfficeCommand::DeleteService, right("rcService", rtEdit, roDelete));
    enable(KzOfficeCommand::NewLog, right("rcServiceLog", rtEdit, roInsert));
    enable(KzOfficeCommand::EditLog, right("rcServiceLog", rtEdit, roEdit));
    enable(KzOfficeCommand::DeleteLog, right("rcServiceLog", rtEdit, roDelete));
    enable(KzOfficeCommand::AddUserList, right("rcServiceUser", rtEdit, roInsert));
    enable(KzOfficeCommand::DeleteUserList, right("rcServiceUser", rtEdit, roDelete));
    enable(KzOfficeCommand::NewDocument, right("rcServiceDocument", rtEdit, roInsert));
    // Opening a document asks for the edit right, so a user who may only read the tab sees the
    // list but cannot open a file from it.
    enable(KzOfficeCommand::ViewDocument, right("rcServiceDocument", rtEdit, roEdit));
    enable(KzOfficeCommand::DeleteDocument, right("rcServiceDocument", rtEdit, roDelete));
    // Each tab shows while its class may be read.
    m_tabsApplyRight();
    // Note and mail commands are hidden rather than greyed, and the case and staff variants follow
    // the same right.
    const bool note = right("rcNoteSend", rtSystem, roReadOnly);
    const bool mail = right("rcMail", rtSystem, roReadOnly);
    DM->Action(QLatin1String(KzOfficeCommand::SendNote))->setVisible(note);
    DM->Action(QLatin1String(KzOfficeCommand::SendNote_1))->setVisible(note);
    DM->Action(QLatin1String(KzOfficeCommand::SendMail))->setVisible(mail);
    DM->Action(QLatin1String(KzOfficeCommand::SendMail_1))->setVisible(mail);
    applyGridRights();
    // Without the right the print and export items are not shown at all.
    const bool print = right("rcPrint", rtSystem, roReadOnly);
    const bool exportRows = right("rcDataOut", rtSystem, roReadOnly);
    for (KzGridCommands *grid : m_gridCommands) {
        grid->action(KzGridCommands::Print)->setVisible(print);
        grid->action(KzGridCommands::Export)->setVisible(exportRows);
    }
}

// Each menu: what the rights allow, narrowed by the rows there are.
void TServiceManagerForm::Menu_MainPopup()
{
    // The rights come first and the row checks only switch off, so rows can never enable what the
    // rights deny. NewService keeps the state from the rights, as it needs no current case.
    ApplyRight();
    if (!kzHasRows(DM->ServiceDataSet)) {
        DM->Action(QLatin1String(KzOfficeCommand::EditService))->setEnabled(false);
        DM->Action(QLatin1String(KzOfficeCommand::DeleteService))->setEnabled(false);
    }
}

void TServiceManagerForm::Menu_UserListPopup()
{
    // Only removing needs a staff row. Adding is left to the rights here, and AddUserList itself
    // returns when there is no case.
    ApplyRight();
    if (!kzHasRows(DM->UserListDataSet))
        DM->Action(QLatin1String(KzOfficeCommand::DeleteUserList))->setEnabled(false);
}

void TServiceManagerForm::Menu_LogPopup()
{
    ApplyRight();
    if (!kzHasRows(DM->LogDataSet)) {
        DM->Action(QLatin1String(KzOfficeCommand::EditLog))->setEnabled(false);
        DM->Action(QLatin1String(KzOfficeCommand::DeleteLog))->setEnabled(false);
    }
    // Of the log entries made by the data module, only those from AddCallLog get a
    // Shorthand_Record_ID; one typed by hand has none and so nothing to play, stop or save. The
    // loop sets the actions on as well as off, because ApplyRight leaves them alone.
    const bool recorded = !kzFieldText(DM->LogDataSet, QStringLiteral("Shorthand_Record_ID")).isEmpty();
    for (const char *name : {KzOfficeCommand::RecordPlay, KzOfficeCommand::RecordStop, KzOfficeCommand::RecordSave})
        DM->Action(QString::fromLatin1(name))->setEnabled(recorded);
}

void TServiceManagerForm::Menu_DocumentPopup()
{
    ApplyRight();
    // The document set is opened by a detail load of its tab, so this menu offers adding only
    // after such a load has run.
    if (!DM->DocumentDataSet.Active())
        DM->Action(QLatin1String(KzOfficeCommand::NewDocument))->setEnabled(false);
    if (!kzHasRows(DM->DocumentDataSet)) {
        DM->Action(QLatin1String(KzOfficeCommand::ViewDocument))->setEnabled(false);
        DM->Action(QLatin1String(KzOfficeCommand::DeleteDocument))->setEnabled(false);
    }
}

void TServiceManagerForm::KzGrid1DBTableView1DblClick()
{
    // The menu step runs first to bring the action in line with rights and rows; a double-click
    // thus cannot edit where the menu would not offer it.
    Menu_MainPopup();
    triggerIfOffered(DM->Action(QLatin1String(KzOfficeCommand::EditService)));
}

void TServiceManagerForm::KzGrid3DBTableView1DblClick()
{
    // Same path as for the cases: over an empty log EditLog is already off when triggerIfOffered
    // looks at it.
    Menu_LogPopup();
    triggerIfOffered(DM->Action(QLatin1String(KzOfficeCommand::EditLog)));
}

KzServiceFilter TServiceManagerForm::Filter() const
{
    KzServiceFilter f;
    f.Source = qMax(0, Edit_Source->currentIndex());
    // Index 0 stands for all users and -1 for no selection. Both leave User_Name empty, and Search
    // then adds no condition on the user.
    if (Edit_User_Name->currentIndex() > 0)
        f.User_Name = Edit_User_Name->currentText();
    // The dates are passed on as they are; Search uses them only as a pair and drops both if one
    // is invalid.
    f.From = Edit_From->date();
    f.To = Edit_To->date();
    f.Text = Edit_Search->text().trimmed();
    return f;
}

void TServiceManagerForm::Button_SearchClick()
{
    DM->Search(Filter());
}

void TServiceManagerForm::GetWorktableData(bool IsSystem, bool)
{
    // The user and both dates are reset, so the search covers a single day for all users. The kind
    // of party and the search text stay as the window has them and still take part in the search.
    Edit_User_Name->setCurrentIndex(0);
    Edit_From->setDate(DM_ClientForm->GetDate());
    Edit_To->setDate(DM_ClientForm->GetDate());
    Button_SearchClick();
    // The filter stays for later searches until replaced or cleared.
    KzGrid1->clearFilter();
    if (!IsSystem)
        KzGrid1->setFilterCondition(QStringLiteral("Grid_User_Name"), KzGridColumnFilter::Equal,
                                    DM_ClientForm->User_Name());
}

void TServiceManagerForm::GetWorktableDataByEstimate(const QString &AUserName)
{
    // Goes past the filter widgets: they keep their values, and the next press of the search
    // button applies them again.
    DM->GetWorktableDataByEstimate(AUserName);
}

void TServiceManagerForm::RefreshData()
{
    // Nothing fetched again: the list stays as the last search left it.
    TMDIForm::RefreshData();
}

/*
 * Runs the search window: a customer tab with conditions and a result grid, then tabs for
 * activities, channels, suppliers and shares. InitData gets the data module and builds the tabs
 * and menus, InitUI gives them their texts and shows the tabs the user may see, and FormShow
 * applies the remaining rights. A customer search gathers the panels' conditions, turns them into
 * where parameters and puts the answer into the data module's result set, which feeds the grid.
 * Many menu actions belong to the data module, so their texts and enabled states are set there and
 * not on the menus.
 */
#include "client/search/SearchCenter.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzGridCommands.h"
#include "client/search/EditSearchTemplate.h"
#include "client/search/KzSearchPanel.h"
#include "client/search/SaveSearchTemplate.h"
#include "client/search/SearchCenterDM.h"
#include "client/search/SearchCommandNames.h"
#include "client/widgets/DocumentProgress.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// Builds the text key of a column from its field name. The three address parts lose their "Cust_"
// prefix, so Cust_City gives CustomerForm_City, while Cust_Rate keeps it and gives
// CustomerForm_Cust_Rate. Contact fields use the contact form's texts: Contact_Mail gives
// ContactForm_Contact_Mail.
QString customerCaptionKey(const QString &field)
{
    if (field == QLatin1String("Cust_Country") || field == QLatin1String("Cust_Province")
        || field == QLatin1String("Cust_City"))
        return QStringLiteral("CustomerForm_") + field.mid(5);
    if (field.startsWith(QLatin1String("Contact_")))
        return QStringLiteral("ContactForm_") + field;
    return QStringLiteral("CustomerForm_") + field;
}

// Lists the grid's columns in two parts: a few rows written out because they need their own
// settings, then the plain contact and customer fields, whose editor is derived from the name. A
// field added here that a right should govern must also go into kCustomerFieldGroups, as the two
// lists are kept separately.
QList<KzColumnRow> buildCustomerColumns()
{
    QList<KzColumnRow> rows{
        {.field = QStringLiteral("Cust_ID"), .readOnly = true, .visible = false},
        {.field = QStringLiteral("Contact_ID"), .readOnly = true, .visible = false},
        {.field = QStringLiteral("Cust_SerialNO")},
        {.field = QStringLiteral("Cust_Name"), .width = 160, .footer = KzSummaryKind::Count},
        {.field = QStringLiteral("Contact_Name")},
        {.field = QStringLiteral("User_Name"), .captionKey = QStringLiteral("SearchTemplateForm_Owner_User")},
    };
    const QStringList contact{
        "Contact_Sex",         "Contact_Birthday",    "Contact_Department",  "Contact_Func",    "Contact_PhoneWork",
        "Contact_Mobile",      "Contact_PhoneHome",   "Contact_Fax",         "Contact_Mail",    "Contact_QQ",
        "Contact_MSN",         "Contact_ICQ",         "Contact_Address",     "Contact_IsMain",  "Contact_TextCustom1",
        "Contact_TextCustom2", "Contact_DateCustom1", "Contact_DateCustom2", "Contact_Select1", "Contact_Select2",
        "Contact_Memo"};
    QStringList customer{"Cust_PostCode", "Cust_Country",  "Cust_Province", "Cust_City",       "Cust_RegTime",
                         "Cust_NextTime", "Cust_LastTime", "Cust_Address",  "Cust_HomePage",   "Cust_Integral",
                         "Cust_Rate",     "Cust_Habit",    "Cust_Type",     "Cust_Source",     "Cust_Trade",
                         "Cust_Region",   "Cust_Credit",   "Cust_Back",     "Cust_Back_Open",  "Cust_TaxName",
                         "Cust_TaxNo",    "Cust_TaxBack",  "Cust_TaxOpen",  "Cust_TaxAddress", "Cust_TaxPhone"};
    // The numbered fields and their counts (24, 6, 6, 3 and 3) appear again in
    // kCustomerFieldGroups. Change both places together, or a new column will not follow its
    // group's right.
    customer << kzNumberedFields(QStringLiteral("Cust_Demand"), 24)
             << kzNumberedFields(QStringLiteral("Cust_TextCustom"), 6)
             << kzNumberedFields(QStringLiteral("Cust_Select"), 6)
             << kzNumberedFields(QStringLiteral("Cust_DateCustom"), 3)
             << kzNumberedFields(QStringLiteral("Cust_NumberCustom"), 3) << QStringLiteral("Cust_Memo")
             << QStringLiteral("Cust_MemoCustom1") << QStringLiteral("Cust_MemoCustom2");
    for (const QString &f : contact + customer) {
        KzColumnRow row{.field = f};
        // The first match decides. The test for "Memo" takes in Contact_Memo, Cust_Memo,
        // Cust_MemoCustom1 and Cust_MemoCustom2, so a new field with that word in its name gets
        // the memo editor as well.
        if (f == QLatin1String("Contact_IsMain") || f.startsWith(QLatin1String("Cust_Demand")))
            row.editor = KzGridEditor::Check;
        else if (f.contains(QLatin1String("Memo")))
            row.editor = KzGridEditor::Memo;
        else if (f == QLatin1String("Cust_Integral"))
            row.displayFormat = QStringLiteral("0.00;-,0.00");
        rows << row;
    }
    // Fills only the keys still missing: User_Name keeps the one it was given above. The hidden
    // Cust_ID and Contact_ID stay without a key, and that is how InitUI tells which columns to
    // leave out.
    for (KzColumnRow &row : rows)
        if (row.visible && row.captionKey.isEmpty())
            row.captionKey = customerCaptionKey(row.field);
    return rows;
}

// Built on the first call and kept for the life of the program, so the reference stays valid and
// the grid and its captions are made from the same rows.
const QList<KzColumnRow> &customerColumns()
{
    static const QList<KzColumnRow> rows = buildCustomerColumns();
    return rows;
}

// Splits a blank-separated list of names. The lists in the table below are literals joined across
// lines, so each piece but the last must end in a blank, or two names would run together into one;
// an extra blank does no harm, as empty parts are skipped.
QStringList searchCenterFields(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The column groups of the customer grid, each governed by one right class.
// clang-format off
const KzFieldGroupRow<TSearchCenterDMForm> kCustomerFieldGroups[] = {
    {&TSearchCenterDMForm::CustomerGrid, {"rcCustomersBase", searchCenterFields(
        "Cust_Name Cust_PostCode Cust_Country Cust_Province Cust_City Cust_RegTime Cust_NextTime Cust_LastTime "
        "Cust_Address Cust_HomePage"), {}, KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::CustomerGrid, {"rcCustomersDetail", searchCenterFields(
        "Cust_Rate Cust_Habit Cust_Type Cust_Source Cust_Trade Cust_Region Cust_Credit Cust_Memo"), {},
        KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::CustomerGrid, {"rcCustomersFinance", searchCenterFields(
        "Cust_Back Cust_Back_Open Cust_TaxName Cust_TaxNo Cust_TaxBack Cust_TaxOpen Cust_TaxAddress Cust_TaxPhone"), {},
        KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::CustomerGrid, {"rcCustomersDemand", kzNumberedFields(QStringLiteral("Cust_Demand"), 24), {},
        KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::CustomerGrid, {"rcCustomersCustom", kzNumberedFields(QStringLiteral("Cust_TextCustom"), 6)
        + kzNumberedFields(QStringLiteral("Cust_Select"), 6) + kzNumberedFields(QStringLiteral("Cust_DateCustom"), 3)
        + kzNumberedFields(QStringLiteral("Cust_NumberCustom"), 3), {}, KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::CustomerGrid, {"rcContactBase", searchCenterFields(
        "Contact_Name Contact_Sex Contact_Birthday Contact_Department Contact_Func Contact_PhoneWork Contact_Mobile "
        "Contact_PhoneHome Contact_Mail Contact_QQ Contact_MSN Contact_Fax Contact_ICQ Contact_Address Contact_IsMain "
        "Contact_Memo"), {}, KzFieldGroupRule::HideOnly}},
    {&TSearchCenterDMForm::CustomerGrid, {"rcContactDetail", searchCenterFields(
        "Contact_TextCustom1 Contact_TextCustom2 Contact_DateCustom1 Contact_DateCustom2 Contact_Select1 "
        "Contact_Select2"), {}, KzFieldGroupRule::HideOnly}},
};
// clang-format on

bool readRight(const QString &rightClass)
{
    // Asks for read access among the edit rights, which govern the customer columns and the detail
    // view. The tabs and the other commands go by the system rights, asked for in the next
    // function.
    return DM_ClientForm->HasRight(rightClass, rtEdit, roReadOnly);
}

bool searchCenterSystemRight(const QString &rightClass)
{
    return DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly);
}

} // namespace

TSearchCenterForm::TSearchCenterForm(QWidget *AOwner) : TSearchTemplateForm(AOwner)
{
    setObjectName(QStringLiteral("SearchCenterForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(KzPageControl1);
    // Ended by Endupdate in FormShow, after the rights are applied, so building the window, its
    // texts and its rights all fall within one update.
    Beginupdate();
    InitData();
    InitUI();
}

void TSearchCenterForm::InitData()
{
    TSearchTemplateForm::InitData();
    // Must come before the tabs and menus: createCustomerTab binds its grid to the module's result
    // source and createMenus takes actions from it. The menus come last in this method because
    // they attach to grids that the tabs create.
    DM_ClientForm->GetDataModule(QString::fromLatin1(TSearchCenterDMForm::RegistryName), m_dm);
    createCustomerTab();
    createActiveTab();
    createPartyTab(2);
    createPartyTab(3);
    createShareTab();
    // These four follow the customer page at index 0, giving 1 for activities, 2 for channels, 3
    // for suppliers and 4 for shares. InitUI sets visibility and captions by these numbers, so a
    // page put in between would shift them. The empty captions are filled there.
    for (QWidget *page : {Tab_Active, Tab_Channel, Tab_Provide, Tab_Share})
        KzPageControl1->addTab(page, QString());
    KzPageControl1->setCurrentIndex(0);
    CreateChannelProvidePanels();
    InitChannelProvideCondition();
    InitChannelProvideConditionSelect();
    createMenus();
}

void TSearchCenterForm::createCustomerTab()
{
    auto *layout = new QVBoxLayout(Tab_Customer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    KzButton1 = new QPushButton(Panel1);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    // Both buttons are placed by hand and not by a layout, which lets FormShow move them to the
    // left when the screen is narrow.
    KzButton1->setGeometry(817, 6, 70, 25);
    KzButton2 = new QPushButton(Panel1);
    KzButton2->setObjectName(QStringLiteral("KzButton2"));
    KzButton2->setGeometry(817, 37, 70, 25);
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    kzConnectCommand(KzButton2, &QPushButton::clicked, this, [this] { KzButton2Click(); });

    KzGrid1 = kzMakeListGrid(Tab_Customer, QStringLiteral("KzGrid1"), QStringLiteral("KzGrid1DBTableView1"),
                             customerColumns());
    KzGrid1->setMultiSelect(true);
    KzGrid1->setCellSelect(false);
    KzGrid1->setDataSource(m_dm->SearchResultDataSource);
    layout->addWidget(KzGrid1, 1);
    // The rights table names its grid through this member of the data module, so it must be set
    // before applyCustomerRights runs.
    m_dm->CustomerGrid = KzGrid1;
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { KzGrid1DBTableView1DblClick(); });
}

void TSearchCenterForm::createMenus()
{
    // A command with an operation runs that method of this window. One with a forward passes to
    // the data module's action of the given name, which the function handed to forwardTo looks up.
    m_commands.create<TSearchCenterForm>(
        this,
        {
            {.name = KzSearchCommand::CustomerInfo_Delete, .forward = KzSearchCommand::DeleteCustomer},
            {.name = KzSearchCommand::SaveTemplate, .operation = &TSearchCenterForm::SaveTemplateClick},
            {.name = KzSearchCommand::LoadTemplate, .operation = &TSearchCenterForm::LoadTemplateClick},
            {.name = KzSearchCommand::EditTemplate, .operation = &TSearchCenterForm::EditTemplateClick},
            {.name = KzSearchCommand::MenuDeleteActive, .forward = KzSearchCommand::DeleteActive},
            {.name = KzSearchCommand::OutputRecFile, .operation = &TSearchCenterForm::OutputRecFileClick},
            {.name = KzSearchCommand::DeleteRecFile, .operation = &TSearchCenterForm::DeleteRecFileClick},
            {.name = KzSearchCommand::MenuDeleteChannel, .forward = KzSearchCommand::DeleteChannel},
            {.name = KzSearchCommand::MenuDeleteProvide, .forward = KzSearchCommand::DeleteProvide},
        });
    m_commands.forwardTo(this, [this](const QString &name) { return m_dm->Action(name); });
    CustomerGridCommands = new KzGridCommands(this,
                                              {QStringLiteral("PrintCustomer"), QStringLiteral("ExportCustomer"),
                                               QStringLiteral("SetGridCustomer"), QStringLiteral("FullExpandCustomer"),
                                               QStringLiteral("FullCollapseCustomer")},
                                              [this] { return KzGrid1; });
    Menu_Customer = new QMenu(this);
    Menu_Customer->setObjectName(QStringLiteral("Menu_Customer"));
    const auto dm = [this](const char *name) { return m_dm->Action(QString::fromLatin1(name)); };
    Menu_Customer->addAction(dm(KzSearchCommand::ShowDetail));
    Menu_Customer->addSeparator();
    Menu_Customer->addAction(dm(KzSearchCommand::ShareCustomer));
    Menu_Customer->addAction(dm(KzSearchCommand::CancelShareCustomer));
    Menu_Customer->addSeparator();
    // the menu's own item for the data module's delete, so that hiding it
    // for one window leaves the action alone
    CustomerInfo_Delete = m_commands.find(QLatin1String(KzSearchCommand::CustomerInfo_Delete));
    Menu_Customer->addAction(CustomerInfo_Delete);
    Menu_Customer->addSeparator();
    Menu_Customer->addAction(dm(KzSearchCommand::Distinct));
    Menu_Customer->addSeparator();
    Menu_Customer->addAction(dm(KzSearchCommand::CustomerAssign));
    Menu_Customer->addSeparator();
    Menu_Customer->addAction(dm(KzSearchCommand::SendNote));
    Menu_Customer->addAction(dm(KzSearchCommand::MailSend));
    // Still without title and items here: InitUI sets the title, and buildEnvelopeMenu adds one
    // item for each envelope report.
    EnvelopePrint = Menu_Customer->addMenu(QString());
    EnvelopePrint->setObjectName(QLatin1String(KzSearchCommand::EnvelopePrint));
    Menu_Customer->addAction(CustomerGridCommands->action(KzGridCommands::Print));
    Menu_Customer->addAction(CustomerGridCommands->action(KzGridCommands::Export));
    Menu_Customer->addSeparator();
    Menu_Customer->addAction(CustomerGridCommands->action(KzGridCommands::Columns));
    Menu_Customer->addSeparator();
    Menu_Customer->addAction(CustomerGridCommands->action(KzGridCommands::Expand));
    Menu_Customer->addAction(CustomerGridCommands->action(KzGridCommands::Collapse));
    // The first function brings the share and delete items into line with the current row; the
    // second names the menu to show.
    kzPopupMenuOnGrid(
        this, KzGrid1, [this] { Menu_CustomerPopup(); }, [this] { return Menu_Customer; });

    TemplateMenu = new QMenu(this);
    TemplateMenu->setObjectName(QStringLiteral("TemplateMenu"));
    SaveTemplate = m_commands.find(QLatin1String(KzSearchCommand::SaveTemplate));
    LoadTemplate = m_commands.find(QLatin1String(KzSearchCommand::LoadTemplate));
    EditTemplate = m_commands.find(QLatin1String(KzSearchCommand::EditTemplate));
    TemplateMenu->addActions({SaveTemplate, LoadTemplate, EditTemplate});
    EditTemplate->setVisible(false);
    createActiveMenu();
    createPartyMenu(2);
    createPartyMenu(3);
    createShareMenus();
}

void TSearchCenterForm::InitUI()
{
    TSearchTemplateForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SearchCenterForm_Caption")));
    QTabBar *bar = KzPageControl1->tabBar();
    bar->show();
    // the tabs the user's rights show; shares always
    KzPageControl1->setTabVisible(0, searchCenterSystemRight(QStringLiteral("rcSearch")));
    KzPageControl1->setTabVisible(1, searchCenterSystemRight(QStringLiteral("rcSearchActive")));
    KzPageControl1->setTabVisible(2, searchCenterSystemRight(QStringLiteral("rcSearchChannel")));
    KzPageControl1->setTabVisible(3, searchCenterSystemRight(QStringLiteral("rcSearchProvide")));
    KzPageControl1->setTabVisible(4, true);
    // In the order of the pages: the key at position i captions page i.
    static const char *const tabKeys[] = {"SearchCenterForm_TabCustomer", "SearchCenterForm_TabActive",
                                          "SearchCenterForm_TabChannel", "SearchCenterForm_TabProvide",
                                          "SearchCenterForm_TabShare"};
    for (int i = 0; i < 5; ++i)
        KzPageControl1->setTabText(i, kzUiText(QString::fromLatin1(tabKeys[i])));
    // Opens the first page the user may see. Without the rights rcSearch and rcSearchActive but
    // with rcSearchChannel, that is page 2. The share page is always visible, so the loop always
    // finds one.
    for (int i = 0; i < 5; ++i)
        if (KzPageControl1->isTabVisible(i)) {
            KzPageControl1->setCurrentIndex(i);
            break;
        }

    KzButton1->setText(kzUiText(QStringLiteral("SearchCenterForm_Button1")));
    KzButton2->setText(kzUiText(QStringLiteral("SearchCenterForm_Button2")));
    SaveTemplate->setText(kzUiText(QStringLiteral("SearchCenterForm_SaveTemplate")));
    LoadTemplate->setText(kzUiText(QStringLiteral("SearchCenterForm_LoadTemplate")));
    EditTemplate->setText(kzUiText(QStringLiteral("SearchCenterForm_EditTemplate")));
    // The text goes onto the data module's own action, which the menus share. CustomerInfo_Delete
    // is a separate action of this window, so it gets the same caption on its own further down.
    const auto caption = [this](const char *action, const char *key) {
        m_dm->Action(QString::fromLatin1(action))->setText(kzUiText(QString::fromLatin1(key)));
    };
    caption(KzSearchCommand::ShowDetail, "SearchCenterForm_ShowDetail");
    caption(KzSearchCommand::ShareCustomer, "CustomerForm_ShareCustomer");
    caption(KzSearchCommand::CancelShareCustomer, "CustomerForm_CancelShareCustomer");
    caption(KzSearchCommand::DeleteCustomer, "SearchCenterForm_Delete");
    caption(KzSearchCommand::Distinct, "SearchCenterForm_Distinct");
    caption(KzSearchCommand::CustomerAssign, "SearchCenter_CustomerAssign");
    caption(KzSearchCommand::SendNote, "SearchCenter_SendNote");
    caption(KzSearchCommand::MailSend, "SearchCenter_MailSend");
    CustomerInfo_Delete->setText(kzUiText(QStringLiteral("SearchCenterForm_Delete")));
    EnvelopePrint->setTitle(kzUiText(QStringLiteral("SearchCenterForm_EnvelopePrint")));
    CustomerGridCommands->setCaptions(QStringLiteral("SearchCenterForm_Print"),
                                      QStringLiteral("SearchCenterForm_Export"));
    // the hidden key columns get no caption
    QList<KzColumnRow> captioned;
    for (const KzColumnRow &row : customerColumns())
        if (!row.captionKey.isEmpty())
            captioned << row;
    kzSetColumnCaptions(KzGrid1, captioned);
    setActiveCaptions();
    setPartyCaptions(2);
    setPartyCaptions(3);
    setShareCaptions();
    buildEnvelopeMenu();
}

// Fetches the envelope reports and adds a menu item for each. The check for existing items keeps a
// repeated InitUI from adding them twice; when no report was found the submenu stays empty, and
// the next call asks again.
void TSearchCenterForm::buildEnvelopeMenu()
{
    if (!EnvelopePrint->actions().isEmpty())
        return; // once per window
    KzDataSet reports;
    // The command's name serves here as the name of the report type too, so renaming it would also
    // change which reports are fetched.
    reports.setData(DM_DataAccessForm->GetData(QStringLiteral("ReportManagerForm_GetReportByType"),
                                               {QStringLiteral("ReportType_Name")},
                                               {QLatin1String(KzSearchCommand::EnvelopePrint)}));
    for (reports.First(); !reports.Eof(); reports.Next()) {
        QAction *item = EnvelopePrint->addAction(reports.FieldByName(QStringLiteral("Report_Name")).AsString());
        const QString id = reports.FieldByName(QStringLiteral("Report_ID")).AsString();
        item->setStatusTip(id);
        // The ID is captured by value, because the data set it came from is gone once this method
        // returns. EnvelopePrint takes no argument, so the chosen report is set on the data module
        // before the call.
        kzConnectCommand(item, &QAction::triggered, this, [this, id] {
            m_dm->EnvelopeReport_ID = id;
            m_dm->EnvelopePrint();
        });
    }
}

void TSearchCenterForm::FormCreate(QObject *Sender)
{
    TSearchTemplateForm::FormCreate(Sender);
    SetSystemLogByOpen(QStringLiteral("InsertLog_SearchCenter"));
}

void TSearchCenterForm::FormShow(QObject *Sender)
{
    TSearchTemplateForm::FormShow(Sender);
    // Moves the search buttons of the customer, channel and supplier pages from their usual place
    // to x 550, keeping their height on the panel.
    if (narrowScreen()) {
        KzButton1->move(550, KzButton1->y());
        KzButton2->move(550, KzButton2->y());
        bn_ChannelSearch->move(550, bn_ChannelSearch->y());
        bn_ProvideSearch->move(550, bn_ProvideSearch->y());
    }
    ApplyRight();
    Endupdate();
}

void TSearchCenterForm::FormDestroy(QObject *Sender)
{
    // Closing mirrors opening: FormCreate calls the base class first and then logs, while here the
    // log entry is written before the base class takes its turn.
    SetSystemLogByClose(QStringLiteral("InsertLog_SearchCenter"));
    TSearchTemplateForm::FormDestroy(Sender);
}

void TSearchCenterForm::ApplyRight()
{
    TSearchTemplateForm::ApplyRight();
    applyCustomerRights();
    applyActiveRights();
    applyPartyRights(2);
    applyPartyRights(3);
}

// Sets the customer commands and columns from the user's rights. Print, export and the other grid
// commands go through CustomerGridCommands, which asks for each right class with the function
// passed in. The grid's BeginUpdate and EndUpdate enclose all of it, so the columns change as one
// step; a return added in between would have to call EndUpdate.
void TSearchCenterForm::applyCustomerRights()
{
    KzGrid1->BeginUpdate();
    m_dm->Action(QLatin1String(KzSearchCommand::ShowDetail))->setEnabled(readRight(QStringLiteral("rcCustomers")));
    m_dm->Action(QLatin1String(KzSearchCommand::CustomerAssign))
        ->setEnabled(searchCenterSystemRight(QStringLiteral("rcCustomerAssign")));
    m_dm->Action(QLatin1String(KzSearchCommand::MailSend))
        ->setEnabled(searchCenterSystemRight(QStringLiteral("rcMail")));
    EnvelopePrint->setEnabled(searchCenterSystemRight(QStringLiteral("rcPrint")));
    m_dm->Action(QLatin1String(KzSearchCommand::SendNote))
        ->setEnabled(searchCenterSystemRight(QStringLiteral("rcNoteSend")));
    CustomerGridCommands->applyRights([](const QString &rightClass) { return searchCenterSystemRight(rightClass); });
    // A class hides its columns without its read right; without the read
    // right of the customers (contacts) all their groups go.
    const bool customers = readRight(QStringLiteral("rcCustomers"));
    const bool contacts = readRight(QStringLiteral("rcContact"));
    for (const auto &row : kCustomerFieldGroups) {
        // The prefix picks the parent right: rcContactBase and rcContactDetail depend on
        // rcContact, the other five groups on rcCustomers. A user with rcCustomers but not
        // rcCustomersFinance loses just the tax and bank columns, while one without rcContact
        // loses both contact groups whatever their own rights say.
        const bool contactGroup = row.group.rightClass.startsWith(QLatin1String("rcContact"));
        const bool allowed = (contactGroup ? contacts : customers) && readRight(row.group.rightClass);
        kzApplyFieldGroupRights(*m_dm, kCustomerFieldGroups, row.group.rightClass, roReadOnly, allowed);
    }
    KzGrid1->EndUpdate();
}

// StoreUI and RestoreUI both take their grids from here, so a view added to this list is saved and
// loaded alike.
QList<IKzGridLayoutView *> TSearchCenterForm::layoutGrids() const
{
    // The seven views whose layouts the user keeps: customers, activities,
    // channels, suppliers and the share tab's three views.
    QList<IKzGridLayoutView *> grids = {KzGrid1, KzGrid2, KzGrid11, KzGrid3};
    for (TKzGrid *view : m_shareViews)
        grids << view;
    return grids;
}

void TSearchCenterForm::StoreUI()
{
    TSearchTemplateForm::StoreUI();
    DM_ClientForm->SaveGridUI(layoutGrids());
}

void TSearchCenterForm::RestoreUI()
{
    TSearchTemplateForm::RestoreUI();
    DM_ClientForm->LoadGridUI(layoutGrids());
}

void TSearchCenterForm::FindData()
{
    TSearchTemplateForm::FindData();
    KzGrid1->ShowFilterDialog();
}

void TSearchCenterForm::RefreshData()
{
    TSearchTemplateForm::RefreshData();
    // Repeats the customer search the way a user would. Going through the button also means that
    // nothing happens while it is disabled.
    KzButton1->click();
}

void TSearchCenterForm::KzButton1Click()
{
    // The conditions are read before the progress window opens and before the result set is
    // touched, so input that stops the search leaves the last result in the grid.
    QList<KzSearchTemplateBlock> blocks;
    for (TKzSearchPanel *p : panels())
        blocks << p->conditionBlock(); // a number that does not read stops here
    const KzWhereParams where = kzSearchConditionWhereParams(blocks, DM_ClientForm->GetDate());
    // A local object, so the progress window goes away when the method ends, whether by its last
    // line or by an exception from the search.
    TDocumentProgressForm progress(kzUiText(QStringLiteral("SearchCenterForm_Hint")), this);
    progress.popup();
    // Nothing asked: every customer of the scope with a name.
    KzWhereParams asked = where;
    if (asked.isEmpty())
        asked.add(QStringLiteral("Cust_Name<>"), QString());
    const KzDataPacket packet =
        TSearchCenterDMForm::GetSearchResult(asked, DM_ClientForm->User_ID(), DM_ClientForm->Right_Module_ID());
    // The new packet takes the place of the last result. The data set's cursor and the grid's
    // focus are then both put at the first row, so that the commands that read the current row
    // match what the grid shows.
    m_dm->SearchResultDataSet.setData(packet);
    m_dm->SearchResultDataSet.First();
    KzGrid1->focusDataRow(0);
}

void TSearchCenterForm::KzButton2Click()
{
    // Opens the menu right under the button. Its lower left corner is (0, 25) in its own
    // coordinates, which is (817, 62) on Panel1 at the usual position; mapTo and mapToGlobal carry
    // that on to the window and the screen, so it also holds after FormShow has moved the button.
    TemplateMenu->popup(mapToGlobal(KzButton2->mapTo(this, QPoint(0, KzButton2->height()))));
}

void TSearchCenterForm::SaveTemplateClick()
{
    const QString value = SearchTemplateValue(); // a number that does not read stops here
    // Held by a unique_ptr although the window is its parent, so each dialog is freed when the
    // method ends and they do not pile up until the window closes.
    std::unique_ptr<TSaveSearchTemplateForm> dialog(CreateForm<TSaveSearchTemplateForm>(this));
    // SearchTemplateName remembers the name last picked or entered, and it is offered again here
    // the next time.
    dialog->setTemplateName(SearchTemplateName);
    dialog->TemplateValue = value;
    dialog->exec();
    if (!dialog->TemplateName().isEmpty())
        SearchTemplateName = dialog->TemplateName();
}

// Loading and editing run the same dialog and differ only in EditType, 0 for load and 1 for edit.
void TSearchCenterForm::pickTemplate(int editType)
{
    std::unique_ptr<TEditSearchTemplateForm> dialog(CreateForm<TEditSearchTemplateForm>(this));
    dialog->EditType = editType;
    dialog->exec();
    // The name tells whether a template was picked, not the result of exec. When it is empty, the
    // current name and the conditions on the panels stay as they are.
    if (!dialog->SearchTemplateName.isEmpty()) {
        SearchTemplateName = dialog->SearchTemplateName;
        setSearchTemplateValue(dialog->SearchTemplateValue);
    }
}

void TSearchCenterForm::LoadTemplateClick()
{
    pickTemplate(0);
}

void TSearchCenterForm::EditTemplateClick()
{
    pickTemplate(1);
}

// Settles the items that depend on the current row. Sharing is open to a system account on any
// row, and to another user only with the right rcShareCustomers and on a customer whose User_ID is
// their own. Active is tested first, so no field is read before a search has filled the data set.
// Deleting is shown to system accounts only.
void TSearchCenterForm::Menu_CustomerPopup()
{
    KzDataSet &ds = m_dm->SearchResultDataSet;
    const bool system = DM_ClientForm->IsSystemAccount();
    const bool own = ds.Active() && searchCenterSystemRight(QStringLiteral("rcShareCustomers"))
        && kzFieldText(ds, QStringLiteral("User_ID")) == DM_ClientForm->User_ID();
    const bool share = ds.Active() && (own || system);
    m_dm->Action(QLatin1String(KzSearchCommand::ShareCustomer))->setEnabled(share);
    m_dm->Action(QLatin1String(KzSearchCommand::CancelShareCustomer))->setEnabled(share);
    CustomerInfo_Delete->setVisible(system);
}

void TSearchCenterForm::KzGrid1DBTableView1DblClick()
{
    Menu_CustomerPopup();
    QAction *show = m_dm->Action(QLatin1String(KzSearchCommand::ShowDetail));
    // ShowDetail is enabled by applyCustomerRights from the right rcCustomers, so a double click
    // does nothing for a user without it.
    if (show->isEnabled())
        show->trigger();
}

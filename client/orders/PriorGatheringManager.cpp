#include "client/orders/PriorGatheringManager.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzHeldRights.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMessagingServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzGridCommands.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/orders/SalesManager.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

QString priorGatheringManagerFormKey(const QString &item)
{
    return QStringLiteral("PriorGatheringManagerForm_") + item;
}

KzColumnRow priorGatheringManagerColumn(const QString &field, const QString &captionKey,
                                        KzGridEditor editor = KzGridEditor::Text,
                                        KzSummaryKind footer = KzSummaryKind::None)
{
    return KzColumnRow{.field = field, .captionKey = captionKey, .editor = editor, .readOnly = true, .footer = footer};
}

bool granted(const char *rightClass)
{
    return DM_ClientForm && DM_ClientForm->HasRight(QString::fromLatin1(rightClass), rtSystem, roInsert);
}

KzSchedulerServices::PartyKind partyKindOf(TPriorGatheringType type)
{
    switch (type) {
    case pgtChannel: return KzSchedulerServices::PartyKind::Channel;
    case pgtProvide: return KzSchedulerServices::PartyKind::Provide;
    case pgtCustomer:
    case pgtNull: break;
    }
    return KzSchedulerServices::PartyKind::Customer;
}

TPriorGatheringType orderParty(int orderKind)
{
    return orderKind == 1 || orderKind == 3 ? pgtProvide : orderKind == 4 || orderKind == 5 ? pgtChannel : pgtCustomer;
}

} // namespace

// ---------------------------------------------------------------- columns

const QList<KzColumnRow> &TPriorGatheringManagerForm::orderColumnRows()
{
    static const QList<KzColumnRow> rows = [] {
        const auto f = [](const char *field) { return QString::fromLatin1(field); };
        const auto k = [](const char *item) { return priorGatheringManagerFormKey(QString::fromLatin1(item)); };
        KzColumnRow completed =
            priorGatheringManagerColumn(f("OrderCompleted"), k("OrderCompleted"), KzGridEditor::Check);
        return QList<KzColumnRow>{
            priorGatheringManagerColumn(f("CustName"), k("CustName"), KzGridEditor::Text, KzSummaryKind::Count),
            priorGatheringManagerColumn(f("SerialNO"), k("SerialNO")),
            priorGatheringManagerColumn(f("OrderDate"), k("OrderDate"), KzGridEditor::Date),
            priorGatheringManagerColumn(f("OrderUser"), k("OrderUser")),
            priorGatheringManagerColumn(f("OrderMoney"), k("OrderMoney"), KzGridEditor::Money, KzSummaryKind::Sum),
            priorGatheringManagerColumn(f("PayMoney"), k("PayMoney"), KzGridEditor::Money, KzSummaryKind::Sum),
            completed,
            priorGatheringManagerColumn(QString::fromLatin1(kzMoneyTypeField),
                                        QStringLiteral("MainForm_CurrencyFormat")),
            priorGatheringManagerColumn(f("ArrearageMoney"), k("ArrearageMoney"), KzGridEditor::Money,
                                        KzSummaryKind::Sum),
            priorGatheringManagerColumn(f("UserA"), k("UserA")),
            priorGatheringManagerColumn(f("PhoneA"), k("PhoneA")),
            priorGatheringManagerColumn(f("AddressA"), k("AddressA")),
        };
    }();
    return rows;
}

const QList<KzColumnRow> &TPriorGatheringManagerForm::accountColumnRows()
{
    static const QList<KzColumnRow> rows = [] {
        const auto k = [](const char *item) { return priorGatheringManagerFormKey(QString::fromLatin1(item)); };
        return QList<KzColumnRow>{
            priorGatheringManagerColumn(QStringLiteral("Sale_Prior_Gathering_Company_Name"), k("Company_Name"),
                                        KzGridEditor::Text, KzSummaryKind::Count),
            priorGatheringManagerColumn(QStringLiteral("Sale_Prior_Gathering_Money"), k("Balance"), KzGridEditor::Money,
                                        KzSummaryKind::Sum),
            priorGatheringManagerColumn(QStringLiteral("Sale_Prior_Gathering_Memo"), k("Memo")),
            priorGatheringManagerColumn(QString::fromLatin1(kzMoneyTypeField),
                                        QStringLiteral("MainForm_CurrencyFormat")),
            priorGatheringManagerColumn(QStringLiteral("User_Name"), k("User_Name")),
            priorGatheringManagerColumn(QStringLiteral("Department_Name"), k("Department_Name")),
        };
    }();
    return rows;
}

QList<KzColumnRow> TPriorGatheringManagerForm::lineColumnRows(const QString &side)
{
    const QString table = QStringLiteral("Sale_Prior_Gathering_") + side + u'_';
    const auto k = [](const char *item) { return priorGatheringManagerFormKey(QString::fromLatin1(item)); };
    QList<KzColumnRow> rows{
        priorGatheringManagerColumn(table + QStringLiteral("User"), k("LineUser"), KzGridEditor::Text,
                                    KzSummaryKind::Count),
        priorGatheringManagerColumn(table + QStringLiteral("Date"), k("Date"), KzGridEditor::Date),
        priorGatheringManagerColumn(table + QStringLiteral("Money"), k("Money"), KzGridEditor::Money,
                                    KzSummaryKind::Sum),
        priorGatheringManagerColumn(table + QStringLiteral("OrderID"), k("OrderID")),
        priorGatheringManagerColumn(table + QStringLiteral("Memo"), k("Memo")),
        priorGatheringManagerColumn(table + QStringLiteral("Invoice"), k("Invoice")),
    };
    for (int i = 1; i <= 6; ++i)
        rows << priorGatheringManagerColumn(table + QStringLiteral("Custom%1").arg(i),
                                            priorGatheringManagerFormKey(QStringLiteral("Custom%1").arg(i)));
    return rows;
}

// ---------------------------------------------------------------- building

TPriorGatheringManagerForm::TPriorGatheringManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("PriorGatheringManagerForm"));
    m_orders = new KzDataSource(this);
    m_pays = new KzDataSource(this);
    m_accounts = new KzDataSource(this);
    m_in = new KzDataSource(this);
    m_out = new KzDataSource(this);
    auto *layout = new QVBoxLayout(this);
    cxPageControl1 = new TKzPageControl(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    tab_order = buildOrderTab();
    tab_customer = buildAccountTab();
    cxPageControl1->addTab(tab_order, QString());
    cxPageControl1->addTab(tab_customer, QString());
    layout->addWidget(cxPageControl1);

    makeCommands();
    makeMenus();
    connectFilters();
}

void TPriorGatheringManagerForm::makeCommands()
{
    // The list commands run the data module's operations (nothing before it
    // is there), the rest the window's own; each is captioned by the
    // window's key of its name.
    using DM = TPriorGatheringManagerDMForm;
    using W = TPriorGatheringManagerForm;
    static const QList<KzTabMenuOperation<DM>> moduleRows = {
        {"Main_Add", &DM::Main_AddExecute},
        {"Main_Edit", &DM::Main_EditExecute},
        {"Main_Delete", &DM::Main_DeleteExecute},
        {"Detail_In_Add", &DM::Detail_In_AddExecute},
        {"Detail_In_Edit", &DM::Detail_In_EditExecute},
        {"Detail_In_Delete", &DM::Detail_In_DeleteExecute},
        {"Detail_Out_Add", &DM::Detail_Out_AddExecute},
        {"Detail_Out_Edit", &DM::Detail_Out_EditExecute},
        {"Detail_Out_Delete", &DM::Detail_Out_DeleteExecute},
        {"Pay_New", &DM::Pay_NewExecute},
        {"Pay_Edit", &DM::Pay_EditExecute},
        {"Pay_Delete", &DM::Pay_DeleteExecute},
    };
    static const QList<KzTabMenuOperation<W>> windowRows = {
        {"ViewOrder", &W::ViewOrderExecute},
        {"ViewCustomer", &W::ViewCustomerExecute},
        {"ViewCustomer1", &W::ViewCustomer1Execute},
        {"AddSchedulerEvent", &W::AddSchedulerEventExecute},
        {"AddSchedulerEvent_1", &W::AddSchedulerEvent_1Execute},
        {"SendNote", &W::SendNoteExecute},
    };
    for (const KzTabMenuOperation<DM> &row : moduleRows) {
        const QString name = QString::fromLatin1(row.name);
        m_commands.make(
            this, name,
            [this, operation = row.operation] {
                if (m_dm)
                    (m_dm->*operation)();
            },
            priorGatheringManagerFormKey(name));
    }
    for (const KzTabMenuOperation<W> &row : windowRows) {
        const QString name = QString::fromLatin1(row.name);
        m_commands.make(
            this, name, [this, operation = row.operation] { (this->*operation)(); },
            priorGatheringManagerFormKey(name));
    }
}

void TPriorGatheringManagerForm::makeMenus()
{
    const auto items = [this](std::initializer_list<const char *> names) {
        QList<QAction *> list;
        for (const char *name : names)
            list << Command(QString::fromLatin1(name));
        return list;
    };
    dxBarPopupMenu1 = menuOf(
        KzGrid1, "dxBarPopupMenu1",
        {items({"ViewCustomer1"}), items({"AddSchedulerEvent_1"}), items({"Main_Add", "Main_Edit", "Main_Delete"})},
        "Main");
    dxBarPopupMenu2 =
        menuOf(KzGrid2, "dxBarPopupMenu2", {items({"Detail_In_Add", "Detail_In_Edit", "Detail_In_Delete"})}, "In");
    dxBarPopupMenu3 =
        menuOf(KzGrid3, "dxBarPopupMenu3", {items({"Detail_Out_Add", "Detail_Out_Edit", "Detail_Out_Delete"})}, "Out");
    dxBarPopupMenu4 = menuOf(KzGrid4, "dxBarPopupMenu4", {items({"Pay_New", "Pay_Edit", "Pay_Delete"})}, "Pay");
    dxBarPopupMenu5 = menuOf(cxGrid1, "dxBarPopupMenu5",
                             {items({"ViewOrder"}), items({"ViewCustomer"}), items({"AddSchedulerEvent", "SendNote"})},
                             "Order", [this] { dxBarPopupMenu5Popup(); });
}

void TPriorGatheringManagerForm::connectFilters()
{
    m_accountFilter.onSearch(this, [this] { bn_SearchClick(); });
    m_orderFilter.onSearch(this, [this] { bn_Search1Click(); });
    kzConnectCommand(ed_Department, &QComboBox::activated, this, [this] { ed_DepartmentPropertiesEditValueChanged(); });
    m_orderFilter.onPeriod(this, [this] { KzComboBox3PropertiesEditValueChanged(); });
    kzConnectCommand(KzPageControl1, &QTabWidget::currentChanged, this, [this] { KzPageControl1Change(); });
    kzConnectCommand(ed_OrderType, &QComboBox::currentIndexChanged, this, [this] { tellModule(); });
}

QWidget *TPriorGatheringManagerForm::buildOrderTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab_order"));
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(m_orderFilter.build(
        this,
        {
            {KzFilterPart::Source, ed_OrderType = kzNewNamed<TKzComboBox>(this, "ed_OrderType"), "Label_OrderType"},
            {KzFilterPart::State, ed_StateType = kzNewNamed<TKzComboBox>(this, "ed_StateType"), "Label_StateType"},
            {KzFilterPart::From, ed_DateFrom = kzNewNamed<TKzDateEdit>(this, "ed_DateFrom"), "Label_DateFrom"},
            {KzFilterPart::To, ed_DateTo = kzNewNamed<TKzDateEdit>(this, "ed_DateTo"), "Label_DateTo"},
            {KzFilterPart::Period, KzComboBox3 = kzNewNamed<TKzComboBox>(this, "KzComboBox3")},
            {KzFilterPart::Search, bn_Search1 = kzNewNamed<TKzButton>(this, "bn_Search1")},
        },
        true));

    auto *split = new QSplitter(Qt::Vertical, tab);
    cxGrid1 = grid("cxGrid1", orderColumnRows());
    cxGrid1->setDataSource(m_orders);
    split->addWidget(cxGrid1);
    auto *lower = new QWidget;
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(lower);
    Label1->setObjectName(QStringLiteral("Label1"));
    lowerLayout->addWidget(Label1);
    KzGrid4 = grid("KzGrid4", lineColumnRows(QStringLiteral("In")));
    KzGrid4->setDataSource(m_pays);
    lowerLayout->addWidget(KzGrid4, 1);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    return tab;
}

QWidget *TPriorGatheringManagerForm::buildAccountTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab_customer"));
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(m_accountFilter.build(
        this,
        {
            {KzFilterPart::Source, ed_Type = kzNewNamed<TKzComboBox>(this, "ed_Type"), "Label_Type"},
            {KzFilterPart::Other, ed_Department = kzNewNamed<TKzComboBox>(this, "ed_Department"), "Label_Department"},
            {KzFilterPart::User, ed_User = kzNewNamed<TKzComboBox>(this, "ed_User"), "Label_User"},
            {KzFilterPart::Keyword, ed_CompanyName = kzNewNamed<TKzEdit>(this, "ed_CompanyName"), "Label_CompanyName",
             1},
            {KzFilterPart::Search, bn_Search = kzNewNamed<TKzButton>(this, "bn_Search")},
        }));

    auto *split = new QSplitter(Qt::Vertical, tab);
    KzGrid1 = grid("KzGrid1", accountColumnRows());
    KzGrid1->setDataSource(m_accounts);
    split->addWidget(KzGrid1);
    KzPageControl1 = new TKzPageControl;
    KzPageControl1->setObjectName(QStringLiteral("KzPageControl1"));
    Tab_In = new QWidget;
    Tab_In->setObjectName(QStringLiteral("Tab_In"));
    Tab_Out = new QWidget;
    Tab_Out->setObjectName(QStringLiteral("Tab_Out"));
    KzGrid2 = grid("KzGrid2", lineColumnRows(QStringLiteral("In")));
    KzGrid2->setDataSource(m_in);
    KzGrid3 = grid("KzGrid3", lineColumnRows(QStringLiteral("Out")));
    KzGrid3->setDataSource(m_out);
    for (auto [page, lines] : {std::pair{Tab_In, KzGrid2.data()}, std::pair{Tab_Out, KzGrid3.data()}}) {
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(lines);
        KzPageControl1->addTab(page, QString());
    }
    split->addWidget(KzPageControl1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    return tab;
}

TKzGrid *TPriorGatheringManagerForm::grid(const char *name, const QList<KzColumnRow> &rows)
{
    auto *g = new TKzGrid(this);
    g->setObjectName(QString::fromLatin1(name));
    g->setViewName(QString::fromLatin1(name) + QStringLiteral("DBTableView1"));
    for (const KzColumnRow &row : rows)
        kzAddColumnFromRow(g, row);
    g->setFooterVisible(true);
    return g;
}

QMenu *TPriorGatheringManagerForm::menuOf(TKzGrid *g, const char *name, const QList<QList<QAction *>> &groups,
                                          const char *prefix, const std::function<void()> &beforePopup)
{
    const QString p = QString::fromLatin1(prefix);
    auto *commands =
        new KzGridCommands(this,
                           {p + QStringLiteral("_Print"), p + QStringLiteral("_Export"), p + QStringLiteral("_SetGrid"),
                            p + QStringLiteral("_FullExpand"), p + QStringLiteral("_FullCollapse")},
                           [g = QPointer<TKzGrid>(g)] { return g.data(); });
    m_gridCommands << commands;
    m_commands.adopt(commands->actions());
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    for (const QList<QAction *> &group : groups) {
        menu->addActions(group);
        menu->addSeparator();
    }
    menu->addActions(commands->actions());
    kzAttachGridMenu(g, menu, [this, beforePopup] {
        if (beforePopup)
            beforePopup();
        ApplyRight();
    });
    return menu;
}

TPriorGatheringManagerDMForm *TPriorGatheringManagerForm::DM() const
{
    return m_dm;
}

QAction *TPriorGatheringManagerForm::Command(const QString &name) const
{
    return m_commands.find(name);
}

// ---------------------------------------------------------------- hooks

void TPriorGatheringManagerForm::InitData()
{
    const QString name = QString::fromLatin1(IPriorGatheringManagerDM::RegistryName);
    if (auto *existing = qobject_cast<TPriorGatheringManagerDMForm *>(DM_ClientForm->GetDataModule(name))) {
        existing->InitData();
        m_dm = existing;
    } else {
        m_dm = qobject_cast<TPriorGatheringManagerDMForm *>(
            DM_ClientForm->GetDataModule(name, [] { return new TPriorGatheringManagerDMForm(nullptr); }));
    }
    if (!m_dm)
        return;
    m_orders->setDataSet(&m_dm->OrderDataSet);
    m_pays->setDataSet(&m_dm->PayDataSet);
    m_accounts->setDataSet(&m_dm->MainDataSet);
    m_in->setDataSet(&m_dm->Detail_In_DataSet);
    m_out->setDataSet(&m_dm->Detail_Out_DataSet);
}

void TPriorGatheringManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(priorGatheringManagerFormKey(QStringLiteral("Caption"))));
    cxPageControl1->setTabText(0, kzUiText(priorGatheringManagerFormKey(QStringLiteral("TabOrder"))));
    cxPageControl1->setTabText(1, kzUiText(priorGatheringManagerFormKey(QStringLiteral("TabCustomer"))));
    KzPageControl1->setTabText(0, kzUiText(priorGatheringManagerFormKey(QStringLiteral("Tab_In"))));
    KzPageControl1->setTabText(1, kzUiText(priorGatheringManagerFormKey(QStringLiteral("Tab_Out"))));
    m_orderFilter.setCaptions(priorGatheringManagerFormKey(QString()));
    m_accountFilter.setCaptions(priorGatheringManagerFormKey(QString()));
    Label1->clear();
    bn_Search->setText(kzUiText(priorGatheringManagerFormKey(QStringLiteral("bn_Search"))));
    bn_Search1->setText(kzUiText(priorGatheringManagerFormKey(QStringLiteral("bn_Search1"))));
    const auto fill = [](TKzComboBox *box, const QStringList &items) {
        box->clear();
        for (const QString &item : items)
            box->addItem(kzUiText(priorGatheringManagerFormKey(item)));
    };
    fill(ed_Type, {QStringLiteral("Customer"), QStringLiteral("Channel"), QStringLiteral("Provide")});
    ed_Type->setCurrentIndex(0);
    QStringList kinds, states;
    for (int i = 1; i <= 6; ++i)
        kinds << QStringLiteral("OrderType%1").arg(i);
    for (int i = 1; i <= 3; ++i)
        states << QStringLiteral("State%1").arg(i);
    fill(ed_OrderType, kinds);
    ed_OrderType->setCurrentIndex(0);
    fill(ed_StateType, states);
    ed_StateType->setCurrentIndex(1);
    m_commands.setCaptions();
    for (KzGridCommands *commands : std::as_const(m_gridCommands))
        commands->setCaptions(QStringLiteral("MainForm_Print"), QStringLiteral("MainForm_Export"));
    const bool currencies =
        DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
    kzSetColumnCaptions(cxGrid1, orderColumnRows(), !currencies);
    kzSetColumnCaptions(KzGrid1, accountColumnRows(), !currencies);
    kzSetColumnCaptions(KzGrid2, lineColumnRows(QStringLiteral("In")));
    kzSetColumnCaptions(KzGrid3, lineColumnRows(QStringLiteral("Out")));
    kzSetColumnCaptions(KzGrid4, lineColumnRows(QStringLiteral("In")));
    m_payKind = -1;
    if (!DM_ClientForm)
        return;
    FillStatwheel(*DM_ClientForm, KzComboBox3);
    KzComboBox3PropertiesEditValueChanged();
    // The departments' names, "all" first.
    ed_Department->clear();
    ed_Department->addItem(kzUiText(priorGatheringManagerFormKey(QStringLiteral("All"))));
    KzDataSet departments;
    departments.setData(DM_DataAccessForm->GetData(QStringLiteral("LookupForm_GetData"), {QStringLiteral("FieldName")},
                                                   {QStringLiteral("Department")}));
    for (departments.First(); !departments.Eof(); departments.Next())
        ed_Department->addItem(departments.FieldByName(QStringLiteral("FieldValue")).AsString());
    ed_Department->setCurrentIndex(0);
    ed_DepartmentPropertiesEditValueChanged();
}

void TPriorGatheringManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    const auto allow = [this](std::initializer_list<const char *> names, TUserRightOper operation) {
        const bool may = TPriorGatheringManagerDMForm::MayDo(operation);
        for (const char *name : names)
            Command(QString::fromLatin1(name))->setEnabled(may);
    };
    allow({"Main_Add", "Detail_In_Add", "Detail_Out_Add", "Pay_New"}, roInsert);
    allow({"Main_Edit", "Detail_In_Edit", "Detail_Out_Edit", "Pay_Edit"}, roEdit);
    allow({"Main_Delete", "Detail_In_Delete", "Detail_Out_Delete", "Pay_Delete"}, roDelete);
    const bool calendar = granted("rcCalendar");
    Command(QStringLiteral("AddSchedulerEvent"))->setVisible(calendar);
    Command(QStringLiteral("AddSchedulerEvent_1"))->setVisible(calendar);
    for (KzGridCommands *commands : std::as_const(m_gridCommands))
        commands->applyRights(kzHoldsSystemRight);
}

void TPriorGatheringManagerForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({cxGrid1, KzGrid4, KzGrid1, KzGrid2, KzGrid3});
}

void TPriorGatheringManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({cxGrid1, KzGrid4, KzGrid1, KzGrid2, KzGrid3});
}

void TPriorGatheringManagerForm::RefreshData()
{
    TMDIForm::RefreshData();
    if (m_dm)
        m_dm->InitData();
}

void TPriorGatheringManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    Beginupdate();
    kzRunCommand([this] { SetSystemLogByOpen(QString::fromLatin1(LogName)); });
    InitUI();
    InitData();
    ApplyRight();
    cxPageControl1->setCurrentWidget(tab_order);
    KzPageControl1->setCurrentWidget(Tab_In);
    tellModule();
}

void TPriorGatheringManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

void TPriorGatheringManagerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(LogName)); });
    // The module outlives the window and no longer reads it.
    if (m_dm)
        m_dm->Window = TPriorGatheringManagerDMForm::WindowState();
    TMDIForm::FormDestroy(Sender);
}

// ---------------------------------------------------------------- filter bars

void TPriorGatheringManagerForm::tellModule()
{
    if (!m_dm)
        return;
    m_dm->Window.Open = true;
    m_dm->Window.OrderKind = ed_OrderType->currentIndex();
    m_dm->Window.ShowsOut = KzPageControl1->currentWidget() == Tab_Out;
}

void TPriorGatheringManagerForm::bn_SearchClick()
{
    if (!m_dm)
        return;
    tellModule();
    m_dm->CurrentType = TPriorGatheringType(qMax(0, ed_Type->currentIndex()));
    const QString department = ed_Department->currentIndex() > 0 ? ed_Department->currentText() : QString();
    const QString user = ed_User->currentIndex() > 0 ? ed_User->currentText() : QString();
    m_dm->Search(ed_CompanyName->text(), department, user);
}

void TPriorGatheringManagerForm::bindPayColumns(int orderKind)
{
    const bool receipts = TPriorGatheringManagerDMForm::IsReceiptKind(orderKind);
    const QString label = receipts ? QStringLiteral("Gathering") : QStringLiteral("Payment");
    Label1->setText(kzUiText(priorGatheringManagerFormKey(label)));
    if (m_payKind >= 0 && TPriorGatheringManagerDMForm::IsReceiptKind(m_payKind) == receipts)
        return;
    m_payKind = orderKind;
    while (KzGrid4->columnCount() > 0)
        KzGrid4->removeColumn(KzGrid4->columnAt(0).name);
    const QList<KzColumnRow> rows = lineColumnRows(receipts ? QStringLiteral("In") : QStringLiteral("Out"));
    for (const KzColumnRow &row : rows)
        kzAddColumnFromRow(KzGrid4, row);
    kzSetColumnCaptions(KzGrid4, rows);
    KzGrid4->applyMoneyFormats();
}

void TPriorGatheringManagerForm::bn_Search1Click()
{
    if (!m_dm)
        return;
    tellModule();
    const int kind = ed_OrderType->currentIndex();
    const QDate from = ed_DateFrom->isNull() ? QDate() : ed_DateFrom->date();
    const QDate to = ed_DateTo->isNull() ? QDate() : ed_DateTo->date();
    m_dm->SearchByOrder(kind, from, to);
    cxGrid1->clearFilter();
    if (KzGridColumn *completed = cxGrid1->columnByField(QStringLiteral("OrderCompleted"))) {
        if (ed_StateType->currentIndex() == 1)
            cxGrid1->setFilterCondition(completed->name, KzGridColumnFilter::NotEqual, QStringLiteral("true"));
        else if (ed_StateType->currentIndex() == 2)
            cxGrid1->setFilterCondition(completed->name, KzGridColumnFilter::Equal, QStringLiteral("true"));
    }
    bindPayColumns(kind);
}

void TPriorGatheringManagerForm::ed_DepartmentPropertiesEditValueChanged()
{
    ed_User->clear();
    ed_User->addItem(kzUiText(priorGatheringManagerFormKey(QStringLiteral("All"))));
    if (ed_Department->currentIndex() > 0) {
        KzDataSet users;
        users.setData(DM_DataAccessForm->GetData(QStringLiteral("UserDM_GetUserByDepartmentName"),
                                                 {QStringLiteral("fieldvalue")}, {ed_Department->currentText()}));
        for (users.First(); !users.Eof(); users.Next())
            ed_User->addItem(users.FieldByName(QStringLiteral("User_Name")).AsString());
    }
    ed_User->setCurrentIndex(0);
}

void TPriorGatheringManagerForm::KzComboBox3PropertiesEditValueChanged()
{
    m_orderFilter.periodChange();
}

void TPriorGatheringManagerForm::KzPageControl1Change()
{
    tellModule();
    if (m_dm)
        m_dm->Timer1->start();
}

void TPriorGatheringManagerForm::dxBarPopupMenu5Popup()
{
    const bool mayNote = DM_ClientForm && DM_ClientForm->HasRight(QStringLiteral("rcNoteSend"), rtSystem, roInsert);
    Command(QStringLiteral("SendNote"))->setVisible(mayNote);
}

// ---------------------------------------------------------------- the window's own actions

void TPriorGatheringManagerForm::ViewOrderExecute()
{
    if (!m_dm || !kzHasRows(m_dm->OrderDataSet))
        return;
    const QString serial = kzFieldText(m_dm->OrderDataSet, QStringLiteral("SerialNO"));
    switch (m_dm->Window.OrderKind) {
    case 0: TSalesManagerForm::GetDataBySerialNO(0, serial); break;
    case 1: KzProductsFace::get().GetStockDataBySerialNO(serial); break;
    case 2:
    case 5: KzSalesFace::get().GetSalebackDataBySerialNO(serial); break;
    case 3: KzProductsFace::get().GetStockbackDataBySerialNO(serial); break;
    case 4: TSalesManagerForm::GetDataBySerialNO(1, serial); break;
    default: break;
    }
}

void TPriorGatheringManagerForm::showCompany(const QString &id, const QString &name)
{
    // The party windows open only for a user who has them (the faces go
    // through the main window's commands).
    if (!DM_ClientForm->GetCust_NameByID(id).isEmpty())
        KzCustomersFace::get().ShowCustomerByCustName(name);
    else if (!DM_ClientForm->GetChannel_NameByID(id).isEmpty())
        KzPartnersFace::get().ShowChannelByChannel_Name(name);
    else
        KzPartnersFace::get().ShowProvideByProvide_Name(name);
}

void TPriorGatheringManagerForm::ViewCustomerExecute()
{
    if (m_dm && kzHasRows(m_dm->OrderDataSet))
        showCompany(kzFieldText(m_dm->OrderDataSet, QStringLiteral("Cust_ID")),
                    kzFieldText(m_dm->OrderDataSet, QStringLiteral("CustName")));
}

void TPriorGatheringManagerForm::ViewCustomer1Execute()
{
    if (m_dm && kzHasRows(m_dm->MainDataSet))
        showCompany(kzFieldText(m_dm->MainDataSet, QStringLiteral("Sale_Prior_Gathering_Company_ID")),
                    kzFieldText(m_dm->MainDataSet, QStringLiteral("Sale_Prior_Gathering_Company_Name")));
}

void TPriorGatheringManagerForm::AddSchedulerEventExecute()
{
    if (!m_dm)
        return;
    const bool rows = kzHasRows(m_dm->OrderDataSet);
    KzSchedulerServices::AddEvent(partyKindOf(orderParty(m_dm->Window.OrderKind)), NewGUIDText(), QString(), QString(),
                                  rows ? kzFieldText(m_dm->OrderDataSet, QStringLiteral("CustName")) : QString(),
                                  rows ? kzFieldText(m_dm->OrderDataSet, QStringLiteral("UserA")) : QString(),
                                  QString());
}

void TPriorGatheringManagerForm::AddSchedulerEvent_1Execute()
{
    if (!m_dm)
        return;
    const bool rows = kzHasRows(m_dm->MainDataSet);
    KzSchedulerServices::AddEvent(
        partyKindOf(m_dm->CurrentType), NewGUIDText(), QString(), QString(),
        rows ? kzFieldText(m_dm->MainDataSet, QStringLiteral("Sale_Prior_Gathering_Company_Name")) : QString(),
        QString(), QString());
}

void TPriorGatheringManagerForm::SendNoteExecute()
{
    if (!m_dm || !kzHasRows(m_dm->OrderDataSet))
        return;
    const QString id = kzFieldText(m_dm->OrderDataSet, QStringLiteral("Cust_ID"));
    IKzMessagingServices &notes = KzMessagingFace::get();
    if (!DM_ClientForm->GetCust_NameByID(id).isEmpty())
        notes.CreateByCust_ID(id);
    else if (!DM_ClientForm->GetChannel_NameByID(id).isEmpty())
        notes.CreateByChannel_ID(id);
    else
        notes.CreateByProvide_ID(id);
}

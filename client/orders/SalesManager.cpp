#include "client/orders/SalesManager.h"
#include "client/core/KzDataModule.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzGridCommands.h"
#include "client/orders/SaleOrderColumns.h"
#include "client/orders/SalesManagerDM.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

QString formKey(const QString &item)
{
    return QStringLiteral("SalesManagerForm_") + item;
}

// The state box's items in index order: all, unreviewed, reviewed.
const char *const kStateKeys[] = {"SalesManagerForm_State3", "SalesManagerForm_State1", "SalesManagerForm_State2"};

} // namespace

TSalesManagerForm::TSalesManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("SalesManagerForm"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildFilterBar());
    buildGrids();
    buildMenus();
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("cxSplitter1"));
    split->addWidget(KzGrid12);
    split->addWidget(KzGrid1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
}

QHBoxLayout *TSalesManagerForm::buildFilterBar()
{
    auto *bar = new QHBoxLayout;
    const auto label = [this, bar](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        m_labels << l;
        bar->addWidget(l);
    };
    KzComboBox2 = new TKzComboBox(this);
    KzComboBox2->setObjectName(QStringLiteral("KzComboBox2"));
    KzComboBox1 = new TKzComboBox(this);
    KzComboBox1->setObjectName(QStringLiteral("KzComboBox1"));
    KzDateEdit1 = new TKzDateEdit(this);
    KzDateEdit1->setObjectName(QStringLiteral("KzDateEdit1"));
    KzDateEdit2 = new TKzDateEdit(this);
    KzDateEdit2->setObjectName(QStringLiteral("KzDateEdit2"));
    KzComboBox3 = new TKzComboBox(this);
    KzComboBox3->setObjectName(QStringLiteral("KzComboBox3"));
    KzEdit1 = new TKzEdit(this);
    KzEdit1->setObjectName(QStringLiteral("KzEdit1"));
    KzButton1 = new TKzButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    label("Label_Source");
    bar->addWidget(KzComboBox2);
    label("Label_State");
    bar->addWidget(KzComboBox1);
    label("Label_From");
    bar->addWidget(KzDateEdit1);
    label("Label_To");
    bar->addWidget(KzDateEdit2);
    bar->addWidget(KzComboBox3);
    label("Label_Keyword");
    bar->addWidget(KzEdit1, 1);
    bar->addWidget(KzButton1);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    // Enter in the keyword box searches as the button does.
    kzConnectCommand(KzEdit1, &QLineEdit::returnPressed, this, [this] { KzButton1Click(); });
    kzConnectCommand(KzComboBox3, &QComboBox::activated, this, [this] { KzComboBox3PropertiesEditValueChanged(); });
    return bar;
}

void TSalesManagerForm::buildGrids()
{
    KzGrid12 = new TKzGrid(this);
    KzGrid12->setObjectName(QStringLiteral("KzGrid12"));
    KzGrid12->setViewName(QStringLiteral("cxGridDBTableView7"));
    for (const KzColumnRow &row : kzSaleOrderListColumns())
        kzAddColumnFromRow(KzGrid12, row);
    kzSaleOrderGroupSums(KzGrid12, kzSaleOrderListColumns());
    KzGrid12->setAllReadOnly(true);
    KzGrid12->setCellSelect(false);
    KzGrid12->setMultiSelect(true);
    KzGrid12->setFooterVisible(true);
    KzGrid12->setNewItemRowVisible(false);

    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setViewName(QStringLiteral("KzGrid1DBTableView1"));
    for (const KzColumnRow &row : kzSaleOrderLineColumns())
        kzAddColumnFromRow(KzGrid1, row);
    kzSaleOrderGroupSums(KzGrid1, kzSaleOrderLineColumns());
    KzGrid1->setAllReadOnly(true);
    KzGrid1->setFooterVisible(true);
    KzGrid1->setNewItemRowVisible(false);

    kzConnectCommand(KzGrid12, &TKzGrid::doubleClicked, this, [this] { cxGridDBTableView7DblClick(); });
    kzPopupMenuOnGrid(
        this, KzGrid12, [this] { dxBarPopupMenu1Popup(); }, [this] { return dxBarPopupMenu1; });
    kzPopupMenuOnGrid(this, KzGrid1, {}, [this] { return dxBarPopupMenu2; });
}

TSalesManagerDMForm *TSalesManagerForm::DM() const
{
    return m_dm;
}

QAction *TSalesManagerForm::Command(const QString &name) const
{
    return m_commands.find(name);
}

// ---------------------------------------------------------------- hooks

void TSalesManagerForm::InitData()
{
    TMDIForm::InitData();
    m_dm = kzDataModule<TSalesManagerDMForm>();
    if (!m_dm)
        return;
    m_dm->Window = this;
    KzGrid12->setDataSource(m_dm->Sale_OrderDataSource);
    KzGrid1->setDataSource(m_dm->Sale_Order_DetailDataSource);
}

void TSalesManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SalesManagerForm_Caption")));
    for (QLabel *l : std::as_const(m_labels))
        l->setText(kzUiText(formKey(l->objectName())));
    KzButton1->setText(kzUiText(QStringLiteral("SalesManagerForm_KzButton1")));
    KzComboBox2->clear();
    KzComboBox2->addItems(
        {kzUiText(QStringLiteral("SalesManagerForm_Source_1")), kzUiText(QStringLiteral("SalesManagerForm_Source_2"))});
    KzComboBox2->setCurrentIndex(SOTCustomer);
    KzComboBox1->clear();
    for (const char *key : kStateKeys)
        KzComboBox1->addItem(kzUiText(QString::fromLatin1(key)));
    KzComboBox1->setCurrentIndex(0);
    const auto find = [this](const QString &name) { return Command(name); };
    kzSetTabMenuCaptions(orderMenuCommands(), find, false, QString());
    kzSetTabMenuCaptions(lineMenuCommands(), find, false, QString());
    const bool currencies =
        DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
    kzSetColumnCaptions(KzGrid12, kzSaleOrderListColumns(), !currencies);
    kzSetColumnCaptions(KzGrid1, kzSaleOrderLineColumns());
    if (DM_ClientForm)
        FillStatwheel(*DM_ClientForm, KzComboBox3);
}

void TSalesManagerForm::RefreshData()
{
    if (m_dm)
        m_dm->InitData();
}

void TSalesManagerForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid12, KzGrid1});
}

void TSalesManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid12, KzGrid1});
}

void TSalesManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    // The lists, the texts, the rights, then this month's customer orders.
    Beginupdate();
    InitData();
    InitUI();
    ApplyRight();
    KzComboBox3PropertiesEditValueChanged();
    kzRunCommand([this] { KzButton1Click(); });
    SetSystemLogByOpen(QString::fromLatin1(LogName));
}

void TSalesManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

void TSalesManagerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(LogName)); });
    if (m_dm && m_dm->Window == this)
        m_dm->Window = nullptr;
    TMDIForm::FormDestroy(Sender);
}

// ---------------------------------------------------------------- filter bar

void TSalesManagerForm::KzButton1Click()
{
    if (!m_dm)
        return;
    KzSaleOrderFilter filter;
    filter.State = std::max(0, KzComboBox1->currentIndex());
    if (!KzDateEdit1->isNull() && !KzDateEdit2->isNull()) {
        filter.From = KzDateEdit1->date();
        filter.To = KzDateEdit2->date();
    }
    filter.Keyword = KzEdit1->text();
    m_dm->GetData(KzComboBox2->currentIndex() == SOTChannel ? SOTChannel : SOTCustomer, filter);
}

void TSalesManagerForm::KzComboBox3PropertiesEditValueChanged()
{
    if (!DM_ClientForm)
        return;
    QDate from = KzDateEdit1->date();
    QDate to = KzDateEdit2->date();
    DM_ClientForm->StatwheelChange(from, to, KzComboBox3->currentIndex());
    KzDateEdit1->setDate(from);
    KzDateEdit2->setDate(to);
}

// ---------------------------------------------------------------- entry points

void TSalesManagerForm::GetWorktableData(bool IsSystem, bool IsReview)
{
    KzComboBox2->setCurrentIndex(SOTCustomer);
    KzComboBox1->setCurrentIndex(0);
    if (IsReview) {
        KzDateEdit1->clearDate();
        KzDateEdit2->clearDate();
    } else {
        const QDate today = DM_ClientForm->GetDate();
        KzDateEdit1->setDate(today);
        KzDateEdit2->setDate(today);
    }
    KzEdit1->clear();
    KzButton1Click();
    KzGrid12->clearFilter();
    if (IsSystem)
        return;
    // The grid's filter names columns, not fields.
    const auto filterOn = [this](const QString &field, const QString &value) {
        if (KzGridColumn *column = KzGrid12->columnByField(field))
            KzGrid12->setFilterCondition(column->name, KzGridColumnFilter::Equal, value);
    };
    filterOn(QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    if (IsReview)
        filterOn(QStringLiteral("Sale_Order_Review"), QStringLiteral("false"));
}

void TSalesManagerForm::Search(int AType, const QString &str)
{
    KzComboBox2->setCurrentIndex(AType == SOTChannel ? SOTChannel : SOTCustomer);
    KzComboBox1->setCurrentIndex(0);
    KzDateEdit1->clearDate();
    KzDateEdit2->clearDate();
    KzEdit1->setText(str);
    KzButton1Click();
    KzGrid12->clearFilter();
}

TSalesManagerForm *TSalesManagerForm::openWindow()
{
    if (!DM_ClientForm)
        return nullptr;
    auto *module = qobject_cast<TSalesManagerDMForm *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(ISalesManagerDM::RegistryName)));
    return module ? module->Window.data() : nullptr;
}

void TSalesManagerForm::GetDataBySerialNO(int AType, const QString &SerialNO)
{
    using namespace KzMainWindowServices;
    if (!CommandShown(SalesWindowCommand))
        return;
    ClickCommand(SalesWindowCommand);
    if (TSalesManagerForm *window = openWindow())
        window->Search(AType, SerialNO);
}

#include "client/pipeline/QuoteManager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzGridCommands.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

QString formKey(const QString &item)
{
    return QStringLiteral("QuoteManagerForm_") + item;
}

KzColumnRow column(const QString &field, const QString &captionKey, KzGridEditor editor = KzGridEditor::Text,
                   KzSummaryKind footer = KzSummaryKind::None, int width = 0)
{
    KzColumnRow c;
    c.field = field;
    c.captionKey = captionKey;
    c.editor = editor;
    c.readOnly = true;
    c.footer = footer;
    c.width = width;
    return c;
}

// A head column captioned by the window's key of its field.
KzColumnRow head(const char *field, KzGridEditor editor = KzGridEditor::Text,
                 KzSummaryKind footer = KzSummaryKind::None, int width = 0)
{
    return column(QString::fromLatin1(field), formKey(QString::fromLatin1(field)), editor, footer, width);
}

KzColumnRow product(const QString &field, KzSummaryKind footer = KzSummaryKind::None, int width = 0)
{
    return column(field, QStringLiteral("ProductManagerForm_") + field, KzGridEditor::Text, footer, width);
}

// Numbers and names need more room than the grid's default.
constexpr int kNumberWidth = 140;
constexpr int kNameWidth = 160;

const QList<KzColumnRow> &quoteColumns()
{
    static const QList<KzColumnRow> columns = [] {
        using E = KzGridEditor;
        using S = KzSummaryKind;
        QList<KzColumnRow> c;
        c << head("Quote_SerialNO", E::Text, S::Count, kNumberWidth) << head("Quote_Date", E::Date)
          << head("Quote_Title", E::Text, S::None, kNameWidth) << head("Quote_State") << head("Quote_Phase")
          << head("Quote_Customer", E::Text, S::None, kNameWidth) << head("Quote_Contact") << head("Quote_Competitor")
          << column(QString::fromLatin1(kzMoneyTypeField), QStringLiteral("MainForm_CurrencyFormat"))
          << head("Quote_Money", E::Money, S::Sum) << head("Quote_Odds") << head("Quote_SendDate", E::Date)
          << head("Quote_ValidDate", E::Date) << head("Quote_Expense", E::Money, S::Sum) << head("Quote_UserName")
          << head("Quote_CreateDate", E::Date) << head("Quote_Memo", E::Memo) << head("Quote_Phone")
          << head("Quote_Fax") << head("Quote_Maker") << head("Quote_Review", E::Check) << head("Quote_ReviewUserName")
          << head("Quote_ReviewDate", E::Date) << product(QStringLiteral("Product_Storage_Name"));
        return c;
    }();
    return columns;
}

const QList<KzColumnRow> &lineColumns()
{
    static const QList<KzColumnRow> columns = [] {
        using S = KzSummaryKind;
        const auto priced = [](const char *field, KzGridEditor editor, S footer = S::None) {
            return column(QString::fromLatin1(field), formKey(QString::fromLatin1(field)), editor, footer);
        };
        QList<KzColumnRow> c;
        c << product(QStringLiteral("Product_SerialNO"), S::None, kNumberWidth)
          << product(QStringLiteral("Product_Name"), S::Count, kNameWidth)
          << product(QStringLiteral("Product_Type_Name")) << product(QStringLiteral("Product_Spec"))
          << product(QStringLiteral("Product_Unit")) << priced("Product_Price", KzGridEditor::Money);
        KzColumnRow agio = priced("Product_Agio", KzGridEditor::Text);
        agio.displayFormat = QStringLiteral("0.0000%");
        // A quantity is a number, not money: no currency sign.
        c << agio << priced("Product_Num", KzGridEditor::Text, S::Sum)
          << priced("Product_Total", KzGridEditor::Money, S::Sum);
        for (int i = 1; i <= 6; ++i)
            c << product(QStringLiteral("Product_TextCustom%1").arg(i));
        for (int i = 1; i <= 3; ++i)
            c << product(QStringLiteral("Product_Select%1").arg(i));
        c << column(QStringLiteral("Product_Serial"), QStringLiteral("Product_AddForm_Product_Serial"),
                    KzGridEditor::Text, S::None, kNameWidth)
          << product(QStringLiteral("Product_Memo"));
        return c;
    }();
    return columns;
}

// The party-kind box's items in TQuoteEditType order.
const char *const kKindKeys[] = {"QuoteManagerForm_Quote_Type1", "QuoteManagerForm_Quote_Type2",
                                 "QuoteManagerForm_Quote_Type3"};

} // namespace

TQuoteManagerForm::TQuoteManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("QuoteManagerForm"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildFilterBar());
    buildGrids();
    buildMenus();
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("cxSplitter1"));
    split->addWidget(KzGrid1);
    split->addWidget(KzGrid2);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
}

TQuoteManagerForm::~TQuoteManagerForm()
{
    if (FDM && FDM->Window() == this)
        FDM->setWindow(nullptr);
}

QHBoxLayout *TQuoteManagerForm::buildFilterBar()
{
    auto *bar = new QHBoxLayout;
    const auto label = [this, bar](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        m_labels << l;
        bar->addWidget(l);
    };
    const auto named = [this](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    KzComboBox1 = named(new TKzComboBox(this), "KzComboBox1");
    KzComboBox3 = named(new TKzComboBox(this), "KzComboBox3");
    KzDateEdit1 = named(new TKzDateEdit(this), "KzDateEdit1");
    KzDateEdit2 = named(new TKzDateEdit(this), "KzDateEdit2");
    ed_Search = named(new TKzEdit(this), "ed_Search");
    KzButton1 = named(new TKzButton(this), "KzButton1");
    label("Label_Type");
    bar->addWidget(KzComboBox1);
    bar->addWidget(KzComboBox3);
    label("Label_From");
    bar->addWidget(KzDateEdit1);
    label("Label_To");
    bar->addWidget(KzDateEdit2);
    label("Label_Keyword");
    bar->addWidget(ed_Search, 1);
    bar->addWidget(KzButton1);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    // Enter in the keyword box searches as the button does.
    kzConnectCommand(ed_Search, &QLineEdit::returnPressed, this, [this] { KzButton1Click(); });
    kzConnectCommand(KzComboBox3, &QComboBox::activated, this, [this] { KzComboBox3PropertiesEditValueChanged(); });
    return bar;
}

void TQuoteManagerForm::buildGrids()
{
    KzGrid1 = kzMakeListGrid(this, QStringLiteral("KzGrid1"), QStringLiteral("KzGrid1DBTableView1"), quoteColumns());
    KzGrid1->setCellSelect(false);
    KzGrid2 = kzMakeListGrid(this, QStringLiteral("KzGrid2"), QStringLiteral("KzGrid2DBTableView1"), lineColumns());

    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { KzGrid1DblClick(); });
    kzPopupMenuOnGrid(
        this, KzGrid1, [this] { dxBarPopupMenu1Popup(); }, [this] { return dxBarPopupMenu1; });
    kzPopupMenuOnGrid(this, KzGrid2, {}, [this] { return dxBarPopupMenu2; });
}

QAction *TQuoteManagerForm::Command(const QString &name) const
{
    return m_commands.find(name);
}

// ---------------------------------------------------------------- hooks

void TQuoteManagerForm::InitData()
{
    TMDIForm::InitData();
    FDM = TQuoteManagerDMForm::Instance();
    if (!FDM)
        return;
    FDM->setWindow(this);
    KzGrid1->setDataSource(FDM->QuoteDataSource);
    KzGrid2->setDataSource(FDM->Quote_DetailDataSource);
}

void TQuoteManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(formKey(QStringLiteral("Caption"))));
    for (QLabel *l : std::as_const(m_labels))
        l->setText(kzUiText(formKey(l->objectName())));
    KzButton1->setText(kzUiText(formKey(QStringLiteral("KzButton1"))));
    KzComboBox1->clear();
    for (const char *key : kKindKeys)
        KzComboBox1->addItem(kzUiText(QString::fromLatin1(key)));
    KzComboBox1->setCurrentIndex(qetCustomer);
    const auto find = [this](const QString &name) { return Command(name); };
    kzSetTabMenuCaptions(quoteMenuCommands(), find, false, QString());
    kzSetTabMenuCaptions(lineMenuCommands(), find, false, QString());
    const bool currencies =
        DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
    kzSetColumnCaptions(KzGrid1, quoteColumns(), !currencies);
    kzSetColumnCaptions(KzGrid2, lineColumns());
    captionPartyColumn();
    if (DM_ClientForm)
        FillStatwheel(*DM_ClientForm, KzComboBox3);
}

void TQuoteManagerForm::captionPartyColumn()
{
    static const char *const keys[] = {"QuoteManagerForm_Quote_Customer", "QuoteManagerForm_Quote_Provide",
                                       "QuoteManagerForm_Quote_Channel"};
    KzGridColumn *party = KzGrid1->columnByField(QStringLiteral("Quote_Customer"));
    if (!party || FCurrentQuoteEditType < qetCustomer || FCurrentQuoteEditType > qetChannel)
        return;
    party->caption = kzUiText(QString::fromLatin1(keys[FCurrentQuoteEditType]));
    KzGrid1->columnChanged(party->name);
}

void TQuoteManagerForm::RefreshData()
{
    // The module keeps its list: the base hook reloads nothing.
    TMDIForm::RefreshData();
    if (FDM)
        FDM->InitData();
}

void TQuoteManagerForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1, KzGrid2});
}

void TQuoteManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1, KzGrid2});
    ApplyRight();
}

void TQuoteManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    // The lists, the texts, the rights, then this month's customer quotations.
    Beginupdate();
    InitData();
    InitUI();
    ApplyRight();
    KzComboBox3PropertiesEditValueChanged();
    kzRunCommand([this] { KzButton1Click(); });
    SetSystemLogByOpen(QString::fromLatin1(TQuoteManagerDMForm::LogName));
}

void TQuoteManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

void TQuoteManagerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(TQuoteManagerDMForm::LogName)); });
    if (FDM && FDM->Window() == this)
        FDM->setWindow(nullptr);
    TMDIForm::FormDestroy(Sender);
}

// ---------------------------------------------------------------- filter bar

KzQuoteFilter TQuoteManagerForm::QuoteFilter() const
{
    KzQuoteFilter filter;
    filter.QuoteType = std::max(0, KzComboBox1->currentIndex());
    if (!KzDateEdit1->isNull() && !KzDateEdit2->isNull()) {
        filter.From = KzDateEdit1->date();
        filter.To = KzDateEdit2->date();
    }
    filter.Keyword = ed_Search->text().trimmed();
    return filter;
}

void TQuoteManagerForm::KzButton1Click()
{
    if (!FDM)
        return;
    const KzQuoteFilter filter = QuoteFilter();
    FDM->Search(filter);
    FCurrentQuoteEditType = filter.QuoteType;
    captionPartyColumn();
}

void TQuoteManagerForm::KzComboBox3PropertiesEditValueChanged()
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

void TQuoteManagerForm::GetWorktableData(bool IsSystem, bool IsReview)
{
    if (IsReview) {
        KzDateEdit1->clearDate();
        KzDateEdit2->clearDate();
    } else if (DM_ClientForm) {
        const QDate today = DM_ClientForm->GetDate();
        KzDateEdit1->setDate(today);
        KzDateEdit2->setDate(today);
    }
    KzComboBox1->setCurrentIndex(qetCustomer);
    KzButton1Click();
    KzGrid1->clearFilter();
    // The grid's filter names columns, not fields.
    const auto filterOn = [this](const QString &field, const QString &value) {
        if (KzGridColumn *c = KzGrid1->columnByField(field))
            KzGrid1->setFilterCondition(c->name, KzGridColumnFilter::Equal, value);
    };
    if (!IsSystem && DM_ClientForm)
        filterOn(QStringLiteral("Quote_UserName"), DM_ClientForm->User_Name());
    if (IsReview)
        filterOn(QStringLiteral("Quote_Review"), QStringLiteral("false"));
}

void TQuoteManagerForm::Search(int AType, const QString &str)
{
    KzDateEdit1->clearDate();
    KzDateEdit2->clearDate();
    KzComboBox1->setCurrentIndex(AType >= qetCustomer && AType <= qetChannel ? AType : qetCustomer);
    ed_Search->setText(str);
    KzButton1Click();
    KzGrid1->clearFilter();
}

void TQuoteManagerForm::ShowQuoteBySerialNO(const QString &SerialNO)
{
    if (FDM)
        FDM->SearchBySerialNO(SerialNO);
}

TQuoteManagerForm *TQuoteManagerForm::openWindow()
{
    if (!DM_ClientForm)
        return nullptr;
    auto *module = dynamic_cast<TQuoteManagerDMForm *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(TQuoteManagerDMForm::RegistryName)));
    return module ? dynamic_cast<TQuoteManagerForm *>(module->Window()) : nullptr;
}

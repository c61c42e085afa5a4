/*
 * Shows the purchase and sales summary: a search bar above a read-only banded grid. FormCreate
 * binds the grid to the data module, fills the boxes and sets the dates from the chosen period. A
 * search then passes the dates, product name, currency and warehouse to the module's Search, whose
 * rows reach the grid through DataSource1. The columns come from one table, costColumns, which
 * serves both the building of the grid and its captions. Without a data module the window still
 * opens, but a search does nothing.
 */
#include "client/products/CostManager.h"
#include "client/core/KzDataModule.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <iterator>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/KzSearchPeriods.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzGridCommands.h"
#include "client/products/CostManagerDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"

namespace {

QString formKey(const QString &item)
{
    return QStringLiteral("CostManagerForm_") + item;
}

// The period box's UI-text items, in the order of TCostManagerForm::Period.
const char *const kPeriodKeys[] = {"All",  "Today",     "Week",       "Month",        "Quarter",
                                   "Year", "PriorWeek", "PriorMonth", "PriorQuarter", "PriorYear"};
// This checks only the number of entries. An entry out of order still compiles and would give a
// period the wrong label, so keep the order of the enum by hand.
static_assert(std::size(kPeriodKeys) == TCostManagerForm::PeriodCount);

// Each period as the shared period ranges count it (weeks Monday to Sunday).
constexpr KzSearchPeriod kPeriods[] = {
    KzSearchPeriod::None,        KzSearchPeriod::Today,    KzSearchPeriod::ThisWeek, KzSearchPeriod::ThisMonth,
    KzSearchPeriod::ThisQuarter, KzSearchPeriod::ThisYear, KzSearchPeriod::LastWeek, KzSearchPeriod::LastMonth,
    KzSearchPeriod::LastQuarter, KzSearchPeriod::LastYear,
};
// PeriodRange indexes this table with the box's index, so the order matters here as well: index 6,
// PriorWeek, must find LastWeek.
static_assert(std::size(kPeriods) == TCostManagerForm::PeriodCount);

// Without dates the search reaches 600 months either side of today.
constexpr int kOpenPeriodMonths = 600;

KzColumnRow costManagerColumn(const QString &field, const QString &captionKey, KzGridEditor editor,
                              KzSummaryKind footer)
{
    KzColumnRow c;
    c.field = field;
    c.captionKey = captionKey;
    c.editor = editor;
    c.readOnly = true;
    c.footer = footer;
    return c;
}

// The bands left to right: the product, purchases, sales, purchase returns,
// sales returns (each quantity, average price, money) and the stock.
const QList<KzColumnRow> &costColumns()
{
    // Built on the first call and shared afterwards. The field names must match those
    // kzCostSummaryRows gives its columns, since the grid finds its data by field name.
    static const QList<KzColumnRow> columns = [] {
        using E = KzGridEditor;
        using S = KzSummaryKind;
        QList<KzColumnRow> c;
        // The product columns borrow their captions from the product window's texts, so a caption
        // changed there changes here too. The other columns have texts of their own under
        // CostManagerForm_.
        const auto product = [](const char *field, S footer = S::None) {
            const QString name = QString::fromLatin1(field);
            return costManagerColumn(name, QStringLiteral("ProductManagerForm_") + name, E::Text, footer);
        };
        const auto own = [](const QString &field, E editor, S footer) {
            return costManagerColumn(field, formKey(field), editor, footer);
        };
        c << product("Product_SerialNO") << product("Product_Name", S::Count) << product("Product_Type_Name")
          << product("Product_Spec") << product("Product_Unit");
        // Each kind gives three columns, for example Stock_Num, Stock_AvgPrice and Stock_Money.
        // The average has no footer, because adding up average prices gives no meaningful figure.
        // The order here is only that of the display and may differ from kKinds in the data
        // module.
        for (const char *kind : {"Stock", "Sale", "Stockback", "Saleback"}) {
            const QString prefix = QLatin1String(kind);
            // A quantity is a number, not money: no currency sign.
            c << own(prefix + QLatin1String("_Num"), E::Text, S::Sum)
              << own(prefix + QLatin1String("_AvgPrice"), E::Money, S::None)
              << own(prefix + QLatin1String("_Money"), E::Money, S::Sum);
        }
        c << own(QStringLiteral("Period_Balance"), E::Text, S::Sum)
          << own(QStringLiteral("Product_Storage"), E::Text, S::Sum)
          << own(QStringLiteral("Gross_Profit"), E::Money, S::Sum);
        return c;
    }();
    return columns;
}

} // namespace

// Takes any index: All, a negative one (no choice in the box) or one past the end gives two
// invalid dates, as does a period without a range. For example, index 6 with d on Wednesday the
// 15th reads LastWeek and gives Monday the 6th to Sunday the 12th.
void TCostManagerForm::PeriodRange(int index, const QDate &d, QDate &from, QDate &to)
{
    KzDayRange range;
    if (index > All && index < PeriodCount && kzSearchPeriodRange(int(kPeriods[index]), d, &range)) {
        from = range.first;
        to = range.last;
    } else {
        from = QDate();
        to = QDate();
    }
}

TCostManagerForm::TCostManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("CostManagerForm"));
    auto *layout = new QVBoxLayout(this);
    // The widgets must exist before m_filter.build, which is handed their pointers to lay them
    // out.
    buildSearchBar();
    buildGrid();
    layout->addLayout(m_filter.build(this,
                                     {
                                         {KzFilterPart::Period, Combo_Period, "Label_Period"},
                                         {KzFilterPart::From, Edit_From, "Label_From"},
                                         {KzFilterPart::To, Edit_To, "Label_To"},
                                         {KzFilterPart::Keyword, Edit_ProductName, "Label_Product", 1},
                                         {KzFilterPart::Other, Combo_Storage, "Label_Storage"},
                                         {KzFilterPart::Other, Combo_Currency, "Label_Currency"},
                                         {KzFilterPart::Search, Button_Search},
                                     }));
    // The currency box is the last part with a caption, as the search button has none. A captioned
    // part added after it would make InitUI show and hide the wrong label.
    m_currencyLabel = m_filter.captions().constLast();
    m_filter.onPeriod(this, [this] { Combo_PeriodChange(); });
    m_filter.onSearch(this, [this] { Button_SearchClick(); });
    layout->addWidget(KzGrid1, 1);
}

void TCostManagerForm::buildSearchBar()
{
    Combo_Period = new TKzComboBox(this);
    Combo_Period->setObjectName(QStringLiteral("Combo_Period"));
    Edit_From = new TKzDateEdit(this);
    Edit_From->setObjectName(QStringLiteral("Edit_From"));
    Edit_To = new TKzDateEdit(this);
    Edit_To->setObjectName(QStringLiteral("Edit_To"));
    Edit_ProductName = new TKzEdit(this);
    Edit_ProductName->setObjectName(QStringLiteral("Edit_ProductName"));
    Combo_Storage = new TKzComboBox(this);
    Combo_Storage->setObjectName(QStringLiteral("Combo_Storage"));
    Combo_Storage->setMinimumContentsLength(8);
    Combo_Currency = new TKzComboBox(this);
    Combo_Currency->setObjectName(QStringLiteral("Combo_Currency"));
    Button_Search = new TKzButton(this);
    Button_Search->setObjectName(QStringLiteral("Button_Search"));
}

void TCostManagerForm::buildGrid()
{
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setViewName(QStringLiteral("cxGridDBBandedTableView1"));
    for (const KzColumnRow &row : costColumns()) {
        // The column has to be added first, because the group summary below looks it up by field
        // and then uses the name the grid gave it.
        kzAddColumnFromRow(KzGrid1, row);
        // Group footers carry the same sums, the gross profit excepted.
        if (row.footer != KzSummaryKind::None && row.field != QLatin1String("Gross_Profit"))
            if (KzGridColumn *c = KzGrid1->columnByField(row.field))
                KzGrid1->setGroupSummary(c->name, row.footer);
    }
    KzGrid1->setAllReadOnly(true);
    KzGrid1->setCellSelect(false);
    KzGrid1->setFooterVisible(true);
    KzGrid1->setNewItemRowVisible(false);

    // The commands fetch the grid through a copy of the QPointer, so they get null rather than a
    // dangling pointer once the grid is destroyed.
    GridCommands = new KzGridCommands(this,
                                      {QStringLiteral("Print"), QStringLiteral("Export"), QStringLiteral("SetGrid"),
                                       QStringLiteral("FullExpand"), QStringLiteral("FullCollapse")},
                                      [grid = KzGrid1] { return grid.data(); });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const QList<QAction *> actions = GridCommands->actions();
    // The cut at 2 sets Print and Export apart from the three layout commands. It depends on the
    // order of the names given to GridCommands above, so a command inserted there moves the
    // separator.
    PopupMenu1->addActions(actions.mid(0, 2));
    PopupMenu1->addSeparator();
    PopupMenu1->addActions(actions.mid(2));
    kzAttachGridMenu(KzGrid1, PopupMenu1);
}

TCostManagerDMForm *TCostManagerForm::DM() const
{
    return m_dm;
}

bool TCostManagerForm::currencies() const
{
    return DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
}

// ---------------------------------------------------------------- hooks

void TCostManagerForm::InitData()
{
    TMDIForm::InitData();
    // The module is null before a login. The grid then has no data source, DM() returns null and
    // Button_SearchClick returns at once.
    m_dm = kzDataModule<TCostManagerDMForm>();
    if (m_dm)
        KzGrid1->setDataSource(m_dm->DataSource1);
}

void TCostManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("CostManagerForm_Caption")));
    m_filter.setCaptions(formKey(QString()));
    Button_Search->setText(kzUiText(QStringLiteral("CostManagerForm_Button_Search")));
    Combo_Period->clear();
    for (const char *key : kPeriodKeys)
        Combo_Period->addItem(kzUiText(formKey(QString::fromLatin1(key))));
    // Refilling the box loses the earlier choice, so the period goes back to the current month.
    // The date boxes are not set here: FormCreate runs Combo_PeriodChange after InitUI for that.
    Combo_Period->setCurrentIndex(Month);

    Combo_Storage->clear();
    Combo_Storage->addItem(QString());
    if (DM_ClientForm) {
        QStringList storages;
        DM_ClientForm->StockServices().FillMuti_Storage(storages);
        Combo_Storage->addItems(storages);
    }
    // The empty entry stays chosen, and Search takes an empty warehouse name as all warehouses.
    Combo_Storage->setCurrentIndex(0);

    const bool several = currencies();
    Combo_Currency->clear();
    // No null checks are needed here, because currencies() is true only when DM_ClientForm and its
    // options exist. Empty lines in MoneyTypeList are skipped and make no entry.
    if (several)
        Combo_Currency->addItems(
            DM_ClientForm->SystemOptions()->MoneyTypeList.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    Combo_Currency->setVisible(several);
    m_currencyLabel->setVisible(several);

    kzSetColumnCaptions(KzGrid1, costColumns());
    GridCommands->setCaptions(QStringLiteral("MainForm_Print"), QStringLiteral("MainForm_Export"));
}

void TCostManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    // Without DM_ClientForm the answer is false for every right, so a missing client module never
    // grants a command.
    GridCommands->applyRights([](const QString &rightClass) {
        return DM_ClientForm && DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly);
    });
}

void TCostManagerForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void TCostManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

void TCostManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    // The update bracket stays open past this method and is closed by Endupdate in FormShow. Keep
    // the two calls paired when changing either handler.
    Beginupdate();
    InitData();
    InitUI();
    ApplyRight();
    // Has to follow InitUI, which fills the period box and selects the month; before that there is
    // no period to take the dates from.
    kzRunCommand([this] { Combo_PeriodChange(); });
    SetSystemLogByOpen(QString::fromLatin1(LogName));
}

void TCostManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

void TCostManagerForm::FormDestroy(QObject *Sender)
{
    // Written under the same LogName as the entry made on opening, and before the base class runs
    // its own destroy step.
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(LogName)); });
    TMDIForm::FormDestroy(Sender);
}

// ---------------------------------------------------------------- search bar

void TCostManagerForm::Combo_PeriodChange()
{
    if (!DM_ClientForm)
        return;
    QDate from;
    QDate to;
    // The date comes from DM_ClientForm and not from this computer's clock, so a wrong local date
    // does not shift the period. For All both dates come back invalid.
    PeriodRange(Combo_Period->currentIndex(), DM_ClientForm->GetDate(), from, to);
    Edit_From->setDate(from);
    Edit_To->setDate(to);
}

void TCostManagerForm::Button_SearchClick()
{
    if (!m_dm)
        return;
    QDate from = Edit_From->date();
    QDate to = Edit_To->date();
    // One empty box is enough to open the whole period, and a date in the other box is then
    // ignored. The range runs 50 years back and 50 years ahead of today, so Search gets two valid
    // dates in this case too.
    if (Edit_From->isNull() || Edit_To->isNull()) {
        const QDate today = QDate::currentDate();
        from = today.addMonths(-kOpenPeriodMonths);
        to = today.addMonths(kOpenPeriodMonths);
    }
    // An empty currency means no currency filter. The box has no empty entry of its own, so with
    // several currencies listed a search covers the one chosen.
    const QString currency = currencies() ? Combo_Currency->currentText() : QString();
    m_dm->Search(from, to, Edit_ProductName->text(), currency, Combo_Storage->currentText());
}

/*
 * Shows the two stock-limit lists in a tabbed dialog and turns shortages into a quotation.
 * setLists fills the two data sets behind the grids, which share one column table, one popup menu
 * and one cost right. Each opening of the menu runs PreparePopup, which sets the commands by right
 * and active page, and the grid commands ask ActiveGrid which grid to work on. ToQuoteClick has
 * the user pick a warehouse, fills the quotation's head and then its lines, and hands both data
 * sets to the quotation editor.
 */
#include "client/products/CheckProductStorage.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzRights.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzPipelineServices.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzGridCommands.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/CheckProductStorageQuote.h"
#include "client/products/ProductCommandNames.h"
#include "client/products/Select_Storage.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// The pages' size: the dialog about fills a 1280 × 800 screen, as many
// columns as fit shown at once.
constexpr int kPageWidth = 1236;
constexpr int kPageHeight = 690;
constexpr int kNameWidth = 160;
constexpr int kNarrowWidth = 70;
// Amounts and limits show two decimals, as in the product window.
const QString kAmountFormat = QStringLiteral("0.00");

// The caption key is derived from the field, so Product_Spec looks up
// ProductManagerForm_Product_Spec. A new column needs a text under that key unless its caller
// replaces captionKey.
KzColumnRow column(const QString &field, KzGridEditor editor = KzGridEditor::Text)
{
    KzColumnRow c;
    c.field = field;
    c.captionKey = QStringLiteral("ProductManagerForm_") + field;
    c.editor = editor;
    c.readOnly = true;
    return c;
}

KzColumnRow amount(const QString &field)
{
    KzColumnRow c = column(field);
    c.displayFormat = kAmountFormat;
    return c;
}

// The columns of both pages.
const QList<KzColumnRow> &limitColumns()
{
    // Built once, on the first call. The grids and the captions in InitUI read this same list, so
    // a column added here reaches both pages with its caption.
    static const QList<KzColumnRow> columns = [] {
        QList<KzColumnRow> c;
        c << column(QStringLiteral("Product_SerialNO"));
        KzColumnRow name = column(QStringLiteral("Product_Name"));
        name.width = kNameWidth;
        KzColumnRow unit = column(QStringLiteral("Product_Unit"));
        unit.width = kNarrowWidth;
        c << name << column(QStringLiteral("Product_Spec")) << unit
          << column(QStringLiteral("Product_Cost"), KzGridEditor::Money)
          << column(QStringLiteral("Product_Price"), KzGridEditor::Money);
        // The derived key would be ProductManagerForm_Product_Num_Amount; the stock column takes
        // another caption, so the key is replaced after amount() has set it.
        KzColumnRow stock = amount(QStringLiteral("Product_Num_Amount"));
        stock.captionKey = QStringLiteral("ProductManagerForm_Product_Storage");
        stock.width = kNarrowWidth;
        c << stock;
        // Fields are numbered from 1: this adds Product_TextCustom1 to Product_TextCustom6, and
        // the next loop Product_Select1 to Product_Select3.
        for (int i = 1; i <= 6; ++i)
            c << column(QStringLiteral("Product_TextCustom%1").arg(i));
        for (int i = 1; i <= 3; ++i)
            c << column(QStringLiteral("Product_Select%1").arg(i));
        c << amount(QStringLiteral("Product_Upperlimit")) << amount(QStringLiteral("Product_Lowerlimit"))
          << column(QStringLiteral("Product_Type_Name")) << column(QStringLiteral("Product_Storage_Name"));
        return c;
    }();
    return columns;
}

// The cost is for the holders of "rcGoodsCost" only, here as in the product
// window.
const KzFieldGroup kCostGroup{
    QStringLiteral("rcGoodsCost"), {QStringLiteral("Product_Cost")}, {}, KzFieldGroupRule::HideOnly};

// The menu in order; a name after "|" has a separator before it.
const QStringList kMenu = {QStringLiteral("Menu_Export"),      QStringLiteral("Menu_Print"),
                           QStringLiteral("|ToQuote"),         QStringLiteral("|Menu_SetGrid"),
                           QStringLiteral("|Menu_FullExpand"), QStringLiteral("Menu_FullCollapse")};

} // namespace

// The order of the steps matters: makeGrid needs the data sources, buildMenu needs both grids, and
// InitUI and ApplyRight use m_gridCommands and ToQuote, which buildMenu sets.
TCheckProductStorageForm::TCheckProductStorageForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("CheckProductStorageForm"));
    UpperlimitSource = new KzDataSource(&UpperlimitDataSet, this);
    LowerlimitSource = new KzDataSource(&LowerlimitDataSet, this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setMinimumSize(kPageWidth, kPageHeight);
    Tab_Upperlimit = new QWidget(PageControl1);
    Tab_Upperlimit->setObjectName(QStringLiteral("Tab_Upperlimit"));
    Tab_Lowerlimit = new QWidget(PageControl1);
    Tab_Lowerlimit->setObjectName(QStringLiteral("Tab_Lowerlimit"));
    // The titles stay empty here, since InitUI sets them together with the other texts.
    PageControl1->addTab(Tab_Upperlimit, QString());
    PageControl1->addTab(Tab_Lowerlimit, QString());
    KzGrid1 = makeGrid(Tab_Upperlimit, "KzGrid1", UpperlimitSource);
    KzGrid2 = makeGrid(Tab_Lowerlimit, "KzGrid2", LowerlimitSource);

    // Sets both button pointers, so it has to come before the layout and the connects that use
    // them.
    kzMakeOkCancel(this, KzButton1, KzButton2);
    using namespace KzLayouting;
    Column{stretch(PageControl1, 1), Row{Stretch{}, KzButton1, KzButton2}}.attachTo(this);
    connect(KzButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    buildMenu();
    PageControl1->setCurrentIndex(0);
    Beginupdate();
    InitUI();
    ApplyRight();
    Endupdate();
}

TCheckProductStorageForm::~TCheckProductStorageForm() = default;

TKzGrid *TCheckProductStorageForm::makeGrid(QWidget *page, const char *name, KzDataSource *source)
{
    auto *grid = new TKzGrid(page);
    grid->setObjectName(QString::fromLatin1(name));
    for (const KzColumnRow &row : limitColumns())
        kzAddColumnFromRow(grid, row);
    grid->setAllReadOnly(true);
    grid->setDataSource(source);
    auto *box = new QVBoxLayout(page);
    // Without margins the grid fills its page to the edges.
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(grid);
    return grid;
}

void TCheckProductStorageForm::buildMenu()
{
    // The commands get a callback instead of a grid, so one set serves both pages and follows the
    // user's page changes.
    m_gridCommands =
        new KzGridCommands(this,
                           {QStringLiteral("Menu_Print"), QStringLiteral("Menu_Export"), QStringLiteral("Menu_SetGrid"),
                            QStringLiteral("Menu_FullExpand"), QStringLiteral("Menu_FullCollapse")},
                           [this] { return ActiveGrid(); });
    using F = TCheckProductStorageForm;
    m_commands.create<F>(this,
                         {{.name = KzProductCommand::ToQuote,
                           .operation = &F::ToQuoteClick,
                           .captionKey = "CheckProductStorage_ToQuote"}});
    // Once adopted, the grid commands are found by name just like ToQuote. This must come before
    // the menu loop, which looks up every entry through Command.
    m_commands.adopt(m_gridCommands->actions());
    ToQuote = m_commands.find(QLatin1String(KzProductCommand::ToQuote));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each name is taken by value because its marker is cut off: "|ToQuote" first adds a separator
    // and is then looked up as "ToQuote". A name that finds no action gets no entry.
    for (QString item : kMenu) {
        if (item.startsWith(QLatin1Char('|'))) {
            PopupMenu1->addSeparator();
            item.remove(0, 1);
        }
        if (QAction *action = Command(item))
            PopupMenu1->addAction(action);
    }
    for (TKzGrid *grid : {KzGrid1.data(), KzGrid2.data()})
        kzAttachGridMenu(grid, PopupMenu1, [this] { PreparePopup(); });
}

QAction *TCheckProductStorageForm::Command(const QString &name) const
{
    return m_commands.find(name);
}

TKzGrid *TCheckProductStorageForm::ActiveGrid() const
{
    // Anything but the shortage page, even no current page at all, gives the over-stock grid.
    return PageControl1->currentWidget() == Tab_Lowerlimit ? KzGrid2.data() : KzGrid1.data();
}

void TCheckProductStorageForm::setLists(const KzDataSet &upper, const KzDataSet &lower)
{
    // An inactive list is not copied, so the data set keeps what it held before.
    if (upper.Active())
        UpperlimitDataSet.CopyFrom(upper, false);
    if (lower.Active())
        LowerlimitDataSet.CopyFrom(lower, false);
    UpperlimitDataSet.First();
    LowerlimitDataSet.First();
}

// ---------------------------------------------------------------- captions and rights

void TCheckProductStorageForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText("CheckProductStorage_Caption"));
    // The index is looked up from the page widget, so each title stays with its page if the tab
    // order changes.
    PageControl1->setTabText(PageControl1->indexOf(Tab_Upperlimit), kzUiText("CheckProductStorage_TabUpperlimit"));
    PageControl1->setTabText(PageControl1->indexOf(Tab_Lowerlimit), kzUiText("CheckProductStorage_TabLowerlimit"));
    kzSetColumnCaptions(KzGrid1, limitColumns());
    kzSetColumnCaptions(KzGrid2, limitColumns());
    m_gridCommands->setCaptions(QStringLiteral("MainForm_Print"), QStringLiteral("MainForm_Export"));
    m_commands.setCaptions();
    KzButton1->setText(kzUiText("CheckProductStorage_OK"));
    KzButton2->setText(kzUiText("CheckProductStorage_Cancel"));
}

bool TCheckProductStorageForm::systemRight(const QString &rightClass) const
{
    // Without the client module every right counts as missing. ToQuoteClick relies on this: once
    // the check has passed, DM_ClientForm is not null.
    return DM_ClientForm && DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly);
}

void TCheckProductStorageForm::ApplyRight()
{
    TSetForm::ApplyRight();
    const bool cost = systemRight(QStringLiteral("rcGoodsCost"));
    for (TKzGrid *grid : {KzGrid1.data(), KzGrid2.data()})
        kzApplyFieldGroupRights(grid, kCostGroup, roReadOnly, cost);
    // Brings the menu in line with the rights at once, without waiting for its next opening.
    PreparePopup();
}

void TCheckProductStorageForm::PreparePopup()
{
    m_gridCommands->applyRights([this](const QString &rightClass) { return systemRight(rightClass); });
    // Quotations are made from shortages only.
    const bool quote = PageControl1->currentWidget() == Tab_Lowerlimit && systemRight(QStringLiteral("rcQuote"));
    ToQuote->setVisible(quote);
    ToQuote->setEnabled(quote);
}

// ---------------------------------------------------------------- life

void TCheckProductStorageForm::FormShow(QObject *Sender)
{
    // Each showing starts on the over-stock page, whichever page was open last.
    PageControl1->setCurrentIndex(0);
    TSetForm::FormShow(Sender); // restores the layouts
    // Runs after the base call, so the captions set here win over any that the restored layouts
    // bring.
    InitUI();
}

void TCheckProductStorageForm::RestoreUI()
{
    TSetForm::RestoreUI();
    // Without the client module no stored layout is loaded, so the rights applied earlier need no
    // second pass.
    if (!DM_ClientForm)
        return;
    DM_ClientForm->LoadGridUI({KzGrid1.data(), KzGrid2.data()});
    // A stored layout may show the cost the rights hide.
    ApplyRight();
}

// Saves the same two grids, in the same order, that RestoreUI loads.
void TCheckProductStorageForm::StoreUI()
{
    TSetForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1.data(), KzGrid2.data()});
}

// ---------------------------------------------------------------- quotation

QString TCheckProductStorageForm::pickStorage(const QStringList &names)
{
    const auto free = [](TSelect_StorageForm *form) { kzFreeForm(form); };
    // The deleter frees the picker on every way out: after a choice, after Cancel and when exec
    // throws.
    const std::unique_ptr<TSelect_StorageForm, decltype(free)> picker(CreateForm<TSelect_StorageForm>(this), free);
    picker->cb_Storage->addItems(names);
    // Cancel gives an empty name, which ToQuoteClick takes as the sign to stop without touching
    // the quotation data sets.
    if (picker->exec() != QDialog::Accepted)
        return QString();
    // The result is built before the picker is freed, so reading its member here is in time.
    return picker->Selected;
}

void TCheckProductStorageForm::ToQuoteClick()
{
    // The right is checked again because this method is public and can be called without going
    // through the menu. With no shortage rows there is no warehouse to offer, so the picker is not
    // opened.
    if (!systemRight(QStringLiteral("rcQuote")) || !kzHasRows(LowerlimitDataSet))
        return;
    const QString storageName = pickStorage(kzShortageStorageNames(LowerlimitDataSet));
    if (storageName.isEmpty())
        return;
    // The shortage rows are matched by warehouse name, while the head stores the ID, so both are
    // needed below.
    const QString storageID = DM_ClientForm->StockServices().GetStorageIDByName(storageName);
    // Renamed or deleted since the check: its shortages cannot be quoted.
    if (storageID.isEmpty())
        throw KzError(kzUiText("CheckProductStorage_StorageNotExisted"));
    {
        // Covers the head and the lines: if either step throws, the unfinished head is discarded.
        // The block ends before the editor opens, so a failure there does not discard the
        // quotation.
        const KzRestoreOnFailure onFailure([&] { kzDiscardChanges(QuoteDataSet); });
        // The head comes first because its new Quote_ID links the lines to it.
        const QString quoteID = kzAppendShortageQuoteHead(QuoteDataSet, storageID);
        kzAppendShortageQuoteLines(LowerlimitDataSet, storageName, quoteID, Detail_DataSet);
    }
    KzQuoteEditorRequest request;
    // The request carries pointers to this form's own data sets, not copies, so the form must
    // outlive the editor's use of them.
    request.DataSet = &QuoteDataSet;
    request.QuoteType = QTNew;
    request.QuoteEditType = qetProvide;
    request.FStorageID = storageID;
    request.Lines = &Detail_DataSet;
    KzQuoteContractFace::get().ShowQuoteEditor(request);
}

// The quotation window's menus as data, their state and rights, and the
// commands they run.
#include <QAction>
#include <QMenu>

#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzGridCommands.h"
#include "client/pipeline/QuoteManager.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

using Run = KzTabCommandRun;
using W = TQuoteManagerForm;

KzTabMenuCommand cmd(const char *name, const char *key = nullptr, Run run = Run::Window)
{
    const QByteArray own = "QuoteManagerForm_" + QByteArray(name);
    return kzTabCommand(name, key ? key : own.constData(), run);
}

KzTabMenuCommand sep(KzTabMenuCommand c)
{
    return kzAfterSeparator(std::move(c));
}

// The five grid commands of a menu under the window's names.
QList<KzTabMenuCommand> gridCommands(const char *print, const char *exportName, const char *columns, const char *expand,
                                     const char *collapse)
{
    return {sep(cmd(print, "MainForm_Print", Run::Print)), cmd(exportName, "MainForm_Export", Run::Export),
            sep(cmd(columns, "MainForm_ShowColumn", Run::Columns)),
            sep(cmd(expand, "MainForm_FullExpand", Run::Expand)),
            cmd(collapse, "MainForm_FullCollapse", Run::Collapse)};
}

// The commands the window runs, by the name their menu row gives.
const QList<KzTabMenuOperation<W>> &operations()
{
    static const QList<KzTabMenuOperation<W>> rows = {
        {"MenuNewQuote", &W::MenuNewQuoteClick},       {"MenuReNewQuote", &W::MenuReNewQuoteClick},
        {"MenuEditQuote", &W::MenuEditQuoteClick},     {"MenuDeleteQuote", &W::MenuDeleteQuoteClick},
        {"MenuReView", &W::MenuReViewClick},           {"MenuUnReView", &W::MenuUnReViewClick},
        {"MenuConvertSale", &W::MenuConvertSaleClick}, {"MenuConvertContract", &W::MenuConvertContractClick},
        {"ViewCustomer", &W::ViewCustomerClick},       {"MenuAddExpense", &W::MenuAddExpenseClick},
        {"MenuViewExpense", &W::MenuViewExpenseClick},
    };
    return rows;
}

KzRightNeed systemRight(const char *rightClass)
{
    return KzRightNeed{QString::fromLatin1(rightClass), rtSystem, roReadOnly};
}

// The party's caption of each kind, in TQuoteEditType order.
const char *const kPartyKeys[] = {"QuoteManagerForm_ViewCustomer", "QuoteManagerForm_ViewProvide",
                                  "QuoteManagerForm_ViewChannel"};

} // namespace

// ---------------------------------------------------------------- the tables

const QList<KzTabMenuCommand> &TQuoteManagerForm::quoteMenuCommands()
{
    static const QList<KzTabMenuCommand> commands = [] {
        QList<KzTabMenuCommand> c = {
            cmd("MenuNewQuote"),
            cmd("MenuReNewQuote"),
            kzViewCaption(cmd("MenuEditQuote"), "QuoteManagerForm_MenuViewQuote"),
            cmd("MenuDeleteQuote"),
            sep(cmd("MenuReView")),
            cmd("MenuUnReView"),
            sep(cmd("MenuConvertSale", "QuoteManagerForm_ConvertSale")),
            cmd("MenuConvertContract"),
            sep(cmd("ViewCustomer")),
            sep(cmd("MenuAddExpense")),
            cmd("MenuViewExpense"),
        };
        c << gridCommands("MenuMainPrint", "MenuMainExport", "SetGrid_Main", "FullExpandQuote", "FullCollapseQuote");
        return c;
    }();
    return commands;
}

const QList<KzTabMenuCommand> &TQuoteManagerForm::lineMenuCommands()
{
    static const QList<KzTabMenuCommand> commands = gridCommands(
        "MenuDetailPrint", "MenuDetailExport", "SetGrid_Detail", "FullExpandQuote_Detail", "FullCollapseQuote_Detail");
    return commands;
}

// ---------------------------------------------------------------- building

void TQuoteManagerForm::buildMenus()
{
    // The window's own commands; the grid commands come from their helper.
    kzMakeWindowCommands(m_commands, this, quoteMenuCommands(), operations());
    const auto gridCommandsOf = [this](const QList<KzTabMenuCommand> &commands, TKzGrid *grid) {
        auto *grids = new KzGridCommands(this, kzGridCommandNames(commands),
                                         [grid = QPointer<TKzGrid>(grid)] { return grid.data(); });
        m_commands.adopt(grids->actions());
        return grids;
    };
    m_mainGridCommands = gridCommandsOf(quoteMenuCommands(), KzGrid1);
    m_detailGridCommands = gridCommandsOf(lineMenuCommands(), KzGrid2);
    const auto find = [this](const QString &name) { return Command(name); };
    dxBarPopupMenu1 = kzBuildTabMenu(this, QStringLiteral("dxBarPopupMenu1"), quoteMenuCommands(), find);
    dxBarPopupMenu2 = kzBuildTabMenu(this, QStringLiteral("dxBarPopupMenu2"), lineMenuCommands(), find);
}

// ---------------------------------------------------------------- rights and state

bool TQuoteManagerForm::rightHeld(const KzRightNeed &need) const
{
    return DM_ClientForm && DM_ClientForm->HasRight(need.rightClass, need.kind, need.oper);
}

void TQuoteManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    const auto show = [this](std::initializer_list<const char *> names, bool visible) {
        for (const char *name : names)
            if (QAction *action = Command(QString::fromLatin1(name)))
                action->setVisible(visible);
    };
    show({"MenuAddExpense", "MenuViewExpense"}, rightHeld(systemRight("rcExpenseManager")));
    // A new quotation was offered by the contract class's New right; the
    // quotation class's rights decide the rest (menu state).
    show({"MenuNewQuote"}, rightHeld(KzRightNeed{QStringLiteral("rcContract"), rtEdit, roInsert}));
    show({"MenuReView", "MenuUnReView"}, rightHeld(systemRight("rcQuoteReview")));
    const auto granted = [this](const QString &rightClass) {
        return rightHeld(KzRightNeed{rightClass, rtSystem, roReadOnly});
    };
    m_mainGridCommands->applyRights(granted);
    m_detailGridCommands->applyRights(granted);
    setEnabled("MenuNewQuote", TQuoteManagerDMForm::MayNew());
}

bool TQuoteManagerForm::hasQuotes() const
{
    return FDM && kzHasRows(FDM->QuoteDataSet());
}

void TQuoteManagerForm::setEnabled(const char *command, bool enabled)
{
    if (QAction *action = Command(QString::fromLatin1(command)))
        action->setEnabled(enabled);
}

void TQuoteManagerForm::dxBarPopupMenu1Popup()
{
    const bool rows = hasQuotes();
    const bool reviewed = rows && kzFieldValue(FDM->QuoteDataSet(), QStringLiteral("Quote_Review")).toBool();
    const TQuoteEditType kind = FDM ? FDM->CurrentKind() : TQuoteEditType(FCurrentQuoteEditType);
    setEnabled("MenuNewQuote", TQuoteManagerDMForm::MayNew());
    setEnabled("MenuReNewQuote", rows && TQuoteManagerDMForm::MayCreate());
    setEnabled("MenuEditQuote", rows);
    setEnabled("ViewCustomer", rows);
    setEnabled("MenuAddExpense", rows);
    setEnabled("MenuViewExpense", rows);
    // Without the Edit right a quotation is only shown.
    const bool viewOnly = reviewed || !TQuoteManagerDMForm::MayEdit();
    Command(QStringLiteral("MenuEditQuote"))
        ->setText(kzUiText(viewOnly ? QStringLiteral("QuoteManagerForm_MenuViewQuote")
                                    : QStringLiteral("QuoteManagerForm_MenuEditQuote")));
    // The captions follow the current quotation's party kind.
    Command(QStringLiteral("MenuConvertSale"))
        ->setText(kzUiText(kind == qetProvide ? QStringLiteral("QuoteManagerForm_ConvertStock")
                                              : QStringLiteral("QuoteManagerForm_ConvertSale")));
    Command(QStringLiteral("ViewCustomer"))->setText(kzUiText(QString::fromLatin1(kPartyKeys[kind])));
    setEnabled("MenuConvertSale", reviewed);
    setEnabled("MenuConvertContract", reviewed);
    setEnabled("MenuUnReView", reviewed);
    setEnabled("MenuReView", !reviewed);
    setEnabled("MenuDeleteQuote", rows && !reviewed && TQuoteManagerDMForm::MayDelete());
}

// ---------------------------------------------------------------- commands

void TQuoteManagerForm::KzGrid1DblClick()
{
    dxBarPopupMenu1Popup();
    QAction *edit = Command(QStringLiteral("MenuEditQuote"));
    if (edit->isEnabled() && edit->isVisible())
        edit->trigger();
}

void TQuoteManagerForm::MenuNewQuoteClick()
{
    if (FDM)
        FDM->NewQuote();
}

void TQuoteManagerForm::MenuReNewQuoteClick()
{
    if (FDM)
        FDM->ReNewQuote();
}

void TQuoteManagerForm::MenuEditQuoteClick()
{
    if (FDM)
        FDM->EditQuote();
}

void TQuoteManagerForm::MenuDeleteQuoteClick()
{
    if (FDM)
        FDM->DeleteQuote();
}

void TQuoteManagerForm::MenuReViewClick()
{
    if (FDM)
        FDM->Review();
}

void TQuoteManagerForm::MenuUnReViewClick()
{
    if (FDM)
        FDM->UnReview();
}

void TQuoteManagerForm::MenuConvertSaleClick()
{
    if (FDM)
        FDM->ConvertSale();
}

void TQuoteManagerForm::MenuConvertContractClick()
{
    if (FDM)
        FDM->AddContract();
}

void TQuoteManagerForm::ViewCustomerClick()
{
    if (!hasQuotes())
        return;
    const KzDataSet &quotes = FDM->QuoteDataSet();
    switch (FDM->CurrentKind()) {
    case qetCustomer:
        KzCustomersFace::get().ShowCustomerByCust_ID(
            kzQuotedLiteral(kzFieldText(quotes, QStringLiteral("Quote_CustID"))));
        break;
    case qetProvide:
        KzPartnersFace::get().ShowProvideByProvide_Name(kzFieldText(quotes, QStringLiteral("Quote_Customer")));
        break;
    case qetChannel:
        KzPartnersFace::get().ShowChannelByChannel_Name(kzFieldText(quotes, QStringLiteral("Quote_Customer")));
        break;
    }
}

void TQuoteManagerForm::MenuAddExpenseClick()
{
    if (FDM)
        FDM->AddExpense();
}

void TQuoteManagerForm::MenuViewExpenseClick()
{
    if (FDM)
        FDM->ViewExpense();
}

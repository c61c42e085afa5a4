// The quotation window's menus as data, their state and rights, and the
// commands they run.
#include <QAction>
#include <QMenu>

#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/pipeline/QuoteManager.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

using W = TQuoteManagerForm;

// The five grid commands of a menu, print and export under the shared keys.
QList<KzTabMenuCommand> gridCommands(const char *print, const char *exportName, const char *columns, const char *expand,
                                     const char *collapse)
{
    return kzWindowGridCommands(QStringLiteral("QuoteManagerForm"), print, exportName, columns, expand, collapse,
                                "MainForm_Print", "MainForm_Export");
}

// The commands the window runs, by the name their menu row gives.
const QList<KzTabMenuOperation<W>> &operations()
{
    static const QList<KzTabMenuOperation<W>> rows = {
        {"MenuNewQuote", &W::MenuNewQuoteClick},       {"MenuReNewQuote", &W::MenuReNewQuoteClick},
        {"MenuEditQuote", &W::MenuEditQuoteClick},     {"MenuDeleteQuote", &W::MenuDeleteQuoteClick},
        {"MenuConvertSale", &W::MenuConvertSaleClick}, {"MenuConvertContract", &W::MenuConvertContractClick},
        {"ViewCustomer", &W::ViewCustomerClick},       {"MenuAddExpense", &W::MenuAddExpenseClick},
        {"MenuViewExpense", &W::MenuViewExpenseClick},
    };
    return rows;
}

// The party's caption of each kind, in TQuoteEditType order.
const char *const kPartyKeys[] = {"QuoteManagerForm_ViewCustomer", "QuoteManagerForm_ViewProvide",
                                  "QuoteManagerForm_ViewChannel"};

} // namespace

// ---------------------------------------------------------------- the tables

const QList<KzTabMenuCommand> &TQuoteManagerForm::quoteMenuCommands()
{
    static const QList<KzTabMenuCommand> commands = [] {
        const KzWindowCommandRows row(QStringLiteral("QuoteManagerForm"));
        QList<KzTabMenuCommand> c = {
            row("MenuNewQuote"),
            row("MenuReNewQuote"),
            kzViewCaption(row("MenuEditQuote"), "QuoteManagerForm_MenuViewQuote"),
            row("MenuDeleteQuote"),
            row.separated("MenuReView"),
            row("MenuUnReView"),
            row.separated("MenuConvertSale", "QuoteManagerForm_ConvertSale"),
            row("MenuConvertContract"),
            row.separated("ViewCustomer"),
            row.separated("MenuAddExpense"),
            row("MenuViewExpense"),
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

TQuoteManagerForm::TQuoteManagerForm(QWidget *AOwner)
    : KzDocumentListForm(AOwner, shape(),
                         [this](const QString &name) { return kzTabMenuOperation(this, operations(), name); })
{
}

// ---------------------------------------------------------------- rights and state

void TQuoteManagerForm::ApplyRight()
{
    KzDocumentListForm::ApplyRight();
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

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
using QuoteDM = TQuoteManagerDMForm;

// The five grid commands of a menu, print and export under the shared keys.
QList<KzTabMenuCommand> gridCommands(const char *print, const char *exportName, const char *columns, const char *expand,
                                     const char *collapse)
{
    return kzWindowGridCommands(QStringLiteral("QuoteManagerForm"), print, exportName, columns, expand, collapse,
                                "MainForm_Print", "MainForm_Export");
}

// The command the window runs itself, by the name its menu row gives.
const QList<KzTabMenuOperation<W>> &operations()
{
    // The name must match the ViewCustomer row in quoteMenuCommands(), since the string is the
    // only link between the menu entry and the handler. This command is handled by the window
    // because it opens another module's view of the party; the quotation module's own commands are
    // bound in the constructor's moduleCommands instead. The table is static so that the returned
    // reference stays valid.
    static const QList<KzTabMenuOperation<W>> rows = {{"ViewCustomer", &W::ViewCustomerClick}};
    return rows;
}

// The party's caption of each kind, in TQuoteEditType order.
const char *const kPartyKeys[] = {"QuoteManagerForm_ViewCustomer", "QuoteManagerForm_ViewProvide",
                                  "QuoteManagerForm_ViewChannel"};

} // namespace

// ---------------------------------------------------------------- the tables

const QList<KzTabMenuCommand> &TQuoteManagerForm::quoteMenuCommands()
{
    // Built once, on the first call, by a lambda that is run on the spot; later calls return the
    // same list.
    static const QList<KzTabMenuCommand> commands = [] {
        const KzWindowCommandRows row(QStringLiteral("QuoteManagerForm"));
        // The names are the handles by which everything else finds a command: setEnabled() and
        // Command() in this window, the moduleCommands table, and script steps that look up
        // MenuReView, MenuConvertSale and MenuConvertContract. Renaming a row means changing each
        // of those strings as well, because the compiler can't see the link.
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
        // Appended after the quotation's own commands, so these five come last in the menu.
        c << gridCommands("MenuMainPrint", "MenuMainExport", "SetGrid_Main", "FullExpandQuote", "FullCollapseQuote");
        return c;
    }();
    return commands;
}

const QList<KzTabMenuCommand> &TQuoteManagerForm::lineMenuCommands()
{
    // The lines grid gets nothing but the grid commands. Their names differ from those of the main
    // menu, for example SetGrid_Detail against SetGrid_Main, so a lookup by name can't hit the
    // wrong grid.
    static const QList<KzTabMenuCommand> commands = gridCommands(
        "MenuDetailPrint", "MenuDetailExport", "SetGrid_Detail", "FullExpandQuote_Detail", "FullCollapseQuote_Detail");
    return commands;
}

// ---------------------------------------------------------------- building

TQuoteManagerForm::TQuoteManagerForm(QWidget *AOwner)
    : KzDocumentListWindow(AOwner, shape(), operations(),
                           {.listSource = &QuoteDM::QuoteDataSource,
                            .lineSource = &QuoteDM::Quote_DetailDataSource,
                            .listDataSetCall = &QuoteDM::QuoteDataSet,
                            .partySearch = &QuoteDM::SearchParty,
                            // A quotation's review is a flag only: nothing asked back.
                            .review = &QuoteDM::Review,
                            .unreview = &QuoteDM::UnReview,
                            .moduleCommands = {{"MenuNewQuote", &QuoteDM::NewQuote},
                                               {"MenuReNewQuote", &QuoteDM::ReNewQuote},
                                               {"MenuEditQuote", &QuoteDM::EditQuote},
                                               {"MenuDeleteQuote", &QuoteDM::DeleteQuote},
                                               {"MenuConvertSale", &QuoteDM::ConvertSale},
                                               {"MenuConvertContract", &QuoteDM::AddContract},
                                               {"MenuAddExpense", &QuoteDM::AddExpense},
                                               {"MenuViewExpense", &QuoteDM::ViewExpense}}})
{
}

// ---------------------------------------------------------------- rights and state

void TQuoteManagerForm::ApplyRight()
{
    // The base class applies its rights first, so the MayNew() result set afterwards is the one
    // that stands.
    KzDocumentListForm::ApplyRight();
    setEnabled("MenuNewQuote", TQuoteManagerDMForm::MayNew());
}

// Looks the command up by name and leaves a name without an action alone, so callers need no null
// check of their own.
void TQuoteManagerForm::setEnabled(const char *command, bool enabled)
{
    if (QAction *action = Command(QString::fromLatin1(command)))
        action->setEnabled(enabled);
}

// Brings states and captions into line with the current quotation. With an empty list, reviewed is
// false, so the commands that need a reviewed quotation go grey along with those that need a row.
void TQuoteManagerForm::dxBarPopupMenu1Popup()
{
    const bool rows = hasRows();
    // The rows test comes first so that the field is read only when there is a current row.
    const bool reviewed = rows && kzFieldValue(m_dm->QuoteDataSet(), QStringLiteral("Quote_Review")).toBool();
    // The current quotation's kind decides the captions; without a data module the kind last held
    // by the window stands in.
    const TQuoteEditType kind = m_dm ? m_dm->CurrentKind() : TQuoteEditType(FCurrentQuoteEditType);
    setEnabled("MenuNewQuote", TQuoteManagerDMForm::MayNew());
    // Copying needs both a quotation to copy from and the MayCreate() right, whereas a blank new
    // one above depends on MayNew() alone.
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
    // The kind is used directly as an index, so kPartyKeys needs one entry for each value of
    // TQuoteEditType, in the same order. A value added to the enum without a caption here would
    // read past the array.
    Command(QStringLiteral("ViewCustomer"))->setText(kzUiText(QString::fromLatin1(kPartyKeys[kind])));
    // Converting and withdrawing a review are open to reviewed quotations; deleting is the
    // opposite, needing an unreviewed row and the MayDelete() right.
    setEnabled("MenuConvertSale", reviewed);
    setEnabled("MenuConvertContract", reviewed);
    setEnabled("MenuUnReView", reviewed);
    setEnabled("MenuReView", !reviewed);
    setEnabled("MenuDeleteQuote", rows && !reviewed && TQuoteManagerDMForm::MayDelete());
}

// ---------------------------------------------------------------- commands

void TQuoteManagerForm::ViewCustomerClick()
{
    if (!hasRows())
        return;
    const KzDataSet &quotes = m_dm->QuoteDataSet();
    // Branches on the same CurrentKind() that chose the caption in dxBarPopupMenu1Popup(), so the
    // view opened is the one the menu named.
    switch (m_dm->CurrentKind()) {
    case qetCustomer:
        // A customer is looked up by its ID, passed as a quoted literal; suppliers and channels
        // below are looked up by the name held in Quote_Customer.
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

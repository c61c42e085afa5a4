/*
 * Supplies what turns the shared party module into the supplier's: its names, its list columns,
 * its grouping columns and the table of its detail tabs. The names go to the base class on
 * construction, and shared methods read queries, fields and texts from them; with Kind set to
 * Provide, a short message, for example, takes the supplier branch. There is one module, fetched
 * by name through the client form, so the window and the static methods work on the same lists.
 * Creating and editing a supplier puts the list's row into edit state first, then asks for the
 * dialog, and cancels whatever the dialog left unsaved.
 */
#include "client/partners/ProvideManagerDM.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzTextLengths.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/partners/PartnersDialogs.h"
#include "client/partners/PartyListColumns.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Serves both as the object name and as the key Instance() looks the module up by, so the two
// cannot drift apart.
constexpr char ProvideManagerDMRegistryName[] = "ProvideManagerDMForm";

} // namespace

// Being static, it can be called before the module exists: the constructor passes it to the base
// class, and listColumns uses it without an instance.
const KzPartyNames &TProvideManagerDMForm::PartyNames()
{
    // Set up once, on the first call. The initializers have to keep the declaration order of
    // KzPartyNames, including those nested in Deals. Query names and text keys are plain strings
    // here, so a misspelt one shows up only when it is used, not when compiling. Contact and
    // document entries use Cust_ fields although the party's own key is Provide_ID.
    static const KzPartyNames names{
        .Table = QStringLiteral("Provide"),
        .KeyField = QStringLiteral("Provide_ID"),
        .FieldPrefix = QStringLiteral("Provide_"),
        .CaptionPrefix = QStringLiteral("ProvideManagerForm_"),
        .GroupInfoField = QStringLiteral("Provide_GroupInfo"),
        .MyGroupValue = QStringLiteral("ProvideMyGroup"),
        .MyQueryValue = QStringLiteral("ProvideMyQuery"),
        .SystemQueryValue = QStringLiteral("ProvideSystemQuery"),
        .OwnListQuery = QStringLiteral("ProvideManager_MyQuery"),
        .ScopeListQuery = QStringLiteral("ProvideManager_Main"),
        .SearchListQuery = QStringLiteral("ProvideManager_Search"),
        .LastTimeQuery = QStringLiteral("ProvideManagerDMForm_GetProvide_Lasttime"),
        .LockQueries = {QStringLiteral("ProvideManager_LockStocks"), QStringLiteral("ProvideManager_LockStockbacks"),
                        QStringLiteral("ProvideManager_LockContracts")},
        .ReviewedQuery = QStringLiteral("ProvideManager_ReviewedDocumentCount"),
        .DeleteQuery = QStringLiteral("ProvideManager_DeleteProvide"),
        .DeleteQuestionKey = QStringLiteral("ProvideManagerForm_DeleteProvideQuery"),
        .ReviewedKey = QStringLiteral("ProvideManagerDM_ReviewedDocumentsNoDelete"),
        .LogName = QStringLiteral("provide"),
        .NameField = QStringLiteral("Provide_Name"),
        .Kind = KzPartyKind::Provide,
        .ContactQuery = QStringLiteral("ProvideManager_Contact"),
        .ActiveQuery = QStringLiteral("ProvideManager_Active"),
        .ActiveListQuery = QStringLiteral("ProvideManager_Active_List"),
        .DeleteActiveQuery = QStringLiteral("ProvideManager_DeleteActive"),
        .ContactLog = QStringLiteral("provide_contact"),
        .ActiveLog = QStringLiteral("provide_active"),
        .DocumentLog = QStringLiteral("provide_document"),
        .DeleteContactQuestionKey = QStringLiteral("ProvideManagerForm_DeleteContactQuery"),
        .EmptyContactNameKey = QStringLiteral("ProvideManagerForm_EmptyContactName"),
        .ContactExistedKey = QStringLiteral("ProvideManagerForm_ContactIsExisted"),
        .DeleteDocumentQuestionKey = QStringLiteral("ProvideManagerForm_DeleteDocumentQuestion"),
        .DocumentTable = QStringLiteral("Cust_Document_List"),
        .DocumentKey = QStringLiteral("Cust_Document_List_ID"),
        .DocumentPartyField = QStringLiteral("Cust_ID"),
        .PhoneKindKey = QStringLiteral("IncomingForm_Provide"),
        .Deals = {.QuoteType = 1,
                  .QuoteEditType = qetProvide,
                  .QuoteSearchSource = 1,
                  .QuoteEditLog = QString(),
                  .QuoteDeleteLog = QStringLiteral("provide_quote"),
                  .ContractType = crtProvide,
                  .ContractSType = 1,
                  .ContractLog = QStringLiteral("provide_contract")},
    };
    return names;
}

// The commands are created in this body and not earlier, when the base part is complete, so any
// virtual call made on the way reaches the overrides of this class.
TProvideManagerDMForm::TProvideManagerDMForm(QObject *owner) : TPartyManagerDMForm(PartyNames(), owner)
{
    setObjectName(QString::fromLatin1(ProvideManagerDMRegistryName));
    createCommands();
}

// Needs the client form to exist. The pointer starts as null, so that is what the caller gets if
// the lookup does not fill it. The window's constructor and UpdateProvide_LastTime use the result
// straight away and thus count on getting a module.
TProvideManagerDMForm *TProvideManagerDMForm::Instance()
{
    TProvideManagerDMForm *dm = nullptr;
    DM_ClientForm->GetDataModule(QString::fromLatin1(ProvideManagerDMRegistryName), dm);
    return dm;
}

// Gives 16 columns: seven classifying fields, three for the place and six numbered selections. The
// free text, number and date fields are left out.
QStringList TProvideManagerDMForm::GroupColumns() const
{
    QStringList columns = {QStringLiteral("Provide_Rate"),     QStringLiteral("Provide_Habit"),
                           QStringLiteral("Provide_Type"),     QStringLiteral("Provide_Source"),
                           QStringLiteral("Provide_Trade"),    QStringLiteral("Provide_Region"),
                           QStringLiteral("Provide_Credit"),   QStringLiteral("Provide_Country"),
                           QStringLiteral("Provide_Province"), QStringLiteral("Provide_City")};
    // Runs from 1 to 6 and yields Provide_Select1 to Provide_Select6, the same range as in the
    // edit dialog and in the column rights of the window.
    for (int i = 1; i <= 6; ++i)
        columns << QStringLiteral("Provide_Select%1").arg(i);
    return columns;
}

// Built on the first call and then shared, so callers may keep the reference. The suffixes given
// here have to fit the numbered fields used elsewhere, such as Provide_TextCustom1 or
// Provide_DateCustom3; a differing suffix would name columns the rights table of the window does
// not know.
const QList<KzColumnRow> &TProvideManagerDMForm::listColumns()
{
    static const QList<KzColumnRow> columns = kzPartyListColumns(PartyNames(),
                                                                 {.Custom = QStringLiteral("TextCustom"),
                                                                  .Date = QStringLiteral("DateCustom"),
                                                                  .Number = QStringLiteral("NumberCustom"),
                                                                  .SelectKey = QStringLiteral("BE_Select"),
                                                                  .WithRegion = true});
    return columns;
}

// One row describes one detail tab: its list, the right to read it, its queries, menu and columns.
// Eight rows have a single query and name the parameter that takes the supplier's ID. The open and
// the finished activities and the documents have two queries each and name a load method instead.
// Both activity rows share queries, loader and columns but fill different lists, so a change to
// one usually concerns the other. The contact and the two activity tabs are the only ones not
// marked allReadOnly.
const QList<TProvideManagerDMForm::TabRow> &TProvideManagerDMForm::tabRows()
{
    using DM = TProvideManagerDMForm;
    // The supplier's ID goes into differently named parameters: stock, returns and handovers use
    // this name, contacts and contracts the one below, and quotes, expenses and shares spell out
    // their own. A new row has to take the name its query uses. Both locals matter only in the
    // first call, when the static list is built.
    const QString provideId = QStringLiteral("Provide_ID");
    const QString custId = QStringLiteral("Cust_ID");
    // clang-format off
    static const QList<TabRow> rows = {
        {.name = QStringLiteral("TabDetailContact"), .type = ptsContact,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Contact"), .source = &DM::ContactDataSource,
         .dataSet = &DM::ContactDataSet, .image = 1, .readRight = QStringLiteral("rcProvideContact"),
         .queries = {QStringLiteral("ProvideManager_Contact")}, .keyParam = custId, .menu = QStringLiteral("MenuContact"), .columns = kzPartyTabColumns().Contact},
        {.name = QStringLiteral("TabDetailActive"), .type = ptsActive,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Active"), .source = &DM::ActiveDataSource,
         .dataSet = &DM::ActiveDataSet, .image = 2, .readRight = QStringLiteral("rcProvide"),
         .queries = {QStringLiteral("ProvideManager_Active"), QStringLiteral("ProvideManager_Active_List")},
         .load = &DM::LoadActivities, .menu = QStringLiteral("MenuActive"), .columns = kzPartyTabColumns().Active},
        {.name = QStringLiteral("TabDetailStock"), .type = ptsStock,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Stock"), .source = &DM::StockDataSource,
         .dataSet = &DM::StockDataSet, .image = 8, .readRight = QStringLiteral("rcProvideStock"), .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManager_Stock")}, .keyParam = provideId, .menu = QStringLiteral("MenuStock"), .columns = kzPartyTabColumns().Stock},
        {.name = QStringLiteral("TabDetailStockback"), .type = ptsStockback,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Stockback"), .source = &DM::StockbackDataSource,
         .dataSet = &DM::StockbackDataSet, .image = 11, .readRight = QStringLiteral("rcProvideStockback"),
         .allReadOnly = true, .queries = {QStringLiteral("ProvideManager_Stockback")}, .keyParam = provideId,
         .menu = QStringLiteral("MenuStockback"), .columns = kzPartyTabColumns().Stockback},
        {.name = QStringLiteral("TabDetailQuote"), .type = ptsQuote,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Quote"), .source = &DM::QuoteDataSource,
         .dataSet = &DM::QuoteDataSet, .image = 7, .readRight = QStringLiteral("rcProvideQuote"), .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManager_Quote")}, .keyParam = QStringLiteral("Quote_CustID"),
         .menu = QStringLiteral("MenuQuote"), .columns = kzPartyTabColumns().ProvideQuote},
        {.name = QStringLiteral("TabDetailExpense"), .type = ptsExpense,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Expense"), .source = &DM::ExpenseDataSource,
         .dataSet = &DM::ExpenseDataSet, .image = 6, .readRight = QStringLiteral("rcProvideExpense"), .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManager_Expense")}, .keyParam = QStringLiteral("Expense.Cust_ID"),
         .menu = QStringLiteral("MenuExpense"), .columns = kzPartyTabColumns().Expense},
        {.name = QStringLiteral("TabDetailContract"), .type = ptsContract,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Contract"), .source = &DM::ContractDataSource,
         .dataSet = &DM::ContractDataSet, .image = 4, .readRight = QStringLiteral("rcProvideContract"),
         .allReadOnly = true, .queries = {QStringLiteral("ProvideManager_Contract")}, .keyParam = custId,
         .menu = QStringLiteral("MenuContract"), .columns = kzPartyTabColumns().ProvideContract},
        {.name = QStringLiteral("TabDetailDocument"), .type = ptsDocument,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Document"), .source = &DM::DocumentDataSource,
         .dataSet = &DM::DocumentDataSet, .image = 5, .readRight = QStringLiteral("rcProvideDocument"),
         .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManager_Document"), QStringLiteral("ProvideManager_Document_1")},
         .load = &DM::LoadDocuments, .menu = QStringLiteral("MenuDocument"), .columns = kzPartyTabColumns().Document},
        {.name = QStringLiteral("TabDetailActived"), .type = ptsActived,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Actived"), .source = &DM::ActivedDataSource,
         .dataSet = &DM::ActivedDataSet, .image = 3, .readRight = QStringLiteral("rcProvide"),
         .queries = {QStringLiteral("ProvideManager_Active"), QStringLiteral("ProvideManager_Active_List")},
         .load = &DM::LoadActivities, .menu = QStringLiteral("MenuActived"), .columns = kzPartyTabColumns().Active},
        {.name = QStringLiteral("TabDetailShare"), .type = ptsShare,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Share"), .source = &DM::ShareDataSource,
         .dataSet = &DM::ShareDataSet, .image = 9, .readRight = QStringLiteral("rcProvide"), .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManagerDM_GetShareList")},
         .keyParam = QStringLiteral("Provide_UserList.Provide_ID"), .menu = QStringLiteral("MenuShare"), .columns = kzPartyTabColumns().Share},
        {.name = QStringLiteral("TabDetailMove"), .type = ptsMove,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Move"), .source = &DM::MoveDataSource,
         .dataSet = &DM::MoveDataSet, .image = 10, .readRight = QStringLiteral("rcProvide"), .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManagerDM_GetMoveList")}, .keyParam = provideId,
         .menu = QStringLiteral("MenuMove"), .columns = kzPartyTabColumns().ProvideMove},
    };
    // clang-format on
    return rows;
}

// Finds the tab's row by type and loads it for the given supplier. A type without a row loads
// nothing and reports no error. The row pointer stays valid because the list behind tabRows() is
// static and never changes.
void TProvideManagerDMForm::LoadTab(TProvideTabSheetType type, const QString &Provide_ID)
{
    if (const TabRow *row = kzDetailTabRowOf(tabRows(), type))
        kzLoadDetailTab(*this, *row, Provide_ID);
}

// Static, so code holding only a supplier ID can call it; the shared module is fetched for the
// work.
void TProvideManagerDMForm::UpdateProvide_LastTime(const QString &AProvide_ID)
{
    Instance()->UpdatePartyLastTime(AProvide_ID);
}

// The request refers to the list itself, so the dialog works directly on the current row.
// NewProvide and EditProvide look at the edit state right after this call, which means it must not
// return before the dialog is finished.
void TProvideManagerDMForm::showEditor()
{
    KzProvideEditing editing{ProvideDataSet};
    kzModuleDialogs().ask(editing);
}

// Appends a row, fills in what the user need not type, and leaves saving to the dialog. If the
// dialog ends without saving, the appended row is dropped again and the list is as before.
void TProvideManagerDMForm::NewProvide()
{
    const QString id = NewGUIDText();
    ProvideDataSet.Append();
    // The key is made on the client, so the row already has its ID while the dialog is open and
    // before anything is saved.
    ProvideDataSet.FieldByName(QStringLiteral("Provide_ID")).setValue(id);
    StampNewOwner();
    // Only a starting value: the registration time is one of the date fields on the dialog's base
    // page.
    ProvideDataSet.FieldByName(QStringLiteral("Provide_RegTime")).setValue(DM_ClientForm->GetDate());
    showEditor();
    // A saved row is no longer in edit state and is left alone; only one still pending is
    // cancelled.
    if (kzEditing(ProvideDataSet))
        ProvideDataSet.Cancel();
}

// Does nothing on a closed or empty list, so the command may also be triggered by a route that
// does not look at its enabled state.
void TProvideManagerDMForm::EditProvide()
{
    if (!kzHasRows(ProvideDataSet))
        return;
    // The dialog expects a row that is already being edited, so the edit state has to be set
    // before it opens.
    ProvideDataSet.Edit();
    showEditor();
    // Takes back changes the dialog left unsaved, so the list shows the stored values again and no
    // pending edit gets in the way of the next command.
    if (kzEditing(ProvideDataSet))
        ProvideDataSet.Cancel();
}

// ------------------------------------------------- purchase orders, returns

/*
 * Gives the shared party module what is particular to channels: its table and query names, the
 * list's columns, the detail tabs, the regions and the steps for a new or edited channel. Much of
 * it is tables that are built once and then read by the base class, the window and the menus.
 * Loading a tab means finding its row in tabRows() and handing that row to the common loader.
 * Creating and editing share one pattern: put the row into edit mode, ask for the editor dialog,
 * then cancel whatever the dialog left unsaved.
 */
#include "client/partners/ChannelManagerDM.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/partners/PartnersDialogs.h"
#include "client/partners/PartyListColumns.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Serves both as the module's object name and as the name Instance() looks it up by, so one
// constant keeps the two alike.
constexpr char RegistryName[] = "ChannelManagerDMForm";

} // namespace

// Static, because the constructor passes it to the base class before the object exists, and
// listColumns() needs it without a module. Built at the first call and shared from then on.
const KzPartyNames &TChannelManagerDMForm::PartyNames()
{
    static const KzPartyNames names{
        .Table = QStringLiteral("Channel"),
        .KeyField = QStringLiteral("Channel_ID"),
        .FieldPrefix = QStringLiteral("Channel_"),
        .CaptionPrefix = QStringLiteral("ChannelManagerForm_"),
        .GroupInfoField = QStringLiteral("Channel_GroupInfo"),
        .MyGroupValue = QStringLiteral("ChannelMyGroup"),
        .MyQueryValue = QStringLiteral("ChannelMyQuery"),
        .SystemQueryValue = QStringLiteral("ChannelSystemQuery"),
        .OwnListQuery = QStringLiteral("ChannelManagerDMForm_MyQuery"),
        .ScopeListQuery = QStringLiteral("ChannelManagerDMForm_Main"),
        .SearchListQuery = QStringLiteral("ChannelManagerDMForm_Search"),
        .LastTimeQuery = QStringLiteral("ChannelManagerDM_GetChannel_Lasttime"),
        .LockQueries = {QStringLiteral("ChannelManager_LockSale_Orders"),
                        QStringLiteral("ChannelManager_LockSaleback_Orders"),
                        QStringLiteral("ChannelManager_LockContracts")},
        .ReviewedQuery = QStringLiteral("ChannelManager_ReviewedDocumentCount"),
        .DeleteQuery = QStringLiteral("ChannelManager_DeleteChannel"),
        .DeleteQuestionKey = QStringLiteral("ChannelManagerForm_DeleteChannelQuery"),
        .ReviewedKey = QStringLiteral("ChannelManagerDM_ReviewedDocumentsNoDelete"),
        .LogName = QStringLiteral("Channel"),
        .NameField = QStringLiteral("Channel_Name"),
        .Kind = KzPartyKind::Channel,
        // Contacts and activities are kept as a supplier's are: by the
        // party's key in Cust_ID.
        .ContactQuery = QStringLiteral("ProvideManager_Contact"),
        .ActiveQuery = QStringLiteral("ProvideManager_Active"),
        .ActiveListQuery = QStringLiteral("ProvideManager_Active_List"),
        .DeleteActiveQuery = QStringLiteral("ProvideManager_DeleteActive"),
        .ContactLog = QStringLiteral("channel_contact"),
        .ActiveLog = QStringLiteral("channel_active"),
        .DocumentLog = QStringLiteral("channel_document"),
        .DeleteContactQuestionKey = QStringLiteral("ChannelManagerForm_DeleteContactQuery"),
        .EmptyContactNameKey = QStringLiteral("ProvideManagerForm_EmptyContactName"),
        .ContactExistedKey = QStringLiteral("ProvideManagerForm_ContactIsExisted"),
        .DeleteDocumentQuestionKey = QStringLiteral("ChannelManagerForm_DeleteDocumentQuestion"),
        .DocumentTable = QStringLiteral("Channel_DocumentList"),
        .DocumentKey = QStringLiteral("Channel_DocumentList_ID"),
        .DocumentPartyField = QStringLiteral("Channel_ID"),
        .PhoneKindKey = QStringLiteral("IncomingForm_Channel"),
        .Deals = {.QuoteType = 2,
                  .QuoteEditType = qetChannel,
                  .QuoteSearchSource = 2,
                  .QuoteEditLog = QStringLiteral("channel_quote"),
                  .QuoteDeleteLog = QString(),
                  .ContractType = crtChannel,
                  .ContractSType = 2,
                  .ContractLog = QStringLiteral("channel_contract")},
    };
    return names;
}

TChannelManagerDMForm::TChannelManagerDMForm(QObject *owner) : TPartyManagerDMForm(PartyNames(), owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    createCommands();
    PickCustomer = [] {
        // SelectCustomer() reports its choice by writing into two fields, so a scratch data set
        // with one appended row stands in for a real list. Only the key is handed on, copied out
        // before the scratch set goes; an empty string means that no customer was picked.
        KzDataSet chosen;
        chosen.CreateDataSet({{QStringLiteral("Cust_ID"), KzFieldType::String, 36},
                              {QStringLiteral("Cust_Name"), KzFieldType::String, 200}});
        chosen.Append();
        const bool picked = KzCustomersFace::get().SelectCustomer(&chosen.FieldByName(QStringLiteral("Cust_ID")),
                                                                  &chosen.FieldByName(QStringLiteral("Cust_Name")));
        return picked ? kzFieldText(chosen, QStringLiteral("Cust_ID")) : QString();
    };
}

TChannelManagerDMForm *TChannelManagerDMForm::Instance()
{
    // Starts as null, so null comes back if the lookup leaves it alone.
    TChannelManagerDMForm *dm = nullptr;
    DM_ClientForm->GetDataModule(QString::fromLatin1(RegistryName), dm);
    return dm;
}

void TChannelManagerDMForm::InitData()
{
    TPartyManagerDMForm::InitData();
    // The regions are fetched in one read without conditions and kept. The window's tree takes its
    // levels and sub-region counts from this copy instead of querying for each node it opens.
    RegionDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDM_GetRegionList"), {}, {}));
}

void TChannelManagerDMForm::GetChannelListByRegion(const QString &regionId)
{
    // Filters on the region's key in Channel_RegionID, not on the name shown in the Channel_Region
    // column, so the list does not depend on what a region is called.
    GetPartyList(KzPartyListKind::SystemQuery, {QStringLiteral("Channel_RegionID")}, {regionId});
}

// Channel_Region has to stay among these names: the window recognises its region branch by that
// column name, and the region commands look for the branch under it. The loop adds Channel_Select1
// to Channel_Select6, which makes 16 columns with the ten above.
QStringList TChannelManagerDMForm::GroupColumns() const
{
    QStringList columns = {QStringLiteral("Channel_Rate"),     QStringLiteral("Channel_Habit"),
                           QStringLiteral("Channel_Type"),     QStringLiteral("Channel_Source"),
                           QStringLiteral("Channel_Trade"),    QStringLiteral("Channel_Region"),
                           QStringLiteral("Channel_Credit"),   QStringLiteral("Channel_Country"),
                           QStringLiteral("Channel_Province"), QStringLiteral("Channel_City")};
    for (int i = 1; i <= 6; ++i)
        columns << QStringLiteral("Channel_Select%1").arg(i);
    return columns;
}

const QList<KzColumnRow> &TChannelManagerDMForm::listColumns()
{
    // The lambda is run on the spot to fill the static list, so the work is done once and callers
    // get a reference to the same list each time.
    static const QList<KzColumnRow> columns = [] {
        // The select columns carry the customers' keys, as the channel window
        // always had them; the region's name comes last, read-only (a move
        // files a channel under a region).
        QList<KzColumnRow> c = kzPartyListColumns(PartyNames(),
                                                  {.Custom = QStringLiteral("TextChannel"),
                                                   .Date = QStringLiteral("DateChannel"),
                                                   .Number = QStringLiteral("NumberChannel"),
                                                   .SelectKey = QStringLiteral("BE_Cust_Select")});
        // Added after the common party columns, as it is particular to channels; its position in
        // the list is what puts it last.
        c << kzPartyTabColumn("Channel_Region", "ChannelManagerForm_Channel_Region", 100);
        return c;
    }();
    return columns;
}

// One row for each detail tab, tying its type to its data set, queries, key parameter, read right,
// menu and columns. LoadTab() and the window's tabs work from these rows, so a new tab starts
// here.
const QList<TChannelManagerDMForm::TabRow> &TChannelManagerDMForm::tabRows()
{
    using DM = TChannelManagerDMForm;
    // The queries do not agree on what the channel's key is called: some take it as Channel_ID,
    // others as Cust_ID, and quotes, consignments and shares have names of their own. The name in
    // a row must be the one its query expects.
    const QString channelId = QStringLiteral("Channel_ID");
    const QString custId = QStringLiteral("Cust_ID");
    // Fills in what the rows have in common; a tab that differs is patched by hand before it is
    // added. The caption key comes from the stem, so "Sale" gives
    // ChannelManagerForm_TabDetail_Sale.
    const auto tab = [](const char *name, TChannelTabSheetType type, const char *stem, KzDataSource *DM::*source,
                        KzDataSet DM::*dataSet, int image, const char *right, QStringList queries,
                        const QString &keyParam, const char *menu, const QList<KzColumnRow> &columns) {
        TabRow row;
        row.name = QString::fromLatin1(name);
        row.type = type;
        row.captionKey = QStringLiteral("ChannelManagerForm_TabDetail_") + QString::fromLatin1(stem);
        row.source = source;
        row.dataSet = dataSet;
        row.image = image;
        row.readRight = QString::fromLatin1(right);
        row.allReadOnly = true;
        // The list came in by value, so it can be moved into the row without touching the caller's
        // copy.
        row.queries = std::move(queries);
        row.keyParam = keyParam;
        row.menu = QString::fromLatin1(menu);
        row.columns = columns;
        return row;
    };
    // clang-format off
    static const QList<TabRow> rows = [&] {
        // Runs at the first call only. It may therefore use the helper and the key names by
        // reference: the rows keep their own copies of the strings.
        QList<TabRow> r;
        r << tab("TabDetailContact", ctsContact, "Contact", &DM::ContactDataSource, &DM::ContactDataSet, 1,
                 "rcChannelContact", {QStringLiteral("ProvideManager_Contact")}, custId, "MenuContact", kzPartyTabColumns().Contact);
        // Kept in a variable because the tab of done activities below takes its queries from it.
        // The row is copied into the list, so a change to it after that line would not reach the
        // tab.
        TabRow active = tab("TabDetailActive", ctsActive, "Active", &DM::ActiveDataSource, &DM::ActiveDataSet, 2,
                            "rcChannelActive", {QStringLiteral("ProvideManager_Active"),
                                                QStringLiteral("ProvideManager_Active_List")}, QString(), "MenuActive",
                            kzPartyTabColumns().Active);
        // Two queries and no key parameter do not fit the plain way of loading one query by the
        // channel's key, so this tab has its own loader; the documents tab does the same.
        active.load = &DM::LoadActivities;
        r << active;
        r << tab("TabDetailCustomer", ctsCustomer, "Customer", &DM::CustomerDataSource, &DM::CustomerDataSet, 4,
                 "rcChannelCustomer", {QStringLiteral("ChannelManagerDM_GetCustomerList")}, channelId, "MenuCustomer",
                 kzPartyTabColumns().Customer);
        r << tab("TabDetailSale", ctsSale, "Sale", &DM::SaleDataSource, &DM::SaleDataSet, 7, "rcChannelSale",
                 {QStringLiteral("ChannelManagerDM_GetSaleList")}, custId, "MenuSale", kzPartyTabColumns().Sale);
        r << tab("TabDetailSaleback", ctsSaleback, "Saleback", &DM::SalebackDataSource, &DM::SalebackDataSet, 8,
                 "rcChannelSaleback", {QStringLiteral("ChannelManagerDM_GetSaleback")}, custId, "MenuSaleback",
                 kzPartyTabColumns().Saleback);
        r << tab("TabDetailQuote", ctsQuote, "Quote", &DM::QuoteDataSource, &DM::QuoteDataSet, 9, "rcChannelQuote",
                 {QStringLiteral("ChannelManagerDM_GetQuoteList")}, QStringLiteral("Quote_CustID"), "MenuQuote",
                 kzPartyTabColumns().ChannelQuote);
        r << tab("TabDetailContract", ctsContract, "Contract", &DM::ContractDataSource, &DM::ContractDataSet, 10,
                 "rcContract", {QStringLiteral("ChannelManagerDM_GetContractList")}, custId, "MenuContract",
                 kzPartyTabColumns().ChannelContract);
        TabRow consignment = tab("TabDetailConsignment", ctsConsignment, "Consignment", &DM::ConsignmentDataSource,
                 &DM::ConsignmentDataSet, 11, "rcExpressage",
                 {QStringLiteral("ChannelManagerDM_GetConsignmentList")}, QStringLiteral("Consignment_Cust_ID"),
                 "MenuConsignment", kzPartyTabColumns().Consignment);
        // The read right of this tab is looked up as a system right, unlike the rows that leave
        // the kind at its default.
        consignment.readKind = rtSystem;
        r << consignment;
        r << tab("TabDetailMarketActive", ctsMarketActive, "MarketActive", &DM::MarketActiveDataSource,
                 &DM::MarketActiveDataSet, 5, "rcChannelMarket",
                 {QStringLiteral("ChannelManagerDM_GetMarketActiveList")}, channelId, "MenuMarketActive",
                 kzPartyTabColumns().Market);
        TabRow document = tab("TabDetailDocument", ctsDocument, "Document", &DM::DocumentDataSource,
                              &DM::DocumentDataSet, 6, "rcChannelDocument",
                              {QStringLiteral("ChannelManagerDM_GetDocumentList"),
                               QStringLiteral("ChannelManagerDM_GetDocumentList_1")}, QString(), "MenuDocument",
                              kzPartyTabColumns().Document);
        document.load = &DM::LoadDocuments;
        r << document;
        // Also the row LoadTab() falls back on, so it must not be removed without changing that
        // method. Its key parameter is qualified with the table's name.
        r << tab("TabDetailShare", ctsShare, "Share", &DM::ShareDataSource, &DM::ShareDataSet, 12, "rcChannelShareList",
                 {QStringLiteral("ChannelManagerDM_GetShareList")}, QStringLiteral("Channel_UserList.Channel_ID"),
                 "MenuShare", kzPartyTabColumns().Share);
        // Shares the queries, loader and columns of the activities tab and differs in its type,
        // data set, right and menu.
        TabRow actived = tab("TabDetailActived", ctsActived, "Actived", &DM::ActivedDataSource, &DM::ActivedDataSet,
                             3, "rcChannelActived", active.queries, QString(), "MenuActived", kzPartyTabColumns().Active);
        actived.load = &DM::LoadActivities;
        r << actived;
        r << tab("TabDetailMove", ctsMove, "Move", &DM::MoveDataSource, &DM::MoveDataSet, 13, "rcChannelMoveList",
                 {QStringLiteral("ChannelManagerDM_GetMoveList")}, channelId, "MenuMove", kzPartyTabColumns().ChannelMove);
        return r;
    }();
    // clang-format on
    return rows;
}

void TChannelManagerDMForm::LoadTab(TChannelTabSheetType type, const QString &Channel_ID)
{
    // A tab of no row of its own loads the share list.
    const TabRow *row = kzDetailTabRowOf(tabRows(), type);
    if (!row)
        row = kzDetailTabRowOf(tabRows(), ctsShare);
    // The row is used without a null test. That holds as long as tabRows() contains the share row,
    // since the fallback above then finds one for any type.
    kzLoadDetailTab(*this, *row, Channel_ID);
}

// Static and routed through Instance(), so callers need only the channel's key and no pointer to
// the module.
void TChannelManagerDMForm::UpdateChannel_LastTime(const QString &AChannel_ID)
{
    Instance()->UpdatePartyLastTime(AChannel_ID);
}

void TChannelManagerDMForm::NewChannel()
{
    // A new channel goes where the user stands in the tree.
    if (NodeSelected && !NodeSelected())
        return;
    ChannelDataSet.CheckBrowseMode();
    ChannelDataSet.Append();
    // The key is set before the editor opens, so the row already has its identity when the dialog
    // comes to save it. The owner and the registration date are filled in here too and show in the
    // dialog as defaults.
    ChannelDataSet.FieldByName(QStringLiteral("Channel_ID")).setValue(NewGUIDText());
    StampNewOwner();
    ChannelDataSet.FieldByName(QStringLiteral("Channel_RegTime")).setValue(DM_ClientForm->GetDate());
    showEditor();
    // A saved row has left edit mode by now. If it is still being edited, the dialog closed
    // without saving, and Cancel() takes the appended row out again.
    if (kzEditing(ChannelDataSet))
        ChannelDataSet.Cancel();
}

// Passes the data set along in a request object and lets the registered dialogs answer it, so the
// module does not have to include the form. The dialog works on the current row, which the caller
// must already have put into edit mode.
void TChannelManagerDMForm::showEditor()
{
    KzChannelEditing editing{ChannelDataSet};
    kzModuleDialogs().ask(editing);
}

void TChannelManagerDMForm::EditChannel()
{
    if (!kzHasRows(ChannelDataSet))
        return;
    // Edit() comes before the dialog, which expects a row that is being edited. An empty list is
    // turned away above because there is no row to open. As with a new channel, a row still in
    // edit mode afterwards was not saved and gets its old values back.
    ChannelDataSet.Edit();
    showEditor();
    if (kzEditing(ChannelDataSet))
        ChannelDataSet.Cancel();
}

// The tab menus of the supplier and the channel window as the user meets
// them: per menu its dataset, the review flag it reads, its commands with
// their captions and separators, the rules that enable them and what a
// double click runs. The two windows build their shared menus from one
// piece; these tables hold each window's menus as they were.
#include "PartnersFixture.h"

#include "client/partners/ChannelManagerDM.h"

namespace {

// Turns a set of condition bits into text, for example Rows and NotReviewed into
// "Rows|NotReviewed". No bits give an empty text.
QString menuConditions(unsigned bits)
{
    // The order of this table, not the way a rule was written, sets the order of the names in the
    // text. Two names are shorter than their constants: CustomerRows prints as List and
    // RecordedCall as Called. A new condition needs an entry here to appear in the compared lines.
    static const std::pair<unsigned, const char *> names[] = {
        {KzMenuState::Open, "Open"},           {KzMenuState::Rows, "Rows"},
        {KzMenuState::CustomerRows, "List"},   {KzMenuState::NotReviewed, "NotReviewed"},
        {KzMenuState::Reviewed, "Reviewed"},   {KzMenuState::NotInserting, "NotInserting"},
        {KzMenuState::RecordedCall, "Called"},
    };
    QStringList parts;
    // Tests each known bit on its own, so any combination can be printed without being listed.
    for (const auto &[bit, name] : names)
        if (bits & bit)
            parts << QString::fromLatin1(name);
    return parts.join(QLatin1Char('|'));
}

// Writes each rule as commands, "=", conditions and then one "+class:kind:operation" per right,
// with a blank between rules. A rule deleting supplier returns reads
// "DeleteStockback=Rows|NotReviewed+rcProvideStockback:e:delete"; a rule without rights ends after
// its conditions.
QString menuRules(const QList<KzMenuStateEntry> &rules)
{
    // Indexed directly by need.kind, so the letters must stand in the order of that enumeration's
    // values. A value inserted there shifts the letters unless it is added here at the same place.
    static const char *kinds[] = {"e", "r", "s"};
    // The same holds for need.oper: its numeric value picks the word, so the four words have to
    // keep the order of the enumeration.
    static const char *opers[] = {"insert", "edit", "delete", "read"};
    QStringList out;
    for (const KzMenuStateEntry &rule : rules) {
        QString line = rule.commands.join(QLatin1Char(',')) + QLatin1Char('=') + menuConditions(rule.conditions);
        // A rule can ask for several rights. Each is appended with its own "+", in the order the
        // rule lists them, so that order is compared too.
        for (const KzRightNeed &need : rule.rights)
            line +=
                QStringLiteral("+%1:%2:%3")
                    .arg(need.rightClass, QString::fromLatin1(kinds[need.kind]), QString::fromLatin1(opers[need.oper]));
        out << line;
    }
    // Rules are kept in their stored order and not sorted, so a changed order of rules shows up as
    // a difference.
    return out.join(QLatin1Char(' '));
}

// One line per menu: name, dataset, review flag; the commands (a "|" before
// one a separator precedes, its caption key, a view caption after "/", a
// twin's target after ">"); then the set rules, "rights" when the window's
// rights apply, the narrowing rules and the double click.
template <typename DM>
QStringList menuLines(DM &dm, const QList<std::pair<const char *, KzDataSet *>> &dataSets)
{
    // Follows the order of the module's menu table, so the lines below must list the menus in that
    // same order.
    QStringList lines;
    for (const KzTabMenuRow<DM> &row : DM::menuRows()) {
        // Stays "?" when the row's dataset is none of those passed in. The line then differs from
        // its expected text, which points to a wrong dataset or to one that the caller's list
        // lacks.
        QString dataSet = QStringLiteral("?");
        // The row holds a pointer to member. It is bound to dm and compared by address with the
        // given datasets, so it is the identity of the object that decides and not its contents.
        for (const auto &[name, rows] : dataSets)
            if (&(dm.*row.dataSet) == rows)
                dataSet = QString::fromLatin1(name);
        QStringList commands;
        for (const KzTabMenuCommand &c : row.commands) {
            // The bar marks a separator before the command, so "|ToStock" means that a line is
            // drawn above ToStock.
            QString text = (c.separatorBefore ? QStringLiteral("|") : QString()) + c.name;
            // Captions are printed for these three kinds of command; others, such as PrintStock or
            // ExportStock, appear by name alone. EditExpense of the supplier window shows a second
            // caption after the slash:
            // "EditExpense(ProvideManagerForm_EditExpense/ProvideManagerForm_ViewExpense)".
            if (c.run == KzTabCommandRun::DataModule || c.run == KzTabCommandRun::Twin
                || c.run == KzTabCommandRun::Window)
                text += QLatin1Char('(') + c.captionKey
                    + (c.viewCaptionKey.isEmpty() ? QString() : QLatin1Char('/') + c.viewCaptionKey)
                    + (c.target.isEmpty() ? QString() : QLatin1Char('>') + c.target) + QLatin1Char(')');
            commands << text;
        }
        // The nine values go in through a single arg call, so a percent sign inside one of them is
        // not taken for a placeholder. A menu without rules or double click, such as MenuShare,
        // ends in ";  ;  ;"; trimmed removes the blank that the empty last part would leave. A
        // double click that passes over the state rule would add " (no rule)", which neither table
        // below contains.
        lines << QStringLiteral("%1 %2 [%3] %4 ; %5 ;%6 %7 ; %8%9")
                     .arg(row.name, dataSet, row.reviewField, commands.join(QLatin1Char(' ')), menuRules(row.setRules),
                          row.applyRight ? QStringLiteral(" rights ;") : QString(), menuRules(row.narrowRules),
                          row.doubleClick, row.doubleClickRunsStateRule ? QString() : QStringLiteral(" (no rule)"))
                     .trimmed();
    }
    return lines;
}

// The eight datasets both data modules have under the same member names, which is why one template
// serves both. Each caller adds those its module has beyond these. The list holds addresses inside
// dm and is valid just as long as dm exists.
template <typename DM>
QList<std::pair<const char *, KzDataSet *>> partyDataSets(DM &dm)
{
    // The text is what appears as the second word of a menu line, so changing one here means
    // changing the tables in both windows.
    return {{"Contact", &dm.ContactDataSet},   {"Active", &dm.ActiveDataSet}, {"Actived", &dm.ActivedDataSet},
            {"Document", &dm.DocumentDataSet}, {"Quote", &dm.QuoteDataSet},   {"Contract", &dm.ContractDataSet},
            {"Share", &dm.ShareDataSet},       {"Move", &dm.MoveDataSet}};
}

// clang-format off
const char kProvideMenus[] = R"(
MenuContact Contact [] NewContact(ProvideManagerForm_NewContact) EditContact(ProvideManagerForm_EditContact) DeleteContact(ProvideManagerForm_DeleteContact) |Contact_ToPhone(ProvideManagerForm_Contact_ToPhone) |Contact_QQ(ProvideManagerForm_Contact_QQ) Contact_MSN(ProvideManagerForm_Contact_MSN) |SendNote_1(ProvideManagerForm_SendNote) SendMail_1(ProvideManagerForm_SendMail) |SearchMail_1(ProvideManagerForm_SearchMail) |AddSchedulerEvent_1(ProvideManagerForm_AddSchedulerEvent) AddSchedulerEvent_2(ProvideManagerForm_AddRemind) |PrintContact ExportContact |SetGridContact FullExpandContact FullCollapseContact ;  ; rights ; EditContact,DeleteContact,Contact_ToPhone,Contact_QQ,Contact_MSN,SendMail_1,SearchMail_1=Rows SendNote_1=Rows+rcNoteSend:s:read SendMail_1,SearchMail_1=Rows+rcMail:s:read ; EditContact
MenuActive Active [] NewActive(ProvideManagerForm_NewActive) EditActive(ProvideManagerForm_EditActive) DeleteActive(ProvideManagerForm_DeleteActive) ActiveDone(ProvideManagerForm_ActiveDone) |RecordPlay(IncomingForm_PlayRecord) RecordStop(IncomingForm_StopRecord) RecordSave(IncomingForm_SaveRecord) |PrintActive ExportActive |SetGridActive FullExpandActive FullCollapseActive ;  ; rights ; EditActive,DeleteActive,ActiveDone,RecordPlay,RecordStop,RecordSave=Rows ; EditActive
MenuActived Actived [] EditActived(ProvideManagerForm_EditActived) DeleteActived(ProvideManagerForm_DeleteActived) |RecordPlay_1(IncomingForm_PlayRecord) RecordStop_1(IncomingForm_StopRecord) RecordSave_1(IncomingForm_SaveRecord) |PrintActived ExportActived |SetGridActived FullExpandActived FullCollapseActived ;  ; rights ; EditActived,DeleteActived,RecordPlay_1,RecordStop_1,RecordSave_1=Rows ; EditActived
MenuStock Stock [Stock_Review] NewStock(ProvideManagerForm_NewStock) EditStock(ProvideManagerForm_EditStock) DeleteStock(ProvideManagerForm_DeleteStock) |ToStock(MainForm_NavigationStock) |PrintStock ExportStock |SetGridStock FullExpandStock FullCollapseStock ;  ; rights ; EditStock,DeleteStock=Rows ToStock=Rows+rcStock:s:read DeleteStock=NotReviewed ; EditStock
MenuStockback Stockback [Stockback_Review] NewStockback(ProvideManagerForm_NewStockback) EditStockback(ProvideManagerForm_EditStockback) DeleteStockback(ProvideManagerForm_DeleteStockback) |ToStockback(MainForm_NavigationStockback) |PrintStockback ExportStockback |SetGridStockback FullExpandStockback FullCollapseStockback ; NewStockback=Open+rcProvideStockback:e:insert EditStockback=Rows+rcProvideStockback:e:edit DeleteStockback=Rows|NotReviewed+rcProvideStockback:e:delete ToStockback=Rows+rcStockback:s:read ;  ; EditStockback
MenuQuote Quote [Quote_Review] NewQuote(ProvideManagerForm_NewQuote) EditQuote(ProvideManagerForm_EditQuote) DeleteQuote(ProvideManagerForm_DeleteQuote) |ConvertToQuote(ProvideManagerForm_ConvertToQuote) |ToQuote(MainForm_NavigationQuote) |PrintQuote ExportQuote |SetGridQuote FullExpandQuote FullCollapseQuote ;  ; rights ; EditQuote=Rows DeleteQuote=Rows|NotReviewed ConvertToQuote=Rows|Reviewed+rcProvideStock:e:insert ToQuote=Rows+rcQuote:s:read ; EditQuote
MenuExpense Expense [Expense_Reviewed] NewExpense(ProvideManagerForm_NewExpense) EditExpense(ProvideManagerForm_EditExpense/ProvideManagerForm_ViewExpense) DeleteExpense(ProvideManagerForm_DeleteExpense) |PrintExpense ExportExpense |SetGridExpense FullExpandExpense FullCollapseExpense ;  ; rights ; EditExpense,DeleteExpense=Rows ; EditExpense
MenuContract Contract [] NewContract(ProvideManagerForm_NewContract) EditContract(ProvideManagerForm_EditContract) DeleteContract(ProvideManagerForm_DeleteContract) |ToContract(MainForm_NavigationContractManager) |PrintContract ExportContract |SetGridContract FullExpandContract FullCollapseContract ;  ; rights ; EditContract,DeleteContract=Rows ToContract=Rows+rcContract:e:read ; EditContract
MenuDocument Document [] NewDocument(ProvideManagerForm_NewDocument) EditDocument(ProvideManagerForm_ViewDocument) DeleteDocument(ProvideManagerForm_DeleteDocument) |PrintDocument ExportDocument |SetGridDocument FullExpandDocument FullCollapseDocument ;  ; rights ; EditDocument,DeleteDocument=Rows ; EditDocument
MenuShare Share [] |PrintShare ExportShare |SetGridShare FullExpandShare FullCollapseShare ;  ;  ;
MenuMove Move [] |PrintMove ExportMove |SetGridMove FullExpandMove FullCollapseMove ;  ;  ;
)";

// One menu per line, unbroken, with its blanks as menuLines writes them, the double blanks for
// empty parts included. The shared menus are not equal to the supplier's: the contract menu here
// reads Contract_Reviewed and deletes under Rows|NotReviewed, while the supplier's has no review
// flag and asks for Rows alone. Some command names differ as well, such as DoneActive here and
// ActiveDone there.
const char kChannelMenus[] = R"(
MenuContact Contact [] NewContact(ChannelManagerForm_NewContact) EditContact(ChannelManagerForm_EditContact) DeleteContact(ChannelManagerForm_DeleteContact) |ToPhone(ChannelManagerForm_ToPhone) |Contact_QQ(ChannelManagerForm_ContactQQ) Contact_MSN(ChannelManagerForm_ContactMSN) |SendNote_1(ChannelManagerForm_SendNote) SendMail_1(ChannelManagerForm_SendMail) |SearchMail_1(ChannelManagerForm_SearchMail) |AddSchedulerEvent_1(ChannelManagerForm_AddSchedulerEvent) AddSchedulerEvent_2(ChannelManagerForm_AddSchedulerEvent_1) |PrintContact ExportContact |SetGridContact FullExpandContact FullCollapseContact ;  ; rights ; EditContact,DeleteContact,ToPhone,Contact_QQ,Contact_MSN,SendMail_1,SearchMail_1=Rows SendNote_1=Rows+rcNoteSend:s:read SendMail_1,SearchMail_1=Rows+rcMail:s:read ; EditContact
MenuActive Active [] NewActive(ChannelManagerForm_NewActive) EditActive(ChannelManagerForm_EditActive) DeleteActive(ChannelManagerForm_DeleteActive) DoneActive(ChannelManagerForm_DoneActive) |RecordPlay(IncomingForm_PlayRecord) RecordStop(IncomingForm_StopRecord) RecordSave(IncomingForm_SaveRecord) |PrintActive ExportActive |SetGridActive FullExpandActive FullCollapseActive ;  ; rights ; EditActive,DeleteActive,DoneActive,RecordPlay,RecordStop,RecordSave=Rows ; EditActive
MenuActived Actived [] EditActived(ChannelManagerForm_EditActived) DeleteActived(ChannelManagerForm_DeleteActived) |RecordPlay_1(IncomingForm_PlayRecord) RecordStop_1(IncomingForm_StopRecord) RecordSave_1(IncomingForm_SaveRecord) |PrintActived ExportActived |SetGridActived FullExpandActived FullCollapseActived ;  ; rights ; EditActived,DeleteActived,RecordPlay_1,RecordStop_1,RecordSave_1=Rows ; EditActived
MenuCustomer Customer [] SelectCustomer(ChannelManagerForm_SelectCustomer) NewCustomer(ChannelManagerForm_NewCustomer) EditCustomer(ChannelManagerForm_EditCustomer) DeleteCustomer(ChannelManagerForm_DeleteCustomer) |ViewCustomer(ChannelManagerForm_ViewCustomer) |PrintCustomer ExportCustomer |SetGridCustomer FullExpandCustomer FullCollapseCustomer ;  ; rights ; EditCustomer,DeleteCustomer,ViewCustomer=Rows ; ViewCustomer
MenuMarketActive MarketActive [] NewMarketActive(ChannelManagerForm_NewMarketActive) EditMarketActive(ChannelManagerForm_EditMarketActive) DeleteMarketActive(ChannelManagerForm_DeleteMarketActive) |AddSchedulerEvent_3(ChannelManagerForm_AddSchedulerEvent) |PrintMarketActive ExportMarketActive |SetGridMarketActive FullExpandMarketActive FullCollapseMarketActive ;  ; rights ; EditMarketActive,DeleteMarketActive=Rows ; EditMarketActive
MenuDocument Document [] NewDocument(ChannelManagerForm_NewDocument) ViewDocument(ChannelManagerForm_ViewDocument) DeleteDocument(ChannelManagerForm_DeleteDocument) |PrintDocument ExportDocument |SetGridDocument FullExpandDocument FullCollapseDocument ;  ; rights ; ViewDocument,DeleteDocument=Rows ; ViewDocument
MenuSale Sale [Sale_Order_Review] NewSale(ChannelManagerForm_NewSale) EditSale(ChannelManagerForm_EditSale/ChannelManagerForm_ViewSale) DeleteSale(ChannelManagerForm_DeleteSale) |ConvertContract(ChannelManagerForm_ConvertContract) NewConsignment_1(ExpressageManagerForm_NewConsignment) |ToSale(MainForm_NavigationSalesManager) |PrintSale ExportSale |SetGridSale FullExpandSale FullCollapseSale ;  ; rights ; EditSale,ConvertContract,NewConsignment_1=Rows DeleteSale=Rows|NotReviewed ToSale=Rows+rcSalesManager:s:read ; EditSale
MenuSaleback Saleback [Saleback_Order_Review] NewSaleback(ChannelManagerForm_NewSaleback) EditSaleback(ChannelManagerForm_EditSaleback) DeleteSaleback(ChannelManagerForm_DeleteSaleback) |ToSaleback(MainForm_NavigationSaleback) |PrintSaleback ExportSaleback |SetGridSaleback FullExpandSaleback FullCollapseSaleback ;  ; rights ; EditSaleback,ToSaleback=Rows DeleteSaleback=Rows|NotReviewed ; EditSaleback
MenuQuote Quote [Quote_Review] NewQuote(ChannelManagerForm_NewQuote) EditQuote(ChannelManagerForm_EditQuote) DeleteQuote(ChannelManagerForm_DeleteQuote) |ConvertSale(ChannelManagerForm_QuoteConvertSale) |ToQuote(MainForm_NavigationQuote) |PrintQuote ExportQuote |SetGridQuote FullExpandQuote FullCollapseQuote ;  ; rights ; EditQuote=Rows DeleteQuote=Rows|NotReviewed ConvertSale=Rows|Reviewed ToQuote=Rows+rcQuote:s:read ; EditQuote
MenuContract Contract [Contract_Reviewed] NewContract(ChannelManagerForm_NewContract) EditContract(ChannelManagerForm_EditContract) DeleteContract(ChannelManagerForm_DeleteContract) |ToContract(MainForm_NavigationContractManager) |PrintContract ExportContract |SetGridContract FullExpandContract FullCollapseContract ;  ; rights ; EditContract=Rows DeleteContract=Rows|NotReviewed ToContract=Rows+rcContract:e:read ; EditContract
MenuConsignment Consignment [] NewConsignment(ExpressageManagerForm_NewConsignment) EditConsignment(ExpressageManagerForm_EditConsignment) DeleteConsignment(ExpressageManagerForm_DeleteConsignment) |PrintConsignment ExportConsignment |SetGridConsignment FullExpandConsignment FullCollapseConsignment ;  ; rights ; EditConsignment,DeleteConsignment=Rows ; EditConsignment
MenuShare Share [] |PrintShare ExportShare |SetGridShare FullExpandShare FullCollapseShare ;  ;  ;
MenuMove Move [] |PrintMove ExportMove |SetGridMove FullExpandMove FullCollapseMove ;  ;  ;
)";
// clang-format on

QStringList expectedLines(const char *table)
{
    // The raw strings begin and end with a line break, which would give an empty first and last
    // entry; SkipEmptyParts drops them, so the number of entries equals the number of menus. Line
    // breaks are the only separators, so a menu split over two lines would count as two.
    return QString::fromUtf8(table).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

using PartyMenusTest = PartnersFixture;

// Writes the menu table of each data module as text and compares it line by line with the expected
// table. No window is opened: the menus are checked as the data modules describe them.
TEST_P(PartyMenusTest, EachWindowKeepsItsMenusCommandsCaptionsAndRules)
{
    // The menu rows come from the class, but the instance is needed to turn their dataset pointers
    // into addresses that can be compared.
    TProvideManagerDMForm &provide = *TProvideManagerDMForm::Instance();
    QList<std::pair<const char *, KzDataSet *>> provideSets = partyDataSets(provide);
    // The three datasets that the supplier menus use beyond the common eight. Without them
    // MenuStock, MenuStockback and MenuExpense would print "?" as their dataset.
    provideSets << std::pair<const char *, KzDataSet *>{"Stock", &provide.StockDataSet}
                << std::pair<const char *, KzDataSet *>{"Stockback", &provide.StockbackDataSet}
                << std::pair<const char *, KzDataSet *>{"Expense", &provide.ExpenseDataSet};
    const QStringList provideLines = menuLines(provide, provideSets);
    const QStringList provideExpected = expectedLines(kProvideMenus);
    // The loop indexes both lists with the same i, so their lengths must agree first. A menu too
    // many or too few ends the test here, before the channel window is looked at.
    ASSERT_EQ(provideLines.size(), provideExpected.size());
    // Line by line, so a difference is reported with just the menu concerned and the remaining
    // menus are still compared. As std::string both texts are printed readably in the failure
    // message.
    for (int i = 0; i < provideLines.size(); ++i)
        EXPECT_EQ(provideLines.at(i).toStdString(), provideExpected.at(i).toStdString());

    // The same steps for the channel window, with its own data module and table.
    TChannelManagerDMForm &channel = *TChannelManagerDMForm::Instance();
    QList<std::pair<const char *, KzDataSet *>> channelSets = partyDataSets(channel);
    // Five additions here, for customers, market activities, sales, returns and consignments; with
    // the common eight they cover the thirteen menus of the channel table.
    channelSets << std::pair<const char *, KzDataSet *>{"Customer", &channel.CustomerDataSet}
                << std::pair<const char *, KzDataSet *>{"MarketActive", &channel.MarketActiveDataSet}
                << std::pair<const char *, KzDataSet *>{"Sale", &channel.SaleDataSet}
                << std::pair<const char *, KzDataSet *>{"Saleback", &channel.SalebackDataSet}
                << std::pair<const char *, KzDataSet *>{"Consignment", &channel.ConsignmentDataSet};
    const QStringList channelLines = menuLines(channel, channelSets);
    const QStringList channelExpected = expectedLines(kChannelMenus);
    // Guards the indexing below in the same way as for the supplier window.
    ASSERT_EQ(channelLines.size(), channelExpected.size());
    for (int i = 0; i < channelLines.size(); ++i)
        EXPECT_EQ(channelLines.at(i).toStdString(), channelExpected.at(i).toStdString());
}

// Runs on the local SQLite road alone. The body loads no tab and reads no rows, it compares menu
// definitions, so its outcome does not rest on what a database holds. partnersRoadName supplies
// the parameter's part of the test name.
INSTANTIATE_TEST_SUITE_P(Roads, PartyMenusTest, ::testing::Values(TestRoad::LocalSqlite), partnersRoadName);

} // namespace

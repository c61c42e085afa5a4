/*
 * Describes the pipeline module's part of the rights window as one constant table and hands it
 * over in a single call. Each panel row says which pages it stands on, its rank, its title key and
 * its check-box cells, and a cell may narrow the operations it offers, change its caption or be
 * hidden. Contracts are listed twice: two panels for the read, new and edit pages, and one merged
 * panel for the Delete page, so a right class that belongs on all of them needs a cell in both
 * places. The two review panels share page, rank and title and differ in their part, 3 for
 * contracts and 7 for quotes.
 */
#include "client/pipeline/PipelineRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// clang-format off
const KzRightPanelRow kPipelineRightRows[] = {
    {.pages = KzRightOn::ReadNewEdit, .rank = 40, .titleKey = "RightForm_Contract", .cells = {
        {.name = "rcContract", .captionKey = "RightForm_rcContractMain"},
        {.name = "rcContractBase", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcContractDetail", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcContractDescribing", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcContractMemo", .offers = KzRightOn::ReadNewEdit}}},
    {.pages = KzRightOn::ReadNewEdit, .rank = 50, .titleKey = "RightForm_ContractRelate", .cells = {
        {"rcContractSignatory"}, {"rcContractActive"},
        {.name = "rcContractActived", .offers = KzRightOn::ReadEditDelete}, {"rcContractSales"},
        {"rcContractDocument"}}},
    // The Delete page's contract panel holds what goes with a contract as well.
    {.pages = KzRightOn::Delete, .rank = 40, .titleKey = "RightForm_Contract", .cells = {
        {.name = "rcContract", .captionKey = "RightForm_Contract"}, {"rcContractSignatory"}, {"rcContractActive"},
        {.name = "rcContractActived", .offers = KzRightOn::ReadEditDelete}, {"rcContractSales"},
        {"rcContractDocument"}}},
    {.pages = KzRightOn::AllData, .rank = 60, .titleKey = "RightForm_ChanceManagment", .cells = {
        {"rcChange"}, {"rcChangeContact"}, {"rcChangeProduct"}, {"rcChangeTask"}, {"rcChangeGroup"},
        {"rcChangeCompetitor"}, {"rcChangeDocument"}, {"rcChangeActive"},
        {.name = "rcChangeActived", .offers = KzRightOn::ReadEditDelete}, {"rcChangeExpense"},
        {.name = "rcChangeQuestion", .shown = false}}},
    {.pages = KzRightOn::AllData, .rank = 70, .titleKey = "RightForm_ProjectManagment", .cells = {
        {"rcProject"}, {"rcProjectContact"}, {"rcProjectProduct"}, {"rcProjectTask"}, {"rcProjectGroup"},
        {"rcProjectDocument"}, {"rcProjectActive"}, {.name = "rcProjectActived", .offers = KzRightOn::ReadEditDelete},
        {"rcProjectExpense"}, {.name = "rcProjectQuestion", .shown = false}}},
    {.pages = KzRightOn::AllData, .rank = 80, .titleKey = "RightForm_SaleAfterManagment", .cells = {
        {"rcAfterSale"}, {"rcAfterSaleContact"}, {"rcAfterSaleProduct"}, {"rcAfterSaleTask"}, {"rcAfterSaleGroup"},
        {"rcAfterSaleDocument"}, {"rcAfterSaleActive"},
        {.name = "rcAfterSaleActived", .offers = KzRightOn::ReadEditDelete}, {"rcAfterSaleExpense"},
        {.name = "rcAfterSaleQuestion", .shown = false}}},
    {.pages = KzRightOn::AllData, .rank = 90, .titleKey = "RightForm_Market", .cells = {
        {"rcMarket"}, {"rcMarketBase"}, {"rcMarketContact"}}},
    // Quotes in the products panel of the System page, between sales and sales returns.
    {.pages = KzRightOn::System, .rank = 70, .part = 3, .titleKey = "RightForm_Product", .cells = {{"rcQuote"}}},
    {.pages = KzRightOn::System, .rank = 80, .part = 3, .titleKey = "RightForm_Review", .cells = {
        {"rcContractReview"}}},
    {.pages = KzRightOn::System, .rank = 80, .part = 7, .titleKey = "RightForm_Review", .cells = {{"rcQuoteReview"}}},
};
// clang-format on

} // namespace

// Start-up calls this with the client's shared rows. The table has static storage, so its rows and
// the texts they point to stay valid for the whole run.
void kzAddPipelineRights(KzRightRows &rows)
{
    // The same module name, "pipeline", marks the module's script steps.
    rows.add(QStringLiteral("pipeline"), kPipelineRightRows);
}

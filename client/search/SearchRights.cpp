#include "client/search/SearchRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// clang-format off
const KzRightPanelRow kSearchRightRows[] = {
    {.pages = KzRightOn::System, .rank = 20, .titleKey = "RightForm_SearchCenter", .cells = {
        {"rcSearch"}, {"rcSearchActive"}, {"rcSearchChannel"}, {"rcSearchProvide"}}},
    // The business panel of the System page, which the orders and products modules fill as well.
    {.pages = KzRightOn::System, .rank = 50, .part = 1, .titleKey = "RightForm_Business", .cells = {
        {"rcUserManager"}, {"rcCustomerAnalyse"}, {"rcCustomerSalesForecast"}, {"rcCustomerSale"}}},
    {.pages = KzRightOn::System, .rank = 50, .part = 4, .titleKey = "RightForm_Business", .cells = {
        {"rcChannelAnalyse"}, {"rcProvideAnalyse"}, {.name = "rcServiceAnalyse", .shown = false}, {"rcStockAnalyse"},
        {"rcProfitAnalyse"}}},
    {.pages = KzRightOn::System, .rank = 90, .part = 3, .titleKey = "RightForm_Other", .cells = {{"rcCustomerAssign"}}},
};
// clang-format on

} // namespace

void kzAddSearchRights(KzRightRows &rows)
{
    rows.add(QStringLiteral("search"), kSearchRightRows);
}

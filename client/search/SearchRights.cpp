#include "client/search/SearchRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// Data pages rank their panels 10 (customers) to 130 (suppliers); the System
// page 10 (office) to 90 (other).
const KzRightPanelRow kSearchRightRows[] = {
    {.pages = KzRightOn::System,
     .rank = 20,
     .titleKey = "RightForm_SearchCenter",
     .cells = {{"rcSearch"}, {"rcSearchActive"}, {"rcSearchChannel"}, {"rcSearchProvide"}}},
    // The business panel of the System page, which the orders and products modules fill as well.
    {.pages = KzRightOn::System,
     .rank = 50,
     .titleKey = "RightForm_Business",
     .cells = {{"rcUserManager"}, {"rcCustomerAnalyse"}, {"rcCustomerSalesForecast"}, {"rcCustomerSale"}},
     .part = 1},
    {.pages = KzRightOn::System,
     .rank = 50,
     .titleKey = "RightForm_Business",
     .cells = {{"rcChannelAnalyse"},
               {"rcProvideAnalyse"},
               {.name = "rcServiceAnalyse", .shown = false},
               {"rcStockAnalyse"},
               {"rcProfitAnalyse"}},
     .part = 4},
    {.pages = KzRightOn::System, .rank = 90, .titleKey = "RightForm_Other", .cells = {{"rcCustomerAssign"}}, .part = 3},
};

} // namespace

void kzAddSearchRights(KzRightRows &rows)
{
    rows.add(QStringLiteral("search"), kSearchRightRows);
}

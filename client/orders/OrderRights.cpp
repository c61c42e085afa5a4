/*
 * Describes the module's panels in the rights window as a constant table and adds them under the
 * name "orders". Rows of equal rank carry the same title and differ in their part, so rank 50
 * holds parts 2 and 5 of the business panel. A row may hold several cells, as the sales and return
 * reviews do.
 */
#include "client/orders/OrderRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// clang-format off
const KzRightPanelRow kOrderRightRows[] = {
    {.pages = KzRightOn::System, .rank = 50, .part = 2, .titleKey = "RightForm_Business", .cells = {
        {"rcExpenseManager"}}},
    {.pages = KzRightOn::System, .rank = 50, .part = 5, .titleKey = "RightForm_Business", .cells = {
        {"rcSalePriorGathering"}}},
    {.pages = KzRightOn::System, .rank = 70, .part = 2, .titleKey = "RightForm_Product", .cells = {{"rcSalesManager"}}},
    {.pages = KzRightOn::System, .rank = 70, .part = 4, .titleKey = "RightForm_Product", .cells = {{"rcSaleback"}}},
    {.pages = KzRightOn::System, .rank = 70, .part = 6, .titleKey = "RightForm_Product", .cells = {{"rcExpressage"}}},
    // The review panel of the System page: each module brings the reviews of its documents.
    {.pages = KzRightOn::System, .rank = 80, .part = 1, .titleKey = "RightForm_Review", .cells = {
        {"rcSalesReview"}, {"rcSalebackReview"}}},
    {.pages = KzRightOn::System, .rank = 80, .part = 4, .titleKey = "RightForm_Review", .cells = {{"rcExpenseReview"}}},
};
// clang-format on

} // namespace

void kzAddOrderRights(KzRightRows &rows)
{
    // The table has static storage, so it outlives the rows it is added to.
    rows.add(QStringLiteral("orders"), kOrderRightRows);
}

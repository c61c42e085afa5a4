/*
 * Describes, in one constant table, the cells the products module puts on the System page, and
 * hands that table to the collection passed in under the module name "products". Rows that share a
 * rank also share their title key and differ in part, so the goods, stock and redressal cells
 * stand as separate parts of one panel. Nothing is computed or kept here.
 */
#include "client/products/ProductRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// clang-format off
const KzRightPanelRow kProductRightRows[] = {
    {.pages = KzRightOn::System, .rank = 50, .part = 3, .titleKey = "RightForm_Business", .cells = {{"rcCostManager"}}},
    // The products panel of the System page, which the orders and pipeline modules fill as well.
    {.pages = KzRightOn::System, .rank = 70, .part = 1, .titleKey = "RightForm_Product", .cells = {
        {"rcGoodsView"}, {"rcGoods"}, {"rcGoodsCost"}, {"rcStorageWarning"}}},
    {.pages = KzRightOn::System, .rank = 70, .part = 5, .titleKey = "RightForm_Product", .cells = {
        {"rcStock"}, {"rcStockback"}}},
    {.pages = KzRightOn::System, .rank = 70, .part = 7, .titleKey = "RightForm_Product", .cells = {
        {.name = "rcRedressalManager", .captionKey = "RightForm_rcRedressal"}}},
    {.pages = KzRightOn::System, .rank = 80, .part = 2, .titleKey = "RightForm_Review", .cells = {
        {"rcStockReview"}, {"rcStockbackReview"}}},
    {.pages = KzRightOn::System, .rank = 80, .part = 6, .titleKey = "RightForm_Review", .cells = {
        {"rcRedressalReview"}}},
};
// clang-format on

} // namespace

void kzAddProductRights(KzRightRows &rows)
{
    rows.add(QStringLiteral("products"), kProductRightRows);
}

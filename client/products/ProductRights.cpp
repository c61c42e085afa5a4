#include "client/products/ProductRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// Data pages rank their panels 10 (customers) to 130 (suppliers); the System
// page 10 (office) to 90 (other).
const KzRightPanelRow kProductRightRows[] = {
    {.pages = KzRightOn::System, .rank = 50, .titleKey = "RightForm_Business", .cells = {{"rcCostManager"}}, .part = 3},
    // The products panel of the System page, which the orders and pipeline modules fill as well.
    {.pages = KzRightOn::System,
     .rank = 70,
     .titleKey = "RightForm_Product",
     .cells = {{"rcGoodsView"}, {"rcGoods"}, {"rcGoodsCost"}, {"rcStorageWarning"}},
     .part = 1},
    {.pages = KzRightOn::System,
     .rank = 70,
     .titleKey = "RightForm_Product",
     .cells = {{"rcStock"}, {"rcStockback"}},
     .part = 5},
    {.pages = KzRightOn::System,
     .rank = 70,
     .titleKey = "RightForm_Product",
     .cells = {{.name = "rcRedressalManager", .captionKey = "RightForm_rcRedressal"}},
     .part = 7},
    {.pages = KzRightOn::System,
     .rank = 80,
     .titleKey = "RightForm_Review",
     .cells = {{"rcStockReview"}, {"rcStockbackReview"}},
     .part = 2},
    {.pages = KzRightOn::System,
     .rank = 80,
     .titleKey = "RightForm_Review",
     .cells = {{"rcRedressalReview"}},
     .part = 6},
};

} // namespace

void kzAddProductRights(KzRightRows &rows)
{
    rows.add(QStringLiteral("products"), kProductRightRows);
}

#include "client/orders/OrderRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// Data pages rank their panels 10 (customers) to 130 (suppliers); the System
// page 10 (office) to 90 (other).
const KzRightPanelRow kOrderRightRows[] = {
    {.pages = KzRightOn::System,
     .rank = 50,
     .titleKey = "RightForm_Business",
     .cells = {{"rcExpenseManager"}},
     .part = 2},
    {.pages = KzRightOn::System,
     .rank = 50,
     .titleKey = "RightForm_Business",
     .cells = {{"rcSalePriorGathering"}},
     .part = 5},
    {.pages = KzRightOn::System, .rank = 70, .titleKey = "RightForm_Product", .cells = {{"rcSalesManager"}}, .part = 2},
    {.pages = KzRightOn::System, .rank = 70, .titleKey = "RightForm_Product", .cells = {{"rcSaleback"}}, .part = 4},
    {.pages = KzRightOn::System, .rank = 70, .titleKey = "RightForm_Product", .cells = {{"rcExpressage"}}, .part = 6},
    // The review panel of the System page: each module brings the reviews of its documents.
    {.pages = KzRightOn::System,
     .rank = 80,
     .titleKey = "RightForm_Review",
     .cells = {{"rcSalesReview"}, {"rcSalebackReview"}},
     .part = 1},
    {.pages = KzRightOn::System, .rank = 80, .titleKey = "RightForm_Review", .cells = {{"rcExpenseReview"}}, .part = 4},
};

} // namespace

void kzAddOrderRights(KzRightRows &rows)
{
    rows.add(QStringLiteral("orders"), kOrderRightRows);
}

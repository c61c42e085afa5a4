/*
 * Supplies the rights window with a constant table of two panels, one for the rcChannel classes
 * and one for the rcProvide classes, by adding it to the rows object it is given. A cell that sets
 * offers names its own set of operations, as rcChannelMoveList does with ReadOnly; a cell that
 * gives only a name keeps the cell type's default.
 */
#include "client/partners/PartnerRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// clang-format off
const KzRightPanelRow kPartnerRightRows[] = {
    {.pages = KzRightOn::AllData, .rank = 110, .titleKey = "RightForm_rcChannel", .cells = {
        {"rcChannel"}, {.name = "rcChannelBase", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcChannelDetail", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcChannelCustom", .offers = KzRightOn::ReadNewEdit}, {"rcChannelContact"}, {"rcChannelActive"},
        {.name = "rcChannelActived", .offers = KzRightOn::ReadEditDelete}, {"rcChannelCustomer"}, {"rcChannelMarket"},
        {"rcChannelDocument"}, {.name = "rcChannelMoveList", .offers = KzRightOn::ReadOnly},
        {.name = "rcChannelShareList", .offers = KzRightOn::ReadOnly}, {"rcChannelSale"}, {"rcChannelQuote"},
        {"rcChannelSaleback"}}},
    {.pages = KzRightOn::AllData, .rank = 130, .titleKey = "RightForm_rcProvide", .cells = {
        {"rcProvide"}, {.name = "rcProvideBase", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcProvideDetail", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcProvideCustom", .offers = KzRightOn::ReadNewEdit}, {"rcProvideContact"}, {"rcProviceActive"},
        {"rcProvideStock"}, {"rcProvideContract"}, {"rcProvideDocument"}, {"rcProvideExpense"}, {"rcProvideQuote"},
        {.name = "rcProviceActived", .offers = KzRightOn::ReadEditDelete}, {"rcProvideStockback"}}},
};
// clang-format on

} // namespace

void kzAddPartnerRights(KzRightRows &rows)
{
    // The table has static storage, so it stays valid after this call even if rows keeps a
    // reference to it.
    rows.add(QStringLiteral("partners"), kPartnerRightRows);
}

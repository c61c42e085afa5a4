/*
 * Describes as data which customer and contact rights appear in which panel of the rights pages,
 * and hands that table to a shared KzRightRows under one key. Each row gives a panel its pages,
 * rank, title key and cells; a cell names a right and, where needed, the operations it offers or
 * its own caption key. The code takes no decisions of its own, so changing a panel means editing
 * the table.
 */
#include "client/customers/CustomerRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// clang-format off
const KzRightPanelRow kCustomerRightRows[] = {
    {.pages = KzRightOn::ReadNewEdit, .rank = 10, .titleKey = "RightForm_CustomerData", .cells = {
        {.name = "rcCustomers", .offers = KzRightOn::ReadDelete},
        {.name = "rcCustomersBase", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcCustomersDetail", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcCustomersFinance", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcCustomersDemand", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcCustomersCustom", .offers = KzRightOn::ReadNewEdit}}},
    {.pages = KzRightOn::ReadNewEdit, .rank = 20, .titleKey = "RightForm_ContactData", .cells = {
        {.name = "rcContact", .offers = KzRightOn::ReadDelete},
        {.name = "rcContactBase", .offers = KzRightOn::ReadNewEdit},
        {.name = "rcContactDetail", .offers = KzRightOn::ReadNewEdit}}},
    {.pages = KzRightOn::ReadNewEdit, .rank = 30, .titleKey = "RightForm_CustomerRelate", .cells = {
        {"rcActive"}, {"rcProduct"}, {"rcCustomerDocument"}, {.name = "rcActived", .offers = KzRightOn::ReadEditDelete},
        {.name = "rcCustomerSales", .captionKey = "RightForm_rcCustomersSales"},
        {.name = "rcCustomerShareList", .offers = KzRightOn::ReadOnly},
        {.name = "rcCustomerMoveList", .offers = KzRightOn::ReadOnly}, {"rcExpense"}, {"rcCustomerQuote"},
        {"rcCustomerSaleback"}}},
    // The Delete page has its own panel of what goes with a customer, customers and contacts included.
    {.pages = KzRightOn::Delete, .rank = 30, .titleKey = "RightForm_CustomerRelate", .cells = {
        {"rcActive"}, {"rcProduct"}, {"rcCustomerDocument"}, {.name = "rcActived", .offers = KzRightOn::ReadEditDelete},
        {.name = "rcCustomers", .offers = KzRightOn::ReadDelete},
        {.name = "rcContact", .offers = KzRightOn::ReadDelete},
        {.name = "rcCustomerSales", .captionKey = "RightForm_rcCustomersSales"}, {"rcExpense"}, {"rcCustomerQuote"},
        {"rcCustomerSaleback"}}},
    // The address book in the office panel of the System page.
    {.pages = KzRightOn::System, .rank = 10, .part = 2, .titleKey = "RightForm_MyOffice", .cells = {{"rcAddressList"}}},
    {.pages = KzRightOn::System, .rank = 90, .part = 2, .titleKey = "RightForm_Other", .cells = {
        {.name = "rcShareCustomers", .captionKey = "RightForm_rcShareCustomer"}}},
};
// clang-format on

} // namespace

// A right shown on both the ReadNewEdit and the Delete pages is listed in a row for each, with the
// same offers: rcCustomers is ReadDelete in both. Change such entries together.
// rcCustomerShareList offers ReadOnly and so has no cell in the Delete row.
void kzAddCustomerRights(KzRightRows &rows)
{
    // The array has static storage, so it outlives this call.
    rows.add(QStringLiteral("customers"), kCustomerRightRows);
}

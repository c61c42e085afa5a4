/*
 * Hands a constant table of right rows to the caller's KzRightRows under the key "office"; each
 * row ties a title key and its right names to the all-data or system page, with a rank for its
 * place.
 */
#include "client/office/OfficeRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// clang-format off
const KzRightPanelRow kOfficeRightRows[] = {
    {.pages = KzRightOn::AllData, .rank = 100, .titleKey = "RightForm_MyOffice", .cells = {
        {"rcAffiche"}, {"rcRepository"}}},
    {.pages = KzRightOn::AllData, .rank = 120, .titleKey = "RightForm_rcService", .cells = {
        {"rcService"}, {.name = "rcServiceUser", .offers = KzRightOn::ReadNewDelete}, {"rcServiceLog"},
        {"rcServiceDocument"}}},
    {.pages = KzRightOn::System, .rank = 10, .part = 1, .titleKey = "RightForm_MyOffice", .cells = {
        {"rcCalendar"}, {"rcCalendarOther"}, {"rcDocument"}}},
    {.pages = KzRightOn::System, .rank = 10, .part = 3, .titleKey = "RightForm_MyOffice", .cells = {{"rcWorkPlan"}}},
    {.pages = KzRightOn::System, .rank = 80, .part = 5, .titleKey = "RightForm_Review", .cells = {
        {"rcWorkPlanReview"}}},
};
// clang-format on

} // namespace

void kzAddOfficeRights(KzRightRows &rows)
{
    // The table has static storage, so its rows stay valid after this call returns.
    rows.add(QStringLiteral("office"), kOfficeRightRows);
}

/*
 * Describes in one constant table the check box panels that the module puts on the System page of
 * the rights window, and hands the table over to the caller's rows.
 */
#include "client/admin/AdminRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// clang-format off
const KzRightPanelRow kAdminRightRows[] = {
    {.pages = KzRightOn::System, .rank = 40, .titleKey = "RightForm_System", .cells = {
        {"rcBaseData"}, {"rcCustom"}, {"rcUser"}, {"rcRight"}, {"rcUI"}, {"rcSelf"}, {"rcSystemOptions"},
        {"rcIndividuation"}, {"rcPrintModule"}, {"rcSystemLog"}}},
    {.pages = KzRightOn::System, .rank = 60, .titleKey = "RightForm_DataIn", .cells = {
        {"rcDataIn"}, {"rcDataInProduct"}, {"rcDataInProvide"}, {"rcDataInChannel"}, {"rcDataInActive"},
        {"rcDataInAddressList"}}},
    // The other panel of the System page: the frame's own, with sharing and assigning customers between.
    {.pages = KzRightOn::System, .rank = 90, .part = 1, .titleKey = "RightForm_Other", .cells = {
        {"rcIncoming"}, {"rcDataOut"}, {"rcPrint"}}},
    {.pages = KzRightOn::System, .rank = 90, .part = 4, .titleKey = "RightForm_Other", .cells = {
        {.name = "rcBackup", .captionKey = "RightForm_Backup"}}},
};
// clang-format on

} // namespace

void kzAddAdminRights(KzRightRows &rows)
{
    // The array has static storage, so it outlives this call. Rank 90 occurs twice under one
    // title, as parts 1 and 4, which leaves parts 2 and 3 between them.
    rows.add(QStringLiteral("admin"), kAdminRightRows);
}

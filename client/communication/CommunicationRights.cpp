/*
 * Holds one panel of communication rights for the System page, rank 30, and adds it to the shared
 * rows under the key "communication"; rcIM alone is marked serverRoadsOnly.
 */
#include "client/communication/CommunicationRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// clang-format off
const KzRightPanelRow kCommunicationRightRows[] = {
    {.pages = KzRightOn::System, .rank = 30, .titleKey = "RightForm_CommunicateCenter", .cells = {
        {"rcMail"}, {"rcMailOther"}, {"rcNote"}, {"rcNoteSend"}, {.name = "rcIM", .serverRoadsOnly = true}}},
};
// clang-format on

} // namespace

void kzAddCommunicationRights(KzRightRows &rows)
{
    rows.add(QStringLiteral("communication"), kCommunicationRightRows);
}

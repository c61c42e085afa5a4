#include "client/communication/CommunicationRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// Data pages rank their panels 10 (customers) to 130 (suppliers); the System
// page 10 (office) to 90 (other).
const KzRightPanelRow kCommunicationRightRows[] = {
    {.pages = KzRightOn::System,
     .rank = 30,
     .titleKey = "RightForm_CommunicateCenter",
     .cells = {{"rcMail"}, {"rcMailOther"}, {"rcNote"}, {"rcNoteSend"}, {.name = "rcIM", .shown = false}}},
};

} // namespace

void kzAddCommunicationRights(KzRightRows &rows)
{
    rows.add(QStringLiteral("communication"), kCommunicationRightRows);
}

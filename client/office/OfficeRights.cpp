#include "client/office/OfficeRights.h"

#include "client/kit/KzRightRows.h"

namespace {

// Data pages rank their panels 10 (customers) to 130 (suppliers); the System
// page 10 (office) to 90 (other).
const KzRightPanelRow kOfficeRightRows[] = {
    {.pages = KzRightOn::AllData,
     .rank = 100,
     .titleKey = "RightForm_MyOffice",
     .cells = {{"rcAffiche"}, {"rcRepository"}}},
    {.pages = KzRightOn::AllData,
     .rank = 120,
     .titleKey = "RightForm_rcService",
     .cells = {{"rcService"},
               {.name = "rcServiceUser", .offers = KzRightOn::ReadNewDelete},
               {"rcServiceLog"},
               {"rcServiceDocument"}}},
    {.pages = KzRightOn::System,
     .rank = 10,
     .titleKey = "RightForm_MyOffice",
     .cells = {{"rcCalendar"}, {"rcCalendarOther"}, {"rcDocument"}},
     .part = 1},
    {.pages = KzRightOn::System, .rank = 10, .titleKey = "RightForm_MyOffice", .cells = {{"rcWorkPlan"}}, .part = 3},
    {.pages = KzRightOn::System,
     .rank = 80,
     .titleKey = "RightForm_Review",
     .cells = {{"rcWorkPlanReview"}},
     .part = 5},
};

} // namespace

void kzAddOfficeRights(KzRightRows &rows)
{
    rows.add(QStringLiteral("office"), kOfficeRightRows);
}

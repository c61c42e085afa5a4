#include "ExampleRights.h"

namespace {

// The notes are read, added, edited and deleted; the amounts and the archive
// tab are only shown or hidden, so their classes offer reading alone.
// clang-format off
const KzRightPanelRow kExampleRightRows[] = {
    {.pages = KzRightOn::AllData, .rank = 140, .titleKey = "RightForm_ExampleNotes", .cells = {
        {"rcExampleNotes"},
        {.name = "rcExampleFinance", .offers = KzRightOn::ReadOnly},
        {.name = "rcExampleArchive", .offers = KzRightOn::ReadOnly}}},
};
// clang-format on

} // namespace

void kzAddExampleRights(KzRightRows &rows)
{
    rows.add(QStringLiteral("example"), kExampleRightRows);
}

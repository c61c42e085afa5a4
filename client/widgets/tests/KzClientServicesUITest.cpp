/*
 * Checks how a right and the client's CanGridEdit option reach the parts of a real grid, and that
 * filling the period picker replaces its items and selects this month. Both tests build their own
 * client form.
 */
#include <QComboBox>

#include <gtest/gtest.h>

#include "client/core/DM_Client.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzGridParts.h"
#include "client/widgets/tests/GridTestSupport.h"

namespace {

bool allReadOnly(TKzGrid &grid, bool readOnly)
{
    for (int i = 0; i < grid.columnCount(); ++i)
        if (grid.columnAt(i).readOnly != readOnly)
            return false;
    return true;
}

} // namespace

// The rule reaches the grid's own parts: navigator, its buttons, the
// new-item row, cell selection and the columns.
TEST(ClientServicesUI, ARightOnAGridHidesItsButtonsRowAndLocksItsColumns)
{
    TDM_ClientForm client(nullptr);
    client.FSystemOptions = new TSystemOptions(&client);
    client.FSystemOptions->CanGridEdit = true;

    GridFixture f;
    f.grid->setNavigatorVisible(true);
    f.grid->setNewItemRowVisible(true);
    // Without the insert right the new-item row and the Insert button go and the columns lock, but
    // the navigator itself stays.
    DisEnabledTableView(client, f.grid, roInsert, false);
    EXPECT_TRUE(f.grid->navigatorVisible());
    EXPECT_FALSE(f.grid->newItemRowVisible());
    EXPECT_FALSE(f.grid->navigator()->buttonVisible(KzNavButton::Insert));
    EXPECT_TRUE(allReadOnly(*f.grid, true));
    DisEnabledTableView(client, f.grid, roEdit, true);
    EXPECT_TRUE(allReadOnly(*f.grid, false));
    EXPECT_TRUE(f.grid->navigator()->buttonVisible(KzNavButton::Edit));

    // The option outweighs the right: even with the right granted, the navigator, cell selection
    // and new-item row are off.
    client.FSystemOptions->CanGridEdit = false;
    DisEnabledTableView(f.grid, roInsert, true); // through DM_ClientForm
    EXPECT_FALSE(f.grid->navigatorVisible());
    EXPECT_FALSE(f.grid->cellSelect());
    EXPECT_FALSE(f.grid->newItemRowVisible());
}

TEST(ClientServicesUI, ThePeriodPickerStartsOnThisMonth)
{
    TDM_ClientForm client(nullptr);
    QComboBox cb;
    // A leftover item shows that filling clears the list first: index 0 must be 去年 afterwards.
    cb.addItem(QStringLiteral("old"));
    FillStatwheel(client, &cb);
    ASSERT_EQ(cb.count(), 8);
    EXPECT_EQ(cb.itemText(0), QStringLiteral("去年"));
    EXPECT_EQ(cb.currentIndex(), 3);
    EXPECT_EQ(cb.currentText(), QStringLiteral("本月"));
}

#pragma once

#include "client/core/KzRights.h"

class QComboBox;
class TDM_ClientForm;
class TKzGrid;

// The client services module's operations that fill widgets, and the hooks
// through which the module reaches the screen and the desktop.

// Replaces the items with every user's name.
void FillUserList(TDM_ClientForm &client, QComboBox *cb);
// The eight period names, "this month" selected.
void FillStatwheel(TDM_ClientForm &client, QComboBox *cb);

// Gives the module the screen width and the desktop's link opener; the
// program calls it once at start.
void kzInstallClientServicesUI();

// A grid as the face the right rules act on.
class KzGridRightView : public IKzRightTableView
{
public:
    explicit KzGridRightView(TKzGrid &grid) : m_grid(grid) {}
    bool navigatorVisible() const override;
    void setNavigatorVisible(bool visible) override;
    bool cellSelect() const override;
    void setCellSelect(bool on) override;
    void setNewItemRowVisible(bool visible) override;
    void setInsertButtonVisible(bool visible) override;
    void setEditButtonVisible(bool visible) override;
    void setColumnsReadOnly(bool readOnly) override;

private:
    TKzGrid &m_grid;
};

// Applies one answered right to a grid (the window bases' DisEnabledTableView).
void DisEnabledTableView(TDM_ClientForm &client, TKzGrid *TableView, TUserRightOper RightType, bool RightValue);
// The same through the logged-in client services module; before the first
// login the grid is treated as with CanGridEdit off.
void DisEnabledTableView(TKzGrid *TableView, TUserRightOper RightType, bool RightValue);

/*
 * Joins the client services module to the widgets: combo boxes are filled from its lists, it
 * receives callbacks for the screen width and for opening links, and its right rules reach a grid
 * through an adapter that forwards to the grid and its navigator. The adapter keeps no state of
 * its own beyond a reference to the grid.
 */
#include "client/widgets/KzClientServicesUI.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

#include "client/core/DM_Client.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridParts.h"

void FillUserList(TDM_ClientForm &client, QComboBox *cb)
{
    // Fetched before the clear, so that an exception from the fetch leaves the old items in the
    // box.
    const QStringList names = client.UserNames();
    cb->clear();
    cb->addItems(names);
}

void FillStatwheel(TDM_ClientForm &client, QComboBox *cb)
{
    cb->clear();
    cb->addItems(client.StatwheelNames());
    cb->setCurrentIndex(TDM_ClientForm::StatwheelDefaultIndex);
}

void kzInstallClientServicesUI()
{
    TDM_ClientForm::setScreenWidthSource([] {
        // Looked up on each call, so a change of primary screen is noticed; with no screen the
        // width is 0.
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().width() : 0;
    });
    TDM_ClientForm::setUrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); });
}

bool KzGridRightView::navigatorVisible() const
{
    return m_grid.navigatorVisible();
}
void KzGridRightView::setNavigatorVisible(bool visible)
{
    m_grid.setNavigatorVisible(visible);
}
bool KzGridRightView::cellSelect() const
{
    return m_grid.cellSelect();
}
void KzGridRightView::setCellSelect(bool on)
{
    m_grid.setCellSelect(on);
}
void KzGridRightView::setNewItemRowVisible(bool visible)
{
    m_grid.setNewItemRowVisible(visible);
}
void KzGridRightView::setInsertButtonVisible(bool visible)
{
    m_grid.navigator()->setButtonVisible(KzNavButton::Insert, visible);
}
void KzGridRightView::setEditButtonVisible(bool visible)
{
    m_grid.navigator()->setButtonVisible(KzNavButton::Edit, visible);
}
void KzGridRightView::setColumnsReadOnly(bool readOnly)
{
    m_grid.setAllReadOnly(readOnly);
}

void DisEnabledTableView(TDM_ClientForm &client, TKzGrid *TableView, TUserRightOper RightType, bool RightValue)
{
    // Lives only for this call and must not outlast the grid, which it holds by reference.
    KzGridRightView view(*TableView);
    client.DisEnabledTableView(view, RightType, RightValue);
}

void DisEnabledTableView(TKzGrid *TableView, TUserRightOper RightType, bool RightValue)
{
    if (DM_ClientForm) {
        DisEnabledTableView(*DM_ClientForm, TableView, RightType, RightValue);
        return;
    }
    KzGridRightView view(*TableView);
    kzDisEnabledTableView(view, RightType, RightValue, false);
}

/*
 * Builds the page and grid of a detail tab, fills its rows, and fits the grid to the user's rights
 * and the system options. A page goes through kzAddDetailTabPage before kzAddDetailTabGrid, which
 * relies on the object name and layout set there. Grids start without a new-item row;
 * kzApplyInsertRightToGrid decides later whether it shows. Rights and options are read from
 * DM_ClientForm at each call, so a change takes effect when the step runs again.
 */
#include "client/kit/KzDetailTabs.h"

#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridParts.h"
#include "common/dataset/KzDataSet.h"

QIcon kzDetailTabIcon(int image)
{
    // Sixteen colours, picked by the remainder: image 17 gives index 1, the same green as image 1.
    // The image must not be negative, since % keeps the sign and would index before the array.
    static const QColor colors[] = {
        QColor(52, 120, 200), QColor(60, 160, 90),  QColor(120, 120, 120), QColor(220, 140, 30),
        QColor(200, 90, 40),  QColor(150, 80, 170), QColor(30, 150, 160),  QColor(90, 110, 140),
        QColor(70, 170, 200), QColor(160, 110, 60), QColor(200, 60, 60),   QColor(80, 80, 180),
        QColor(180, 150, 40), QColor(40, 130, 100), QColor(110, 160, 40),  QColor(190, 70, 120)};
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colors[image % 16]);
    p.drawRoundedRect(QRectF(1, 1, 12, 12), 3, 3);
    return QIcon(pm);
}

void kzAddDetailTabPage(QTabWidget *tabs, QWidget *page, const QString &name, const QString &captionKey, int image)
{
    // The object name is the key KzDetailTabPages looks tabs up by, and the grid's names derive
    // from it.
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs->addTab(page, kzDetailTabIcon(image), kzUiText(captionKey));
}

TKzGrid *kzAddDetailTabGrid(QWidget *page, KzDataSource *source, const QList<KzColumnRow> &columns,
                            const KzColumnHandlers &handlers, bool noEditButtons)
{
    const QString name = page->objectName();
    auto *grid = new TKzGrid(page);
    // A page named TabDetailContact gets the grid KzGrid_TabDetailContact and the view
    // TabDetailContactView.
    grid->setObjectName(QStringLiteral("KzGrid_") + name);
    grid->setViewName(name + QStringLiteral("View"));
    page->layout()->addWidget(grid);
    for (const KzColumnRow &c : columns)
        kzAddColumnFromRow(grid, c, handlers);
    grid->setFooterVisible(true);
    grid->setDataSource(source);
    grid->setNewItemRowVisible(false);
    // This sets the enabled state, while kzApplyInsertRightToGrid sets the visibility of the
    // Insert button.
    if (noEditButtons)
        for (KzNavButton b : {KzNavButton::Insert, KzNavButton::Append, KzNavButton::Edit})
            grid->navigator()->setButtonEnabled(b, false);
    kzShowRowDisplayTexts(grid, columns);
    QObject::connect(grid, &TKzGrid::errorOccurred, grid,
                     [](const QString &message) { KzClientMessages::showError(message); });
    // Without this policy Qt does not emit customContextMenuRequested, which KzDetailTabPages
    // turns into the tab's right-click signal.
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

// Without a client form the tab counts as readable, whereas kzAnyEditRight then refuses. A system
// right is asked for with roInsert, other kinds with roReadOnly.
bool kzDetailTabReadAllowed(const QString &readRight, TRightSetType readKind)
{
    if (!DM_ClientForm)
        return true;
    return DM_ClientForm->HasRight(readRight, readKind, readKind == rtSystem ? roInsert : roReadOnly);
}

// One class holding the right is enough; an empty list grants nothing.
bool kzAnyEditRight(const QStringList &rightClasses, TUserRightOper oper)
{
    if (!DM_ClientForm)
        return false;
    for (const QString &rightClass : rightClasses)
        if (DM_ClientForm->HasRight(rightClass, rtEdit, oper))
            return true;
    return false;
}

void kzApplyInsertRightToGrid(TKzGrid *grid, bool insertAllowed)
{
    if (!grid)
        return;
    const bool canGridEdit =
        DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->CanGridEdit;
    // The navigator and cell selection can only be switched off here: once hidden, the navigator
    // fails this test and a later call leaves it hidden, even if CanGridEdit is on again. The
    // new-item row below is set both ways.
    if (grid->navigatorVisible())
        grid->setNavigatorVisible(canGridEdit);
    if (grid->cellSelect())
        grid->setCellSelect(canGridEdit);
    grid->setNewItemRowVisible(canGridEdit && insertAllowed);
    grid->navigator()->setButtonVisible(KzNavButton::Insert, insertAllowed);
}

void kzReplaceDetailRows(KzDataSource *source, KzDataSet &rows, const std::function<void()> &load)
{
    // The source is detached while the rows load and attached again even when the load throws; the
    // exception is held until then and passed on to the caller.
    source->setDataSet(nullptr);
    std::exception_ptr failure;
    try {
        load();
    } catch (...) {
        failure = std::current_exception();
    }
    source->setDataSet(&rows);
    if (failure)
        std::rethrow_exception(failure);
}

void kzLoadRowsByKey(KzDataSet &rows, const QString &query, const QString &keyParam, const QVariant &key)
{
    // If GetData throws, setData is not reached and the rows keep what they held.
    rows.setData(DM_DataAccessForm->GetData(query, {keyParam}, {key}));
}

bool kzRecordKeyGiven(const QVariant &key)
{
    // A default QVariant and an empty string both count as no key; the number 0 becomes "0" and
    // counts as one.
    return !key.isNull() && !key.toString().isEmpty();
}

void kzEmptyDetailRows(KzDataSet &rows)
{
    if (rows.Active())
        rows.EmptyDataSet();
}

void kzSetDetailTabCaptions(TKzGrid *grid, const QList<KzColumnRow> &columns)
{
    // A missing client form or missing options count as money types being off.
    const bool moneyTypes =
        DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
    kzSetColumnCaptions(grid, columns, !moneyTypes);
    grid->applyMoneyFormats();
}

void kzApplyInsertRightToColumns(TKzGrid *grid, bool insertAllowed, const QList<KzColumnRow> &columns)
{
    // The order matters: the insert right is applied to the whole grid first, then the row's
    // read-only columns are locked again.
    DisEnabledTableView(grid, roInsert, insertAllowed);
    kzKeepColumnsReadOnly(grid, columns);
}

void kzKeepColumnsReadOnly(TKzGrid *grid, const QList<KzColumnRow> &columns)
{
    // Only ever locks columns, never opens one. A field without a column in the grid is skipped.
    for (const KzColumnRow &c : columns)
        if (c.readOnly)
            if (KzGridColumn *column = grid->columnByField(c.field))
                grid->setColumnReadOnly(column->name, true);
}

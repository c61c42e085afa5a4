/*
 * Builds the five shared grid actions and routes each trigger to a replaceable operation on
 * whichever grid the window names at that moment. The operations are held once for the whole
 * program, while the actions and the grid callback belong to each object. Captions and rights are
 * applied by separate calls after construction. The free functions at the end open a menu at the
 * clicked point, after an optional preparation step.
 */
#include "client/kit/KzGridCommands.h"

#include <QAction>
#include <QMenu>

#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridExport.h"
#include "client/widgets/KzGridPrint.h"
#include "client/widgets/SetGridForm.h"

namespace {

KzGridCommands::Operations &installedOperations()
{
    // Built on first use, so the defaults exist whichever of run() or setOperations() comes first.
    static KzGridCommands::Operations operations = KzGridCommands::defaultOperations();
    return operations;
}

} // namespace

KzGridCommands::Operations KzGridCommands::defaultOperations()
{
    Operations o;
    // DM_ClientForm is tested at each print, not when the defaults are built, so printing also
    // works without it, passing null.
    o.Print = [](TKzGrid *grid) { PrintGrid(grid, DM_ClientForm ? &DM_ClientForm->GridUI() : nullptr); };
    o.Export = [](TKzGrid *grid) { ExportGrid(grid); };
    o.Columns = [](TKzGrid *grid) { SetGridUI(grid); };
    o.Expand = [](TKzGrid *grid) { FullExpandGrid(grid); };
    o.Collapse = [](TKzGrid *grid) { FullCollapseGrid(grid); };
    return o;
}

void KzGridCommands::setOperations(Operations operations)
{
    // Objects that already exist follow the change too, because run() looks the operations up at
    // each trigger.
    installedOperations() = std::move(operations);
}

KzGridCommands::KzGridCommands(QObject *owner, const Names &names, std::function<TKzGrid *()> grid)
    : QObject(owner), m_grid(std::move(grid))
{
    // The index ties names, actions and Command together: names[1] becomes the Export action and
    // triggers run(Export).
    for (int i = 0; i < CommandCount; ++i) {
        auto *action = new QAction(owner);
        action->setObjectName(names[i]);
        kzConnectCommand(action, &QAction::triggered, this, [this, i] { run(Command(i)); });
        m_actions[i] = action;
    }
}

void KzGridCommands::run(Command command)
{
    TKzGrid *grid = m_grid ? m_grid() : nullptr;
    if (!grid)
        return;
    const Operations &o = installedOperations();
    // The order must match Command, which indexes this array; a new command needs its entry at the
    // same position. An empty operation is passed over.
    const std::function<void(TKzGrid *)> *operation[] = {&o.Print, &o.Export, &o.Columns, &o.Expand, &o.Collapse};
    if (*operation[command])
        (*operation[command])(grid);
}

void KzGridCommands::addTo(QMenu *menu) const
{
    for (const QList<Command> &group :
         {QList<Command>{Print, Export}, QList<Command>{Columns}, QList<Command>{Expand, Collapse}}) {
        menu->addSeparator();
        for (Command c : group)
            menu->addAction(action(c));
    }
}

void KzGridCommands::setCaptions(const QString &printKey, const QString &exportKey)
{
    m_actions[Print]->setText(kzUiText(printKey));
    m_actions[Export]->setText(kzUiText(exportKey));
    m_actions[Columns]->setText(kzUiText(QStringLiteral("MainForm_ShowColumn")));
    m_actions[Expand]->setText(kzUiText(QStringLiteral("MainForm_FullExpand")));
    m_actions[Collapse]->setText(kzUiText(QStringLiteral("MainForm_FullCollapse")));
}

void KzGridCommands::applyRights(const std::function<bool(const QString &rightClass)> &granted)
{
    m_actions[Print]->setEnabled(granted(QStringLiteral("rcPrint")));
    m_actions[Export]->setEnabled(granted(QStringLiteral("rcDataOut")));
}

void kzAttachGridMenu(TKzGrid *grid, QMenu *menu, std::function<void()> beforePopup)
{
    // The menu is also the connection's context, so deleting it ends the connection before the
    // callback could return a dead pointer.
    kzPopupMenuOnGrid(menu, grid, std::move(beforePopup), [menu] { return menu; });
}

void kzPopupMenuOnGrid(QObject *context, TKzGrid *grid, std::function<void()> prepare, std::function<QMenu *()> menu)
{
    // Qt emits customContextMenuRequested only under this policy.
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid->view(), &QWidget::customContextMenuRequested, context,
                     [grid, prepare = std::move(prepare), menu = std::move(menu)](const QPoint &pos) {
                         if (prepare && !kzRunCommand(prepare))
                             return;
                         // In a scroll area the signal's position is relative to the viewport, so
                         // mapping it from the view itself would shift the menu by any header or
                         // frame.
                         menu()->popup(grid->view()->viewport()->mapToGlobal(pos));
                     });
}

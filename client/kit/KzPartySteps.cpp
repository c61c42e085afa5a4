// The steps a script takes in any party window: searching by keyword,
// picking a tree node, showing a detail tab. Each acts as a user would,
// through the window's controls reached by the component names of its row.
#include "client/kit/KzPartySteps.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "client/core/DM_Client.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"

namespace {

using namespace KzScriptActions;

struct PartyWindow
{
    QWidget *window = nullptr;
    const KzPartyWindowRow *row = nullptr;
};

// The party window the last command opened, else the first open one; null
// after failing the run or asking for the step again (waiting for the main
// window).
PartyWindow partyWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return {};
    QWidget *window = run.lastOpenedWindow();
    const KzPartyWindowRow *row = window ? kzPartyWindows().find(window->objectName()) : nullptr;
    for (const KzPartyWindowRow &candidate : kzPartyWindows().rows()) {
        if (row)
            break;
        if ((window = run.findWindow(candidate.Window)))
            row = &candidate;
    }
    if (!row || !window->findChild<TKzGrid *>(row->ListGrid)) {
        run.fail(QStringLiteral("no party window is open"));
        return {};
    }
    return {window, row};
}

int listRows(const PartyWindow &party)
{
    return rowCount(party.window->findChild<TKzGrid *>(party.row->ListGrid));
}

// The party window once its pending detail load ran: a move of the list
// loads its details a moment later, and the step waits for that load as a
// user waits to see the details.
PartyWindow settledPartyWindow(KzScriptRun &run)
{
    const PartyWindow party = partyWindow(run);
    if (!party.window)
        return {};
    QObject *module = DM_ClientForm ? DM_ClientForm->GetDataModule(party.row->DataModule) : nullptr;
    const auto *timer = module ? module->findChild<QTimer *>(party.row->DetailTimer) : nullptr;
    if (timer && timer->isActive()) {
        run.retryLater(QStringLiteral("the party's details never load"));
        return {};
    }
    return party;
}

void stepKeyword(KzScriptRun &run, const QString &text)
{
    const PartyWindow party = partyWindow(run);
    if (!party.window)
        return;
    auto *edit = party.window->findChild<QLineEdit *>(party.row->KeywordBox);
    auto *button = party.window->findChild<QPushButton *>(party.row->SearchButton);
    if (!edit || !button) {
        run.fail(QStringLiteral("the party window has no keyword box"));
        return;
    }
    run.messages().clear();
    edit->setText(text);
    button->click();
    if (!run.messages().isEmpty())
        run.finishStep(QStringLiteral("script: keyword -> message ") + run.messages().join(QLatin1Char(' ')));
    else
        run.finishStep(rows(QStringLiteral("keyword"), listRows(party)));
}

void stepTree(KzScriptRun &run, const QString &caption)
{
    const PartyWindow party = partyWindow(run);
    if (!party.window)
        return;
    auto *tree = party.window->findChild<QTreeWidget *>(party.row->Tree);
    if (!tree) {
        run.fail(QStringLiteral("the party window has no tree"));
        return;
    }
    // Breadth first, expanding nodes as a user would to look into them;
    // branches opened on the way that do not lead to the node close again.
    run.messages().clear();
    QList<QTreeWidgetItem *> queue;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        queue << tree->topLevelItem(i);
    QList<QTreeWidgetItem *> opened;
    QTreeWidgetItem *found = nullptr;
    while (!queue.isEmpty() && !found) {
        QTreeWidgetItem *node = queue.takeFirst();
        if (node->text(0) == caption) {
            found = node;
            break;
        }
        if (node->childCount() > 0 || node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) {
            if (!node->isExpanded()) {
                node->setExpanded(true);
                opened << node;
            }
            for (int i = 0; i < node->childCount(); ++i)
                queue << node->child(i);
        }
    }
    for (QTreeWidgetItem *node : opened) {
        bool ancestor = false;
        for (QTreeWidgetItem *p = found ? found->parent() : nullptr; p && !ancestor; p = p->parent())
            ancestor = p == node;
        if (!ancestor)
            node->setExpanded(false);
    }
    if (!found) {
        run.finishStep(outcome(QStringLiteral("tree"), QStringLiteral("no node ") + caption));
        return;
    }
    for (QTreeWidgetItem *p = found->parent(); p; p = p->parent())
        p->setExpanded(true);
    // As a left click on the node does.
    tree->setCurrentItem(found);
    tree->scrollToItem(found);
    if (auto *kzTree = qobject_cast<TKzTreeView *>(tree)) {
        Q_EMIT kzTree->SelectItem(found);
        Q_EMIT kzTree->Click();
    }
    if (!run.messages().isEmpty())
        run.finishStep(outcome(QStringLiteral("tree"), run.messages().join(QLatin1Char(' '))));
    else
        run.finishStep(rows(QStringLiteral("tree"), listRows(party)));
}

void stepTab(KzScriptRun &run, const QString &caption)
{
    const PartyWindow party = settledPartyWindow(run);
    if (!party.window)
        return;
    auto *tabs = party.window->findChild<QTabWidget *>(party.row->Tabs);
    int index = -1;
    for (int i = 0; tabs && i < tabs->count() && index < 0; ++i)
        if (tabs->isTabVisible(i) && tabs->tabText(i) == caption)
            index = i;
    if (index < 0 || !tabs->isVisibleTo(party.window)) {
        run.finishStep(outcome(QStringLiteral("tab"), QStringLiteral("no tab ") + caption));
        return;
    }
    run.messages().clear();
    tabs->setCurrentIndex(index);
    if (!run.messages().isEmpty()) {
        run.finishStep(outcome(QStringLiteral("tab"), run.messages().join(QLatin1Char(' '))));
        return;
    }
    QWidget *page = tabs->currentWidget();
    run.finishStep(rows(QStringLiteral("tab"), rowCount(page ? page->findChild<TKzGrid *>() : nullptr)));
}

} // namespace

void KzPartyWindows::add(const KzPartyWindowRow &row)
{
    for (KzPartyWindowRow &held : m_rows)
        if (held.Window == row.Window) {
            held = row;
            return;
        }
    m_rows.append(row);
}

const KzPartyWindowRow *KzPartyWindows::find(const QString &window) const
{
    for (const KzPartyWindowRow &row : m_rows)
        if (row.Window == window)
            return &row;
    return nullptr;
}

KzPartyWindows &kzPartyWindows()
{
    static KzPartyWindows rows;
    return rows;
}

QString kzPartyStepsModule()
{
    return QStringLiteral("party");
}

void kzAddPartyScriptSteps(KzScriptSteps &steps)
{
    const QString module = kzPartyStepsModule();
    // A verb taking a text gets the rest of its line.
    const auto text = [](void (*step)(KzScriptRun &, const QString &)) {
        return [step](KzScriptRun &run, const QStringList &, const QString &rest) { step(run, rest); };
    };
    steps.add({QStringLiteral("keyword"), 0, -1, QStringLiteral("keyword TEXT"), module, text(stepKeyword)});
    steps.add({QStringLiteral("tree"), 1, -1, QStringLiteral("tree CAPTION"), module, text(stepTree)});
    steps.add({QStringLiteral("tab"), 1, -1, QStringLiteral("tab CAPTION"), module, text(stepTab)});
}

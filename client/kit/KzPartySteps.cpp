// The steps a script takes in any party window: searching by keyword,
// picking a tree node, showing a detail tab, adding a contact or an
// activity. Each acts as a user would,
// through the window's controls reached by the component names of its row.
#include "client/kit/KzPartySteps.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "client/core/DM_Client.h"
#include "client/kit/KzDetailTabPages.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"

namespace {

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
    return KzScriptActions::rowCount(party.window->findChild<TKzGrid *>(party.row->ListGrid));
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
        run.finishStep(KzScriptActions::rows(QStringLiteral("keyword"), listRows(party)));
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
        run.finishStep(KzScriptActions::outcome(QStringLiteral("tree"), QStringLiteral("no node ") + caption));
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
        run.finishStep(KzScriptActions::outcome(QStringLiteral("tree"), run.messages().join(QLatin1Char(' '))));
    else
        run.finishStep(KzScriptActions::rows(QStringLiteral("tree"), listRows(party)));
}

// The grid of the current page, built when the page has not shown yet.
TKzGrid *currentPageGrid(QTabWidget *tabs)
{
    QWidget *page = tabs ? tabs->currentWidget() : nullptr;
    if (!page)
        return nullptr;
    if (auto *detailTabs = qobject_cast<KzDetailTabPages *>(tabs))
        return detailTabs->View(page->objectName());
    return page->findChild<TKzGrid *>();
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
        run.finishStep(KzScriptActions::outcome(QStringLiteral("tab"), QStringLiteral("no tab ") + caption));
        return;
    }
    run.messages().clear();
    tabs->setCurrentIndex(index);
    if (!run.messages().isEmpty()) {
        run.finishStep(KzScriptActions::outcome(QStringLiteral("tab"), run.messages().join(QLatin1Char(' '))));
        return;
    }
    run.finishStep(KzScriptActions::rows(QStringLiteral("tab"), KzScriptActions::rowCount(currentPageGrid(tabs))));
}

// The detail grid of the tab the party window shows.
TKzGrid *currentDetailGrid(const PartyWindow &party)
{
    return currentPageGrid(party.window->findChild<QTabWidget *>(party.row->Tabs));
}

// Shows the detail tab of the page name ("TabDetailContact"); false when the
// user cannot see it.
bool showDetailTab(const PartyWindow &party, const QString &pageName)
{
    auto *tabs = party.window->findChild<QTabWidget *>(party.row->Tabs);
    QWidget *page = tabs ? tabs->findChild<QWidget *>(pageName) : nullptr;
    const int index = page ? tabs->indexOf(page) : -1;
    if (index < 0 || !tabs->isTabVisible(index) || !tabs->isVisibleTo(party.window))
        return false;
    tabs->setCurrentIndex(index);
    return true;
}

// The tab's command (from its menu, else the data module's) opens its dialog,
// the text goes into the box, OK; `listed` tells whether the row arrived.
void stepDetailAdd(KzScriptRun &run, const QString &verb, const QString &text, QString KzPartyWindowRow::*tab,
                   QString KzPartyWindowRow::*newCommand, const QString &dialogName, const QString &boxName,
                   const std::function<bool(TKzGrid *)> &listed)
{
    const PartyWindow party = settledPartyWindow(run);
    if (!party.window)
        return;
    if (!showDetailTab(party, party.row->*tab)) {
        run.finishStep(KzScriptActions::outcome(
            verb, QStringLiteral("the %1 tab is not shown").arg(verb.section(QLatin1Char('-'), 0, 0))));
        return;
    }
    TKzGrid *grid = currentDetailGrid(party);
    QObject *module = DM_ClientForm ? DM_ClientForm->GetDataModule(party.row->DataModule) : nullptr;
    QString why;
    QAction *command = KzScriptActions::gridCommand(run, grid, party.row->*newCommand, module, &why);
    if (command)
        why = KzScriptActions::runInDialog(run, command, dialogName, KzScriptActions::typeAndConfirm(boxName, text));
    if (why.isEmpty() && !listed(grid))
        why = verb == QLatin1String("contact-add") ? QStringLiteral("the contact is not listed")
                                                   : QStringLiteral("the activity is not saved");
    run.finishStep(KzScriptActions::outcome(verb, why));
}

void stepContactAdd(KzScriptRun &run, const QString &name)
{
    stepDetailAdd(run, QStringLiteral("contact-add"), name, &KzPartyWindowRow::ContactTab,
                  &KzPartyWindowRow::NewContact, QStringLiteral("ContactEditForm"),
                  QStringLiteral("DBEdit_Contact_Name"), [&name](TKzGrid *grid) {
                      const KzDataSet *rows = grid ? grid->dataSet() : nullptr;
                      return rows && rows->State() == KzDataSetState::Browse
                          && KzScriptActions::rowWith(grid, QStringLiteral("Contact_Name"), name) >= 0;
                  });
}

void stepActivityAdd(KzScriptRun &run, const QString &subject)
{
    stepDetailAdd(run, QStringLiteral("activity-add"), subject, &KzPartyWindowRow::ActiveTab,
                  &KzPartyWindowRow::NewActive, QStringLiteral("Cust_ActiveEditForm"),
                  QStringLiteral("BE_Cust_Active_Name"), [](TKzGrid *grid) {
                      const KzDataSet *rows = grid ? grid->dataSet() : nullptr;
                      return rows && rows->State() == KzDataSetState::Browse;
                  });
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
    // clang-format off
    steps.add({.verb = QStringLiteral("keyword"), .fewest = 0, .most = -1,
               .usage = QStringLiteral("keyword TEXT"), .module = module, .handler = text(stepKeyword)});
    steps.add({.verb = QStringLiteral("tree"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("tree CAPTION"), .module = module, .handler = text(stepTree)});
    steps.add({.verb = QStringLiteral("tab"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("tab CAPTION"), .module = module, .handler = text(stepTab)});
    steps.add({.verb = QStringLiteral("contact-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("contact-add NAME"), .module = module, .handler = text(stepContactAdd)});
    steps.add({.verb = QStringLiteral("activity-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("activity-add SUBJECT"), .module = module, .handler = text(stepActivityAdd)});
    // clang-format on
}

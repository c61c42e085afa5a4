// The steps a script takes in the market campaign window: adding a campaign,
// deleting the selected one and adding an activity to it. Each acts as a
// user would, through the window's menus and the dialogs they open.
#include "client/pipeline/CampaignScriptSteps.h"

#include <QAction>
#include <QDialog>
#include <QTreeWidget>

#include "client/kit/KzScriptSteps.h"
#include "client/pipeline/MarketManager.h"
#include "client/pipeline/PipelineCommandNames.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// The open campaign window; null after failing the run or asking for the
// step again.
TMarketManagerForm *campaignWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    // qobject_cast gives null both when no window was found and when the one found is of another
    // class, so the single test below covers both. A window without its DM() is turned away too.
    auto *window = qobject_cast<TMarketManagerForm *>(run.findWindow(QStringLiteral("MarketManagerForm")));
    if (!window || !window->DM()) {
        run.fail(QStringLiteral("no campaign window is open (command 4)"));
        return nullptr;
    }
    return window;
}

// The window's command as its popup leaves it, or why not.
QAction *command(KzScriptRun &run, TMarketManagerForm *window, const QString &name, void (TMarketManagerForm::*popup)(),
                 QString *why)
{
    // Messages from earlier steps go first, so that whatever messagesOr reports later in this step
    // was raised by this step. The popup handler then runs before the lookup, because the command
    // is judged in the state the popup leaves it in; the caller must pass the popup that belongs
    // to the named command.
    run.messages().clear();
    (window->*popup)();
    return KzScriptActions::gridCommand(run, nullptr, name, window, why);
}

// Throughout the step an empty why means success: command fills it when it returns null, the
// dialog run replaces it, and the last check adds to it only if it is still empty. A null window
// returns without finishStep, since campaignWindow has already settled the run.
void stepCampaignAdd(KzScriptRun &run, const QString &name)
{
    const QString verb = QStringLiteral("campaign-add");
    TMarketManagerForm *window = campaignWindow(run);
    if (!window)
        return;
    QString why;
    QAction *add = command(run, window, QLatin1String(KzPipelineCommand::Menu_Market_New),
                           &TMarketManagerForm::MenuMarketPopup, &why);
    if (add)
        why = KzScriptActions::runInDialog(
            run, add, QStringLiteral("MarketActiveEditForm"),
            KzScriptActions::typeAndConfirm(QStringLiteral("Edit_Market_Active_Name"), name));
    QTreeWidgetItem *node = window->MarketTree->currentItem();
    // The order of the tests matters: an earlier reason is kept, and a null node is caught before
    // it is read. For "campaign-add Spring Sale" the step passes only if the current node is a
    // campaign whose text is exactly "Spring Sale".
    if (why.isEmpty() && (!node || window->kindOf(node) != TMarketManagerForm::MarketNode || node->text(0) != name))
        why = QStringLiteral("the new campaign is not the selected node");
    run.finishStep(KzScriptActions::outcome(verb, why));
}

void stepCampaignDelete(KzScriptRun &run)
{
    const QString verb = QStringLiteral("campaign-delete");
    TMarketManagerForm *window = campaignWindow(run);
    if (!window)
        return;
    // The name is taken before the command runs, because the node it comes from should be gone
    // afterwards.
    const QString name = TMarketManagerForm::marketNameOf(window->MarketTree->currentItem());
    QString why;
    QAction *remove = command(run, window, QLatin1String(KzPipelineCommand::Menu_Market_Delete),
                              &TMarketManagerForm::MenuMarketPopup, &why);
    if (remove) {
        // Yes is answered only while the command runs, so that a question raised by a later step
        // is not confirmed by accident.
        run.answerQuestionsYes(true);
        remove->trigger();
        run.answerQuestionsYes(false);
        // Success is judged by the tree, not by the command: if a node of that name is still
        // found, the messages gathered since command cleared them explain why, with the fixed text
        // as fallback.
        if (window->marketNode(name))
            why = KzScriptActions::messagesOr(run, QStringLiteral("the campaign is still listed"));
    }
    run.finishStep(KzScriptActions::outcome(verb, why));
}

void stepCampaignActivityAdd(KzScriptRun &run, const QString &rest)
{
    const QString verb = QStringLiteral("campaign-activity-add");
    TMarketManagerForm *window = campaignWindow(run);
    if (!window)
        return;
    // The first space divides the two parts: "Acme Call about prices" gives customer "Acme" and
    // subject "Call about prices". The customer therefore has to be one word, while the subject
    // keeps its inner spaces and loses only those at its ends.
    const QString customer = rest.section(QLatin1Char(' '), 0, 0);
    const QString subject = rest.section(QLatin1Char(' '), 1).trimmed();
    // The campaign's open activities, as a click on its node shows them.
    QTreeWidgetItem *node = window->MarketTree->currentItem();
    if (window->kindOf(node) == TMarketManagerForm::MarketNode && node->childCount() > 0)
        window->selectNode(node->child(0));
    QString why;
    QAction *add = command(run, window, QLatin1String(KzPipelineCommand::Menu_Active_Add),
                           &TMarketManagerForm::MenuActivePopup, &why);
    if (add)
        why = KzScriptActions::runInDialog(run, add, QStringLiteral("Cust_ActiveEditForm"), [&](QDialog &dialog) {
            // The first field that can't be filled ends the typing and its problem is returned, so
            // the button is pressed only once both fields are in.
            QString problem = KzScriptActions::typeInto(dialog, QStringLiteral("BE_Cust_Name"), customer);
            if (problem.isEmpty())
                problem = KzScriptActions::typeInto(dialog, QStringLiteral("BE_Cust_Active_Name"), subject);
            return problem.isEmpty() ? KzScriptActions::press(dialog, QStringLiteral("KzButton1")) : problem;
        });
    // The grid is searched by subject alone; a negative row means not found. This runs only after
    // a clean dialog, so that an earlier reason isn't overwritten.
    if (why.isEmpty() && KzScriptActions::rowWith(window->ActiveGrid, QStringLiteral("Cust_Active_Name"), subject) < 0)
        why = QStringLiteral("the activity is not listed");
    run.finishStep(KzScriptActions::outcome(verb, why));
}

} // namespace

void kzAddCampaignScriptSteps(KzScriptSteps &steps)
{
    const QString module = QStringLiteral("pipeline");
    // A most of -1 leaves the number of words open, so a campaign name may hold spaces; the
    // handler takes the rest of the line and not the word list.
    steps.add(
        {.verb = QStringLiteral("campaign-add"),
         .fewest = 1,
         .most = -1,
         .usage = QStringLiteral("campaign-add NAME"),
         .module = module,
         .handler = [](KzScriptRun &run, const QStringList &, const QString &rest) { stepCampaignAdd(run, rest); }});
    // No words are accepted here, since the step works on the node selected in the tree.
    steps.add({.verb = QStringLiteral("campaign-delete"),
               .fewest = 0,
               .most = 0,
               .usage = QStringLiteral("campaign-delete"),
               .module = module,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &) { stepCampaignDelete(run); }});
    // At least two words are needed: one for the customer and one or more for the subject.
    steps.add({.verb = QStringLiteral("campaign-activity-add"),
               .fewest = 2,
               .most = -1,
               .usage = QStringLiteral("campaign-activity-add CUSTOMER SUBJECT"),
               .module = module,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &rest) {
                   stepCampaignActivityAdd(run, rest);
               }});
}

// The steps a script takes in the supplier and channel windows. Each acts as a user
// would: through the window's commands, reached by their component names,
// and through the dialogs the commands open.
#include "client/partners/PartnersScriptSteps.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "client/core/DM_Client.h"
#include "client/kit/KzPartySteps.h"
#include "client/kit/KzScriptSteps.h"
#include "client/partners/BatchUpdateFieldValue.h"
#include "client/partners/ChannelManager.h"
#include "client/partners/PartnersCommandNames.h"
#include "client/partners/ProvideManager.h"
#include "client/partners/SetChannelChangeRegion.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// The open party window of the name, or null after failing the run or
// asking for the step again (waiting for the main window).
template <typename Window>
Window *partyWindow(KzScriptRun &run, const char *objectName, const char *what)
{
    // On null a caller must return at once without calling finishStep, because the run has already
    // been failed here or is to take the step again.
    if (!run.waitForMainWindow())
        return nullptr;
    // The cast also yields null for a window of another class found under that name, so it is
    // reported in the same way as a window that is not open.
    auto *window = dynamic_cast<Window *>(run.findWindow(QString::fromLatin1(objectName)));
    if (!window)
        run.fail(QStringLiteral("the %1 window is not open").arg(QString::fromLatin1(what)));
    return window;
}

TProvideManagerForm *supplierWindow(KzScriptRun &run)
{
    return partyWindow<TProvideManagerForm>(run, "ProvideManagerForm", "supplier");
}

TChannelManagerForm *channelWindow(KzScriptRun &run)
{
    return partyWindow<TChannelManagerForm>(run, "ChannelManagerForm", "channel");
}

// What the add and delete steps name in a party window.
struct PartyStepNames
{
    // The verb, as it appears in the outcome line of the step.
    const char *step;
    // stepPartyAdd reads newCommand and dialog, stepPartyDelete reads only deleteCommand. The
    // dialog is given by its object name.
    const char *newCommand, *deleteCommand, *dialog;
};

// NAME into the new party's dialog, OK; prints the new party's number.
void stepPartyAdd(KzScriptRun &run, TPartyManagerForm *window, const PartyStepNames &names, const QString &name)
{
    // A null window means partyWindow has already dealt with the run, so finishStep must not be
    // called here.
    if (!window)
        return;
    // Field names come from the data module, which lets one function serve suppliers and channels
    // alike.
    const KzPartyNames &party = window->partyDM()->Names();
    QString why;
    // A null command skips the dialog, and the reason is then expected in why, which the outcome
    // below reports.
    QAction *command = KzScriptActions::gridCommand(run, window->KzGrid1, QString::fromLatin1(names.newCommand),
                                                    window->partyDM(), &why);
    if (command)
        why = KzScriptActions::runInDialog(run, command, QString::fromLatin1(names.dialog), [&](QDialog &dialog) {
            // The name box is found by the field it edits: for a NameField of X the text goes into
            // Edit_X. OK is pressed only if the typing met no problem; otherwise that problem
            // becomes the result of the dialog.
            const QString problem = KzScriptActions::typeInto(dialog, QStringLiteral("Edit_") + party.NameField, name);
            return problem.isEmpty() ? KzScriptActions::press(dialog, QStringLiteral("KzButton1")) : problem;
        });
    const KzDataSet &rows = window->partyDM()->PartyDataSet;
    // The number printed below is read from the current row, so that row must be the new one. The
    // comparison uses the trimmed name: after typing " Abc " the row is expected to hold "Abc".
    if (why.isEmpty() && kzFieldText(rows, party.NameField) != name.trimmed())
        why = QStringLiteral("the new row is not the list's current row");
    run.finishStep(KzScriptActions::outcomeWith(QString::fromLatin1(names.step), why,
                                                kzFieldText(rows, party.FieldPrefix + QStringLiteral("SerialNO"))));
}

// The current party deleted, the question answered Yes; ok once its row has
// left the list.
void stepPartyDelete(KzScriptRun &run, TPartyManagerForm *window, const PartyStepNames &names)
{
    if (!window)
        return;
    // Taken before the deletion, because afterwards the current row is no longer this party and
    // the list has to be searched for its key.
    const QString id = window->partyDM()->CurrentPartyID();
    QString why;
    if (id.isEmpty())
        why = QStringLiteral("no current row");
    // The command is looked up only while why is empty, so "no current row" is not replaced by a
    // later reason.
    QAction *command = why.isEmpty() ? KzScriptActions::gridCommand(
                           run, window->KzGrid1, QString::fromLatin1(names.deleteCommand), window->partyDM(), &why)
                                     : nullptr;
    if (command) {
        KzScriptActions::triggerAnsweringYes(run, command);
        // A message shown by the command counts as a refusal and becomes the reason. Only without
        // one is the list searched for the old key, where an index of 0 or more means the row is
        // still there.
        if (!run.messages().isEmpty())
            why = run.messages().join(QLatin1Char(' '));
        else if (KzScriptActions::rowWith(window->KzGrid1, window->partyDM()->Names().KeyField, id) >= 0)
            why = QStringLiteral("the row is still listed");
    }
    run.finishStep(KzScriptActions::outcome(QString::fromLatin1(names.step), why));
}

const PartyStepNames kSupplierAdd{"supplier-add", KzPartnersCommand::NewProvide, KzPartnersCommand::DeleteProvide,
                                  "ProvideEditForm"};
const PartyStepNames kSupplierDelete{"supplier-delete", KzPartnersCommand::NewProvide, KzPartnersCommand::DeleteProvide,
                                     "ProvideEditForm"};
const PartyStepNames kChannelAdd{"channel-add", KzPartnersCommand::NewChannel, KzPartnersCommand::DeleteChannel,
                                 "ChannelEditForm"};
const PartyStepNames kChannelDelete{"channel-delete", KzPartnersCommand::NewChannel, KzPartnersCommand::DeleteChannel,
                                    "ChannelEditForm"};

// The node of the move dialog's tree that REGION names: the root by its
// text, a region by its name (the first of that name, depth first) or by
// the names of its regions from the top, joined by "/" ("华南/华东").
QTreeWidgetItem *regionNode(const TSetChannelChangeRegionForm &form, const QString &region)
{
    // The tree is taken to have one root, its first top-level item; an empty tree gives null,
    // which the caller reports as an unknown region.
    QTreeWidgetItem *root = form.KzTreeView1->topLevelItem(0);
    if (!root)
        return nullptr;
    // The root's text is tested first, so a bare name equal to it means the root even if a region
    // shares that name.
    if (region == root->text(0))
        return root;
    // Empty parts are kept: "A/" splits into "A" and "", and the second part would then have to
    // match a child with empty text. A region whose own name contains "/" can't be found by that
    // name, since it is split here too.
    const QStringList path = region.split(QLatin1Char('/'));
    // A single part is searched for at any depth. With two or more parts the search starts at the
    // root's direct children and descends one level for each part, so the root's own text does not
    // belong in the path.
    if (path.size() == 1) {
        for (QTreeWidgetItemIterator it(form.KzTreeView1); *it; ++it)
            if (*it != root && (*it)->text(0) == region)
                return *it;
        return nullptr;
    }
    QTreeWidgetItem *node = root;
    for (const QString &name : path) {
        QTreeWidgetItem *next = nullptr;
        // The test of next ends the loop at the first match, so of two siblings with the same name
        // the upper one is taken.
        for (int i = 0; i < node->childCount() && !next; ++i)
            if (node->child(i)->text(0) == name)
                next = node->child(i);
        // One part that can't be found fails the whole path; the nodes matched so far are not used
        // in its place.
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

// The region commands through their dialogs: NAME typed into the region
// dialog of NewRegion, OK; REGION chosen in the move dialog of ChangeRegion,
// OK.
void stepRegionAdd(KzScriptRun &run, const QString &name)
{
    TChannelManagerForm *window = channelWindow(run);
    if (!window)
        return;
    // The action comes straight from the data module, not through the channel list's grid as in
    // stepChannelRegion, since a new region does not act on a row of that list.
    const QString why = KzScriptActions::runInDialog(
        run, window->DM->Action(QString::fromLatin1(KzPartnersCommand::NewRegion)),
        QStringLiteral("SetChannelRegionForm"), [&name](QDialog &dialog) {
            const QString problem = KzScriptActions::typeInto(dialog, QStringLiteral("RegionEdit"), name);
            return problem.isEmpty() ? KzScriptActions::press(dialog, QStringLiteral("KzButton1")) : problem;
        });
    run.finishStep(KzScriptActions::outcome(QStringLiteral("region-add"), why));
}

void stepChannelRegion(KzScriptRun &run, const QString &region)
{
    TChannelManagerForm *window = channelWindow(run);
    if (!window)
        return;
    QString why;
    // The move applies to the list's current channel, so the command is reached through the grid;
    // without a command the dialog part is skipped and why carries the reason.
    QAction *command = KzScriptActions::gridCommand(
        run, window->KzGrid1, QString::fromLatin1(KzPartnersCommand::ChangeRegion), window->DM, &why);
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("SetChannelChangeRegionForm"),
                                           [&region](QDialog &dialog) {
                                               // A dialog of another class leaves form null, which
                                               // ends in the same "no region" answer as a name the
                                               // tree does not have.
                                               auto *form = qobject_cast<TSetChannelChangeRegionForm *>(&dialog);
                                               QTreeWidgetItem *node = form ? regionNode(*form, region) : nullptr;
                                               if (!node)
                                                   return QStringLiteral("no region ") + region;
                                               // The region must be the tree's current item before
                                               // OK is pressed, as this is how the choice reaches
                                               // the dialog.
                                               form->KzTreeView1->setCurrentItem(node);
                                               return KzScriptActions::press(dialog, QStringLiteral("Button_OK"));
                                           });
    run.finishStep(KzScriptActions::outcome(QStringLiteral("channel-region"), why));
}

// The customer tab's SelectCustomer: in the customer picker, NAME searched,
// its row taken, OK; ok once the customer is on the channel's list.
void stepChannelCustomer(KzScriptRun &run, const QString &name)
{
    TChannelManagerForm *window = channelWindow(run);
    if (!window)
        return;
    QString why;
    // From here on each stage runs only while why is empty, so the step reports the first problem
    // it met.
    if (!kzHasRows(window->DM->ChannelDataSet))
        why = QStringLiteral("no current channel");
    QAction *command = window->DM->Action(QString::fromLatin1(KzPartnersCommand::SelectCustomer));
    if (why.isEmpty() && !command->isEnabled())
        why = QStringLiteral("SelectCustomer is disabled");
    if (why.isEmpty()) {
        // Emptied first, so that the messages read after the dialog are those of this command and
        // not of an earlier step.
        run.messages().clear();
        why =
            KzScriptActions::runInDialog(run, command, QStringLiteral("Select_CustomerForm"), [&name](QDialog &dialog) {
                // The order follows the picker: the search text, then the search button, and only
                // then a look at the grid, which should by now hold the result.
                QString problem = KzScriptActions::typeInto(dialog, QStringLiteral("Edit_Search"), name);
                if (problem.isEmpty())
                    problem = KzScriptActions::press(dialog, QStringLiteral("Button_Search"));
                if (!problem.isEmpty())
                    return problem;
                auto *grid = dialog.findChild<TKzGrid *>(QStringLiteral("KzGrid1"));
                // The value -1 stands for a missing grid as well as for a missing row, so both end
                // in "no customer".
                const int row = grid ? KzScriptActions::rowWith(grid, QStringLiteral("Cust_Name"), name) : -1;
                if (row < 0)
                    return QStringLiteral("no customer ") + name;
                // The row must have the focus before OK, because that is how the customer is
                // picked.
                grid->focusDataRow(row);
                return KzScriptActions::press(dialog, QStringLiteral("KzButton1"));
            });
        // A message overrides a dialog that otherwise went through, since it may be the only sign
        // that the customer was not added.
        if (why.isEmpty() && !run.messages().isEmpty())
            why = run.messages().join(QLatin1Char(' '));
        if (why.isEmpty()) {
            // Loading the customer tab here for the current channel means the check does not
            // depend on that tab being the one on show.
            window->DM->LoadTab(ctsCustomer, window->DM->CurrentPartyID());
            if (!window->DM->CustomerDataSet.Locate(QStringLiteral("Cust_Name"), name))
                why = QStringLiteral("the customer is not on the channel's list");
        }
    }
    run.finishStep(KzScriptActions::outcome(QStringLiteral("channel-customer"), why));
}

// VALUE into the batch update dialog's value editor as a user would enter it:
// typed into a text, lookup, date or memo box, a tick set by "1".
QString enterBatchValue(QDialog &dialog, const QString &value)
{
    // The value editor has this one object name whatever its widget class, so the class found
    // under it decides how the value is entered. An empty result means the value went in; other
    // text is the reason the step fails with.
    const QString name = QStringLiteral("ed_FieldValue");
    if (auto *memo = dialog.findChild<QPlainTextEdit *>(name)) {
        memo->setFocus();
        memo->selectAll();
        // One key press carries the whole text. With everything selected, the memo puts that text
        // in place of the old content, as it would with typing, and sendEvent has delivered it
        // before the next line runs.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, value);
        QCoreApplication::sendEvent(memo, &press);
        return QString();
    }
    if (auto *tick = dialog.findChild<QCheckBox *>(name)) {
        // Only "1" sets the tick; "0", "true" or other text clears it.
        tick->setChecked(value == QLatin1String("1"));
        return QString();
    }
    // A lookup column's box: its text beside the lookup button.
    const QString line = name + QStringLiteral("_Line");
    // The lookup's line edit is tried before the plain editor, because typing has to go into the
    // inner text box named ed_FieldValue_Line.
    if (dialog.findChild<QLineEdit *>(line))
        return KzScriptActions::typeInto(dialog, line, value);
    return KzScriptActions::typeInto(dialog, name, value);
}

// In the batch update dialog: the column whose field or caption is FIELD,
// replace all, the value, OK (its question answered Yes).
void stepBatchSet(KzScriptRun &run, const QStringList &args)
{
    TProvideManagerForm *window = supplierWindow(run);
    if (!window)
        return;
    // The verb is registered with exactly two arguments. Were one absent, value() would give an
    // empty string, not read past the end of the list.
    const QString field = args.value(0);
    const QString value = args.value(1);
    QString why;
    // Filled inside the dialog's callback and read after it; it stays 0 if the callback stops
    // early.
    int changed = 0;
    QAction *command = KzScriptActions::gridCommand(
        run, window->KzGrid1, QString::fromLatin1(KzPartnersCommand::BatchEdit), window->DM, &why);
    if (command) {
        // Switched on just before the dialog so that the question raised by OK gets its Yes. It is
        // switched off again below whether or not the dialog reported a problem, so later steps do
        // not inherit it.
        run.answerQuestionsYes(true);
        run.messages().clear();
        why = KzScriptActions::runInDialog(
            run, command, QStringLiteral("BatchUpdateFieldValueForm"), [&](QDialog &dialog) {
                auto *form = qobject_cast<TBatchUpdateFieldValueForm *>(&dialog);
                if (!form)
                    return QStringLiteral("no batch update dialog");
                // The item data is tried first and the visible caption second, so if FIELD fits
                // the data of one column and the caption of another, the data wins. Both searches
                // return -1 when nothing matches.
                int index = form->cb_FieldName->findData(field);
                if (index < 0)
                    index = form->cb_FieldName->findText(field);
                // This rejects index 0 as well as -1: the first entry of the box is not accepted
                // as a column, so the lowest usable index is 1.
                if (index <= 0)
                    return QStringLiteral("no column ") + field;
                // The column is chosen before the value is entered, since the kind of value editor
                // goes with the column.
                form->cb_FieldName->setCurrentIndex(index);
                form->cb_ReplaceAll->setChecked(true);
                const QString problem = enterBatchValue(dialog, value);
                if (!problem.isEmpty())
                    return problem;
                const QString pressed = KzScriptActions::press(dialog, QStringLiteral("bn_OK"));
                // Read after OK, which starts the update, and while the form is still at hand;
                // outside the callback it may be gone.
                changed = form->ChangedRows;
                return pressed;
            });
        run.answerQuestionsYes(false);
        if (why.isEmpty() && !run.messages().isEmpty())
            why = run.messages().join(QLatin1Char(' '));
    }
    // Success has its own wording because it carries the count: three changed rows give "script:
    // batch-set ok 3 rows".
    run.finishStep(why.isEmpty() ? QStringLiteral("script: batch-set ok %1 rows").arg(changed)
                                 : KzScriptActions::outcome(QStringLiteral("batch-set"), why));
}

void stepSupplierAdd(KzScriptRun &run, const QStringList &, const QString &rest)
{
    // The name is taken from rest and not from the argument list, in keeping with the verb's open
    // number of arguments. A null window is passed on as it is, and stepPartyAdd returns at once.
    stepPartyAdd(run, supplierWindow(run), kSupplierAdd, rest);
}

void stepSupplierDelete(KzScriptRun &run, const QStringList &, const QString &)
{
    // The verb takes no argument: it deletes whichever supplier is current in the list.
    stepPartyDelete(run, supplierWindow(run), kSupplierDelete);
}

void stepChannelAdd(KzScriptRun &run, const QStringList &, const QString &rest)
{
    stepPartyAdd(run, channelWindow(run), kChannelAdd, rest);
}

void stepChannelDelete(KzScriptRun &run, const QStringList &, const QString &)
{
    stepPartyDelete(run, channelWindow(run), kChannelDelete);
}

void stepMarketAdd(KzScriptRun &run, const QStringList &, const QString &rest)
{
    TChannelManagerForm *window = channelWindow(run);
    if (!window)
        return;
    QString why;
    // Taken directly from the data module, as for region-add, so no row of the grid is asked for
    // first.
    QAction *command = window->DM->Action(QString::fromLatin1(KzPartnersCommand::NewMarketActive));
    why = KzScriptActions::runInDialog(
        run, command, QStringLiteral("SetChannel_MarketActiveForm"), [&rest](QDialog &dialog) {
            const QString problem = KzScriptActions::typeInto(dialog, QStringLiteral("KzDBEdit1"), rest);
            return problem.isEmpty() ? KzScriptActions::press(dialog, QStringLiteral("KzButton1")) : problem;
        });
    // An ok here rests on the dialog alone: the title was typed and OK pressed. The list of
    // activities is not read back.
    run.finishStep(KzScriptActions::outcome(QStringLiteral("market-add"), why));
}

} // namespace

void kzAddPartnersScriptSteps(KzScriptSteps &steps)
{
    const QString module = QStringLiteral("partners");
    // Describes the window to the shared party steps by object names. These are plain strings, so
    // renaming a widget means changing them here as well.
    kzPartyWindows().add({.Window = QStringLiteral("ProvideManagerForm"),
                          .ListGrid = QStringLiteral("KzGrid1"),
                          .KeywordBox = QStringLiteral("SearchEdit"),
                          .SearchButton = QStringLiteral("SearchButton"),
                          .Tree = QStringLiteral("KzTreeView1"),
                          .Tabs = QStringLiteral("DetailTabs"),
                          .DataModule = QStringLiteral("ProvideManagerDMForm"),
                          .DetailTimer = QStringLiteral("Timer1")});
    // The channel window uses the same widget names as the supplier window; only the window and
    // its data module differ.
    kzPartyWindows().add({.Window = QStringLiteral("ChannelManagerForm"),
                          .ListGrid = QStringLiteral("KzGrid1"),
                          .KeywordBox = QStringLiteral("SearchEdit"),
                          .SearchButton = QStringLiteral("SearchButton"),
                          .Tree = QStringLiteral("KzTreeView1"),
                          .Tabs = QStringLiteral("DetailTabs"),
                          .DataModule = QStringLiteral("ChannelManagerDMForm"),
                          .DetailTimer = QStringLiteral("Timer1")});
    // clang-format off
    steps.add({.verb = QStringLiteral("supplier-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("supplier-add NAME"), .module = module, .handler = stepSupplierAdd});
    // FIELD and VALUE are exactly two arguments, unlike the verbs that take a name, where most is
    // -1 and there is no upper limit. The lambda drops the rest parameter, which stepBatchSet does
    // not have.
    steps.add({.verb = QStringLiteral("batch-set"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("batch-set FIELD VALUE"), .module = module,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepBatchSet(run, args); }});
    // Both limits are 0, since the row to delete is the current one and can't be named here.
    steps.add({.verb = QStringLiteral("supplier-delete"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("supplier-delete"), .module = module, .handler = stepSupplierDelete});
    steps.add({.verb = QStringLiteral("channel-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("channel-add NAME"), .module = module, .handler = stepChannelAdd});
    steps.add({.verb = QStringLiteral("channel-delete"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("channel-delete"), .module = module, .handler = stepChannelDelete});
    // clang-format on
    steps.add(
        {.verb = QStringLiteral("region-add"),
         .fewest = 1,
         .most = -1,
         .usage = QStringLiteral("region-add NAME"),
         .module = module,
         .handler = [](KzScriptRun &run, const QStringList &, const QString &rest) { stepRegionAdd(run, rest); }});
    // The region may be a bare name or a path such as "华南/华东"; regionNode tells them apart.
    steps.add(
        {.verb = QStringLiteral("channel-region"),
         .fewest = 1,
         .most = -1,
         .usage = QStringLiteral("channel-region REGION"),
         .module = module,
         .handler = [](KzScriptRun &run, const QStringList &, const QString &rest) { stepChannelRegion(run, rest); }});
    // The customer's name has to equal the Cust_Name value of a row, both in the picker and in the
    // check afterwards.
    steps.add({.verb = QStringLiteral("channel-customer"),
               .fewest = 1,
               .most = -1,
               .usage = QStringLiteral("channel-customer NAME"),
               .module = module,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &rest) {
                   stepChannelCustomer(run, rest);
               }});
    steps.add({.verb = QStringLiteral("market-add"),
               .fewest = 1,
               .most = -1,
               .usage = QStringLiteral("market-add TITLE"),
               .module = module,
               .handler = stepMarketAdd});
}

/*
 * Lets a script drive the search centre as a user would. A handler fetches the open window, sets
 * its widgets, clicks the real button or triggers the real action, and ends with run.finishStep,
 * giving either a complaint or a result such as a row count. Throughout, an empty string means
 * success and any other text is the complaint. The run's message list and its answer-yes switch
 * are shared by the steps, so handlers clear or set them just before acting and switch the answers
 * off again afterwards.
 */
#include "client/search/SearchScriptSteps.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "client/faces/KzReportServices.h"
#include "client/kit/KzScriptSteps.h"
#include "client/search/AnalyseScriptSteps.h"
#include "client/search/KzSearchPanel.h"
#include "client/search/ReportManagerScriptSteps.h"
#include "client/search/SearchCenter.h"
#include "client/search/SearchCenterDM.h"
#include "client/search/UserManagerScriptSteps.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/KzGridParts.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

namespace {

// The module name that the rows registered at the end of this file carry.
const QString kSearchScriptStepsModule = QStringLiteral("search");

// The open search centre (the window of command 1); null retries later.
TSearchCenterForm *searchWindow(KzScriptRun &run)
{
    // After a null the caller must return without finishStep, since the step is still to be
    // retried. Handlers change nothing before this call, so a retry starts afresh.
    if (!run.waitForMainWindow())
        return nullptr;
    return KzScriptActions::openWindowOrRetry<TSearchCenterForm>(run, QStringLiteral("SearchCenterForm"),
                                                                 QStringLiteral("the search centre is not open"));
}

// Finds the panel by its number and puts it on the field. The caller must pass an empty why: the
// return tests it, so text left there would turn a good panel into null.
TKzSearchPanel *panelOf(KzScriptRun &run, TSearchCenterForm &w, const QString &number, const QString &field,
                        QString *why)
{
    // toInt gives 0 for text that is not a number, so "x" asks for panel 0.
    TKzSearchPanel *p = w.searchPanel(number.toInt());
    if (!p) {
        *why = QStringLiteral("no panel %1").arg(number);
        return nullptr;
    }
    Q_UNUSED(run);
    // The setter reports nothing here, so the choice is read back: an unknown field shows up as a
    // missing condition or one with another field name.
    p->setSearchFieldName(field);
    if (!p->GetCurrentSearchCondition() || p->GetCurrentSearchCondition()->SearchFieldName != field)
        *why = QStringLiteral("no field %1").arg(field);
    return why->isEmpty() ? p : nullptr;
}

// Fills one condition in order: field, comparison, value. It does not start the search, so several
// of these steps can build up a query before the search step runs.
void searchCond(KzScriptRun &run, const QStringList &args, const QString &)
{
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    QString why;
    TKzSearchPanel *p = panelOf(run, *w, args.at(0), args.at(1), &why);
    if (p) {
        // findText compares the whole text with its case and gives -1 when the list lacks it.
        const int op = p->Operate->findText(args.at(2));
        if (op < 0)
            why = QStringLiteral("no comparison %1").arg(args.at(2));
        else
            p->Operate->setCurrentIndex(op);
        // VALUE is optional: value(3) gives an empty string when there are three arguments, where
        // at(3) would run past the end.
        const QString value = args.value(3);
        if (why.isEmpty()) {
            // The panel shows the editor that suits the field, and the first one not hidden takes
            // the value. isHidden is used because it looks at the widget's own state: isVisible
            // would be false for an editor whose page or window is not on screen. With none of the
            // four shown, the value goes to the panel directly.
            if (!p->FieldValue_Edit->isHidden())
                p->FieldValue_Edit->setText(value);
            else if (!p->FieldValue_Number->isHidden())
                p->FieldValue_Number->setText(value);
            else if (!p->FieldValue_Select->isHidden())
                p->FieldValue_Select->setEditText(value);
            else if (!p->FieldValue_Date->isHidden())
                p->FieldValue_Date->setDate(QDate::fromString(value, Qt::ISODate));
            else
                p->setSearchFieldValue(value);
        }
    }
    run.finishStep(KzScriptActions::outcome(QStringLiteral("search-cond"), why));
}

void searchPeriod(KzScriptRun &run, const QStringList &args, const QString &)
{
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    QString why;
    TKzSearchPanel *p = panelOf(run, *w, args.at(0), args.at(1), &why);
    if (p) {
        // Index 0 is refused along with -1, so the list's first entry cannot be picked by this
        // step; an item found at 3 leads to setPeriodIndex(3).
        const int item = p->FieldValue_DateReg->findText(args.at(2));
        if (item <= 0)
            why = QStringLiteral("no period %1").arg(args.at(2));
        else
            p->setPeriodIndex(item);
    }
    run.finishStep(KzScriptActions::outcome(QStringLiteral("search-period"), why));
}

void search(KzScriptRun &run, const QStringList &, const QString &)
{
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    // The click is a statement of its own so that the rows are counted after it; as arguments of
    // one call, the two could be evaluated in either order.
    const QString why = KzScriptActions::messagesAfter(run, [w] { w->KzButton1->click(); });
    run.finishStep(KzScriptActions::rowsOr(QStringLiteral("search"), why, KzScriptActions::rowCount(w->KzGrid1)));
}

// The channel (supplier) search with the conditions of panels 7-12 (13-18).
void partySearch(KzScriptRun &run, const QString &step, bool channel)
{
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    // The party's page is brought to the front before its button is clicked, as a user would have
    // to do.
    const QString why = KzScriptActions::messagesAfter(run, [w, channel] {
        w->KzPageControl1->setCurrentWidget(channel ? w->Tab_Channel : w->Tab_Provide);
        (channel ? w->bn_ChannelSearch : w->bn_ProvideSearch)->click();
    });
    // The grid must belong to the button just clicked: KzGrid11 for channels, KzGrid3 for
    // suppliers. Otherwise the count would come from the other search.
    run.finishStep(KzScriptActions::rowsOr(step, why, KzScriptActions::rowCount(channel ? w->KzGrid11 : w->KzGrid3)));
}

// The activity search over FROM..TO (yyyy-mm-dd, both or neither) and OWNER.
void activitySearch(KzScriptRun &run, const QStringList &args, const QString &)
{
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    const QString step = QStringLiteral("activity-search");
    // The number of arguments decides their meaning: none is an open search, one is OWNER, two are
    // FROM and TO, three are FROM, TO and OWNER.
    const bool range = args.size() >= 2;
    const QDate from = range ? QDate::fromString(args.at(0), Qt::ISODate) : QDate();
    const QDate to = range ? QDate::fromString(args.at(1), Qt::ISODate) : QDate();
    // Both dates are checked before the window is touched, so a mistyped one leaves its page and
    // fields as they were.
    if (range && (!from.isValid() || !to.isValid())) {
        run.finishStep(KzScriptActions::outcome(step, QStringLiteral("no dates %1 %2").arg(args.at(0), args.at(1))));
        return;
    }
    const QString owner = args.size() == 1 || args.size() == 3 ? args.last() : QString();
    const QString why = KzScriptActions::messagesAfter(run, [w, range, from, to, owner] {
        w->KzPageControl1->setCurrentWidget(w->Tab_Active);
        // The window stays open between steps, so unused fields are cleared, not skipped: dates or
        // an owner from an earlier step would otherwise narrow this search too.
        range ? w->de_ActiveFrom->setDate(from) : w->de_ActiveFrom->clearDate();
        range ? w->de_ActiveTo->setDate(to) : w->de_ActiveTo->clearDate();
        w->cb_ActiveUser->setEditText(owner);
        w->bn_ActiveSearch->click();
    });
    run.finishStep(KzScriptActions::rowsOr(step, why, KzScriptActions::rowCount(w->KzGrid2)));
}

// The share search: KIND as the kind list shows it, OWNER and SHARER by
// name ("-" for none).
void shareSearch(KzScriptRun &run, const QStringList &args, const QString &)
{
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    const QString step = QStringLiteral("share-search");
    QString why;
    // Selects the entry with that text, or entry 0 for "-". A text that is not found gives -1,
    // which leaves the box with no selection, and the first such text is the one reported: if both
    // the first and the third are unknown, the step names the first.
    const auto pick = [&why](QComboBox *box, const QString &text) {
        const int at = text == QLatin1String("-") ? 0 : box->findText(text);
        if (at < 0 && why.isEmpty())
            why = QStringLiteral("no item %1").arg(text);
        box->setCurrentIndex(at);
    };
    w->KzPageControl1->setCurrentWidget(w->Tab_Share);
    pick(w->KzComboBox1, args.at(0));
    pick(w->KzComboBox2, args.at(1));
    pick(w->KzComboBox3, args.at(2));
    // The button is clicked only when all three picks succeeded, so no search runs on a half-set
    // form.
    if (why.isEmpty())
        why = KzScriptActions::messagesAfter(run, [w] { w->KzButton3->click(); });
    // ShareViewKind is read after the click, so the count comes from the view the window holds by
    // then.
    run.finishStep(KzScriptActions::rowsOr(step, why, KzScriptActions::rowCount(w->ShareView(w->ShareViewKind))));
}

// envelope-print TEMPLATE FILE: the envelope submenu's item TEMPLATE on the
// selected customer rows; in the dialog the print (KzButton1) writes FILE
// instead of the preview, then the dialog closes.
void envelopePrint(KzScriptRun &run, const QStringList &args, const QString &)
{
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    const QString step = QStringLiteral("envelope-print");
    // The path is made absolute once, so that removing, printing and the final check all mean the
    // same file.
    const QString file = QFileInfo(args.at(1)).absoluteFilePath();
    QAction *item = nullptr;
    // The loop does not stop at a match, so of two items with the same text the later one is used.
    for (QAction *action : w->EnvelopePrint->actions())
        if (action->text() == args.at(0))
            item = action;
    if (!item) {
        run.finishStep(KzScriptActions::outcome(step, QStringLiteral("no envelope item ") + args.at(0)));
        return;
    }
    // An old file must go first: the check at the end takes the file's existence as proof that
    // this print wrote it.
    QFile::remove(file);
    run.messages().clear();
    IKzReportServices &printing = KzReportFace::get();
    // The target has to be set before the dialog opens, because the print happens while
    // runInDialog is at work.
    printing.PrintToFile(file);
    QString why = KzScriptActions::runInDialog(run, item, QStringLiteral("EnvelopePrintForm"), [](QDialog &dialog) {
        const QString pressed = KzScriptActions::press(dialog, QStringLiteral("KzButton1"));
        if (pressed.isEmpty())
            dialog.accept(); // the dialog stays open after a print: closed as done
        return pressed;
    });
    // The printing service outlives this step, so the path is withdrawn whatever the dialog's
    // result; left in place, it would still hold for later prints.
    printing.PrintToFile(QString());
    // Messages from the print outweigh the dialog's own result, and the missing file is named only
    // when neither has anything to say.
    if (!run.messages().isEmpty())
        why = run.messages().join(QLatin1Char(' '));
    else if (why.isEmpty() && !QFileInfo::exists(file))
        why = QStringLiteral("nothing was written to ") + file;
    run.finishStep(KzScriptActions::outcomeWith(step, why, file));
}

// Selects the customer rows whose Cust_Name equals one of the names, for the steps that act on a
// selection. With the names A and B and the data rows A, C, B, A it picks rows 0, 2 and 3 and
// reports 3. A name without a row is not reported; it merely adds nothing to the count.
void searchSelect(KzScriptRun &run, const QStringList &names, const QString &)
{
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    KzDataSet *ds = w->KzGrid1->dataSet();
    QList<int> picked;
    // With no data set or no such field f is -1, the loop below does not run and the step reports
    // 0 rows.
    const int f = ds ? ds->fieldIndex(QStringLiteral("Cust_Name")) : -1;
    for (int r = 0; ds && f >= 0 && r < ds->RecordCount(); ++r)
        if (names.contains(ds->valueAt(r, f).toString()))
            picked << r;
    QItemSelectionModel *selection = w->KzGrid1->view()->selectionModel();
    // The old selection goes even when nothing was picked, so a later action cannot fall on rows
    // chosen earlier.
    selection->clearSelection();
    for (int i = 0; i < picked.size(); ++i) {
        // The focus moves once, before the first row is selected, so moving it cannot disturb rows
        // already picked.
        if (i == 0)
            w->KzGrid1->focusDataRow(picked.first());
        // picked holds row numbers of the data set, while the selection works on rows of the
        // grid's model, so each is translated first. Select adds to the selection; a flag that
        // clears would leave just the last row.
        selection->select(w->KzGrid1->model()->index(w->KzGrid1->model()->rowOfDataRow(picked.at(i)), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    run.finishStep(KzScriptActions::rows(QStringLiteral("search-select"), int(picked.size())));
}

// Runs one command of the customer grid, found by its item text, on the rows that are selected at
// the time.
void searchAction(KzScriptRun &run, const QStringList &args, const QString &)
{
    const QString &item = args.at(0);
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    QString why;
    QAction *command = KzScriptActions::gridCommand(run, w->KzGrid1, item, w->DM(), &why);
    if (!command) {
        run.finishStep(KzScriptActions::outcome(QStringLiteral("search-action"), why));
        return;
    }
    // Switched on after the lookup, so the early return above cannot leave it on, and off again
    // right after the trigger; otherwise questions in later steps would be answered yes as well.
    run.answerQuestionsYes(true);
    why = KzScriptActions::messagesAfter(run, [command] { command->trigger(); });
    run.answerQuestionsYes(false);
    // The rows are counted after the command, so a deletion shows as a smaller number.
    run.finishStep(KzScriptActions::outcomeWith(
        QStringLiteral("search-action"), why, QStringLiteral("-> %1 rows").arg(KzScriptActions::rowCount(w->KzGrid1))));
}

// Puts the grid of the template dialog on the template of that name.
QString focusTemplate(QDialog &dialog, const QString &name)
{
    // A dialog without this grid gives -1 like an unknown name, and both are reported as a missing
    // template.
    auto *grid = dialog.findChild<TKzGrid *>(QStringLiteral("KzGrid1"));
    const int row = grid ? KzScriptActions::rowWith(grid, QStringLiteral("Entry"), name) : -1;
    if (row < 0)
        return QStringLiteral("no template %1").arg(name);
    grid->focusDataRow(row);
    // Rows count from 0 and records from 1, so row 0 becomes record 1. The data set's current
    // record is set along with the grid's focus, so that both stand on the template when a button
    // is pressed.
    grid->dataSet()->setRecNo(row + 1);
    return QString();
}

void templateSave(KzScriptRun &run, const QString &name)
{
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    // Any question asked while saving is answered yes, so the step does not wait for a user.
    run.answerQuestionsYes(true);
    run.messages().clear();
    QString why =
        KzScriptActions::runInDialog(run, w->SaveTemplate, QStringLiteral("SaveSearchTemplateForm"), [&](QDialog &d) {
            // typeInto and press return an empty string on success, so the button is pressed only
            // once the name is in the edit.
            const QString typed = KzScriptActions::typeInto(d, QStringLiteral("KzEdit1"), name);
            return typed.isEmpty() ? KzScriptActions::press(d, QStringLiteral("KzButton1")) : typed;
        });
    run.answerQuestionsYes(false);
    if (!run.messages().isEmpty())
        why = run.messages().join(QStringLiteral(" / "));
    run.finishStep(KzScriptActions::outcome(QStringLiteral("template-save"), why));
}

// Unlike saving and deleting, loading does not switch the yes answers on.
void templateLoad(KzScriptRun &run, const QString &name)
{
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    run.messages().clear();
    QString why =
        KzScriptActions::runInDialog(run, w->LoadTemplate, QStringLiteral("EditSearchTemplateForm"), [&](QDialog &d) {
            // The template must be focused first, as SelectTemplate has no name passed to it; if
            // it is not found, the button is left alone.
            const QString found = focusTemplate(d, name);
            return found.isEmpty() ? KzScriptActions::press(d, QStringLiteral("SelectTemplate")) : found;
        });
    if (!run.messages().isEmpty())
        why = run.messages().join(QStringLiteral(" / "));
    run.finishStep(KzScriptActions::outcome(QStringLiteral("template-load"), why));
}

// Deletes through the edit dialog, with the question answered yes. The result of runInDialog is
// not used, because closing this way would count as a failure; found carries the complaint out of
// the callback instead.
void templateDelete(KzScriptRun &run, const QString &name)
{
    TSearchCenterForm *w = searchWindow(run);
    if (!w)
        return;
    run.messages().clear();
    QString found;
    run.answerQuestionsYes(true);
    // the dialog is closed with its close button, which is no acceptance
    KzScriptActions::runInDialog(run, w->EditTemplate, QStringLiteral("EditSearchTemplateForm"), [&](QDialog &d) {
        found = focusTemplate(d, name);
        if (!found.isEmpty())
            return found;
        const QString pressed = KzScriptActions::press(d, QStringLiteral("DeleteTemplate"));
        // The close button is pressed only after the delete button could be pressed.
        return pressed.isEmpty() ? KzScriptActions::press(d, QStringLiteral("CloseTemplate")) : pressed;
    });
    run.answerQuestionsYes(false);
    // Here a missing template outweighs any messages, the reverse of the order in saving and
    // loading.
    QString why = found;
    if (why.isEmpty() && !run.messages().isEmpty())
        why = run.messages().join(QStringLiteral(" / "));
    run.finishStep(KzScriptActions::outcome(QStringLiteral("template-delete"), why));
}

// Fits partySearch to the handler signature that the step table expects; true stands for channels.
void stepChannelSearch(KzScriptRun &run, const QStringList &, const QString &)
{
    partySearch(run, QStringLiteral("channel-search"), true);
}

void stepSupplierSearch(KzScriptRun &run, const QStringList &, const QString &)
{
    partySearch(run, QStringLiteral("supplier-search"), false);
}

// The template steps take the rest of the line instead of the split arguments, so a name may
// contain spaces: "template-save Old clients" saves under "Old clients". Blanks at either end are
// dropped.
void stepTemplateSave(KzScriptRun &run, const QStringList &, const QString &rest)
{
    templateSave(run, rest.trimmed());
}

void stepTemplateLoad(KzScriptRun &run, const QStringList &, const QString &rest)
{
    templateLoad(run, rest.trimmed());
}

void stepTemplateDelete(KzScriptRun &run, const QStringList &, const QString &rest)
{
    templateDelete(run, rest.trimmed());
}

} // namespace

// Registers the verbs. The handlers index args without checking its size, so fewest must cover
// every at() they use without a test: searchCond reads 0 to 2 and needs 3. Lowering a bound means
// changing the handler too.
void kzAddSearchScriptSteps(KzScriptSteps &steps)
{
    // clang-format off
    steps.add({.verb = QStringLiteral("search-cond"), .fewest = 3, .most = 4,
               .usage = QStringLiteral("search-cond N FIELD OPERATOR [VALUE]"), .module = kSearchScriptStepsModule,
               .handler = searchCond});
    steps.add({.verb = QStringLiteral("search-period"), .fewest = 3, .most = 3,
               .usage = QStringLiteral("search-period N FIELD ITEM"), .module = kSearchScriptStepsModule,
               .handler = searchPeriod});
    steps.add({.verb = QStringLiteral("search"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("search"), .module = kSearchScriptStepsModule,
               .handler = search});
    steps.add({.verb = QStringLiteral("channel-search"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("channel-search"), .module = kSearchScriptStepsModule,
               .handler = stepChannelSearch});
    steps.add({.verb = QStringLiteral("supplier-search"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("supplier-search"), .module = kSearchScriptStepsModule,
               .handler = stepSupplierSearch});
    // Between 0 and 3 arguments are all meaningful here, and the handler tells the forms apart by
    // their number.
    steps.add({.verb = QStringLiteral("activity-search"), .fewest = 0, .most = 3,
               .usage = QStringLiteral("activity-search [FROM TO] [OWNER]"), .module = kSearchScriptStepsModule,
               .handler = activitySearch});
    steps.add({.verb = QStringLiteral("share-search"), .fewest = 3, .most = 3,
               .usage = QStringLiteral("share-search KIND OWNER|- SHARER|-"), .module = kSearchScriptStepsModule,
               .handler = shareSearch});
    steps.add({.verb = QStringLiteral("envelope-print"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("envelope-print TEMPLATE FILE.pdf"), .module = kSearchScriptStepsModule,
               .handler = envelopePrint});
    steps.add({.verb = QStringLiteral("search-select"), .fewest = 1, .most = 100,
               .usage = QStringLiteral("search-select NAME ..."), .module = kSearchScriptStepsModule,
               .handler = searchSelect});
    steps.add({.verb = QStringLiteral("search-action"), .fewest = 1, .most = 1,
               .usage = QStringLiteral("search-action ITEM"), .module = kSearchScriptStepsModule,
               .handler = searchAction});
    // Here most is -1, not a fixed number, since a name can have any number of words.
    steps.add({.verb = QStringLiteral("template-save"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("template-save NAME"), .module = kSearchScriptStepsModule,
               .handler = stepTemplateSave});
    steps.add({.verb = QStringLiteral("template-load"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("template-load NAME"), .module = kSearchScriptStepsModule,
               .handler = stepTemplateLoad});
    steps.add({.verb = QStringLiteral("template-delete"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("template-delete NAME"), .module = kSearchScriptStepsModule,
               .handler = stepTemplateDelete});
    // clang-format on
    kzAddUserManagerScriptSteps(steps);
    // The module's registration calls this function alone for its verbs, so those of its other
    // windows are added from here.
    kzAddAnalyseScriptSteps(steps);
    kzAddReportManagerScriptSteps(steps);
}

// The steps a script takes with documents (orders, returns, transfers): a new
// document entered in its editor line by line and saved, found by its number,
// reviewed, unreviewed and deleted. They act in the document window the last
// `command` step opened, reached through that window's row of component
// names, as a user would: through the list's menu and the editor's controls.
#include "client/kit/KzDocumentSteps.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <utility>

#include "client/core/KzClientMessages.h"
#include "client/faces/KzReportServices.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

void KzDocumentWindows::add(const KzDocumentWindowRow &row)
{
    for (KzDocumentWindowRow &known : m_rows)
        if (known.Window == row.Window) {
            known = row;
            return;
        }
    m_rows.append(row);
}

const KzDocumentWindowRow *KzDocumentWindows::find(const QString &window) const
{
    for (const KzDocumentWindowRow &row : m_rows)
        if (row.Window == window)
            return &row;
    return nullptr;
}

KzDocumentWindows &kzDocumentWindows()
{
    static KzDocumentWindows rows;
    return rows;
}

QString kzDocumentStepsModule()
{
    return QStringLiteral("documents");
}

namespace {

// How often doc-new looks for the editor its command opens.
constexpr int kEditorLookMs = 20;

// The document window a step acts in, with its row and list.
struct DocumentWindow
{
    QWidget *window = nullptr;
    const KzDocumentWindowRow *row = nullptr;
    TKzGrid *list = nullptr;
};

// The editor doc-new left open. The command that opened it runs its modal
// loop until it closes, and the next steps run inside that loop; doc-save
// finishes only once the command returned, when the window shows the saved
// document.
struct EditorSession
{
    QPointer<QDialog> editor;
    const KzDocumentWindowRow *row = nullptr;
    std::function<void()> afterCommand;
};

EditorSession &session()
{
    static EditorSession open;
    return open;
}

// The window the last command opened, when it has a row; else the run fails
// (or waits for the main window) and false comes back.
bool documentWindow(KzScriptRun &run, const QString &verb, DocumentWindow *found)
{
    if (!run.waitForMainWindow())
        return false;
    QWidget *window = run.lastOpenedWindow();
    const KzDocumentWindowRow *row = window ? kzDocumentWindows().find(window->objectName()) : nullptr;
    if (!row) {
        run.fail(verb + QStringLiteral(": no document window is open"));
        return false;
    }
    auto *list = window->findChild<TKzGrid *>(row->ListGrid);
    if (!list) {
        run.fail(QStringLiteral("%1: the window %2 has no grid %3").arg(verb, row->Window, row->ListGrid));
        return false;
    }
    *found = {window, row, list};
    return true;
}

// The open editor, or null with why not.
QDialog *openEditor(QString *why)
{
    QDialog *editor = session().editor;
    if (!editor || !editor->isVisible()) {
        *why = QStringLiteral("no document is being entered");
        return nullptr;
    }
    return editor;
}

// Chooses the entry of the combo box as a user picks it from the list.
QString choose(QDialog &dialog, const QString &boxName, const QString &text)
{
    auto *box = dialog.findChild<QComboBox *>(boxName);
    if (!box)
        return QStringLiteral("the dialog has no box ") + boxName;
    if (!box->isEnabled())
        return QStringLiteral("the box %1 is read-only").arg(boxName);
    const int index = box->findText(text);
    if (index < 0)
        return QStringLiteral("no warehouse ") + text;
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
    return QString();
}

// The value of a row's field by the row's key; invalid when the list no
// longer shows the row.
QVariant listedValue(const TKzGrid *list, const KzDocumentWindowRow &row, const QString &id, const QString &field)
{
    const int at = KzScriptActions::rowWith(list, row.IdField, id);
    const KzDataSet *rows = list->dataSet();
    const int column = rows ? rows->fieldIndex(field) : -1;
    return at < 0 || column < 0 ? QVariant() : rows->valueAt(at, column);
}

// The key of the list's current document; empty when none.
QString currentId(const TKzGrid *list, const KzDocumentWindowRow &row)
{
    const KzDataSet *rows = list->dataSet();
    const int at = list->focusedDataRow();
    const int column = rows && rows->Active() ? rows->fieldIndex(row.IdField) : -1;
    if (at < 0 || column < 0)
        return QString();
    return rows->valueAt(at, column).toString();
}

// An amount as a person writes it ("20.24", "3").
QString amountText(const QString &value)
{
    KzMoney money;
    return KzMoney::fromString(value.trimmed(), &money) ? money.toString() : value.trimmed();
}

void stepNew(KzScriptRun &run, const QStringList &args)
{
    const QString verb = QStringLiteral("doc-new");
    DocumentWindow target;
    if (!documentWindow(run, verb, &target))
        return;
    if (session().editor) {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("a document is being entered already")));
        return;
    }
    const KzDocumentWindowRow &row = *target.row;
    QString why;
    QAction *command = KzScriptActions::gridCommand(run, target.list, row.NewCommand, target.window, &why);
    if (!command) {
        run.finishStep(KzScriptActions::outcome(verb, why));
        return;
    }
    const QString party = args.value(0);
    const QString warehouse = args.value(1);
    // The command runs the editor modally: a timer armed before fills it
    // once it shows and ends the step there, the editor left open.
    bool seen = false;
    QTimer watch;
    watch.setInterval(kEditorLookMs);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!editor || editor->objectName() != row.Editor)
            return;
        watch.stop();
        seen = true;
        run.messages().clear();
        // Two warehouses (from, to) stand where a party and its warehouse
        // stand otherwise.
        const bool twoWarehouses = !row.SecondWarehouseBox.isEmpty();
        QString problem = twoWarehouses ? choose(*editor, row.WarehouseBox, party)
                                        : KzScriptActions::typeInto(*editor, row.PartyBox, party);
        if (problem.isEmpty() && !warehouse.isEmpty())
            problem = choose(*editor, twoWarehouses ? row.SecondWarehouseBox : row.WarehouseBox, warehouse);
        if (problem.isEmpty())
            problem = KzScriptActions::messagesOr(run, QString());
        if (!problem.isEmpty()) {
            run.finishStep(KzScriptActions::outcome(verb, problem));
            editor->reject();
            return;
        }
        session() = {editor, &row, {}};
        run.finishStep(KzScriptActions::outcome(verb, QString()));
    });
    run.messages().clear();
    run.setActingInDialog(true);
    watch.start();
    command->trigger();
    watch.stop();
    run.setActingInDialog(false);
    const EditorSession closed = std::exchange(session(), EditorSession());
    if (!seen)
        run.finishStep(KzScriptActions::outcome(
            verb, KzScriptActions::messagesOr(run, QStringLiteral("no dialog %1 opened").arg(row.Editor))));
    else if (closed.afterCommand)
        closed.afterCommand();
}

void stepLine(KzScriptRun &run, const QStringList &args)
{
    const QString verb = QStringLiteral("doc-line");
    QString why;
    QDialog *editor = openEditor(&why);
    QString total;
    if (editor) {
        const KzDocumentWindowRow &row = *session().row;
        QAction *add = editor->findChild<QAction *>(row.AddLine);
        QAction byButton;
        if (!add)
            if (auto *button = editor->findChild<QAbstractButton *>(row.AddLine)) {
                QObject::connect(&byButton, &QAction::triggered, button, &QAbstractButton::click);
                byButton.setEnabled(button->isEnabled());
                add = &byButton;
            }
        if (!add)
            why = QStringLiteral("no command ") + row.AddLine;
        else if (!add->isEnabled())
            why = QStringLiteral("the command %1 is disabled").arg(row.AddLine);
        else
            why = KzScriptActions::runInDialog(
                run, add, QStringLiteral("Select_ProductForm"),
                KzScriptActions::pickProductLine(run, args.value(0), args.value(1), args.value(2), args.value(3)));
        // Still entering the document, which the picker's run let go.
        run.setActingInDialog(true);
        // A document without an amount (a transfer) reports none.
        auto *amount = editor->findChild<TKzDBCurrencyEdit *>(row.TotalBox);
        if (row.TotalBox.isEmpty())
            total.clear();
        else if (why.isEmpty() && !amount)
            why = QStringLiteral("the dialog has no box ") + row.TotalBox;
        else if (why.isEmpty())
            total = amountText(amount->valueText());
    }
    // The document's amount follows "ok ".
    run.finishStep(KzScriptActions::outcomeWith(verb, why, total));
}

void stepSave(KzScriptRun &run)
{
    const QString verb = QStringLiteral("doc-save");
    QString why;
    QPointer<QDialog> editor = openEditor(&why);
    if (!editor) {
        run.finishStep(KzScriptActions::outcome(verb, why));
        return;
    }
    const KzDocumentWindowRow &row = *session().row;
    auto *numberBox = editor->findChild<QLineEdit *>(row.NumberBox);
    run.messages().clear();
    why = KzScriptActions::press(*editor, row.OkButton);
    if (why.isEmpty() && editor && editor->isVisible())
        why = KzScriptActions::messagesOr(run, QStringLiteral("the dialog %1 stayed open").arg(row.Editor));
    else if (why.isEmpty() && editor && editor->result() != QDialog::Accepted)
        why = QStringLiteral("the dialog %1 was closed").arg(row.Editor);
    if (!why.isEmpty()) {
        // The user reads the message and gives the document up.
        if (editor && editor->isVisible())
            editor->reject();
        run.finishStep(KzScriptActions::outcome(verb, why));
        return;
    }
    // The number the save stored, as the editor shows it.
    const QString number = numberBox ? numberBox->text() : QString();
    session().afterCommand = [&run, verb, number] {
        run.finishStep(KzScriptActions::outcomeWith(verb, KzScriptActions::messagesOr(run, QString()), number));
    };
}

void stepFind(KzScriptRun &run, const QString &number)
{
    const QString verb = QStringLiteral("doc-find");
    DocumentWindow target;
    if (!documentWindow(run, verb, &target))
        return;
    const KzDocumentWindowRow &row = *target.row;
    auto *keyword = target.window->findChild<QLineEdit *>(row.KeywordBox);
    auto *search = target.window->findChild<QAbstractButton *>(row.SearchButton);
    if (!keyword || !search) {
        run.fail(QStringLiteral("%1: the window %2 has no box %3 or button %4")
                     .arg(verb, row.Window, row.KeywordBox, row.SearchButton));
        return;
    }
    if (!row.StateBox.isEmpty()) {
        auto *state = target.window->findChild<QComboBox *>(row.StateBox);
        if (!state) {
            run.fail(QStringLiteral("%1: the window %2 has no box %3").arg(verb, row.Window, row.StateBox));
            return;
        }
        state->setCurrentIndex(row.AllStatesIndex);
    }
    run.messages().clear();
    keyword->setText(number);
    search->click();
    if (!run.messages().isEmpty()) {
        run.finishStep(KzScriptActions::outcome(verb, run.messages().join(QLatin1Char(' '))));
        return;
    }
    // The first row shown becomes the current (and only selected) one.
    if (target.list->visibleRowCount() > 0)
        target.list->view()->setCurrentIndex(target.list->model()->index(0, 0));
    run.finishStep(KzScriptActions::rows(verb, KzScriptActions::rowCount(target.list)));
}

// The list's current document, or empty with why not.
QString currentDocument(const DocumentWindow &target, QString *why)
{
    const QString id = currentId(target.list, *target.row);
    if (id.isEmpty())
        *why = QStringLiteral("no current document");
    return id;
}

void stepReview(KzScriptRun &run, const QStringList &args)
{
    const QString verb = QStringLiteral("doc-review");
    const bool stockNo = args.value(0) == QLatin1String("no");
    if (!args.isEmpty() && !stockNo) {
        run.fail(QStringLiteral("doc-review takes only \"no\": ") + args.join(QLatin1Char(' ')));
        return;
    }
    DocumentWindow target;
    if (!documentWindow(run, verb, &target))
        return;
    const KzDocumentWindowRow &row = *target.row;
    QString why;
    const QString id = currentDocument(target, &why);
    QAction *command =
        id.isEmpty() ? nullptr : KzScriptActions::gridCommand(run, target.list, row.ReviewCommand, target.window, &why);
    bool declined = false;
    if (command) {
        // The first question is the review's own; a later one is the stock
        // question, which "no" declines.
        int asked = 0;
        KzClientMessages::setQuestionHook([&](const QString &, const QString &) {
            if (++asked == 1 || !stockNo)
                return KzClientMessages::Yes;
            declined = true;
            return KzClientMessages::No;
        });
        run.messages().clear();
        command->trigger();
        run.answerQuestionsYes(false);
        const bool reviewed = listedValue(target.list, row, id, row.ReviewField).toBool();
        if (!run.messages().isEmpty())
            why = run.messages().join(QLatin1Char(' '));
        else if (!reviewed && !declined)
            why = QStringLiteral("the document's review did not change");
    }
    if (why.isEmpty() && declined)
        run.finishStep(QStringLiteral("script: %1 declined").arg(verb));
    else
        run.finishStep(KzScriptActions::outcome(verb, why));
}

// doc-unreview and doc-delete: the command on the current document, Yes to
// its question, and done once the list shows it (`done` of the document's
// key).
void stepConfirmed(KzScriptRun &run, const QString &verb, QString KzDocumentWindowRow::*commandName,
                   const std::function<QString(const DocumentWindow &, const QString &id)> &notDone)
{
    DocumentWindow target;
    if (!documentWindow(run, verb, &target))
        return;
    QString why;
    const QString id = currentDocument(target, &why);
    QAction *command = id.isEmpty()
        ? nullptr
        : KzScriptActions::gridCommand(run, target.list, target.row->*commandName, target.window, &why);
    if (command) {
        KzScriptActions::triggerAnsweringYes(run, command);
        why = KzScriptActions::messagesOr(run, notDone(target, id));
    }
    run.finishStep(KzScriptActions::outcome(verb, why));
}

// Prints the editor's document through its print item `templateName` into
// `file` instead of the preview; empty, or why not.
QString printFromEditor(KzScriptRun &run, QDialog &editor, const QString &templateName, const QString &file)
{
    QAction *item = nullptr;
    for (const QMenu *menu : editor.findChildren<QMenu *>())
        for (QAction *action : menu->actions())
            if (action->text() == templateName && !action->data().toString().isEmpty())
                item = action;
    if (!item)
        return QStringLiteral("no print item ") + templateName;
    QFile::remove(file);
    run.messages().clear();
    IKzReportServices &printing = KzReportFace::get();
    printing.PrintToFile(file);
    item->trigger();
    printing.PrintToFile(QString());
    if (!run.messages().isEmpty())
        return run.messages().join(QLatin1Char(' '));
    return QFileInfo::exists(file) ? QString() : QStringLiteral("nothing was written to ") + file;
}

// doc-print TEMPLATE FILE: the document being entered, or else the list's
// current document opened in its editor (closed again afterwards).
void stepPrint(KzScriptRun &run, const QStringList &args)
{
    const QString verb = QStringLiteral("doc-print");
    const QString templateName = args.value(0);
    const QString file = QFileInfo(args.value(1)).absoluteFilePath();
    QString why;
    if (QDialog *editor = openEditor(&why)) {
        why = printFromEditor(run, *editor, templateName, file);
        run.setActingInDialog(true);
        run.finishStep(KzScriptActions::outcomeWith(verb, why, file));
        return;
    }
    DocumentWindow target;
    if (!documentWindow(run, verb, &target))
        return;
    why.clear();
    const QString id = currentDocument(target, &why);
    bool seen = false;
    if (!id.isEmpty()) {
        // The list opens the editor modally on a double-click: a timer armed
        // before prints from it once it shows, and closes it.
        QTimer watch;
        watch.setInterval(kEditorLookMs);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!editor || editor->objectName() != target.row->Editor)
                return;
            watch.stop();
            seen = true;
            why = printFromEditor(run, *editor, templateName, file);
            editor->reject();
        });
        run.messages().clear();
        run.setActingInDialog(true);
        watch.start();
        Q_EMIT target.list->doubleClicked();
        watch.stop();
        run.setActingInDialog(false);
        if (!seen)
            why = KzScriptActions::messagesOr(run, QStringLiteral("no dialog %1 opened").arg(target.row->Editor));
    }
    run.finishStep(KzScriptActions::outcomeWith(verb, why, file));
}

void stepDocUnreview(KzScriptRun &run, const QStringList &, const QString &)
{
    stepConfirmed(run, QStringLiteral("doc-unreview"), &KzDocumentWindowRow::UnReviewCommand,
                  [](const DocumentWindow &target, const QString &id) {
                      const QVariant reviewed = listedValue(target.list, *target.row, id, target.row->ReviewField);
                      return !reviewed.isValid() ? QStringLiteral("the document is not listed")
                          : reviewed.toBool()    ? QStringLiteral("the document's review did not change")
                                                 : QString();
                  });
}

void stepDocDelete(KzScriptRun &run, const QStringList &, const QString &)
{
    stepConfirmed(run, QStringLiteral("doc-delete"), &KzDocumentWindowRow::DeleteCommand,
                  [](const DocumentWindow &target, const QString &id) {
                      return KzScriptActions::rowWith(target.list, target.row->IdField, id) >= 0
                          ? QStringLiteral("the document is still listed")
                          : QString();
                  });
}

} // namespace

void kzAddDocumentScriptSteps(KzScriptSteps &steps)
{
    const QString module = kzDocumentStepsModule();
    // clang-format off
    steps.add({.verb = QStringLiteral("doc-new"), .fewest = 1, .most = 2,
               .usage = QStringLiteral("doc-new PARTY [WAREHOUSE] | doc-new FROM TO"), .module = module,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepNew(run, args); }});
    steps.add({.verb = QStringLiteral("doc-line"), .fewest = 3, .most = 4,
               .usage = QStringLiteral("doc-line PRODUCT QTY PRICE [SERIALS]"), .module = module,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepLine(run, args); }});
    steps.add({.verb = QStringLiteral("doc-save"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("doc-save"), .module = module,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &) { stepSave(run); }});
    // clang-format on
    steps.add(
        {.verb = QStringLiteral("doc-find"),
         .fewest = 1,
         .most = 1,
         .usage = QStringLiteral("doc-find NUMBER"),
         .module = module,
         .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepFind(run, args.value(0)); }});
    // clang-format off
    steps.add({.verb = QStringLiteral("doc-review"), .fewest = 0, .most = 1,
               .usage = QStringLiteral("doc-review [no]"), .module = module,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepReview(run, args); }});
    steps.add({.verb = QStringLiteral("doc-print"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("doc-print TEMPLATE FILE.pdf"), .module = module,
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepPrint(run, args); }});
    steps.add({.verb = QStringLiteral("doc-unreview"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("doc-unreview"), .module = module, .handler = stepDocUnreview});
    steps.add({.verb = QStringLiteral("doc-delete"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("doc-delete"), .module = module, .handler = stepDocDelete});
    // clang-format on
}

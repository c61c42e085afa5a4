#include "client/admin/OptionsScriptSteps.h"

#include <QAction>
#include <QDialog>

#include "client/admin/CustomFieldManager.h"
#include "client/admin/SystemLog.h"
#include "client/admin/SystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

namespace {

const QLatin1String kOptionsScriptStepsModule("admin");

// Clicks the main window's command of the tag.
void click(int tag)
{
    KzMainWindowServices::ClickCommand(tag);
}

// One KEY=VALUE pair into the options dialog; empty, or why it could not.
QString setOption(TSystemOptionsForm &form, const QString &pair)
{
    const int at = pair.indexOf(QLatin1Char('='));
    if (at <= 0)
        return QStringLiteral("not KEY=VALUE: ") + pair;
    const QString key = pair.left(at);
    const QString value = pair.mid(at + 1);
    const auto yesNo = [](const QString &text, bool *on) {
        if (text != QLatin1String("yes") && text != QLatin1String("no"))
            return false;
        *on = text == QLatin1String("yes");
        return true;
    };
    bool on = false;
    if (const TSystemOptionsForm::SerialRow *row = form.Serial(key)) {
        const int slash = value.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QStringLiteral("not PREFIX/LENGTH: ") + value;
        row->prefix->setText(value.left(slash));
        row->length->setText(value.mid(slash + 1));
        return QString();
    }
    if (const TSystemOptionsForm::StrategyRow *row = form.Strategy(key)) {
        const int slash = value.indexOf(QLatin1Char('/'));
        if (slash < 0 || !yesNo(value.left(slash), &on))
            return QStringLiteral("not yes|no/DAYS: ") + value;
        row->state->setItemIndex(on ? 0 : 1);
        row->days->setText(value.mid(slash + 1));
        return QString();
    }
    if (key == QLatin1String("SelectNum")) {
        form.Edit_SelectNum->setText(value);
        return QString();
    }
    if (key == QLatin1String("CurrencyDecimals")) {
        const int index = form.Combobox_CurrencyDecimals->findText(value);
        if (index < 0)
            return QStringLiteral("no decimals ") + value;
        form.Combobox_CurrencyDecimals->setCurrentIndex(index);
        return QString();
    }
    if (TKzCheckBox *box = form.SwitchBox(key)) {
        if (!yesNo(value, &on))
            return QStringLiteral("not yes|no: ") + value;
        box->setChecked(on);
        return QString();
    }
    return QStringLiteral("no option ") + key;
}

// options [KEY=VALUE ...]: command 40, the pairs, OK (on the untouched dialog
// without pairs).
void optionsStep(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    if (!run.waitForMainWindow())
        return;
    QAction command;
    QObject::connect(&command, &QAction::triggered, [] { click(KzMainWindowServices::SystemOptionsCommand); });
    const QString saved = kzUiText(QStringLiteral("SystemOptionsForm_SaveSuccess"));
    const QString why = runInDialog(run, &command, QStringLiteral("SystemOptionsForm"), [&](QDialog &dialog) {
        auto *form = qobject_cast<TSystemOptionsForm *>(&dialog);
        if (!form)
            return QStringLiteral("no options dialog");
        for (const QString &pair : args) {
            const QString problem = setOption(*form, pair);
            if (!problem.isEmpty())
                return problem;
        }
        QString problem = press(dialog, QStringLiteral("KzButton1"));
        // The saved notice is the outcome, not a complaint.
        if (run.messages() == QStringList{saved})
            run.messages().clear();
        return problem;
    });
    run.finishStep(outcome(QStringLiteral("options"), why));
}

// The open window of the command's class, the command clicked when none is
// open; null when the step ended with what the command showed instead, or
// waits for the window.
template <typename Form>
Form *commandWindow(KzScriptRun &run, const QString &verb, int tag, const QString &name)
{
    return KzScriptActions::commandWindowOrReason<Form>(run, verb, name, [tag] { click(tag); });
}

// uitext-set KEY TEXT: the root area, KEY's row, TEXT as its current text, Apply.
void uitextSet(KzScriptRun &run, const QStringList &args, const QString &rest)
{
    using namespace KzScriptActions;
    auto *editor = commandWindow<TCustomFieldManagerForm>(run, QStringLiteral("uitext-set"),
                                                          KzMainWindowServices::CustomFieldCommand,
                                                          QStringLiteral("CustomFieldManagerForm"));
    if (!editor)
        return;
    const QString key = args.value(0);
    const QString text = rest.mid(rest.indexOf(key) + key.size()).trimmed();
    QString why;
    const QString root =
        editor->KzTreeView1->topLevelItemCount() > 0 ? editor->KzTreeView1->topLevelItem(0)->text(0) : QString();
    if (!editor->selectArea(root) && editor->FCurrentNode == nullptr)
        why = QStringLiteral("no root area");
    KzDataSet &copy = editor->ClientDataSet1;
    if (why.isEmpty() && !copy.Locate(QStringLiteral("FieldValue"), key))
        why = QStringLiteral("no text ") + key;
    if (why.isEmpty()) {
        copy.Edit();
        copy.FieldByName(QStringLiteral("U_Entry")).setValue(text);
        copy.Post();
        run.messages().clear();
        editor->Apply->click();
        why = run.messages().join(QLatin1Char(' '));
    }
    run.finishStep(outcome(QStringLiteral("uitext-set"), why));
}

// uitext-area CAPTION: the first node with that caption; its rows.
void uitextArea(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    auto *editor = commandWindow<TCustomFieldManagerForm>(run, QStringLiteral("uitext-area"),
                                                          KzMainWindowServices::CustomFieldCommand,
                                                          QStringLiteral("CustomFieldManagerForm"));
    if (!editor)
        return;
    if (!editor->selectArea(rest.trimmed()))
        return run.finishStep(outcome(QStringLiteral("uitext-area"), QStringLiteral("no area ") + rest.trimmed()));
    run.finishStep(rows(QStringLiteral("uitext-area"), editor->ClientDataSet1.RecordCount()));
}

// log-find [FROM TO] [USER]: the dates and the user into the viewer, search.
void logFind(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    auto *viewer = commandWindow<TSystemLogForm>(
        run, QStringLiteral("log-find"), KzMainWindowServices::SystemLogCommand, QStringLiteral("SystemLogForm"));
    if (!viewer)
        return;
    QString user;
    if (args.size() >= 2) {
        const QDate from = QDate::fromString(args.value(0), Qt::ISODate);
        const QDate to = QDate::fromString(args.value(1), Qt::ISODate);
        if (!from.isValid() || !to.isValid())
            return run.finishStep(outcome(QStringLiteral("log-find"), QStringLiteral("no dates ") + args.join(u' ')));
        viewer->de_From->setDate(from);
        viewer->de_To->setDate(to);
        user = args.value(2);
    } else {
        viewer->de_From->clearDate();
        viewer->de_To->clearDate();
        user = args.value(0);
    }
    viewer->cb_User->setEditText(user);
    run.messages().clear();
    viewer->bn_Search->click();
    if (!run.messages().isEmpty())
        return run.finishStep(outcome(QStringLiteral("log-find"), run.messages().join(QLatin1Char(' '))));
    run.finishStep(rows(QStringLiteral("log-find"), viewer->ClientDataSet1.RecordCount()));
}

} // namespace

void kzAddAdminOptionsScriptSteps(KzScriptSteps &steps)
{
    // clang-format off
    steps.add({.verb = QStringLiteral("options"), .fewest = 0, .most = 64,
               .usage = QStringLiteral("options [KEY=VALUE ...]"), .module = kOptionsScriptStepsModule,
               .handler = optionsStep});
    steps.add({.verb = QStringLiteral("uitext-set"), .fewest = 2, .most = -1,
               .usage = QStringLiteral("uitext-set KEY TEXT"), .module = kOptionsScriptStepsModule,
               .handler = uitextSet});
    steps.add({.verb = QStringLiteral("uitext-area"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("uitext-area CAPTION"), .module = kOptionsScriptStepsModule,
               .handler = uitextArea});
    steps.add({.verb = QStringLiteral("log-find"), .fewest = 0, .most = 3,
               .usage = QStringLiteral("log-find [FROM TO] [USER]"), .module = kOptionsScriptStepsModule,
               .handler = logFind});
    // clang-format on
}

#include "client/admin/AdminScriptSteps.h"

#include <QAction>
#include <QDialog>

#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzScriptSteps.h"

namespace {

const QLatin1String kModule("admin");

// The main window's command of the tag, as a click on its item.
class MainCommand
{
public:
    explicit MainCommand(int tag)
    {
        QObject::connect(&m_action, &QAction::triggered, [tag] { KzMainWindowServices::ClickCommand(tag); });
    }
    QAction *action() { return &m_action; }

private:
    QAction m_action;
};

constexpr int kChangePasswordCommand = 17;

} // namespace

void kzAddAdminScriptSteps(KzScriptSteps &steps)
{
    using namespace KzScriptActions;
    // password-change NEW [OLD]: the user's own password, through the main
    // window's command.
    steps.add({QStringLiteral("password-change"), 1, 2, QStringLiteral("password-change NEW [OLD]"), kModule,
               [](KzScriptRun &run, const QStringList &args, const QString &) {
                   if (!run.waitForMainWindow())
                       return;
                   const QString fresh = args.value(0);
                   const QString old = args.value(1);
                   MainCommand command(kChangePasswordCommand);
                   const QString why =
                       runInDialog(run, command.action(), QStringLiteral("ChangePasswordForm"), [&](QDialog &dialog) {
                           QString problem = typeInto(dialog, QStringLiteral("Edit_OldPassword"), old);
                           if (problem.isEmpty())
                               problem = typeInto(dialog, QStringLiteral("Edit_NewPassword"), fresh);
                           if (problem.isEmpty())
                               problem = typeInto(dialog, QStringLiteral("Edit_Validate"), fresh);
                           if (problem.isEmpty())
                               problem = press(dialog, QStringLiteral("KzButton1"));
                           return problem;
                       });
                   run.finishStep(outcome(QStringLiteral("password-change"), why));
               }});
}

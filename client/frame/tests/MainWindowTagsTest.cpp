/*
 * Checks that the command tags client modules share with the main window still lead where their
 * names say. The first test looks up the constants of KzMainWindowServices in KzCommandTable and
 * compares the action and target found there with a fixed list. The second searches the text of
 * the client's sources for tags that a module writes itself, which the first test cannot see.
 * Neither opens a window: one works on the table, the other on the source tree, which must be
 * present when the test runs.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "client/faces/KzMainWindowServices.h"
#include "client/frame/KzCommandTable.h"
#include "common/testsupport/BuildPaths.h"

namespace {

// The tags modules click name the windows the main window's table opens
// under them; a renumbered table would otherwise open another window.
TEST(MainWindowTags, EachNamedTagOpensTheWindowItIsNamedFor)
{
    namespace M = KzMainWindowServices;
    // The tag comes from the constant while action and target are written out, so a change to
    // either the constant or the table shows up as a mismatch. Targets are compared exactly, case
    // included.
    const struct
    {
        const char *name;
        int tag;
        KzCommandAction action;
        const char *target;
    } cases[] = {
        {"SearchCenterCommand", M::SearchCenterCommand, KzCommandAction::Window, "TSearchCenterForm"},
        {"MailWindowCommand", M::MailWindowCommand, KzCommandAction::Window, "TMailManagerForm"},
        {"CustomerWindowCommand", M::CustomerWindowCommand, KzCommandAction::Window, "TCustomerManagerForm"},
        {"ProjectWindowCommand", M::ProjectWindowCommand, KzCommandAction::ProjectWindow, "TProjectManagerForm"},
        {"ProjectWindowCommand+1", M::ProjectWindowCommand + 1, KzCommandAction::ProjectWindow,
         "TProjectManagerForm_1"},
        {"ProjectWindowCommand+2", M::ProjectWindowCommand + 2, KzCommandAction::ProjectWindow,
         "TProjectManagerForm_2"},
        {"SalesWindowCommand", M::SalesWindowCommand, KzCommandAction::Window, "TSalesManagerForm"},
        {"ContractWindowCommand", M::ContractWindowCommand, KzCommandAction::Window, "TContractManagerForm"},
        {"ExpenseWindowCommand", M::ExpenseWindowCommand, KzCommandAction::Window, "TExpenseManagerForm"},
        {"NoteWindowCommand", M::NoteWindowCommand, KzCommandAction::Window, "TNoteManagerForm"},
        {"QuoteWindowCommand", M::QuoteWindowCommand, KzCommandAction::Window, "TQuoteManagerForm"},
        {"SalebackWindowCommand", M::SalebackWindowCommand, KzCommandAction::Window, "TSalebackManagerForm"},
        {"ProvideWindowCommand", M::ProvideWindowCommand, KzCommandAction::Window, "TProvideManagerForm"},
        {"ChannelWindowCommand", M::ChannelWindowCommand, KzCommandAction::Window, "TChannelManagerForm"},
        {"StockWindowCommand", M::StockWindowCommand, KzCommandAction::Window, "TStockManagerForm"},
        {"StockbackWindowCommand", M::StockbackWindowCommand, KzCommandAction::Window, "TStockbackManagerform"},
        {"WorkPlanWindowCommand", M::WorkPlanWindowCommand, KzCommandAction::Window, "TWorkPlanForm"},
        {"ServiceWindowCommand", M::ServiceWindowCommand, KzCommandAction::Window, "TServiceManagerForm"},
        {"LookAndFeelCommand", M::LookAndFeelCommand, KzCommandAction::Special, "TUISettingForm"},
        {"ChangePasswordCommand", M::ChangePasswordCommand, KzCommandAction::Special, "TChangePasswordForm"},
        {"BackupCommand", M::BackupCommand, KzCommandAction::Special, "TBackupForm"},
        {"DataInCommand", M::DataInCommand, KzCommandAction::Dialog, "TDataInForm"},
        {"SystemOptionsCommand", M::SystemOptionsCommand, KzCommandAction::Dialog, "TSystemOptionsForm"},
        {"CustomFieldCommand", M::CustomFieldCommand, KzCommandAction::Window, "TCustomFieldManagerForm"},
        {"SystemLogCommand", M::SystemLogCommand, KzCommandAction::Window, "TSystemLogForm"},
        {"ReportManagerCommand", M::ReportManagerCommand, KzCommandAction::Dialog, "TReportManagerForm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KzCommandDef *command = KzCommandTable::find(c.tag);
        // The lines below dereference the pointer, so a tag missing from the table ends the test
        // here and the remaining cases are not checked.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->action, c.action);
        EXPECT_EQ(command->target, QString::fromLatin1(c.target));
    }
    // The project windows' tags follow the manager type.
    for (int type = 0; type < 3; ++type)
        EXPECT_EQ(KzCommandTable::find(M::ProjectWindowCommand + type)->managerType, type);
}

// A module that writes a tag of its own (a number, or a constant of its own)
// escapes the check above; every tag a module uses is named in the face.
TEST(MainWindowTags, NoModuleWritesATagOfItsOwn)
{
    // Matches "constexpr int FooCommand = 12" but not "constexpr int FooCommand =
    // M::BackupCommand", because a digit must follow the equals sign. The name has to end in
    // Command.
    const QRegularExpression ownConstant(QStringLiteral(R"(constexpr\s+int\s+\w*Command\s*=\s*\d+)"));
    // Matches a first argument that starts with a digit, as in ClickCommand(29), while
    // ClickCommand(M::BackupCommand) passes.
    const QRegularExpression literalTag(QStringLiteral(R"((ClickCommand|CommandShown)\(\s*\d)"));
    const QString clientDir = kzSourcePath(QStringLiteral("client"));
    // Built from the same clientDir as the iterator's paths, so that the plain string comparison
    // in the loop can recognise the face and skip it.
    const QString face = QDir(clientDir).filePath(QStringLiteral("faces/KzMainWindowServices.h"));
    QStringList offenders;
    QDirIterator it(clientDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    // Counts only files really searched, after the skips. A wrong source path would yield no
    // offenders and pass unnoticed without the minimum checked at the end.
    int scanned = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        // The main window itself numbers its commands, and tests may click any tag.
        if (path == face || path.contains(QLatin1String("/frame/")) || path.contains(QLatin1String("/tests/")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        ++scanned;
        // The patterns run over the whole text, comments and strings included; a file matching
        // both is still listed once.
        if (ownConstant.match(text).hasMatch() || literalTag.match(text).hasMatch())
            offenders << QDir(clientDir).relativeFilePath(path);
    }
    EXPECT_GT(scanned, 50) << "the client's sources were not found";
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
}

} // namespace

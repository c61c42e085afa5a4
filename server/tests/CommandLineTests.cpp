/*
 * Checks how the server's arguments become an action with its options, and how the systemd unit is
 * written, quoted and removed. The parser is called without an object and its result carries the
 * action, the option values and an error text, so no state passes from one call to the next. The
 * installer test works in a temporary folder and follows one unit file through install, reinstall
 * and two removals.
 */
#include "common/types/KzError.h"
#include "server/KzServerCommandLine.h"
#include "server/KzServiceInstaller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Action = KzServerCommandLine::Action;

TEST(ServerCommandLine, SwitchFormsAndCase)
{
    struct Case
    {
        QStringList args;
        Action action;
        // False means that parse must leave a text in error. The action is not compared then, so
        // the action column has no effect in those rows.
        bool ok;
    };
    const Case cases[] = {
        {{}, Action::Run, true},
        {{"/INSTALL"}, Action::Install, true},
        {{"-install"}, Action::Install, true},
        {{"\\Install"}, Action::Install, true},
        {{"/uninstall"}, Action::Uninstall, true},
        {{"-UnInstall"}, Action::Uninstall, true},
        {{"\\UNINSTALL"}, Action::Uninstall, true},
        {{"/createdb"}, Action::CreateDb, true},
        {{"/CREATEDB", "--sqlite"}, Action::CreateDb, true},
        {{"/SETCONFIG", "Port"}, Action::SetConfig, true},
        {{"INSTALL"}, Action::Run, false}, // no switch character
        {{"/INSTALLX"}, Action::Run, false},
        {{"+INSTALL"}, Action::Run, false},
        {{"/INSTALL", "/UNINSTALL"}, Action::Install, false},
        {{"/SETCONFIG"}, Action::SetConfig, false}, // name missing
        {{"--sqlite"}, Action::Run, false},
        {{"--data-dir"}, Action::Run, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const KzServerCommandLine cl = KzServerCommandLine::parse(c.args);
        EXPECT_EQ(cl.error.isEmpty(), c.ok) << cl.error.toStdString();
        if (c.ok) {
            EXPECT_EQ(cl.action, c.action);
        }
    }
}

TEST(ServerCommandLine, Options)
{
    // The value /srv/kz begins with a switch character, yet it must be taken as the value of the
    // option before it.
    const KzServerCommandLine a =
        KzServerCommandLine::parse({"--data-dir", "/srv/kz", "--daemon", "-Install", "--unit-dir=/tmp/u"});
    EXPECT_TRUE(a.error.isEmpty());
    EXPECT_EQ(a.dataDir, "/srv/kz");
    EXPECT_EQ(a.unitDir, "/tmp/u");
    EXPECT_TRUE(a.daemon);
    EXPECT_EQ(a.action, Action::Install);

    const KzServerCommandLine b = KzServerCommandLine::parse({"--data-dir=/a b", "/SETCONFIG", "DBPassword"});
    EXPECT_EQ(b.dataDir, "/a b");
    EXPECT_EQ(b.configName, "DBPassword");
}

TEST(ServiceInstaller, WritesAndRemovesTheUnit)
{
    QTemporaryDir dir;
    // This folder does not exist yet, so install has to create it before it can write the unit.
    const QString unitDir = dir.filePath("units");
    const QString path = KzServiceInstaller::install(unitDir, "/opt/kz crm/KzAppServer", "/var/lib/kz%data");
    EXPECT_EQ(path, QDir(unitDir).filePath("KzAppServer.service"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The percent sign is doubled because systemd expands % specifiers in unit files; the quotes
    // keep the path with a space as one argument.
    EXPECT_TRUE(text.contains(R"(ExecStart="/opt/kz crm/KzAppServer" --daemon --data-dir "/var/lib/kz%%data")"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("WantedBy=default.target"));
    EXPECT_TRUE(text.contains(QStringLiteral("澄岚启明应用服务器 V2.53")));

    // Installing again replaces the unit; removing twice reports the second as absent.
    EXPECT_NO_THROW(KzServiceInstaller::install(unitDir, "/usr/bin/KzAppServer", "/d"));
    EXPECT_TRUE(KzServiceInstaller::uninstall(unitDir));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(KzServiceInstaller::uninstall(unitDir));
}

TEST(ServiceInstaller, QuotesArgumentsForSystemd)
{
    EXPECT_EQ(KzServiceInstaller::quoteArgument("/a/b"), "\"/a/b\"");
    EXPECT_EQ(KzServiceInstaller::quoteArgument("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // A dollar sign is doubled as well, else systemd would put an environment variable's value in
    // its place.
    EXPECT_EQ(KzServiceInstaller::quoteArgument("$HOME%i"), "\"$$HOME%%i\"");
    EXPECT_TRUE(KzServiceInstaller::unitText("/p", "/d", true).contains("WantedBy=multi-user.target"));
}

/*
 * Turns the argument list into a KzServerCommandLine value, or into an error text inside it.
 * parse() walks the arguments once from left to right, stops at the first one it cannot use, and
 * checks rules that span several arguments after the walk. Nothing is thrown, so a caller has to
 * look at error before acting on the other fields.
 */
#include "server/KzServerCommandLine.h"

// Exactly one lead character is dropped before comparing, so "-install" matches INSTALL while
// "--install" leaves "-install" and does not.
bool KzServerCommandLine::isSwitch(const QString &arg, const QString &name)
{
    if (arg.size() < 2)
        return false;
    const QChar lead = arg.at(0);
    if (lead != QLatin1Char('/') && lead != QLatin1Char('-') && lead != QLatin1Char('\\'))
        return false;
    return arg.mid(1).compare(name, Qt::CaseInsensitive) == 0;
}

KzServerCommandLine KzServerCommandLine::parse(const QStringList &args)
{
    KzServerCommandLine cl;
    // Repeating the same switch passes; a second, different one, as in "/INSTALL /UNINSTALL", is
    // an error.
    auto setAction = [&cl](Action action, const QString &arg) {
        if (cl.action != Action::Run && cl.action != action)
            cl.error = QStringLiteral("命令行开关 %1 不能与其他开关同时使用").arg(arg);
        cl.action = action;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Advances the loop's own index, so the value is not read again as an argument.
        auto takeValue = [&](QString &target) {
            if (i + 1 >= args.size()) {
                cl.error = QStringLiteral("命令行参数 %1 缺少取值").arg(arg);
                return;
            }
            target = args[++i];
        };
        // Long options match exactly, case included. In the "=" forms the value starts at 11, the
        // length of "--data-dir=" and of "--unit-dir=".
        if (arg == QLatin1String("--data-dir"))
            takeValue(cl.dataDir);
        else if (arg.startsWith(QLatin1String("--data-dir=")))
            cl.dataDir = arg.mid(11);
        else if (arg == QLatin1String("--unit-dir"))
            takeValue(cl.unitDir);
        else if (arg.startsWith(QLatin1String("--unit-dir=")))
            cl.unitDir = arg.mid(11);
        else if (arg == QLatin1String("--daemon"))
            cl.daemon = true;
        else if (arg == QLatin1String("--sqlite"))
            cl.sqlite = true;
        else if (isSwitch(arg, QStringLiteral("INSTALL")))
            setAction(Action::Install, arg);
        else if (isSwitch(arg, QStringLiteral("UNINSTALL")))
            setAction(Action::Uninstall, arg);
        else if (isSwitch(arg, QStringLiteral("CREATEDB")))
            setAction(Action::CreateDb, arg);
        else if (isSwitch(arg, QStringLiteral("SETCONFIG"))) {
            setAction(Action::SetConfig, arg);
            takeValue(cl.configName);
        } else
            cl.error = QStringLiteral("无法识别的命令行参数：%1").arg(arg);
        if (!cl.error.isEmpty())
            break;
    }
    // Checked only after the loop, so "--sqlite /CREATEDB" works as well as the reverse order.
    if (cl.error.isEmpty() && cl.sqlite && cl.action != Action::CreateDb)
        cl.error = QStringLiteral("--sqlite 只能与 /CREATEDB 一起使用");
    return cl;
}

QString KzServerCommandLine::usage()
{
    return QStringLiteral("用法: KzAppServer [--data-dir DIR] [--daemon]\n"
                          "      KzAppServer /INSTALL | /UNINSTALL [--unit-dir DIR] [--data-dir DIR]\n"
                          "      KzAppServer /CREATEDB [--sqlite] [--data-dir DIR]    (system password on stdin or in "
                          "$KZ_SYSTEM_PASSWORD)\n"
                          "      KzAppServer /SETCONFIG NAME [--data-dir DIR] (value on stdin)\n");
}

/*
 * Checks when the client's start picks a session bus address that fails at once, how that address
 * is written, and that the environment is unchanged afterwards. Each test makes temporary folders,
 * points the process's variables at them through ScopedVariable, then calls the code under test.
 * The folders are declared before the variables, so the variables are restored first and the
 * folders removed after. The environment belongs to the whole process, so these tests must not run
 * side by side in threads of one process.
 */
#include "client/frame/KzStartAccessibility.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <optional>

namespace {

// One environment variable set (or removed) for a test's length.
class ScopedVariable
{
public:
    // The old value is read before set() overwrites it. An unset variable is kept as nullopt,
    // apart from one set to an empty value, so the destructor can remove it again.
    ScopedVariable(const char *name, const std::optional<QByteArray> &value)
        : m_name(name), m_old(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests still start from the
    // original environment.
    ~ScopedVariable() { set(m_old); }
    // A copy would restore the old value a second time, possibly over a newer one.
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    void set(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; the tests pass literals.
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// Looks at an absolute path, which no change of PATH can hide. Where it is true, the tests cannot
// create the state in which no bus can be found.
bool fixedLauncherInstalled()
{
    return QFileInfo(QStringLiteral("/usr/bin/dbus-launch")).isExecutable();
}

// A failed ASSERT here returns from this helper only; the calling test records the failure and
// goes on.
void writeFile(const QString &path, QFile::Permissions permissions)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // Set after writing and closing, because the launcher's permissions leave out writing.
    ASSERT_TRUE(file.setPermissions(permissions));
}

struct BusCase
{
    const char *name;
    bool addressSet;
    bool runtimeFolderSet;
    bool busInRuntimeFolder;
    bool launcherOnPath;
    // True expects the address of the missing socket, false expects an empty result.
    bool failsAtOnce;
};

} // namespace

// Only where libdbus could find no bus by any road does the start point it at
// the absent socket; an address, a socket or a dbus-launch leaves its search alone.
TEST(KzStartAccessibility, PointsAtTheAbsentSocketOnlyWhereNoBusCanBeFound)
{
    // The first row is the only one to expect an address. Each later row changes one condition
    // from it, so a failure names the condition that was missed.
    const BusCase cases[] = {
        {"nothing to find", false, true, false, false, true},
        {"an address in the environment", true, true, false, false, false},
        {"no runtime folder", false, false, false, false, false},
        {"a bus socket in the runtime folder", false, true, true, false, false},
        {"dbus-launch on the PATH", false, true, false, true, false},
    };
    for (const BusCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failsAtOnce && fixedLauncherInstalled())
            continue; // libdbus would run that one
        QTemporaryDir runtime;
        QTemporaryDir bin;
        ASSERT_TRUE(runtime.isValid() && bin.isValid());
        // A plain file takes the socket's place: its presence under the name "bus" is enough for
        // this case, and nothing listens on it.
        if (c.busInRuntimeFolder)
            writeFile(runtime.filePath(QStringLiteral("bus")), QFile::ReadOwner | QFile::WriteOwner);
        if (c.launcherOnPath)
            writeFile(bin.filePath(QStringLiteral("dbus-launch")), QFile::ReadOwner | QFile::ExeOwner);
        const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS",
                                     c.addressSet ? std::optional<QByteArray>("unix:path=/run/user/1/bus")
                                                  : std::nullopt);
        const ScopedVariable runtimeFolder(
            "XDG_RUNTIME_DIR",
            c.runtimeFolderSet ? std::optional<QByteArray>(QFile::encodeName(runtime.path())) : std::nullopt);
        // PATH holds this one folder, so a dbus-launch elsewhere on the machine's own PATH cannot
        // change the result.
        const ScopedVariable path("PATH", QFile::encodeName(bin.path()));

        // The path is compared unescaped, which holds as long as the temporary folder's path has
        // no character that needs escaping.
        const QByteArray expected = c.failsAtOnce
            ? "unix:path=" + QFile::encodeName(QDir(runtime.path()).filePath(QStringLiteral("bus")))
            : QByteArray();
        EXPECT_EQ(kzSessionBusAddressThatFailsAtOnce(), expected);
    }
}

// The address names the socket even where the folder's name holds what an
// address cannot hold as it is.
TEST(KzStartAccessibility, EscapesTheRuntimeFolderInTheAddress)
{
    if (fixedLauncherInstalled())
        GTEST_SKIP() << "dbus-launch is installed: no address is ever set";
    QTemporaryDir top;
    QTemporaryDir bin;
    ASSERT_TRUE(top.isValid() && bin.isValid());
    // Space, comma, equals sign, semicolon and tilde become %20, %2C, %3D, %3B and %7E, while the
    // letters stay as they are.
    const QString runtime = top.filePath(QStringLiteral("a b,c=d;e~"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const ScopedVariable path("PATH", QFile::encodeName(bin.path()));
    const QByteArray got = kzSessionBusAddressThatFailsAtOnce();
    // The temporary folder's own name differs on each run, so only the two ends are compared. The
    // slashes must stay unescaped.
    EXPECT_TRUE(got.startsWith("unix:path=/")) << got.constData();
    EXPECT_TRUE(got.endsWith("/a%20b%2Cc%3Dd%3Be%7E/bus")) << got.constData();
}

// Programs the client starts later (a restart, the desktop's opener) look for
// the bus themselves: the address used for the bridge is gone, and one the
// environment had stays.
TEST(KzStartAccessibility, LeavesTheEnvironmentAsItWas)
{
    if (fixedLauncherInstalled())
        GTEST_SKIP() << "dbus-launch is installed: no address is ever set";
    QTemporaryDir runtime;
    QTemporaryDir bin;
    ASSERT_TRUE(runtime.isValid() && bin.isValid());
    const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const ScopedVariable path("PATH", QFile::encodeName(bin.path()));
    {
        const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        // Makes sure there is an address to use; without one, the variable would be unset after
        // the start anyway and the check below would prove nothing.
        ASSERT_FALSE(kzSessionBusAddressThatFailsAtOnce().isEmpty());
        kzStartAccessibility();
        EXPECT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
    }
    // Now the variable is set beforehand, and the start must leave exactly this value in place.
    const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/nowhere/bus"));
    kzStartAccessibility();
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("unix:path=/nowhere/bus"));
}

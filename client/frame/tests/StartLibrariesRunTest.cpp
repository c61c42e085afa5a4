// The libraries that only some windows use are not loaded by a start and a
// login: the process's mappings after the main window has shown hold none of
// them, on the embedded default and over TCP. In the direct database mode
// the PostgreSQL client library is loaded when the road opens, and the
// login goes through it. OpenSSL's crypto library comes with the first
// password checked in process (and with the PostgreSQL client library): a
// login over TCP never loads it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"
#include "common/testsupport/BuildPaths.h"
#include "common/testsupport/TestDatabases.h"

namespace {

// The libraries some windows use, by the start of their file names (the
// charts' plot with Qt Charts and the OpenGL libraries it brings); the
// PostgreSQL client library with what only it brings.
const QStringList kWindowLibraries{QStringLiteral("libgmime-"),        QStringLiteral("libgobject-"),
                                   QStringLiteral("libical.so"),       QStringLiteral("libodbc.so"),
                                   QStringLiteral("libxlsxwriter.so"), QStringLiteral("libQt6Charts.so"),
                                   QStringLiteral("libQt6OpenGL"),     QStringLiteral("libkzchartplot.so")};
const QStringList kPostgresLibraries{QStringLiteral("libpq.so"), QStringLiteral("libldap")};
const QStringList kCryptoLibrary{QStringLiteral("libcrypto.so")};

enum class StartPlace { Embedded, ServerOverTcp, DirectPostgres };

struct LibrariesAfterLogin
{
    QString output;
    // The file names of the shared libraries mapped once the main window showed.
    QStringList libraries;
    int exitCode = -1;
};

// Runs the client through a login, reads its mappings once the main window
// has shown, and lets it quit. The test's event loop turns meanwhile, for
// an application server living in the test.
LibrariesAfterLogin runThroughLogin(const QString &folder)
{
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString script = runtime.filePath(QStringLiteral("steps.txt"));
    QFile steps(script);
    EXPECT_TRUE(steps.open(QIODevice::WriteOnly));
    steps.write((kAdminLogin + QStringLiteral("\nidle 2000\nquit\n")).toUtf8());
    steps.close();

    QProcess process;
    process.setProcessEnvironment(kzTestProgramEnvironment(runtime.path()));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(runtime.path());
    process.start(kzClientPath(), {QStringLiteral("--data-dir"), folder, QStringLiteral("--script"), script});
    LibrariesAfterLogin result;
    if (!process.waitForStarted())
        return result;
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains("script: main window shown") && process.state() == QProcess::Running
           && waited.elapsed() < 60000) {
        QCoreApplication::processEvents();
        process.waitForReadyRead(10);
        output += process.readAll();
    }
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    if (output.contains("script: main window shown") && maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const QString file = QString::fromLocal8Bit(line.mid(line.indexOf('/'))).section(u'/', -1);
            if (line.contains('/') && file.contains(QLatin1String(".so")) && !result.libraries.contains(file))
                result.libraries.append(file);
        }
    }
    while (process.state() == QProcess::Running && waited.elapsed() < 90000) {
        QCoreApplication::processEvents();
        process.waitForFinished(10);
    }
    output += process.readAll();
    result.output = QString::fromUtf8(output);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QStringList loadedOf(const QStringList &libraries, const QStringList &wanted)
{
    QStringList found;
    for (const QString &library : libraries)
        for (const QString &start : wanted)
            if (!start.isEmpty() && library.startsWith(start))
                found.append(library);
    return found;
}

class StartLibraries : public ::testing::TestWithParam<StartPlace>
{
protected:
    LibrariesAfterLogin run()
    {
        switch (GetParam()) {
        case StartPlace::Embedded: folder.makeJet(); break;
        case StartPlace::ServerOverTcp:
            server = std::make_unique<TestAppServer>(TKzDBType::Jet);
            folder.makeNetwork(server->port());
            break;
        case StartPlace::DirectPostgres: folder.makePostgres(); break;
        }
        return runThroughLogin(folder.path());
    }

    std::unique_ptr<TestAppServer> server;
    ClientFolder folder;
};

} // namespace

TEST_P(StartLibraries, OnlyTheRoadsOwnLibrariesAreLoadedByTheLogin)
{
    if (GetParam() == StartPlace::DirectPostgres)
        KZ_REQUIRE_POSTGRES();
    const LibrariesAfterLogin r = run();
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    ASSERT_TRUE(r.output.contains(QStringLiteral("script: login ok"))) << r.output.toStdString();
    // The mappings were read: the program's own libraries are there.
    ASSERT_FALSE(loadedOf(r.libraries, {QStringLiteral("libQt6Widgets.so")}).isEmpty())
        << r.libraries.join(u' ').toStdString();

    EXPECT_EQ(loadedOf(r.libraries, kWindowLibraries), QStringList()) << r.libraries.join(u' ').toStdString();
    if (GetParam() == StartPlace::DirectPostgres)
        EXPECT_EQ(loadedOf(r.libraries, kPostgresLibraries).size(), 2) << r.libraries.join(u' ').toStdString();
    else
        EXPECT_EQ(loadedOf(r.libraries, kPostgresLibraries), QStringList()) << r.libraries.join(u' ').toStdString();
    // The embedded login checked the password through the library it loaded.
    EXPECT_EQ(loadedOf(r.libraries, kCryptoLibrary).size(), GetParam() == StartPlace::ServerOverTcp ? 0 : 1)
        << r.libraries.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, StartLibraries,
                         ::testing::Values(StartPlace::Embedded, StartPlace::ServerOverTcp, StartPlace::DirectPostgres),
                         [](const ::testing::TestParamInfo<StartPlace> &info) {
                             switch (info.param) {
                             case StartPlace::Embedded: return "Embedded";
                             case StartPlace::ServerOverTcp: return "ServerOverTcp";
                             case StartPlace::DirectPostgres: return "DirectPostgres";
                             }
                             return "";
                         });

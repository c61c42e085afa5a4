#pragma once

// Whole-program runs of the built KzClient driven by --script: a data folder
// on the embedded default or pointing at a real application server over TCP,
// the steps written to a file, the "script:" lines collected; the test then
// looks into the database. Shared by the frame's and the modules' program
// tests (the binary is found beside the test program: kzClientPath()).

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "common/testsupport/BuildPaths.h"

// Where the client of a run finds its data.
enum class ProgramPlace { EmbeddedDefault, ServerOverTcp };

// The script step that logs the system user into the seeded 管理部.
inline const QString kAdminLogin = QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword);
// The seeded system user's id.
inline const QString kAdminID = QStringLiteral("A6D6E0E5-3F1C-4C53-9F0E-5B1A3C2D7E41");
// The seeded 管理部's id.
inline const QString kDepartment = QStringLiteral("5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13");

inline std::string programPlaceName(const ::testing::TestParamInfo<ProgramPlace> &info)
{
    return info.param == ProgramPlace::EmbeddedDefault ? "EmbeddedDefault" : "ServerOverTcp";
}

// A client data folder of the place: KzData.kz beside the client, or
// UserConfig.kz pointing at an application server of the test on
// PostgreSQL. `db()` is the database the client works on either way.
class ProgramPlaceFolder
{
public:
    // False when the place needs PostgreSQL and no test cluster runs (the
    // caller skips then).
    bool open(ProgramPlace place)
    {
        if (place == ProgramPlace::ServerOverTcp) {
            if (!TestPgServer::available())
                return false;
            m_server = std::make_unique<TestAppServer>(TKzDBType::ADO);
            m_folder.makeNetwork(m_server->port());
        } else {
            m_folder.makeJet();
        }
        return true;
    }
    TestMainDb &db() { return m_server ? m_server->db() : *m_folder.db; }
    QString path() const { return m_folder.path(); }

private:
    std::unique_ptr<TestAppServer> m_server;
    ClientFolder m_folder;
};

// Runs KzClient with steps; the runtime folder (single-instance lock, the
// steps file, pictures) is private to the owner.
class ScriptedClientRun
{
public:
    ScriptedClientRun()
    {
        QFile::setPermissions(m_runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A file in the runtime folder (pictures the steps take).
    QString file(const QString &name) const { return m_runtime.filePath(name); }

    // Runs the client on the data folder with the steps. The caller's event
    // loop keeps turning meanwhile, so that an application server living in
    // the test answers.
    ProgramRun run(const QString &dataFolder, const QStringList &steps) const
    {
        const QString script = file(QStringLiteral("steps.txt"));
        QFile out(script);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(steps.join(QLatin1Char('\n')).toUtf8());
        out.close();
        const QString runtimeDir = m_runtime.path();
        auto result = std::async(std::launch::async, [=] {
            return runTestProgram(kzClientPath(),
                                  {QStringLiteral("--data-dir"), dataFolder, QStringLiteral("--script"), script},
                                  runtimeDir);
        });
        while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            QCoreApplication::processEvents();
        return result.get();
    }

    // The steps' lines of a run's output, without the start-up time and the
    // addresses the run would have opened.
    static QStringList scriptLines(const ProgramRun &r)
    {
        QStringList lines;
        for (const QString &line : r.log.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("script: ")) && !line.startsWith(QLatin1String("script: main window"))
                && !line.startsWith(QLatin1String("script: open ")))
                lines.append(line);
        return lines;
    }

    // The same with each of the documents' numbers written as "N", so that
    // expected lines need not know them.
    static QStringList scriptLinesMasking(const ProgramRun &r, const QStringList &numbers)
    {
        QStringList lines = scriptLines(r);
        for (QString &line : lines)
            for (const QString &number : numbers)
                if (!number.isEmpty())
                    line.replace(number, QStringLiteral("N"));
        return lines;
    }

private:
    QTemporaryDir m_runtime;
};

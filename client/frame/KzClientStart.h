#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <memory>
#include <optional>
#include <thread>

#include "client/frame/KzClientBridge.h"

class QLockFile;
class KzEarlyInstanceLock;
class KzScriptRunner;
class KzStartWarmUp;
class TDM_DataAccessForm;
class TMainForm;

// KzClient's start, in named steps. main() runs them in this order and ends
// with the exit code a step hands back (no value: go on):
//   makeApplication, openDataFolder, runSetConfig, openClient,
//   (main.cpp registers the modules), run.
// Each step shows or prints why the start ends before it ends it.
class KzClientStart
{
public:
    // Starts the clock of a scripted run; the time zone and the heap are
    // settled before anything else runs.
    KzClientStart();
    ~KzClientStart();
    KzClientStart(const KzClientStart &) = delete;
    KzClientStart &operator=(const KzClientStart &) = delete;

    // The application object (a screen-less one for "--set-config"), its
    // names, locale, icon and the widget faces of the core's hooks.
    void makeApplication(int &argc, char **argv);
    // The data folder from the arguments.
    std::optional<int> openDataFolder();
    // "--set-config NAME": stores the value read from the standard input as a
    // row of UserConfig.kz (account passwords sealed), and the program ends.
    std::optional<int> runSetConfig();
    // The single-instance guard, the data folder's files, the data-access
    // module with its road open, the script of a scripted run and the
    // client's services, ready for the modules to register.
    std::optional<int> openClient();
    // Checks what the modules registered, runs the login dialog and the main
    // window, and closes the road: the program's exit code.
    int run();

private:
    std::optional<int> prepareDataFolder();
    std::optional<int> openDataAccess();
    std::optional<int> readScript();
    std::optional<int> checkDataModules();
    std::optional<int> runLogin();
    int runMainWindow();
    void wireMainWindow(TMainForm *mainForm);
    int closeRoad(int exitCode);

    QElapsedTimer m_started;
    std::jthread m_heapPrefault;
    bool m_settingOnly = false;
    std::unique_ptr<QCoreApplication> m_app;
    // After the application: its worker reads through Qt and is joined before
    // the application goes.
    std::unique_ptr<KzStartWarmUp> m_warmUp;
    QStringList m_args;
    QString m_dataFolder;
    std::unique_ptr<KzEarlyInstanceLock> m_instanceLockAttempt;
    std::unique_ptr<QLockFile> m_instanceLock;
    std::unique_ptr<TDM_DataAccessForm> m_dataAccess;
    std::unique_ptr<KzScriptRunner> m_script;
    KzClientLoginTarget m_loginTarget;
};

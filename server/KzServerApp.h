#pragma once

#include <QString>

class QLockFile;

// Start-up pieces of KzAppServer, kept apart from main() so tests reach them.
namespace KzServerApp {

inline constexpr char kInstanceName[] = "MoravelCRM_V1.8_Server";
inline const QString kAppTitle = QStringLiteral("澄岚启明应用服务器 V2.53");
inline const QString kAlreadyRunning = QStringLiteral("澄岚启明应用服务器已经运行");

// The single-instance guard in the runtime folder; null when another
// instance holds it.
QLockFile *acquireInstanceLock();

// A desktop is present (a display, or a Qt platform chosen explicitly).
bool hasDesktop();

// The whole program.
int run(int argc, char **argv);

} // namespace KzServerApp

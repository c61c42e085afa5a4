#pragma once

#include <functional>

class QString;
class QWidget;

// What module windows need of the main window without linking it: whether
// the program is exiting, whether a database restore ran since the start,
// the click of one of its commands, and bringing it to the front. The main
// window installs the answers; until then the program is not exiting, no
// restore ran, and clicks and fronting do nothing.
namespace KzMainWindowServices {

using FlagFn = std::function<bool()>;
using ClickFn = std::function<void(int tag)>;
using ShowFn = std::function<void()>;

// The main window's Exited flag: the program is ending.
void setExitedSource(FlagFn fn);
bool Exited();

// The main window's Restored flag, set by the restore command: pending edits
// must not be saved into the restored database.
void setRestored(bool restored);
bool Restored();

// Runs the main window's command of the tag as a click on its item would.
void setCommandClick(ClickFn fn);
void ClickCommand(int tag);

// Maximises the main window, brings the program back from the tray or the
// task bar and repaints the strip of open windows.
void setShowMainWindow(ShowFn fn);
void ShowMainWindow();

// ---- dialogs by class name
// Opens the dialog of the class name modally as the main window opens its
// forms (a registered dialog, else its placeholder), letting `setup` prepare
// it first; false when no main window answers (nothing opens).
using DialogSetupFn = std::function<void(QWidget *dialog)>;
using RunDialogFn = std::function<void(const QString &className, const DialogSetupFn &setup)>;
void setRunDialog(RunDialogFn fn);
bool RunDialog(const QString &className, const DialogSetupFn &setup = {});
// ---- end of dialogs by class name

// ---- windows by class name
// Opens the module window of the class name as the main window's commands
// open theirs: the open one brought forward, else a new one (a registered
// window, else its placeholder). The window, or null when no main window
// answers (nothing opens).
using OpenWindowFn = std::function<QWidget *(const QString &className)>;
void setOpenWindow(OpenWindowFn fn);
QWidget *OpenWindow(const QString &className);
// ---- end of windows by class name

// ---- whether a command's item is there to click
// True when the main window shows an item of the command to the user (its
// rights allow it); false without a main window.
using TagFlagFn = std::function<bool(int tag)>;
void setCommandShown(TagFlagFn fn);
bool CommandShown(int tag);
// ---- end of whether a command's item is there to click

// ---- restarting the program
// Ends the program and starts it again on the same data folder (a scripted
// run says so and ends); false when no main window answers (nothing happens).
using RestartFn = std::function<void()>;
void setRestartProgram(RestartFn fn);
bool RestartProgram();
// ---- end of restarting the program

// ---- the main window's mail timer
// Reads the user's automatic receive interval again and restarts the main
// window's mail timer (minutes x 60000 ms; off for 0); nothing without a
// main window.
void setCheckMailTimer(ShowFn fn);
void CheckMailTimer();
// ---- end of the main window's mail timer

// ---- the main window's commands other modules click, by tag
// Each tag is named here once; the main window's command table gives the
// window it opens (a test holds the two together).
// The search centre.
inline constexpr int SearchCenterCommand = 1;
// The mail window.
inline constexpr int MailWindowCommand = 3;
// The customer window.
inline constexpr int CustomerWindowCommand = 29;
// The three project windows: this plus the manager type (opportunities,
// projects, after-sale).
inline constexpr int ProjectWindowCommand = 30;
// The sale orders, contracts, quotes and sale returns windows.
inline constexpr int SalesWindowCommand = 36;
inline constexpr int ContractWindowCommand = 38;
// The expense window.
inline constexpr int ExpenseWindowCommand = 42;
// The short-message window.
inline constexpr int NoteWindowCommand = 41;
inline constexpr int QuoteWindowCommand = 51;
inline constexpr int SalebackWindowCommand = 57;
// The supplier and channel windows.
inline constexpr int ProvideWindowCommand = 52;
inline constexpr int ChannelWindowCommand = 54;
// The purchase-order and purchase-return windows.
inline constexpr int StockWindowCommand = 53;
inline constexpr int StockbackWindowCommand = 58;
// The work-plan and service-case windows.
inline constexpr int WorkPlanWindowCommand = 59;
inline constexpr int ServiceWindowCommand = 61;
// The administration's dialogs: the look and feel, the password change, the
// backup and restore (their dialogs are the main window's to open).
inline constexpr int LookAndFeelCommand = 13;
inline constexpr int ChangePasswordCommand = 17;
inline constexpr int BackupCommand = 18;
// The data import wizard.
inline constexpr int DataInCommand = 15;
inline constexpr int SelfInfoCommand = 14;
// The system options dialog, the UI-text editor and the system-log viewer.
inline constexpr int SystemOptionsCommand = 40;
inline constexpr int CustomFieldCommand = 12;
inline constexpr int SystemLogCommand = 65;
// The report-template manager.
inline constexpr int ReportManagerCommand = 63;
// ---- end of the main window's commands other modules click

} // namespace KzMainWindowServices

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The main window's commands as data: for each tag its items (UI-text keys),
// when its items are shown, the right its use tests and what it opens. The
// click handler (TMainForm) and the visibility (ApplyRight, ApplyVisible)
// read this table; nothing about a command is written anywhere else.

// A right test: S x (the system bit of class x) or R x (the read-only bit of
// the edit rights of x), of any of several classes.
struct KzRightTest
{
    enum Kind { None, System, ReadOnly };
    Kind kind = None;
    QStringList classes; // any of them suffices
};

// When a command's items are shown.
enum class KzShown {
    Always,
    Never,
    ByRight,             // the command's right test
    ByRightLocalOnly,    // the right test, and only in a local mode
    ByRightServerOnly,   // the right test, and only through an application server
    ByRightAndSystemLog, // the right test and the system option SystemLog
    Showbbs,             // the per-user option Showbbs
    MenuOnly,            // the menu item always, the tool-bar button never
};

// What using the command does.
enum class KzCommandAction {
    Window,        // open or bring forward the window `target`
    Dialog,        // show the dialog `target` modally
    ProjectWindow, // the project windows' opener with `target` and `managerType`
    Special,       // handled by the main window by tag
    Nothing,
};

struct KzCommandDef
{
    int tag = -1;
    QString navKey;  // navigation item (or the menu item's key when alone)
    QString menuKey; // main-menu item
    QString toolKey; // tool-bar button
    KzShown shown = KzShown::Always;
    KzRightTest right;
    // A failed test shows "MainForm_NotRight" unless silent.
    bool silent = false;
    KzCommandAction action = KzCommandAction::Nothing;
    QString target;
    int managerType = 0;
};

// What the visibility rules read of the session.
struct KzCommandContext
{
    // CheckRight of the client services module for one class and kind.
    std::function<bool(const QString &rightClass, KzRightTest::Kind kind)> hasRight;
    bool localMode = true;
    bool systemLogOption = false;
    bool showbbs = false;
};

class KzCommandTable
{
public:
    static const QList<KzCommandDef> &commands();
    // Null for a tag without a command (such a tag does nothing).
    static const KzCommandDef *find(int tag);

    // The right test of a command (true for a command without one).
    static bool passes(const KzRightTest &test, const KzCommandContext &context);
    // Whether the command's menu and navigation items are shown.
    static bool itemShown(const KzCommandDef &command, const KzCommandContext &context);
    // Whether its tool-bar button is shown.
    static bool buttonShown(const KzCommandDef &command, const KzCommandContext &context);

    // The groups in their order: name, caption key, tags. Main menus carry
    // the tag -1 for the base-data item that is never shown.
    struct Group
    {
        QString name;
        QString captionKey;
        QList<int> tags;
    };
    static const QList<Group> &mainMenus(); // without the window menu
    static const QList<Group> &navGroups();
    // The freedesktop icon name of a navigation item where one fits (empty
    // otherwise); each names a different icon.
    static QString navIconName(int tag);
    static const QList<int> &toolBar();
    // The window menu's standard actions: caption keys in order.
    static const QStringList &windowMenuKeys();
};

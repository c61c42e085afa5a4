/*
 * Holds the fixed table of the main window's commands and the lists that arrange them into menus,
 * navigation groups and the tool bar. The tag ties it together: a command is defined once in
 * buildCommands, and the menus, groups, tool bar and icon table refer to it by that number, so a
 * changed tag must be changed in all of them. Small builders fill the definitions, and itemShown
 * and buttonShown combine a definition with the caller's context to decide what is visible. The
 * tables are built on first use and stay unchanged until the program ends, so references and
 * pointers into them remain valid.
 */
#include "client/frame/KzCommandTable.h"

#include <QHash>

namespace {

using A = KzCommandAction;
using S = KzShown;

// Several classes are alternatives, not a sum: passes accepts the command as soon as one of them
// is granted.
KzRightTest sys(QStringList classes)
{
    return KzRightTest{KzRightTest::System, std::move(classes)};
}

// Takes a single class, tested with the ReadOnly kind, which KzClientFrameSession::hasRight asks
// as an edit right at read-only level.
KzRightTest ro(const QString &rightClass)
{
    return KzRightTest{KzRightTest::ReadOnly, {rightClass}};
}

// Turns a short name into the full text key, so "MenuMailConst" becomes "MainForm_MenuMailConst".
// A null name gives an empty key, which is how a definition says it has no item in that place.
QString mf(const char *name)
{
    return name ? QStringLiteral("MainForm_") + QLatin1String(name) : QString();
}

// A command with a navigation item and a menu item.
KzCommandDef both(int tag, const char *nav, const char *menu, S shown, KzRightTest right, A action,
                  const char *target = nullptr, bool silent = false)
{
    // The base of all the other builders. It leaves toolKey and managerType at their defaults, so
    // a builder that needs them sets them on the returned definition. A null target becomes an
    // empty string.
    KzCommandDef c;
    c.tag = tag;
    c.navKey = mf(nav);
    c.menuKey = mf(menu);
    c.shown = shown;
    c.right = std::move(right);
    c.action = action;
    c.target = QLatin1String(target);
    c.silent = silent;
    return c;
}

// The common case: shown by right and opening the window class named by target, with silent left
// false.
KzCommandDef window(int tag, const char *nav, const char *menu, KzRightTest right, const char *target)
{
    return both(tag, nav, menu, S::ByRight, std::move(right), A::Window, target);
}

// Despite the name, a tool name adds a tool bar key too, as for tags 16, 19 and 22. The empty
// right test has the kind None, so passes accepts it for everybody.
KzCommandDef menuOnly(int tag, const char *menu, const char *tool = nullptr, S shown = S::Always)
{
    KzCommandDef c = both(tag, nullptr, menu, shown, {}, A::Special);
    c.toolKey = mf(tool);
    return c;
}

KzCommandDef toolOnly(int tag, const char *tool)
{
    KzCommandDef c = both(tag, nullptr, nullptr, S::Always, {}, A::Special);
    c.toolKey = mf(tool);
    return c;
}

// One builder for the three project windows, which differ in their right class, target and
// managerType. They all ask for a ReadOnly right and are marked silent.
KzCommandDef project(int tag, const char *nav, const char *menu, const char *rightClass, const char *target,
                     int managerType)
{
    KzCommandDef c = both(tag, nav, menu, S::ByRight, ro(QLatin1String(rightClass)), A::ProjectWindow, target, true);
    c.managerType = managerType;
    return c;
}

// The order of the rows does not decide the order on screen; the tag lists further down do. Tags
// must be unique, because find stops at the first match. Numbers may be skipped: 37, 43 to 46, 49,
// 50, 62 and 69 belong to no command, and find returns null for them.
QList<KzCommandDef> buildCommands()
{
    // Shorthands for a test of one class: s asks for a System right, r for a ReadOnly one.
    // Swapping them changes which kind of right the user needs, not just the spelling.
    const auto s = [](const char *c) { return sys({QLatin1String(c)}); };
    const auto r = [](const char *c) { return ro(QLatin1String(c)); };
    QList<KzCommandDef> t;
    // Stays listed in the Customer navigation group, but Never keeps it hidden there whatever the
    // rights. Tag 48 works the same way.
    t << both(0, "NewCustomerConst", nullptr, S::Never, {}, A::Special);
    // One of the four rights is enough: a user who holds just rcSearchChannel still gets the
    // search item.
    t << both(1, "SearchCenterConst", "MenuSearchConst", S::ByRight,
              sys({"rcSearch", "rcSearchActive", "rcSearchChannel", "rcSearchProvide"}), A::Window, "TSearchCenterForm",
              true);
    t << window(2, "CalendarConst", "MenuCalendarConst", s("rcCalendar"), "TSchedulerForm");
    t << window(3, "MailConst", "MenuMailConst", s("rcMail"), "TMailManagerForm");
    t << window(4, "MarketConst", "MenuMarketConst", r("rcMarket"), "TMarketManagerForm");
    t << window(5, "AfficheConst", "MenuAfficheConst", r("rcAffiche"), "TBulletinForm");
    t << window(6, "AnalyseConst", "MenuAnalyseConst",
                sys({"rcCustomerAnalyse", "rcCustomerSale", "rcCustomerSalesForecast", "rcChannelAnalyse",
                     "rcProvideAnalyse", "rcStockAnalyse"}),
                "TAnalyseForm");
    t << window(7, "FileCenterConst", "MenuFileCenterConst", s("rcDocument"), "TDocumentManagerForm");
    t << window(8, "AddressListConst", "MenuAddressListConst", s("rcAddressList"), "TAddress_ListForm");
    t << window(9, "NavigationRepository", "MenuRepositoryConst", r("rcRepository"), "TInfoManagerForm");
    t << window(10, "NavigationUser", "MenuUserConst", s("rcUser"), "TUserForm");
    t << window(11, "NavigationRight", "MenuRightConst", s("rcRight"), "TRightForm");
    t << window(12, "NavigationCustom", "MenuCustomConst", s("rcCustom"), "TCustomFieldManagerForm");
    // Opened by the UITimer's tick, which tests the right again.
    t << both(13, "NavigationUI", "MenuUIConst", S::ByRight, s("rcUI"), A::Special, "TUISettingForm");
    t << both(14, "NavigationSelf", "NavigationSelf", S::ByRight, s("rcSelf"), A::Dialog, "TSelfInfoForm");
    t << both(15, "NavigationDataIn", "MenuDataInConst", S::ByRight,
              sys({"rcDataIn", "rcDataInProduct", "rcDataInProvide", "rcDataInChannel", "rcDataInAddressList",
                   "rcDataInActive"}),
              A::Dialog, "TDataInForm");
    t << menuOnly(16, "MenuReLoginConst", "ToolBarReLoginConst");
    t << menuOnly(17, "MenuEditPasswordConst");
    // The builder takes no target, so it is added to the row just appended; this line must stay
    // directly after it. The action remains Special.
    t.last().target = QStringLiteral("TChangePasswordForm");
    // Has a menu item but no navigation item, and needs both local mode and the right to be shown.
    t << both(18, nullptr, "MenuBackupConst", S::ByRightLocalOnly, s("rcBackup"), A::Special, "TBackupForm", true);
    t << menuOnly(19, "MenuExitConst", "ToolBarExitConst");
    t << menuOnly(20, "MenuHelpVisitConst");
    t << menuOnly(21, "MenuFeedBackConst");
    // Carries a tool bar key and is listed in toolBar(), yet MenuOnly makes buttonShown refuse the
    // button while itemShown still lets the menu item through.
    t << menuOnly(22, "MenuHelpConst", "ToolBarHelpConst", S::MenuOnly);
    t << menuOnly(23, "MenuAboutConst");
    t << toolOnly(24, "ToolBarNavigationConst");
    t << toolOnly(25, "ToolBarFindConst");
    t << toolOnly(26, "ToolBarRefreshConst");
    t << both(27, "NavigationMailSend", "MenuSendMailConst", S::ByRight, s("rcMail"), A::Dialog, "TMailEditForm", true);
    t << both(28, "NavigationMailReceive", "MenuReceiveMailConst", S::ByRight, s("rcMail"), A::Special, nullptr, true);
    t << window(29, "NavigationCustomerManager", "MenuCustomerManager", r("rcCustomers"), "TCustomerManagerForm");
    // The last argument must keep its pairing with the target: 0 for the plain class name, 1 for
    // the one ending in _1 and 2 for the one ending in _2.
    t << project(30, "NavigationChance", "MenuChance", "rcChange", "TProjectManagerForm", 0);
    t << project(31, "NavigationProject", "MenuProject", "rcProject", "TProjectManagerForm_1", 1);
    t << project(32, "NavigationSaleAfter", "MenuSaleAfter", "rcAfterSale", "TProjectManagerForm_2", 2);
    t << toolOnly(33, "ToolBarWindowConst");
    t << menuOnly(34, "ClearUISetting");
    t << window(35, "NavigationGoodsConst", "MenuGoodsConst", s("rcGoodsView"), "TProductManagerForm");
    t << window(36, "NavigationSalesManager", "MenuSalesManager", s("rcSalesManager"), "TSalesManagerForm");
    t << window(38, "NavigationContractManager", "MenuContractManager", r("rcContract"), "TContractManagerForm");
    t << window(39, "NavigationUserManager", "MenuUserManager", s("rcUserManager"), "TUserManagerForm");
    t << both(40, "NavigationSystemOptions", "MenuSystemOptions", S::ByRight, s("rcSystemOptions"), A::Dialog,
              "TSystemOptionsForm", true);
    // The navigation item and the menu item share one text key, so changing that text changes
    // both. Tags 14 and 68 do the same.
    t << window(41, "MenuNoteConst", "MenuNoteConst", sys({"rcNote", "rcNoteSend"}), "TNoteManagerForm");
    t << window(42, "NavigationExpense", "MenuExpense", s("rcExpenseManager"), "TExpenseManagerForm");
    // Has no text key and appears in none of the menu, navigation or tool bar lists, so it can be
    // reached only by its tag.
    t << both(47, nullptr, nullptr, S::Always, {}, A::Special);
    t << both(48, "NavigationSearch", nullptr, S::Never, {}, A::Nothing);
    t << window(51, "NavigationQuote", "MenuQuote", s("rcQuote"), "TQuoteManagerForm");
    t << window(52, "NavigationProvide", "MenuProvide", r("rcProvide"), "TProvideManagerForm");
    t << window(53, "NavigationStock", "MenuStock", s("rcStock"), "TStockManagerForm");
    t << window(54, "NavigationChannel", "MenuChannel", r("rcChannel"), "TChannelManagerForm");
    t << window(55, "NavigationCost", "MenuCost", s("rcCostManager"), "TCostManagerForm");
    t << window(56, "NavigationIncoming", "MenuIncoming", s("rcIncoming"), "TIncomingManagerForm");
    t << window(57, "NavigationSaleback", "MenuSaleback", s("rcSaleback"), "TSalebackManagerForm");
    t << window(58, "NavigationStockback", "MenuStockback", s("rcStockback"), "TStockbackManagerform");
    t << window(59, "NavigationWorkPlan", "MenuWorkPlan", s("rcWorkPlan"), "TWorkPlanForm");
    t << window(60, "NavigationConsignment", "MenuConsignment", s("rcExpressage"), "TExpressageManagerForm");
    t << window(61, "NavigationService", "MenuService", r("rcService"), "TServiceManagerForm");
    t << both(63, "NavigationReportDesigner", "MenuReportDesigner", S::ByRight, s("rcPrintModule"), A::Dialog,
              "TReportManagerForm", true);
    t << both(64, "NavigationIndividuation", "MenuIndividuation", S::ByRight, s("rcIndividuation"), A::Dialog,
              "TIndividuationForm", true);
    t << both(65, "NavigationSystemLog", "MenuSystemLog", S::ByRightAndSystemLog, s("rcSystemLog"), A::Window,
              "TSystemLogForm");
    // Messages are relayed by the application server: alone on a database
    // there is no one to talk to.
    t << both(66, "NavigationIM", "MenuIM", S::ByRightServerOnly, s("rcIM"), A::Window, "TIMForm");
    // The forum item has a fixed caption of its own (no UI text).
    t << both(67, nullptr, nullptr, S::Showbbs, {}, A::Special);
    t << window(68, "MenuRedressal", "MenuRedressal", s("rcRedressalManager"), "TProduct_RedressalManagerForm");
    t << window(70, "NavigationMoney", "MenuMoney", s("rcSalePriorGathering"), "TPriorGatheringManagerForm");
    // Starts as a tool bar command, then swaps the Special action for Window and names its class.
    // The right test stays None, so the button is shown to everybody.
    KzCommandDef worktable = toolOnly(71, "ToolBarWorktableConst");
    worktable.action = A::Window;
    worktable.target = QStringLiteral("TWorktableForm");
    t << worktable;
    return t;
}

} // namespace

const QList<KzCommandDef> &KzCommandTable::commands()
{
    // Built once, on the first call. Callers get a reference to the shared list, not a copy.
    static const QList<KzCommandDef> table = buildCommands();
    return table;
}

const KzCommandDef *KzCommandTable::find(int tag)
{
    // A plain scan, enough for a table this small. The pointer leads into the static table, so the
    // caller must not free it; an unknown tag gives null, which callers have to expect.
    for (const KzCommandDef &c : commands())
        if (c.tag == tag)
            return &c;
    return nullptr;
}

bool KzCommandTable::passes(const KzRightTest &test, const KzCommandContext &context)
{
    // Tested before hasRight, so a command without a right passes even when the context has no way
    // to ask about rights.
    if (test.kind == KzRightTest::None)
        return true;
    // With nobody to ask, a command that needs a right stays hidden rather than being shown by
    // default.
    if (!context.hasRight)
        return false;
    // Stops at the first class granted. A test that names no class at all falls through to false.
    for (const QString &rightClass : test.classes)
        if (context.hasRight(rightClass, test.kind))
            return true;
    return false;
}

bool KzCommandTable::itemShown(const KzCommandDef &command, const KzCommandContext &context)
{
    // The mode or option is checked before the rights, so a command ruled out by it costs no right
    // lookup. For example, tag 66 in local mode is hidden at once and rcIM is never asked about.
    switch (command.shown) {
    case KzShown::Always:
    case KzShown::MenuOnly: return true;
    case KzShown::Never: return false;
    case KzShown::ByRight: return passes(command.right, context);
    case KzShown::ByRightLocalOnly:
        // The backup item is hidden in network mode whatever the rights.
        return context.localMode && passes(command.right, context);
    case KzShown::ByRightServerOnly: return !context.localMode && passes(command.right, context);
    case KzShown::ByRightAndSystemLog: return context.systemLogOption && passes(command.right, context);
    case KzShown::Showbbs: return context.showbbs;
    }
    // Reached only by a value that has no case above; such a command stays hidden.
    return false;
}

bool KzCommandTable::buttonShown(const KzCommandDef &command, const KzCommandContext &context)
{
    // A button follows the same rules as the item, except that MenuOnly hides it: for tag 22
    // itemShown gives true and this gives false.
    return command.shown != KzShown::MenuOnly && itemShown(command, context);
}

const QList<KzCommandTable::Group> &KzCommandTable::mainMenus()
{
    // Each entry holds a name, the key of its caption and the tags in their order. The -1 in
    // SysConfig is no command's tag: find returns null for it, so code that walks the list must
    // handle it apart.
    static const QList<Group> menus{
        {QStringLiteral("File"), mf("MenuFileConst"), {15, 16, 17, 34, 18, 19}},
        {QStringLiteral("Customer"), mf("MenuCustomer"), {29, 54, 52, 1, 30, 31, 32, 61, 56}},
        {QStringLiteral("Product"), mf("MenuProduct"), {35, 68, 70, 53, 58, 36, 60, 57}},
        {QStringLiteral("Business"), mf("MenuBusiness"), {51, 38, 42, 39, 4, 55, 6}},
        {QStringLiteral("MyOffice"), mf("MenuMyOfficeConst"), {59, 2, 7, 8, 9}},
        {QStringLiteral("Communication"), mf("MenuCommunicationConst"), {5, 66, 41, 3, 27, 28}},
        {QStringLiteral("SysConfig"), mf("MenuSysConfigConst"), {63, 40, 64, -1, 12, 10, 11, 65, 13, 14}},
        {QStringLiteral("HelpSub"), mf("MenuHelpSubConst"), {20, 21, 22, 23}},
    };
    return menus;
}

const QList<KzCommandTable::Group> &KzCommandTable::navGroups()
{
    // Close to the menus but kept separately, so a new command usually has to be added to both.
    // There are no File or HelpSub groups; tag 15 sits under SysConfig here, and tags 27 and 28
    // come in the opposite order.
    static const QList<Group> groups{
        {QStringLiteral("Customer"), mf("NavigationCustomer"), {67, 48, 0, 29, 54, 52, 1, 30, 31, 32, 61, 56}},
        {QStringLiteral("Product"), mf("NavigationProduct"), {35, 68, 70, 53, 58, 36, 60, 57}},
        {QStringLiteral("Business"), mf("NavigationBusiness"), {51, 38, 42, 39, 4, 55, 6}},
        {QStringLiteral("MyOffice"), mf("NavigationMyOffice"), {59, 2, 7, 8, 9}},
        {QStringLiteral("Communication"), mf("NavigationCommunication"), {5, 66, 41, 3, 28, 27}},
        {QStringLiteral("SysConfig"), mf("NavigationSysConfig"), {63, 40, 64, 12, 10, 11, 15, 65, 13, 14}},
    };
    return groups;
}

QString KzCommandTable::navIconName(int tag)
{
    static const QHash<int, QString> names{
        {1, QStringLiteral("system-search")},
        {2, QStringLiteral("x-office-calendar")},
        {3, QStringLiteral("mail-unread")},
        {4, QStringLiteral("applications-office")},
        {5, QStringLiteral("dialog-information")},
        {6, QStringLiteral("x-office-spreadsheet")},
        {7, QStringLiteral("folder-documents")},
        {8, QStringLiteral("x-office-address-book")},
        {9, QStringLiteral("accessories-dictionary")},
        {10, QStringLiteral("system-users")},
        {11, QStringLiteral("dialog-password")},
        {12, QStringLiteral("preferences-other")},
        {13, QStringLiteral("preferences-desktop")},
        {14, QStringLiteral("user-info")},
        {15, QStringLiteral("document-open")},
        {27, QStringLiteral("mail-send")},
        {28, QStringLiteral("mail-send-receive")},
        {29, QStringLiteral("avatar-default")},
        {30, QStringLiteral("starred")},
        {31, QStringLiteral("task-due")},
        {32, QStringLiteral("help-faq")},
        {35, QStringLiteral("package-x-generic")},
        {36, QStringLiteral("x-office-document")},
        {38, QStringLiteral("emblem-documents")},
        {39, QStringLiteral("preferences-desktop-personal")},
        {40, QStringLiteral("preferences-system")},
        {41, QStringLiteral("accessories-text-editor")},
        {42, QStringLiteral("accessories-calculator")},
        {51, QStringLiteral("x-office-presentation")},
        {52, QStringLiteral("emblem-package")},
        {53, QStringLiteral("x-package-repository")},
        {54, QStringLiteral("network-workgroup")},
        {56, QStringLiteral("call-start")},
        {57, QStringLiteral("edit-undo")},
        {58, QStringLiteral("document-revert")},
        {59, QStringLiteral("appointment-new")},
        {60, QStringLiteral("emblem-mail")},
        {61, QStringLiteral("help-browser")},
        {63, QStringLiteral("document-print")},
        {64, QStringLiteral("preferences-desktop-theme")},
        {65, QStringLiteral("document-open-recent")},
        {66, QStringLiteral("user-available")},
    };
    // A tag without an entry gives an empty string, not an error. Of the tags in navGroups, that
    // is the case for 0, 48, 55, 67, 68 and 70.
    return names.value(tag);
}

const QList<int> &KzCommandTable::toolBar()
{
    // Each tag here has a tool key in the command table; one added without it would have an empty
    // key for its button.
    static const QList<int> tags{16, 19, 25, 26, 24, 22, 71, 33};
    return tags;
}

const QStringList &KzCommandTable::windowMenuKeys()
{
    // These entries are bare text keys without tags, so they have no row in the command table and
    // itemShown has no say over them.
    static const QStringList keys{mf("WindowClose"),        mf("WindowCascade"),     mf("WindowTileHorizontal"),
                                  mf("WindowTileVertical"), mf("WindowMinimizeAll"), mf("WindowArrange")};
    return keys;
}

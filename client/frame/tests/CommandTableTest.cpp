/*
 * Checks the frame's command table against expectations written out by hand, so that a changed
 * right, visibility, order or name in the table fails here until the expectation is changed too.
 * The first test compares the table with kRules, and the next two feed sessions built by holding()
 * to itemShown and buttonShown. The others check the order of menus and bars, and that the names
 * the table and the frame use resolve to seeded rights, default texts, module forms and icons. No
 * window is opened; source files are read through kzSourcePath, so the source tree must be
 * present.
 */
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "client/core/KzUiText.h"
#include "client/faces/KzModuleForms.h"
#include "client/frame/KzCommandTable.h"
#include "common/testsupport/BuildPaths.h"

namespace {

// The rule of each command as written out by hand: "S a|b" (system right of
// any class), "R a" (read-only bit), "-" none; then how the items show.
struct Rule
{
    int tag;
    const char *right;
    KzShown shown;
    bool silent;
};

// A new command needs a row here, or the size check in the first test fails. Each tag may appear
// once, because that check counts tags through a set. The order of classes within a rule matters
// as well: the rules are compared as joined text, so "S rcNoteSend|rcNote" would not equal the
// table's "S rcNote|rcNoteSend". Gaps in the numbering, such as 37 or 43 to 46, are tags without a
// command.
const Rule kRules[] = {
    {0, "-", KzShown::Never, false},
    {1, "S rcSearch|rcSearchActive|rcSearchChannel|rcSearchProvide", KzShown::ByRight, true},
    {2, "S rcCalendar", KzShown::ByRight, false},
    {3, "S rcMail", KzShown::ByRight, false},
    {4, "R rcMarket", KzShown::ByRight, false},
    {5, "R rcAffiche", KzShown::ByRight, false},
    {6, "S rcCustomerAnalyse|rcCustomerSale|rcCustomerSalesForecast|rcChannelAnalyse|rcProvideAnalyse|rcStockAnalyse",
     KzShown::ByRight, false},
    {7, "S rcDocument", KzShown::ByRight, false},
    {8, "S rcAddressList", KzShown::ByRight, false},
    {9, "R rcRepository", KzShown::ByRight, false},
    {10, "S rcUser", KzShown::ByRight, false},
    {11, "S rcRight", KzShown::ByRight, false},
    {12, "S rcCustom", KzShown::ByRight, false},
    {13, "S rcUI", KzShown::ByRight, false},
    {14, "S rcSelf", KzShown::ByRight, false},
    {15, "S rcDataIn|rcDataInProduct|rcDataInProvide|rcDataInChannel|rcDataInAddressList|rcDataInActive",
     KzShown::ByRight, false},
    {16, "-", KzShown::Always, false},
    {17, "-", KzShown::Always, false},
    {18, "S rcBackup", KzShown::ByRightLocalOnly, true},
    {19, "-", KzShown::Always, false},
    {20, "-", KzShown::Always, false},
    {21, "-", KzShown::Always, false},
    {22, "-", KzShown::MenuOnly, false},
    {23, "-", KzShown::Always, false},
    {24, "-", KzShown::Always, false},
    {25, "-", KzShown::Always, false},
    {26, "-", KzShown::Always, false},
    {27, "S rcMail", KzShown::ByRight, true},
    {28, "S rcMail", KzShown::ByRight, true},
    {29, "R rcCustomers", KzShown::ByRight, false},
    {30, "R rcChange", KzShown::ByRight, true},
    {31, "R rcProject", KzShown::ByRight, true},
    {32, "R rcAfterSale", KzShown::ByRight, true},
    {33, "-", KzShown::Always, false},
    {34, "-", KzShown::Always, false},
    {35, "S rcGoodsView", KzShown::ByRight, false},
    {36, "S rcSalesManager", KzShown::ByRight, false},
    {38, "R rcContract", KzShown::ByRight, false},
    {39, "S rcUserManager", KzShown::ByRight, false},
    {40, "S rcSystemOptions", KzShown::ByRight, true},
    {41, "S rcNote|rcNoteSend", KzShown::ByRight, false},
    {42, "S rcExpenseManager", KzShown::ByRight, false},
    {47, "-", KzShown::Always, false},
    {48, "-", KzShown::Never, false},
    {51, "S rcQuote", KzShown::ByRight, false},
    {52, "R rcProvide", KzShown::ByRight, false},
    {53, "S rcStock", KzShown::ByRight, false},
    {54, "R rcChannel", KzShown::ByRight, false},
    {55, "S rcCostManager", KzShown::ByRight, false},
    {56, "S rcIncoming", KzShown::ByRight, false},
    {57, "S rcSaleback", KzShown::ByRight, false},
    {58, "S rcStockback", KzShown::ByRight, false},
    {59, "S rcWorkPlan", KzShown::ByRight, false},
    {60, "S rcExpressage", KzShown::ByRight, false},
    {61, "R rcService", KzShown::ByRight, false},
    {63, "S rcPrintModule", KzShown::ByRight, true},
    {64, "S rcIndividuation", KzShown::ByRight, true},
    {65, "S rcSystemLog", KzShown::ByRightAndSystemLog, false},
    {66, "S rcIM", KzShown::ByRightServerOnly, false},
    {67, "-", KzShown::Showbbs, false},
    {68, "S rcRedressalManager", KzShown::ByRight, false},
    {70, "S rcSalePriorGathering", KzShown::ByRight, false},
    {71, "-", KzShown::Always, false},
};

// Puts a table entry's right into the notation of kRules, so both sides compare as plain strings
// and a failure prints both rules. A System test on rcNote and rcNoteSend becomes "S
// rcNote|rcNoteSend".
QString ruleText(const KzRightTest &test)
{
    if (test.kind == KzRightTest::None)
        return QStringLiteral("-");
    // Any kind other than None and System is written as "R ", the read-only bit.
    return QString::fromLatin1(test.kind == KzRightTest::System ? "S " : "R ") + test.classes.join(QLatin1Char('|'));
}

// A session holding exactly the given rights ("S rcMail", "R rcCustomers").
KzCommandContext holding(const QStringList &rights, bool local = true)
{
    // Fields not set here keep their defaults; a test that depends on the system log option or
    // showbbs sets it on the returned context.
    KzCommandContext context;
    context.localMode = local;
    // The list is captured by value because the function object lives on in the returned context
    // after the parameter is gone. The match is exact and case-sensitive on kind and class
    // together: asking for the System bit of rcMail looks for "S rcMail", and "R rcMail" does not
    // satisfy it.
    context.hasRight = [rights](const QString &c, KzRightTest::Kind k) {
        return rights.contains((k == KzRightTest::System ? QStringLiteral("S ") : QStringLiteral("R ")) + c);
    };
    return context;
}

} // namespace

TEST(CommandTable, EveryTagHasItsRuleAndNothingElseIsACommand)
{
    QSet<int> tags;
    for (const Rule &rule : kRules) {
        SCOPED_TRACE(rule.tag);
        const KzCommandDef *c = KzCommandTable::find(rule.tag);
        // A missing tag must end the test here, since the next lines dereference the pointer.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(ruleText(c->right), QString::fromLatin1(rule.right));
        // Compared as numbers so that a failure prints readable values.
        EXPECT_EQ(int(c->shown), int(rule.shown));
        EXPECT_EQ(c->silent, rule.silent);
        tags.insert(rule.tag);
    }
    // The loop proves that each expected tag is in the table; equal sizes then prove the table
    // holds no further entry. An unlisted command or a tag entered twice in the table makes its
    // size the larger one.
    EXPECT_EQ(KzCommandTable::commands().size(), tags.size());
    // The gaps in the numbering, the first number past the end, and -1, which occurs in a menu's
    // tag list without being a command.
    for (int other : {37, 43, 44, 45, 46, 49, 50, 62, 69, 72, -1})
        EXPECT_EQ(KzCommandTable::find(other), nullptr) << other;
}

// Each command shows with one of its rights (any of a list suffices) and
// hides without; the other kind of bit on the same class does not count.
TEST(CommandTable, EachCommandShowsExactlyWithItsRight)
{
    for (const KzCommandDef &c : KzCommandTable::commands()) {
        // The other kinds of visibility depend on more than the right, or not on it at all; the
        // next test takes up examples of them.
        if (c.shown != KzShown::ByRight)
            continue;
        SCOPED_TRACE(c.tag);
        EXPECT_FALSE(KzCommandTable::itemShown(c, holding({})));
        const QString kind = c.right.kind == KzRightTest::System ? QStringLiteral("S ") : QStringLiteral("R ");
        const QString otherKind = c.right.kind == KzRightTest::System ? QStringLiteral("R ") : QStringLiteral("S ");
        // The last class of the list is granted alone, which shows that the test does not stop at
        // the first one: command 1 must show with just "S rcSearchProvide". A ByRight command
        // therefore needs at least one class, as last() and first() may not be called on an empty
        // list.
        EXPECT_TRUE(KzCommandTable::itemShown(c, holding({kind + c.right.classes.last()})));
        EXPECT_FALSE(KzCommandTable::itemShown(c, holding({otherKind + c.right.classes.first()})));
        // Right class names are case-sensitive.
        EXPECT_FALSE(KzCommandTable::itemShown(c, holding({kind + c.right.classes.first().toLower()})));
    }
}

TEST(CommandTable, SpecialVisibilityRules)
{
    const KzCommandDef &backup = *KzCommandTable::find(18);
    EXPECT_TRUE(KzCommandTable::itemShown(backup, holding({"S rcBackup"}, true)));
    EXPECT_FALSE(KzCommandTable::itemShown(backup, holding({"S rcBackup"}, false))); // network mode

    const KzCommandDef &log = *KzCommandTable::find(65);
    // The right alone is not enough for the system log; the option has to be on as well.
    KzCommandContext context = holding({"S rcSystemLog"});
    EXPECT_FALSE(KzCommandTable::itemShown(log, context));
    context.systemLogOption = true;
    EXPECT_TRUE(KzCommandTable::itemShown(log, context));

    const KzCommandDef &forum = *KzCommandTable::find(67);
    // The same context is used on, with its right and log option unchanged, so only showbbs
    // differs between the two checks.
    context.showbbs = false;
    EXPECT_FALSE(KzCommandTable::itemShown(forum, context));
    context.showbbs = true;
    EXPECT_TRUE(KzCommandTable::itemShown(forum, context));

    const KzCommandDef &help = *KzCommandTable::find(22);
    EXPECT_TRUE(KzCommandTable::itemShown(help, holding({})));
    // A MenuOnly command is where the two functions part: the item shows without any right, the
    // button does not.
    EXPECT_FALSE(KzCommandTable::buttonShown(help, holding({})));
    // Even the system group never sees the new-customer item.
    const KzCommandContext all = [] {
        // Grants every class in both kinds, so a hidden item can't be put down to a missing right.
        KzCommandContext c;
        c.hasRight = [](const QString &, KzRightTest::Kind) { return true; };
        return c;
    }();
    EXPECT_FALSE(KzCommandTable::itemShown(*KzCommandTable::find(0), all));

    // Instant messages: through an application server, with the System bit of rcIM.
    const KzCommandDef &im = *KzCommandTable::find(66);
    const struct
    {
        QStringList rights;
        bool local;
        bool shown;
    } imCases[] = {
        {{"S rcIM"}, false, true},
        {{"S rcIM"}, true, false}, // alone on a database: no one to talk to
        {{"R rcIM"}, false, false},
        {{}, false, false},
    };
    for (const auto &c : imCases) {
        SCOPED_TRACE(c.rights.join(u',').toStdString() + (c.local ? " local" : " server"));
        EXPECT_EQ(KzCommandTable::itemShown(im, holding(c.rights, c.local)), c.shown);
        // Unlike help, this command's button must follow the same rule as its menu item.
        EXPECT_EQ(KzCommandTable::buttonShown(im, holding(c.rights, c.local)), c.shown);
    }
}

TEST(CommandTable, GroupsAndBarsInTheirOrder)
{
    const QList<KzCommandTable::Group> &menus = KzCommandTable::mainMenus();
    // The size is asserted first because the lines below index into the list. The menus at 2 to 4
    // are only counted; their contents are not compared.
    ASSERT_EQ(menus.size(), 8);
    EXPECT_EQ(menus[0].tags, (QList<int>{15, 16, 17, 34, 18, 19}));
    EXPECT_EQ(menus[1].tags, (QList<int>{29, 54, 52, 1, 30, 31, 32, 61, 56}));
    EXPECT_EQ(menus[5].tags, (QList<int>{5, 66, 41, 3, 27, 28}));
    EXPECT_EQ(menus[6].tags, (QList<int>{63, 40, 64, -1, 12, 10, 11, 65, 13, 14}));
    EXPECT_EQ(menus[7].tags, (QList<int>{20, 21, 22, 23}));
    const QList<KzCommandTable::Group> &groups = KzCommandTable::navGroups();
    ASSERT_EQ(groups.size(), 6);
    // The navigation group is not a copy of the menu: it puts 67, 48 and 0 before the same nine
    // tags. Likewise group 4 has 28 before 27 where the menu has 27 first, and group 5 includes
    // 15, which the menus keep in the first one.
    EXPECT_EQ(groups[0].tags, (QList<int>{67, 48, 0, 29, 54, 52, 1, 30, 31, 32, 61, 56}));
    EXPECT_EQ(groups[4].tags, (QList<int>{5, 66, 41, 3, 28, 27}));
    EXPECT_EQ(groups[5].tags, (QList<int>{63, 40, 64, 12, 10, 11, 15, 65, 13, 14}));
    EXPECT_EQ(KzCommandTable::toolBar(), (QList<int>{16, 19, 25, 26, 24, 22, 71, 33}));
}

// Every right class the commands test is one the database knows, every key
// has a default text and every class the commands open is a known module form.
TEST(CommandTable, NamesExist)
{
    QFile seeds(kzSourcePath(QStringLiteral("resources/schema/seeds/20-rights.kzs")));
    ASSERT_TRUE(seeds.open(QIODevice::ReadOnly));
    const QString seedText = QString::fromUtf8(seeds.readAll());
    for (const KzCommandDef &c : KzCommandTable::commands()) {
        SCOPED_TRACE(c.tag);
        for (const QString &rightClass : c.right.classes) {
            // The bars and spaces around the name make it match a whole table cell. Without them
            // rcSearch would pass on the strength of rcSearchActive even if it had no row of its
            // own.
            EXPECT_TRUE(seedText.contains(QStringLiteral("| ") + rightClass + QStringLiteral(" |")))
                << rightClass.toStdString();
        }
        for (const QString &key : {c.navKey, c.menuKey, c.toolKey}) {
            // An empty key is allowed and skipped; only a key that is given must have a text.
            if (!key.isEmpty()) {
                EXPECT_FALSE(kzDefaultUiText(key).isEmpty()) << key.toStdString();
            }
        }
        // Only for these three actions is the target checked as the class name of a module form.
        if (c.action == KzCommandAction::Window || c.action == KzCommandAction::Dialog
            || c.action == KzCommandAction::ProjectWindow) {
            EXPECT_NE(kzFindModuleForm(c.target), nullptr) << c.target.toStdString();
        }
    }
    for (const KzCommandTable::Group &g : KzCommandTable::mainMenus() + KzCommandTable::navGroups())
        EXPECT_FALSE(kzDefaultUiText(g.captionKey).isEmpty()) << g.captionKey.toStdString();
    for (const QString &key : KzCommandTable::windowMenuKeys())
        EXPECT_FALSE(kzDefaultUiText(key).isEmpty()) << key.toStdString();
}

// Every UI text the frame names literally has a default.
TEST(CommandTable, FrameTextsHaveDefaults)
{
    // Captures the key in calls such as kzUiText("SomeKey") or text("SomeKey"). Only a plain
    // literal directly inside the parentheses is found; a key held in a variable or wrapped in a
    // macro passes unnoticed.
    const QRegularExpression use(QStringLiteral("(?:kzUiText|text)\\(\"([A-Za-z0-9_]+)\"\\)"));
    int found = 0;
    for (const char *file : {"Main.cpp", "Login.cpp", "About.cpp", "KzPlaceholderForms.cpp"}) {
        QFile source(kzSourcePath(QStringLiteral("client/frame/")) + QLatin1String(file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file;
        for (const QRegularExpressionMatch &m : use.globalMatch(QString::fromUtf8(source.readAll()))) {
            ++found;
            EXPECT_FALSE(kzDefaultUiText(m.captured(1)).isEmpty()) << m.captured(1).toStdString() << " in " << file;
        }
    }
    EXPECT_GT(found, 0); // the scan sees the sources
    for (const KzModuleForm &form : kzModuleForms())
        EXPECT_FALSE(kzDefaultUiText(QLatin1String(form.moduleKey)).isEmpty()) << form.className;
}

// Navigation items are told apart by their icons; the program's icon is built
// in, and the desktop entry installed beside it names the program and icon.
TEST(CommandTable, IconsAndDesktopEntry)
{
    // Shared by all groups, so an icon may not repeat anywhere in the navigation bar, not just
    // within one group.
    QSet<QString> seen;
    int named = 0;
    for (const KzCommandTable::Group &group : KzCommandTable::navGroups())
        for (int tag : group.tags) {
            const QString name = KzCommandTable::navIconName(tag);
            if (name.isEmpty())
                continue;
            ++named;
            EXPECT_FALSE(seen.contains(name)) << tag << " " << name.toStdString();
            seen.insert(name);
        }
    // Items without an icon name are skipped above, so this lower bound keeps the test from
    // passing when most names come back empty.
    EXPECT_GT(named, 30);

    const QImage icon(QStringLiteral(":/kz/icons/kzcrm.png"));
    // This also proves the resource is built in: an image that fails to load is null and has size
    // 0 by 0.
    EXPECT_EQ(icon.size(), QSize(128, 128));

    QFile entry(kzSourcePath(QStringLiteral("client/kzcrm.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
    // Whole lines are compared, so "Icon=kzcrm.png" would not pass for "Icon=kzcrm", nor would a
    // line with trailing spaces.
    for (const char *line : {"[Desktop Entry]", "Type=Application", "Exec=KzClient", "Icon=kzcrm"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;
}

// The engines that make a module's grid commands, columns and tab-menu states
// from its tables: each acts on what the row names and nothing else.
#include <QAction>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "client/core/KzUiText.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzGridCommands.h"
#include "client/kit/KzTabMenus.h"
#include "client/widgets/tests/GridTestSupport.h"
#include "common/types/KzError.h"

namespace {

// Records what the grid commands did instead of opening their dialogs.
struct RecordedGridCommands
{
    // One entry per command run, such as "Print cxGridDBTableView1": the operation's label, a
    // space and the object name of the grid it was given.
    QStringList calls;
    RecordedGridCommands()
    {
        const auto note = [this](const char *what) {
            // The returned closure keeps a copy of the label pointer, which stays valid because
            // every caller passes a string literal, and the address of this object, so the
            // recorder must not move or die while its operations are installed.
            return [this, what](TKzGrid *grid) { calls << QLatin1String(what) + u' ' + grid->objectName(); };
        };
        // The operations are matched by position: the first test triggers the commands by index
        // and expects the labels back in this same order.
        KzGridCommands::setOperations(
            {note("Print"), note("Export"), note("Columns"), note("Expand"), note("Collapse")});
    }
    // The operations are shared by all command sets, not held per instance. Without putting the
    // defaults back, a later test would call closures that point at a destroyed recorder.
    ~RecordedGridCommands() { KzGridCommands::setOperations(KzGridCommands::defaultOperations()); }
};

TEST(GridCommands, EachCommandActsOnTheGridItsWindowNamesAndPrintAndExportFollowTheirRights)
{
    RecordedGridCommands recorded;
    GridFixture fixture;
    // The commands get this variable by reference through the lambda below, so changing it later
    // changes the grid they act on without building them again.
    TKzGrid *current = fixture.grid;
    QObject window;
    KzGridCommands commands(&window,
                            {QStringLiteral("PrintXxx"), QStringLiteral("ExportXxx"), QStringLiteral("SetGridXxx"),
                             QStringLiteral("FullExpandXxx"), QStringLiteral("FullCollapseXxx")},
                            [&current] { return current; });
    // Listed in the order of the Command values, because the loop uses its index both as a command
    // and as a position here.
    const QStringList names = {QStringLiteral("PrintXxx"), QStringLiteral("ExportXxx"), QStringLiteral("SetGridXxx"),
                               QStringLiteral("FullExpandXxx"), QStringLiteral("FullCollapseXxx")};
    for (int i = 0; i < KzGridCommands::CommandCount; ++i) {
        QAction *action = commands.action(KzGridCommands::Command(i));
        EXPECT_EQ(action->objectName(), names[i]);
        EXPECT_EQ(action->parent(), &window) << "the window finds its commands among its children";
        action->trigger();
    }
    EXPECT_EQ(recorded.calls,
              (QStringList{QStringLiteral("Print cxGridDBTableView1"), QStringLiteral("Export cxGridDBTableView1"),
                           QStringLiteral("Columns cxGridDBTableView1"), QStringLiteral("Expand cxGridDBTableView1"),
                           QStringLiteral("Collapse cxGridDBTableView1")}));
    // No grid to act on (another tab active): nothing happens.
    current = nullptr;
    commands.action(KzGridCommands::Print)->trigger();
    // Still the five calls from the loop above; a sixth would mean that Print ran its operation
    // without a grid.
    EXPECT_EQ(recorded.calls.size(), 5);

    // All four combinations run on the same commands, so enabling is tested as well as disabling:
    // the third row must switch Export on again after the second switched it off.
    const struct
    {
        bool print, dataOut;
    } rights[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto &r : rights) {
        QStringList asked;
        commands.applyRights([&](const QString &rightClass) {
            asked << rightClass;
            // Any class other than rcPrint gets the data-out answer, so a wrong class name would
            // go unnoticed here; the check of the asked list catches it.
            return rightClass == QLatin1String("rcPrint") ? r.print : r.dataOut;
        });
        EXPECT_EQ(asked, (QStringList{QStringLiteral("rcPrint"), QStringLiteral("rcDataOut")}));
        EXPECT_EQ(commands.action(KzGridCommands::Print)->isEnabled(), r.print);
        EXPECT_EQ(commands.action(KzGridCommands::Export)->isEnabled(), r.dataOut);
        // Columns depends on no right, so it stays enabled even in the row where both rights are
        // refused.
        EXPECT_TRUE(commands.action(KzGridCommands::Columns)->isEnabled());
    }
}

TEST(ColumnRows, AColumnIsMadeAsItsRowSaysAndItsLookupButtonCallsTheWindow)
{
    GridFixture fixture(true);
    TKzGrid *grid = new TKzGrid(fixture.window.get());
    KzColumnRow name;
    name.field = QStringLiteral("Cust_Name");
    name.captionKey = QStringLiteral("CustomerForm_Cust_Name");
    name.width = 140;
    name.footer = KzSummaryKind::Count;
    KzColumnRow type;
    type.field = QStringLiteral("Cust_Type");
    type.editor = KzGridEditor::LookupButton;
    type.lookupKey = QStringLiteral("BE_Type");
    KzColumnRow id;
    id.field = QStringLiteral("Cust_ID");
    id.visible = false;
    id.readOnly = true;
    KzColumnRow integral;
    integral.field = QStringLiteral("Cust_Integral");
    integral.displayFormat = QStringLiteral("0.00;-,0.00");
    KzColumnRow currency;
    currency.field = QString::fromLatin1(kzMoneyTypeField);
    currency.captionKey = QStringLiteral("MainForm_CurrencyFormat");

    QStringList lookups;
    KzColumnHandlers handlers;
    // The handler is given the grid and the row's lookup key. It reads the grid's name only when
    // the button is clicked, so naming the grid afterwards is early enough.
    handlers.lookup = [&lookups](TKzGrid *g, const QString &key) { lookups << g->objectName() + u' ' + key; };
    grid->setObjectName(QStringLiteral("ListGrid"));
    const QList<KzColumnRow> columnRows = {name, type, id, integral, currency};
    for (const KzColumnRow &columnRow : columnRows)
        kzAddColumnFromRow(grid, columnRow, handlers);

    const KzGridColumn *n = grid->columnByField(QStringLiteral("Cust_Name"));
    // Stops the test here if the column is missing, since the next lines dereference the pointer.
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->width, 140);
    EXPECT_EQ(n->footerSummary, KzSummaryKind::Count);
    const KzGridColumn *i = grid->columnByField(QStringLiteral("Cust_ID"));
    EXPECT_FALSE(i->visible);
    EXPECT_TRUE(i->readOnly);
    EXPECT_EQ(grid->columnByField(QStringLiteral("Cust_Integral"))->displayFormat, QStringLiteral("0.00;-,0.00"));
    EXPECT_EQ(grid->columnByField(QStringLiteral("Cust_Type"))->width, 100) << "no width: the grid's own";
    KzGridColumn *t = grid->columnByField(QStringLiteral("Cust_Type"));
    ASSERT_TRUE(t->onButtonClick);
    // Calls the handler directly in place of a mouse click. The row's key BE_Type and the grid's
    // name must both arrive, which gives "ListGrid BE_Type".
    t->onButtonClick(*t);
    EXPECT_EQ(lookups, QStringList{QStringLiteral("ListGrid BE_Type")});
    EXPECT_FALSE(n->onButtonClick) << "only lookup columns have a button";

    // Without money types their column goes; the others take their captions.
    kzSetColumnCaptions(grid, columnRows, true);
    // The last argument of the call above says that money types are absent, so the currency column
    // is removed although its row has a caption key.
    EXPECT_EQ(grid->columnByField(QString::fromLatin1(kzMoneyTypeField)), nullptr);
    // The expected caption is fetched by the same key instead of being spelled out, so rewording
    // the text does not break the test.
    EXPECT_EQ(grid->columnByField(QStringLiteral("Cust_Name"))->caption, kzUiText(name.captionKey));
}

// A hidden key column's row names no caption key. The program's UI texts
// refuse an empty key (they throw), so asking for one would stop a window's
// InitUI at that row and leave the columns after it uncaptioned.
TEST(ColumnRows, ARowWithoutACaptionKeyKeepsItsColumnsCaptionAndAsksForNoText)
{
    GridFixture fixture(true);
    TKzGrid *grid = new TKzGrid(fixture.window.get());
    const QList<KzColumnRow> columnRows = {
        {.field = QStringLiteral("Cust_ID"), .readOnly = true, .visible = false},
        {.field = QStringLiteral("Cust_Name"), .captionKey = QStringLiteral("CustomerForm_Cust_Name")},
    };
    for (const KzColumnRow &columnRow : columnRows)
        kzAddColumnFromRow(grid, columnRow);

    QStringList asked;
    // This replaces the source of UI texts for the whole program until it is reset below. It
    // records each key, throws on an empty one as the real texts do, and wraps the others in «» so
    // that a caption shows where it came from.
    kzSetUiTextSource([&asked](const QString &key) {
        asked << key;
        if (key.isEmpty())
            throw KzError(QStringLiteral("自定义字段在自定义信息中没有找到！"));
        return QStringLiteral("«%1»").arg(key);
    });
    EXPECT_NO_THROW(kzSetColumnCaptions(grid, columnRows));
    // Reset before the results are checked, because the installed lambda refers to the local list
    // and must not be called once this test has returned.
    kzSetUiTextSource({});
    EXPECT_EQ(asked, QStringList{QStringLiteral("CustomerForm_Cust_Name")});
    EXPECT_EQ(grid->columnByField(QStringLiteral("Cust_Name"))->caption, QStringLiteral("«CustomerForm_Cust_Name»"));
    EXPECT_TRUE(grid->columnByField(QStringLiteral("Cust_ID"))->caption.isEmpty());
}

// ---------------------------------------------------------------- tab menus

KzDataPacket reviewPacket()
{
    KzDataPacket p;
    // The cells of a row follow this field order, so {"S1", true, "R1"} is a reviewed sale with a
    // record ID. The packet itself has no rows, and loading it as it is gives an open but empty
    // dataset.
    p.fields = {{"Sale_ID", KzFieldType::String, 36},
                {"Sale_Order_Review", KzFieldType::Boolean},
                {"Shorthand_Record_ID", KzFieldType::String, 36}};
    return p;
}

TEST(TabMenuStates, ConditionsReadTheMenusDatasetAndTheWindowsList)
{
    namespace S = KzMenuState;
    // closed and noList are never given data, so they stand for a dataset that was not opened.
    KzDataSet closed, empty, reviewed, open, list, noList;
    empty.setData(reviewPacket());
    KzDataPacket rows = reviewPacket();
    rows.rows = {{"S1", true, "R1"}};
    reviewed.setData(rows);
    // The same packet with its row replaced: not reviewed, and a null where the other row has its
    // record ID.
    rows.rows = {{"S2", false, QVariant()}};
    open.setData(rows);
    list.setData(customerPacket());
    const QString review = QStringLiteral("Sale_Order_Review");
    const struct
    {
        const char *what;
        KzDataSet *ds;
        KzDataSet *windowList;
        // A set of bits that must all hold together. With Rows | NotReviewed an empty dataset
        // would fail on Rows, while NotReviewed alone holds for it.
        unsigned conditions;
        bool holds;
    } cases[] = {
        {"nothing asked of a closed dataset", &closed, &noList, 0, true},
        {"open: closed", &closed, &list, S::Open, false},
        {"open: empty", &empty, &list, S::Open, true},
        {"rows: empty", &empty, &list, S::Rows, false},
        {"rows", &open, &list, S::Rows, true},
        {"window list rows: none", &open, &noList, S::CustomerRows, false},
        {"window list rows", &empty, &list, S::CustomerRows, true},
        {"reviewed", &reviewed, &list, S::Rows | S::Reviewed, true},
        {"reviewed: not", &open, &list, S::Reviewed, false},
        {"not reviewed: reviewed", &reviewed, &list, S::NotReviewed, false},
        {"not reviewed", &open, &list, S::Rows | S::NotReviewed, true},
        {"not reviewed: no rows", &empty, &list, S::NotReviewed, true},
        {"recorded call", &reviewed, &list, S::RecordedCall, true},
        {"recorded call: none", &open, &list, S::RecordedCall, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kzMenuStateHolds(*c.ds, *c.windowList, review, c.conditions), c.holds) << c.what;
    // A menu without a review field never sees a reviewed row.
    EXPECT_FALSE(kzMenuStateHolds(reviewed, list, QString(), S::Reviewed));
    // With no field to read, a row counts as not reviewed, even this one whose flag is true.
    EXPECT_TRUE(kzMenuStateHolds(reviewed, list, QString(), S::NotReviewed));
}

// Set rules switch their commands both ways; narrowing rules only ever
// disable; rights are asked only while the conditions hold.
TEST(TabMenuStates, SetRulesSwitchBothWaysNarrowingRulesOnlyDisable)
{
    const auto rule = [](const char *command, unsigned conditions, const char *right = nullptr) {
        KzMenuStateEntry e{{QString::fromLatin1(command)}, conditions, {}};
        // A rule without a right keeps an empty list, so its conditions alone decide.
        if (right)
            e.rights << KzRightNeed{QString::fromLatin1(right), rtEdit, roEdit};
        return e;
    };
    const QList<KzMenuStateEntry> rules = {rule("A", KzMenuState::Rows), rule("B", KzMenuState::Open, "rcB"),
                                           rule("C", KzMenuState::Open, "rcC")};
    QMap<QString, bool> enabled;
    QStringList asked;
    KzMenuStateHooks hooks;
    // Only Open holds, so A, which needs Rows, fails at its conditions, while B and C go on to
    // their rights.
    hooks.holds = [](unsigned conditions) { return conditions == KzMenuState::Open; };
    hooks.right = [&asked](const KzRightNeed &need) {
        asked << need.rightClass;
        // Grants B its right and refuses C, so C shows a rule whose conditions hold but whose
        // right is missing.
        return need.rightClass == QLatin1String("rcB");
    };
    hooks.setEnabled = [&enabled](const QString &name, bool on) { enabled[name] = on; };

    kzApplyMenuStateRules(rules, hooks, false);
    EXPECT_EQ(
        enabled,
        (QMap<QString, bool>{{QStringLiteral("A"), false}, {QStringLiteral("B"), true}, {QStringLiteral("C"), false}}));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("rcB"), QStringLiteral("rcC")})) << "A's conditions failed first";

    // Emptied so that a command the second run leaves alone is missing from the map: B must not
    // appear at all, not even as true.
    enabled.clear();
    kzApplyMenuStateRules(rules, hooks, true);
    EXPECT_EQ(enabled, (QMap<QString, bool>{{QStringLiteral("A"), false}, {QStringLiteral("C"), false}}))
        << "a narrowing rule that holds leaves its command as it was";
}

// The commands a window's menus run themselves come from rows with member
// pointers: a row's name finds its operation, and a name no row has stops
// the window at its start, naming the command.
struct MenuOwner
{
    // Call adds 1 and Remind adds 10, so the expected 11 proves that each ran once; two runs of
    // the same operation would give 2 or 20.
    void Call() { ++calls; }
    void Remind() { calls += 10; }
    int calls = 0;
};

TEST(TabMenuOperations, ANameFindsItsRowsOperationAnUnknownNameFailsWithTheName)
{
    MenuOwner owner;
    const QList<KzTabMenuOperation<MenuOwner>> rows = {{"Contact_QQ", &MenuOwner::Call},
                                                       {"AddSchedulerEvent_2", &MenuOwner::Remind}};
    // The lookup returns a callable bound to the owner, and the trailing parentheses run it at
    // once.
    kzTabMenuOperation(&owner, rows, QStringLiteral("Contact_QQ"))();
    kzTabMenuOperation(&owner, rows, QStringLiteral("AddSchedulerEvent_2"))();
    EXPECT_EQ(owner.calls, 11);
    try {
        // No trailing parentheses here: the lookup itself must throw, before anything is run.
        kzTabMenuOperation(&owner, rows, QStringLiteral("Contact_MSN"));
        ADD_FAILURE() << "an unknown command got an operation";
    } catch (const std::logic_error &e) {
        // The message has to contain the unknown name, so that whoever reads the failure knows
        // which command lacks a row.
        EXPECT_NE(std::string(e.what()).find("Contact_MSN"), std::string::npos) << e.what();
    }
}

} // namespace

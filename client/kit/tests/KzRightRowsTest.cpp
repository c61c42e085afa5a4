/*
 * Checks how panel rows, registered module by module, become the ordered parts of each rights
 * page. pageLines turns a page into text, so that whole pages can be compared. The fault tables
 * are each added as module "tasks" to a registry that already holds kNotes, and have to be refused
 * with a message and without a trace. The sound table kTasks then shows ordering, panels shared by
 * two modules, replacement and removal. Most tables lean on the ranks, parts and class names of
 * kNotes, so a change there can alter which fault a table triggers.
 */
#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string>

#include "client/kit/KzRightRows.h"

namespace {

// What the rows of a page say, one line per part: rank/part title module:
// the cells.
QStringList pageLines(const KzRightRows &rows, int page)
{
    QStringList lines;
    for (const KzRightPart &part : rows.page(page)) {
        QStringList cells;
        // The `shown` flag is not looked at, so hidden cells such as rcTaskLog appear in the lines
        // too.
        for (const KzRightPart::Cell &cell : part.cells)
            cells << cell.name;
        // The three strings go into one arg call, which fills %3 to %5 in a single pass, so a
        // percent sign in a key or name is not taken for a placeholder. Example: "10/1 T_Notes
        // tasks: rcTask".
        lines << QStringLiteral("%1/%2 %3 %4: %5")
                     .arg(part.rank)
                     .arg(part.part)
                     .arg(part.titleKey, part.module, cells.join(QLatin1Char(' ')));
    }
    return lines;
}

// Rows of a module that registered first, and the rows the cases add after.
const KzRightPanelRow kNotes[] = {
    {.pages = KzRightOn::AllData,
     .rank = 10,
     .titleKey = "T_Notes",
     .cells = {{"rcNote"}, {.name = "rcNoteLine", .offers = KzRightOn::ReadNewEdit}}},
    {.pages = KzRightOn::System, .rank = 50, .part = 1, .titleKey = "T_Review", .cells = {{"rcNoteReview"}}},
};

const KzRightPanelRow kTwiceInAPanel[] = {
    {.pages = KzRightOn::ReadOnly, .rank = 20, .titleKey = "T_Tasks", .cells = {{"rcTask"}, {"rcTask"}}}};
// ReadNewEdit includes ReadOnly, so both panels meet on that page. Their ranks differ, 20 and 30,
// which leaves the repeated class as the fault.
const KzRightPanelRow kTwiceInTwoPanels[] = {
    {.pages = KzRightOn::ReadOnly, .rank = 20, .titleKey = "T_Tasks", .cells = {{"rcTask"}}},
    {.pages = KzRightOn::ReadNewEdit, .rank = 30, .titleKey = "T_More", .cells = {{"rcTask"}}}};
// rcNote already stands on Edit through the AllData row of kNotes. Rank 20 is free there and
// rcTask is new, so only the clash between the two modules can be reported.
const KzRightPanelRow kAnotherModulesClass[] = {
    {.pages = KzRightOn::Edit, .rank = 20, .titleKey = "T_Tasks", .cells = {{"rcTask"}, {"rcNote"}}}};
// ReadDelete includes Delete, but the only panel with rcTask covers ReadNewEdit, so the Delete
// right would have no cell on any page.
const KzRightPanelRow kOffersDeleteOnNoDeletePanel[] = {
    {.pages = KzRightOn::ReadNewEdit,
     .rank = 20,
     .titleKey = "T_Tasks",
     .cells = {{.name = "rcTask", .offers = KzRightOn::ReadDelete}}}};
// The first row is sound; the second puts rcTaskList on Delete alone while it offers ReadOnly
// alone, so page and offer have nothing in common.
const KzRightPanelRow kInAPanelOfNothingItOffers[] = {
    {.pages = KzRightOn::ReadNewEdit, .rank = 20, .titleKey = "T_Tasks", .cells = {{"rcTask"}}},
    {.pages = KzRightOn::Delete,
     .rank = 20,
     .titleKey = "T_Tasks",
     .cells = {{.name = "rcTaskList", .offers = KzRightOn::ReadOnly}}}};
// The two panels share no page, so rcTask does not stand twice; what clashes is ReadDelete in one
// row and AllData in the other. kTasks repeats rcTask the same way with equal offers and is
// accepted.
const KzRightPanelRow kOffersDiffer[] = {{.pages = KzRightOn::ReadNewEdit,
                                          .rank = 20,
                                          .titleKey = "T_Tasks",
                                          .cells = {{.name = "rcTask", .offers = KzRightOn::ReadDelete}}},
                                         {.pages = KzRightOn::Delete,
                                          .rank = 20,
                                          .titleKey = "T_Tasks",
                                          .cells = {{.name = "rcTask", .offers = KzRightOn::AllData}}}};
// Rank 10 on Delete belongs to T_Notes. The title decides: kTasks uses the same rank and page
// under the title T_Notes and joins that panel as part 1.
const KzRightPanelRow kRankTaken[] = {
    {.pages = KzRightOn::Delete, .rank = 10, .titleKey = "T_Tasks", .cells = {{"rcTask"}}}};
// Part 2 is free, but kNotes has T_Review on rank 50, and all parts of a panel have to keep one
// rank on a page.
const KzRightPanelRow kPanelOnTwoRanks[] = {
    {.pages = KzRightOn::System, .rank = 60, .part = 2, .titleKey = "T_Review", .cells = {{"rcTaskReview"}}}};
const KzRightPanelRow kPartTwice[] = {
    {.pages = KzRightOn::System, .rank = 50, .part = 1, .titleKey = "T_Review", .cells = {{"rcTaskReview"}}}};
const KzRightPanelRow kUnderscore[] = {
    {.pages = KzRightOn::ReadOnly, .rank = 20, .titleKey = "T_Tasks", .cells = {{"rcTask_Line"}}}};
const KzRightPanelRow kNoName[] = {{.pages = KzRightOn::ReadOnly, .rank = 20, .titleKey = "T_Tasks", .cells = {{""}}}};

// One faulty table with the text its refusal must contain. The span lets tables of one and two
// rows share a type; it only borrows them, so they have to outlive the case, as the constants
// above do.
struct FaultCase
{
    const char *what;
    std::span<const KzRightPanelRow> rows;
    const char *fault; // a part of the message
};

const FaultCase kFaults[] = {
    {"a class twice in one panel", kTwiceInAPanel, "class rcTask stands twice on ReadOnly"},
    {"a class twice on a page, in two panels", kTwiceInTwoPanels, "class rcTask stands twice on ReadOnly"},
    {"a class another module registered", kAnotherModulesClass, "class rcNote stands twice on Edit"},
    {"an offered operation on no panel of its page", kOffersDeleteOnNoDeletePanel,
     "class rcTask offers Delete but stands in no panel"},
    {"a class in a panel of no page it offers", kInAPanelOfNothingItOffers,
     "class rcTaskList offers nothing of the pages of T_Tasks"},
    {"a class offering other operations elsewhere", kOffersDiffer, "class rcTask offers other operations"},
    {"another panel's rank on a page", kRankTaken, "T_Notes and T_Tasks share rank 10 on Delete"},
    {"a shared panel on another rank", kPanelOnTwoRanks, "T_Review on System stands on two ranks"},
    {"a part another module has", kPartTwice, "T_Review on System has part 1 twice"},
    {"a class name with an underscore", kUnderscore, "class name \"rcTask_Line\""},
    {"a class without a name", kNoName, "class name \"\""},
};

// Each case starts from a fresh registry, so no table can be refused because of an earlier one.
TEST(KzRightRows, AFaultyRowStopsTheRegistrationAndKeepsNothingOfIt)
{
    for (const FaultCase &c : kFaults) {
        SCOPED_TRACE(c.what);
        KzRightRows rows;
        rows.add(QStringLiteral("notes"), kNotes);
        // Taken before the faulty add, so rows kept from a half-finished registration would show
        // up as extra lines in the second reading.
        const QStringList before = pageLines(rows, KzRightPage::ReadOnly) + pageLines(rows, KzRightPage::Delete)
            + pageLines(rows, KzRightPage::System);
        const int generation = rows.generation();
        try {
            rows.add(QStringLiteral("tasks"), c.rows);
            // ADD_FAILURE does not leave the function, so the checks below and the remaining cases
            // still run.
            ADD_FAILURE() << "registered";
        } catch (const std::logic_error &error) {
            EXPECT_NE(std::string(error.what()).find(c.fault), std::string::npos) << error.what();
            // The message has to name the module being added, not the one whose rows it collides
            // with.
            EXPECT_NE(std::string(error.what()).find("rights rows of tasks"), std::string::npos) << error.what();
        }
        EXPECT_EQ(pageLines(rows, KzRightPage::ReadOnly) + pageLines(rows, KzRightPage::Delete)
                      + pageLines(rows, KzRightPage::System),
                  before);
        EXPECT_EQ(rows.generation(), generation);
    }
}

// Rows that are sound: a class on several pages, a shared panel in parts, a
// class that never shows.
const KzRightPanelRow kTasks[] = {
    {.pages = KzRightOn::ReadNewEdit,
     .rank = 5,
     .titleKey = "T_Tasks",
     .cells = {{.name = "rcTask", .offers = KzRightOn::ReadDelete}, {.name = "rcTaskLog", .shown = false}}},
    {.pages = KzRightOn::Delete,
     .rank = 10,
     .part = 1,
     .titleKey = "T_Notes",
     .cells = {{.name = "rcTask", .offers = KzRightOn::ReadDelete}}},
    {.pages = KzRightOn::System,
     .rank = 50,
     .part = 2,
     .titleKey = "T_Review",
     .cells = {{.name = "rcTaskReview", .captionKey = "T_TaskReviewCaption"}}},
};

// Both registries get the same two tables in opposite order, and every page must read the same, so
// rank and part alone decide the order.
TEST(KzRightRows, ThePagesFollowTheRanksWhateverTheOrderOfRegistration)
{
    KzRightRows notesFirst;
    notesFirst.add(QStringLiteral("notes"), kNotes);
    notesFirst.add(QStringLiteral("tasks"), kTasks);
    KzRightRows tasksFirst;
    tasksFirst.add(QStringLiteral("tasks"), kTasks);
    tasksFirst.add(QStringLiteral("notes"), kNotes);
    for (int page = 0; page < KzRightPage::Count; ++page)
        EXPECT_EQ(pageLines(notesFirst, page), pageLines(tasksFirst, page)) << page;

    // Rank 5 comes before rank 10 although "tasks" was added second here.
    EXPECT_EQ(pageLines(notesFirst, KzRightPage::New),
              (QStringList{"5/0 T_Tasks tasks: rcTask rcTaskLog", "10/0 T_Notes notes: rcNote rcNoteLine"}));
    // One panel in two parts: both have rank 10, so the part number orders them, 0 being what
    // kNotes gets by leaving it out. T_Tasks is absent because its row covers ReadNewEdit only.
    EXPECT_EQ(pageLines(notesFirst, KzRightPage::Delete),
              (QStringList{"10/0 T_Notes notes: rcNote rcNoteLine", "10/1 T_Notes tasks: rcTask"}));
    EXPECT_EQ(pageLines(notesFirst, KzRightPage::System),
              (QStringList{"50/1 T_Review notes: rcNoteReview", "50/2 T_Review tasks: rcTaskReview"}));

    // What a cell carries: its caption (the class's key unless given), its
    // offers, whether it shows.
    const QList<KzRightPart> system = notesFirst.page(KzRightPage::System);
    // Without a captionKey the cell gets "RightForm_" followed by its class name; the next check
    // shows a given key used unchanged.
    EXPECT_EQ(system.at(0).cells.at(0).captionKey, QStringLiteral("RightForm_rcNoteReview"));
    EXPECT_EQ(system.at(1).cells.at(0).captionKey, QStringLiteral("T_TaskReviewCaption"));
    const KzRightPart::Cell &log = notesFirst.page(KzRightPage::ReadOnly).at(0).cells.at(1);
    EXPECT_FALSE(log.shown);
    // The first part is T_Tasks at rank 5, so this cell is rcTask. Its offers stay whole and are
    // not cut down to the page being read.
    EXPECT_EQ(notesFirst.page(KzRightPage::ReadOnly).at(0).cells.at(0).offers, KzRightOn::ReadDelete);
}

TEST(KzRightRows, AModuleRegisteredAgainReplacesItsRowsAndRemovedLeavesNone)
{
    KzRightRows rows;
    rows.add(QStringLiteral("notes"), kNotes);
    rows.add(QStringLiteral("tasks"), kTasks);
    const int generation = rows.generation();
    // Again, as a test registering its module in every fixture does: no
    // "twice" of its own classes, the same lines.
    rows.add(QStringLiteral("tasks"), kTasks);
    // Replacing rows with identical ones still raises the generation, whereas a refused add leaves
    // it alone.
    EXPECT_GT(rows.generation(), generation);
    EXPECT_EQ(pageLines(rows, KzRightPage::System),
              (QStringList{"50/1 T_Review notes: rcNoteReview", "50/2 T_Review tasks: rcTaskReview"}));

    rows.removeModule(QStringLiteral("notes"));
    // The remaining part of the shared panel keeps its number 2; parts are not renumbered when
    // another module leaves.
    EXPECT_EQ(pageLines(rows, KzRightPage::System), (QStringList{"50/2 T_Review tasks: rcTaskReview"}));
    EXPECT_EQ(pageLines(rows, KzRightPage::Edit), (QStringList{"5/0 T_Tasks tasks: rcTask rcTaskLog"}));
    rows.removeModule(QStringLiteral("tasks"));
    for (int page = 0; page < KzRightPage::Count; ++page)
        EXPECT_TRUE(rows.page(page).isEmpty()) << page;
}

} // namespace

// The purchase-order and purchase-return windows over their data modules on
// a local SQLite file and on the throwaway PostgreSQL, each test run for both
// kinds from one table: the first search and the filter bar, the list menu's
// states by the current document and the rights, the worktable's and the
// other modules' entries, the batch review of a mixed selection, the commands
// that reach the other modules, and pictures of both windows.
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "DocumentListWindowTest.h"
#include "FaceRecorders.h"
#include "ModuleClientTest.h"
#include "StockManagerWindowFixture.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/StockManager.h"
#include "client/products/StockManagerDM.h"
#include "client/products/StockbackManager.h"
#include "client/products/StockbackManagerDM.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/TRootForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSet.h"
#include "common/schema/KzSchema.h"

namespace {

// Names the group that logInLimited() logs into. The same value goes into the Right_QueryRight row
// there, so the group's data scope and its rights belong together.
const QString kLimitedGroup = QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000PW");

// What tells the two windows apart in these tests.
struct WindowKind
{
    // Goes into SCOPED_TRACE, since the tests loop over both kinds in one body and a failure would
    // otherwise not tell which kind it came from.
    const char *name;
    // A reference, so the kind description must live at least as long as the static table in
    // kinds().
    const StockDocumentKind &documents;
    // The index of KzComboBox1 right after the window opens: 0 lists all documents, 1 the
    // unreviewed and 2 the reviewed ones.
    int openingState;
    // Hands over a raw pointer that open() puts into the fixture's window, which then owns the
    // form.
    std::function<KzDocumentListForm *()> create;
    std::function<void(const QString &)> bySerialNO;
    // The tag that must be in shownCommands before bySerialNO may click through to the window, and
    // the tag expected in clicked afterwards.
    int command;
    const char *reviewRight;
    // The command only one kind has, and what it needs beyond a listed
    // document.
    const char *ownCommand;
    // Decides two expectations: whether the own command is enabled only for a document made from a
    // quotation, and whether a lacking right hides the command (true) or merely disables it
    // (false).
    bool ownNeedsQuote;
    const char *ownRight;
};

// Built on the first call rather than during static initialisation. The order matters: some tests
// take kinds()[0] as the purchase window and kinds()[1] as the return window and cast the form
// accordingly.
const QList<WindowKind> &kinds()
{
    static const QList<WindowKind> rows = {
        {"purchase", kzStockOrderKind(), 0, [] { return CreateForm<TStockManagerForm>(); },
         [](const QString &no) { TStockManagerForm::GetDataBySerialNO(no); }, KzMainWindowServices::StockWindowCommand,
         "rcStockReview", "ViewQuote", true, "rcQuote"},
        {"return", kzStockbackOrderKind(), 1, [] { return CreateForm<TStockbackManagerform>(); },
         [](const QString &no) { TStockbackManagerform::GetDataBySerialNO(no); },
         KzMainWindowServices::StockbackWindowCommand, "rcStockbackReview", "NewConsignment", false, "rcExpressage"},
    };
    return rows;
}

// The system user logged in on the road of the test; suppliers V1 of 张三
// and V2 of 李四 in the user's data scope; per kind the documents OPEN (from a
// quotation), DONE (reviewed), OLD (three months old) and B (李四's).
class StockManagerWindowTest : public KzModuleClientTest
{
protected:
    // A fixed day in mid-month keeps the expected lists stable: the first search spans 2026-12-01
    // to 2026-12-31, and a document three months older is dated 2026-09-14, well outside it.
    static QDate today() { return QDate(2026, 12, 14); }

    void SetUp() override
    {
        // Without a login no rows are stored and no hooks are set. TearDown() still runs in that
        // case, so it has to cope with an empty window and login.
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        using U = KzStandardCustomers;
        U::insertInto(db());
        // Puts both suppliers' owners into the data scope of the system group. The limited group
        // gets its own row, for userA alone, in logInLimited().
        for (const QString &user : {U::userA, U::userB})
            kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                        {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-") + user},
                         {QStringLiteral("User_ID"), user},
                         {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
        kzInsertSupplier(db(), QStringLiteral("V1"), QStringLiteral("供应商甲"), U::userA);
        kzInsertSupplier(db(), QStringLiteral("V2"), QStringLiteral("供应商乙"), U::userB);
        // The rows differ in one trait each so that a filter can be told from its result: only
        // DONE is reviewed and has supplier V2, only OLD lies outside the month, only B carries
        // another user's name, and only OPEN has a quotation number.
        for (const WindowKind &kind : kinds()) {
            const StockDocumentKind &d = kind.documents;
            kzStoreStockDocument(db(), d, {"OPEN", "V1", false, me(), today(), "QU-0001"});
            kzStoreStockDocument(db(), d, {"DONE", "V2", true, me(), today()});
            kzStoreStockDocument(db(), d, {"OLD", "V1", false, me(), today().addMonths(-3)});
            kzStoreStockDocument(db(), d, {"B", "V1", false, QStringLiteral("李四"), today()});
        }
        kzMakePaymentModuleForTests();
        // Both hooks capture this and are set through static functions, so they would outlive the
        // fixture; TearDown() clears them.
        KzMainWindowServices::setCommandClick([this](int tag) { clicked << tag; });
        // shownCommands starts empty, so a test has to add a window's tag before that command
        // counts as available.
        KzMainWindowServices::setCommandShown([this](int tag) { return shownCommands.contains(tag); });
        KzPartnersFace::standIn().calls.clear();
        sales.recorder.calls.clear();
    }
    void TearDown() override
    {
        // The window works on data modules that belong to the login, so it is freed while client
        // and access still exist.
        window.reset();
        KzMainWindowServices::setCommandClick({});
        KzMainWindowServices::setCommandShown({});
        client.reset();
        access.reset();
    }

    QString me() const { return client->User_Name(); }

    // Must run before id(), shown(), locate() or select(), which all read kindNow or window. A
    // reference from an earlier call dangles afterwards, because reset() deletes the previous form
    // once the new one has been created.
    KzDocumentListForm &open(const WindowKind &kind)
    {
        kindNow = &kind;
        window.reset(kind.create());
        return *window;
    }
    KzDataSet &documents() { return *window->KzGrid12->dataSet(); }
    QString id(const char *name) const { return kzStockDocumentId(kindNow->documents, name); }

    // The short names ("OPEN") the grid shows, sorted.
    QStringList shown()
    {
        QStringList names;
        TKzGrid *grid = window->KzGrid12;
        const KzDataSet *rows = grid->dataSet();
        const int column = rows->fieldIndex(kindNow->documents.idField);
        // An empty name yields the bare prefix, whose length mid() then cuts off each id. This
        // works only as long as kzStockDocumentId() puts the name at the end.
        const QString prefix = id("");
        // Walks the rows that pass the grid's filter and maps each back to its data row, so a
        // document hidden by a grid filter is missing here even if the data set holds it.
        for (int i = 0; i < grid->model()->filteredRowCount(); ++i)
            names << rows->valueAt(grid->model()->filteredDataRow(i), column).toString().mid(prefix.size());
        // Makes the result independent of the list's order, so expected lists must be written
        // alphabetically.
        names.sort();
        return names;
    }
    // Moves the data set's current record, which the menu states and the commands go by. It is
    // false when the grid has no data set or the document is not listed, so the tests assert it
    // before going on.
    bool locate(const char *name)
    {
        return window->KzGrid12->dataSet()
            && const_cast<KzDataSet *>(window->KzGrid12->dataSet())->Locate(kindNow->documents.idField, id(name));
    }
    // Selects these documents in the grid, as a user's clicks with Ctrl would.
    void select(std::initializer_list<const char *> names)
    {
        TKzGrid *grid = window->KzGrid12;
        // Starts from nothing, so the selection afterwards is exactly the named documents that are
        // listed. A name that is not listed is skipped without a failure.
        grid->view()->clearSelection();
        const KzDataSet *rows = grid->dataSet();
        const int column = rows->fieldIndex(kindNow->documents.idField);
        for (const char *name : names)
            for (int row = 0; row < rows->RecordCount(); ++row)
                if (rows->valueAt(row, column).toString() == id(name)) {
                    // The name is found by its data row, but the selection works on view rows, and
                    // the two numbers need not agree.
                    const int viewRow = grid->model()->rowOfDataRow(row);
                    // Select adds to what is already selected, where ClearAndSelect would keep
                    // just the last name. The call does not move the current index, so selecting
                    // and locating stay separate.
                    grid->view()->selectionModel()->select(grid->model()->index(viewRow, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
    }
    bool storedReviewed(const char *name) { return kzStoredStockDocumentReviewed(db(), kindNow->documents, id(name)); }
    bool enabled(const char *name) { return window->Command(QString::fromLatin1(name))->isEnabled(); }
    // The data modules go with the login, so the window goes first.
    void logInLimited(const QList<QPair<QString, int>> &bits)
    {
        window.reset();
        kzLoginLimitedGroup(db(), *client, kLimitedGroup, bits);
        // The scope row has a fixed key and may be stored only once per test, while the rights
        // test logs in ten times: four right classes and one login without any, for two kinds.
        if (limitedScope)
            return;
        limitedScope = true;
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-LIMITED")},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA},
                     {QStringLiteral("Right_Module_ID"), kLimitedGroup}});
    }

    // Null until the first open().
    const WindowKind *kindNow = nullptr;
    bool limitedScope = false;
    QList<int> clicked;
    QList<int> shownCommands;
    KzSalesRecording sales;
    KzQuoteContractRecording quotes;
    std::unique_ptr<KzDocumentListForm, FreeForm> window;
};

TEST_P(StockManagerWindowTest, TheFirstSearchAndTheFilterBarChooseTheListedDocuments)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        int state;
        bool allDates;
        const char *keyword;
        QStringList names;
    };
    // In the first two rows the month hides OLD, which is unreviewed and would otherwise appear
    // under state 1. The rows with allDates bring it back.
    const QList<Case> cases = {
        {1, false, "", {"B", "OPEN"}},
        {2, false, "", {"DONE"}},
        {0, true, "", {"B", "DONE", "OLD", "OPEN"}},
        // The keyword finds the contact and the supplier's name.
        {0, true, "联系人OPEN", {"OPEN"}},
        {0, true, "供应商乙", {"DONE"}},
    };
    for (const WindowKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        open(kind);
        // This month's documents, all (purchases) or unreviewed (returns).
        EXPECT_EQ(window->KzComboBox1->currentIndex(), kind.openingState);
        EXPECT_EQ(window->KzDateEdit1->date(), QDate(2026, 12, 1));
        EXPECT_EQ(window->KzDateEdit2->date(), QDate(2026, 12, 31));
        // OLD is absent from both lists because of its date, and DONE from the returns because
        // that window opens on the unreviewed state.
        EXPECT_EQ(shown(), kind.openingState == 0 ? QStringList({"B", "DONE", "OPEN"}) : QStringList({"B", "OPEN"}));
        // Without several currencies the currency column is gone.
        EXPECT_EQ(window->KzGrid12->columnByField(QStringLiteral("CurrencyFormat")), nullptr);
        EXPECT_EQ(window->windowTitle(), kzUiText(window->Shape().FormKey + QStringLiteral("_Caption")));
        for (const Case &c : cases) {
            window->KzComboBox1->setCurrentIndex(c.state);
            // Clearing only the start date is enough to let OLD in; the end of the month stays as
            // the upper limit. The other branch has the period box's handler put the month back,
            // so the cases do not depend on each other's dates.
            if (c.allDates)
                window->KzDateEdit1->clearDate();
            else
                window->KzComboBox3PropertiesEditValueChanged();
            window->KzEdit1->setText(QString::fromUtf8(c.keyword));
            window->KzButton1Click();
            EXPECT_EQ(shown(), c.names) << c.state << " " << c.keyword;
        }
    }
}

TEST_P(StockManagerWindowTest, TheListMenuFollowsTheCurrentDocument)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        const char *current; // null: an empty list
        bool edit, remove, review, unreview, quoted;
    };
    // A reviewed document can still be opened, but it can neither be deleted nor reviewed again;
    // the only way on is to unreview it. OPEN and B differ only in the quotation.
    const QList<Case> cases = {
        {nullptr, false, false, false, false, false},
        {"OPEN", true, true, true, false, true},
        {"DONE", true, false, false, true, false},
        {"B", true, true, true, false, false},
    };
    for (const WindowKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        open(kind);
        const QString edit = QStringLiteral("MenuEditStock");
        const KzTabMenuCommand *editRow = nullptr;
        for (const KzTabMenuCommand &c : window->Shape().ListMenu)
            if (c.name == edit)
                editRow = &c;
        ASSERT_NE(editRow, nullptr);
        for (const Case &c : cases) {
            if (c.current) {
                // An empty search lists documents of both states. The returns window opens on the
                // unreviewed ones, so DONE could not be located without it.
                window->Search(QString());
                ASSERT_TRUE(locate(c.current)) << c.current;
            } else {
                window->RefreshData();
            }
            // The commands get their states in this handler, so it has to run after each change of
            // the current document and before the checks.
            window->dxBarPopupMenu1Popup();
            const char *at = c.current ? c.current : "empty";
            EXPECT_EQ(enabled("MenuEditStock"), c.edit) << at;
            EXPECT_EQ(enabled("MenuDeleteStock"), c.remove) << at;
            EXPECT_EQ(enabled("MenuReview"), c.review) << at;
            EXPECT_EQ(enabled("MenuUnReview"), c.unreview) << at;
            // For purchases only OPEN passes, through its quotation; for returns any current
            // document will do, so DONE and B pass too.
            EXPECT_EQ(enabled(kind.ownCommand), kind.ownNeedsQuote ? c.quoted : c.current != nullptr) << at;
            // One command serves both uses: on a reviewed document it carries the view caption,
            // otherwise the edit caption.
            const bool reviewed = c.current && QLatin1String(c.current) == QLatin1String("DONE");
            EXPECT_EQ(window->Command(edit)->text(), kzUiText(reviewed ? editRow->viewCaptionKey : editRow->captionKey))
                << at;
        }
    }
}

TEST_P(StockManagerWindowTest, RightsHideTheReviewCommandsAndLockPrintExportAndTheOwnCommand)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const WindowKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        struct Case
        {
            const char *rightClass;
            QStringList hidden, disabled;
        };
        // 15: every edit bit, not the system one.
        const QString own = QString::fromLatin1(kind.ownCommand);
        // Each login names a single right class. Classes it does not name stay open, so with
        // rcPrint at 15 the review commands are still visible; a named class at 15 lacks the
        // system bit, and that alone takes its commands away.
        const QList<Case> cases = {
            {"", {}, {}},
            {kind.reviewRight, {"MenuReview", "MenuUnReview"}, {}},
            {"rcPrint", {}, {"MenuMainPrint", "MenuDetailPrint"}},
            {"rcDataOut", {}, {"MenuMainExport", "MenuDetailExport"}},
            // The quotation's command goes, the consignment's is locked.
            {kind.ownRight, kind.ownNeedsQuote ? QStringList{own} : QStringList{},
             kind.ownNeedsQuote ? QStringList{} : QStringList{own}},
        };
        // MenuUnReview is left out because the current document is unreviewed: the command is
        // disabled there whatever the rights, so only its visibility is checked, after the loop.
        const QStringList watched = {"MenuReview",     "MenuMainPrint",    "MenuDetailPrint",
                                     "MenuMainExport", "MenuDetailExport", own};
        for (const Case &c : cases) {
            // The first case logs in nobody new: for purchases it runs as the system user, for
            // returns under the login without named classes made at the end of the purchase pass.
            if (*c.rightClass)
                logInLimited({{QString::fromLatin1(c.rightClass), 15}});
            open(kind);
            window->Search(QString());
            // OPEN is unreviewed and comes from a quotation, so each watched command would be
            // enabled on it and a disabled one can only be due to the right. Its supplier belongs
            // to userA, which keeps it in the limited group's scope.
            ASSERT_TRUE(locate("OPEN")) << c.rightClass;
            window->dxBarPopupMenu1Popup();
            for (const QString &name : watched) {
                QAction *action = window->Command(name);
                ASSERT_NE(action, nullptr) << name.toStdString();
                EXPECT_EQ(action->isVisible(), !c.hidden.contains(name)) << c.rightClass << " " << name.toStdString();
                if (!c.hidden.contains(name)) {
                    EXPECT_EQ(action->isEnabled(), !c.disabled.contains(name))
                        << c.rightClass << " " << name.toStdString();
                }
            }
            EXPECT_EQ(window->Command(QStringLiteral("MenuUnReview"))->isVisible(),
                      !c.hidden.contains(QStringLiteral("MenuUnReview")));
        }
        // Drops the last named right class, so the next kind's first case starts with nothing
        // restricted.
        logInLimited({});
    }
}

TEST_P(StockManagerWindowTest, TheWorktableShowsTodaysOrTheUnreviewedDocumentsOfItsUser)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        bool isSystem, isReview;
        QStringList names;
    };
    // isReview swaps the date limit for a state limit: false gives today's documents in either
    // state, true the unreviewed ones of any date, so OLD comes in and DONE goes. isSystem false
    // drops B, which carries another user's name.
    const QList<Case> cases = {
        {true, false, {"B", "DONE", "OPEN"}},
        {true, true, {"B", "OLD", "OPEN"}},
        {false, false, {"DONE", "OPEN"}},
        {false, true, {"OLD", "OPEN"}},
    };
    for (const WindowKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        open(kind);
        // Leaves a state and a keyword in the filter bar that would empty or narrow the list, to
        // show that GetWorktableData() resets both.
        window->KzComboBox1->setCurrentIndex(2);
        window->KzEdit1->setText(QStringLiteral("leftover"));
        for (const Case &c : cases) {
            window->GetWorktableData(c.isSystem, c.isReview);
            EXPECT_EQ(shown(), c.names) << c.isSystem << c.isReview;
            // Holds for the unreviewed list as well: the box says all, so the state limit cannot
            // be read from the filter bar.
            EXPECT_EQ(window->KzComboBox1->currentIndex(), 0);
            EXPECT_TRUE(window->KzEdit1->text().isEmpty());
            EXPECT_EQ(window->KzDateEdit1->isNull(), c.isReview);
            if (!c.isReview) {
                EXPECT_EQ(window->KzDateEdit1->date(), today());
            }
        }
    }
}

TEST_P(StockManagerWindowTest, OtherModulesFindANumberOverEveryDateAndState)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const WindowKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // Both lists belong to the fixture, so without this the return pass would see the purchase
        // pass's click and its available command.
        clicked.clear();
        shownCommands.clear();
        open(kind);
        window->GetWorktableData(false, true); // a filter the search clears
        const QString old = id("OLD");
        // Only through the main window's command, when the user has it.
        kind.bySerialNO(old);
        EXPECT_TRUE(clicked.isEmpty());
        // The refused call must leave the list as the worktable search made it: OLD and OPEN are
        // the user's own unreviewed documents.
        EXPECT_EQ(shown(), (QStringList{"OLD", "OPEN"}));
        shownCommands << kind.command;
        kind.bySerialNO(old);
        EXPECT_EQ(clicked, QList<int>{kind.command});
        EXPECT_EQ(shown(), QStringList{"OLD"});
        EXPECT_EQ(window->KzEdit1->text(), old);
        EXPECT_EQ(window->KzComboBox1->currentIndex(), 0);
        // Both ends have to be empty, otherwise a document from another month could not be found
        // by its number.
        EXPECT_TRUE(window->KzDateEdit1->isNull() && window->KzDateEdit2->isNull());
        EXPECT_FALSE(window->KzGrid12->filtered());
        // The reviewed one is found as well.
        window->Search(id("DONE"));
        EXPECT_EQ(shown(), QStringList{"DONE"});
    }
}

TEST_P(StockManagerWindowTest, ABatchActsOnlyOnTheSelectedDocumentsInTheOtherState)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const WindowKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        open(kind);
        window->Search(QString());
        // The shared check drives the window through these callbacks. They capture the fixture and
        // resolve names through kindNow, so they act on whichever kind was opened last.
        kzExpectBatchReviewProtocol({.window = window.get(),
                                     .messages = &messages,
                                     .formKey = kind.documents.formKey,
                                     .id = [this](const char *name) { return id(name); },
                                     .select = [this](std::initializer_list<const char *> names) { select(names); },
                                     .listAll = [this] { window->Search(QString()); },
                                     .storedReviewed = [this](const char *name) { return storedReviewed(name); }});
    }
}

// The list's new and edit commands are the data module's: they open its
// editor, edit on the current document (the stand-in records each opening
// and leaves a new document appended).
TEST_P(StockManagerWindowTest, NewAndEditOpenTheModulesEditorOnTheCurrentDocument)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    KzProductsFace::install(nullptr);
    for (const WindowKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // The trailing space belongs to the recorded text; the digit after it is 1 for editing the
        // current document and 0 for a new one.
        const QString editor = QStringLiteral("Show") + kind.documents.table + QStringLiteral("_OrderEditor ");
        open(kind);
        window->Search(QString());
        ASSERT_TRUE(locate("OPEN"));
        KzProductsFace::standIn().calls.clear();
        window->Command(QStringLiteral("MenuEditStock"))->trigger();
        EXPECT_EQ(documents().FieldByName(kind.documents.idField).AsString(), id("OPEN"));
        window->Command(QStringLiteral("MenuNewStock"))->trigger();
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
        EXPECT_EQ(KzProductsFace::standIn().calls, (QStringList{editor + u'1', editor + u'0'}));
        // The new document has become the current one. Its id is a GUID in text form without
        // braces: 32 hex digits and 4 hyphens make 36, which sets it apart from the seeded ids.
        EXPECT_EQ(documents().FieldByName(kind.documents.idField).AsString().size(), 36);
    }
}

TEST_P(StockManagerWindowTest, TheSupplierTheQuotationAndTheConsignmentAreReachedThroughTheirFaces)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // True only if a single recorded line holds the call and all the words; words spread over two
    // calls do not count.
    const auto hasCall = [](const QStringList &calls, const char *call, const QStringList &words) {
        for (const QString &line : calls)
            if (line.contains(QLatin1String(call))) {
                bool all = true;
                for (const QString &w : words)
                    all = all && line.contains(w);
                if (all)
                    return true;
            }
        return false;
    };
    // The cast is valid because the first kind creates a TStockManagerForm. The reference ends
    // with the next open(), which deletes this form.
    auto &order = static_cast<TStockManagerForm &>(open(kinds()[0]));
    window->Search(QString());
    ASSERT_TRUE(locate("OPEN"));
    order.ViewProvideClick();
    order.ViewQuoteClick();
    EXPECT_TRUE(hasCall(KzPartnersFace::standIn().calls, "ShowProvideByProvide_Name", {"供应商甲"}))
        << KzPartnersFace::standIn().calls.join(u'\n').toStdString();
    EXPECT_TRUE(hasCall(quotes.recorder.calls, "ViewQuote", {"QU-0001"}))
        << quotes.recorder.calls.join(u'\n').toStdString();

    auto &back = static_cast<TStockbackManagerform &>(open(kinds()[1]));
    window->Search(QString());
    // DONE belongs to the second supplier on purpose: the partner calls are not cleared in
    // between, so a first supplier's name could be left over from the purchase window.
    ASSERT_TRUE(locate("DONE"));
    back.ViewProvideClick();
    EXPECT_TRUE(hasCall(KzPartnersFace::standIn().calls, "ShowProvideByProvide_Name", {"供应商乙"}));
}

TEST_P(StockManagerWindowTest, AReturnsConsignmentGoesToItsSupplier)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    auto &back = static_cast<TStockbackManagerform &>(open(kinds()[1]));
    window->Search(QString());
    ASSERT_TRUE(locate("DONE"));
    back.NewConsignmentClick();
    const QStringList &calls = sales.recorder.calls;
    // The call's name, the document, the supplier's name and the supplier's id must all stand in
    // one recorded line, which proves that they were passed together.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [this](const QString &line) {
        return line.contains(QLatin1String("NewConsignment_1")) && line.contains(id("DONE"))
            && line.contains(QStringLiteral("供应商乙")) && line.contains(QLatin1String("V2"));
    })) << calls.join(u'\n').toStdString();
}

TEST_P(StockManagerWindowTest, PicturesOfBothWindowsForTheSystemAndALimitedUser)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The system user comes first because the limited login replaces it and stays in force for the
    // rest of the test.
    for (const bool limited : {false, true}) {
        if (limited)
            logInLimited({{QStringLiteral("rcStockReview"), 15},
                          {QStringLiteral("rcStockbackReview"), 15},
                          {QStringLiteral("rcPrint"), 15},
                          {QStringLiteral("rcQuote"), 15}});
        for (const WindowKind &kind : kinds()) {
            open(kind);
            window->resize(1200, 640);
            window->Search(QString());
            ASSERT_TRUE(locate("OPEN"));
            window->dxBarPopupMenu1Popup();
            // The suffix keeps the limited user's pictures from sharing a name with the system
            // user's.
            const QString name = window->Shape().FormKey + (limited ? QStringLiteral("-limited") : QString());
            EXPECT_FALSE(kzPictureIsBlank(kzGrabWidget(window.get(), name)));
            // The handler was called directly and the menu was not popped up on screen, so it is
            // given its proper size before it is grabbed. Only the window's picture is checked for
            // being blank.
            window->dxBarPopupMenu1->adjustSize();
            kzGrabWidget(window->dxBarPopupMenu1, name + QStringLiteral("-menu"));
        }
    }
}

} // namespace

// The kinds are looped inside each test and are not parameters, so a failing ASSERT in the
// purchase pass also ends the return pass on that database.
INSTANTIATE_TEST_SUITE_P(Roads, StockManagerWindowTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

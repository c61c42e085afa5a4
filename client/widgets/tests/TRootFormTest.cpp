#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "client/widgets/KzControls.h"
#include "client/widgets/KzCopyGuard.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/KzLookAndFeel.h"
#include "client/widgets/KzNavBar.h"
#include "client/widgets/KzWindowTabStrip.h"
#include "client/widgets/TMDIForm.h"
#include "client/widgets/TSetForm.h"
#include "client/widgets/tests/HtmlFrameStandIn.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/types/KzError.h"

namespace {

// Restores the process-wide host after each test.
class FormHostFixture : public ::testing::Test
{
protected:
    void SetUp() override { saved = kzFormHost(); }
    void TearDown() override
    {
        // Windows still waiting for deletion go first, while the host they were opened with is in
        // place. Restoring the host before this would let their closing code run against other
        // settings.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kzFormHost() = saved;
    }
    // A document area with a strip of open windows, as the main window has.
    void withMainWindowParts()
    {
        frame = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(frame.get());
        strip = new KzWindowTabStrip(frame.get());
        area = new QMdiArea(frame.get());
        layout->addWidget(strip);
        layout->addWidget(area);
        frame->resize(700, 450);
        frame->show();
        // The host only borrows these two pointers. TearDown puts the saved host back before the
        // fixture's members are destroyed, so the host does not keep them after the frame is gone.
        kzFormHost().tabStrip = strip;
        kzFormHost().mdiArea = area;
    }

    KzFormHost saved;
    QStringList log; // outlives the windows that write to it
    // Declared after log and so destroyed before it: windows still inside the frame can write
    // their last entries to a list that exists.
    std::unique_ptr<QWidget> frame;
    // Both are children of the frame and are deleted with it.
    KzWindowTabStrip *strip = nullptr;
    QMdiArea *area = nullptr;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // The counter becomes a child of the widget it watches, so a caller that also owns it must
    // delete it before the widget.
    explicit PaintCounter(QWidget *w) : QObject(w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        // False lets the event go on to the widget, so counting does not change what is painted.
        return false;
    }
};

// A grid stand-in: what the window bases ask of a grid view.
class FakeGridView : public QWidget, public IKzFormControl
{
public:
    using QWidget::QWidget;
    int begins = 0, ends = 0, copyRestricted = 0;
    int decimals = -1;
    QString editFormat, displayFormat;
    bool readOnly = false;
    void BeginUpdate() override { ++begins; }
    void EndUpdate() override { ++ends; }
    void RestrictCopy() override { ++copyRestricted; }
    void ApplyMoneyFormat(int d, const QString &e, const QString &f) override
    {
        decimals = d;
        editFormat = e;
        displayFormat = f;
    }
    void SetColumnsReadOnly(bool on) override { readOnly = on; }
};

// A module window that writes down every hook and event it sees.
class RecordingForm : public TMDIForm
{
public:
    // The list is borrowed and written to as late as the destructor, so it must outlive the form.
    explicit RecordingForm(QStringList *log, const QString &caption = QStringLiteral("记录窗口"))
        : TMDIForm(nullptr), m_log(log)
    {
        m_log->append(QStringLiteral("constructor body"));
        setWindowTitle(caption);
        // The hooks are called here because virtual calls made in a base class constructor would
        // not reach this class's overrides. All of them run inside one Beginupdate and Endupdate
        // pair.
        Beginupdate();
        InitUI();
        InitData();
        ApplyRight();
        Endupdate();
        // Set as the very last step, so FormCreate can tell whether it was called before the
        // constructor had finished.
        m_bodyDone = true;
    }
    ~RecordingForm() override { m_log->append(QStringLiteral("destructor")); }

    void InitData() override { m_log->append(QStringLiteral("InitData")); }
    void ApplyRight() override { m_log->append(QStringLiteral("ApplyRight")); }
    void InitUI() override { m_log->append(QStringLiteral("InitUI")); }
    void StoreUI() override { m_log->append(QStringLiteral("StoreUI")); }
    void RestoreUI() override { m_log->append(QStringLiteral("RestoreUI")); }
    void FormCreate(QObject *Sender) override
    {
        TMDIForm::FormCreate(Sender);
        m_log->append(m_bodyDone ? QStringLiteral("FormCreate after body") : QStringLiteral("FormCreate too early"));
    }
    void FormShow(QObject *Sender) override
    {
        // The base handler runs before the entry is written, so any hook it calls is logged ahead
        // of FormShow.
        TMDIForm::FormShow(Sender);
        m_log->append(QStringLiteral("FormShow"));
    }
    void FormClose(QObject *Sender, TCloseAction &Action) override
    {
        TMDIForm::FormClose(Sender, Action);
        // Action is passed by reference and read after the base handler, so the entry shows the
        // base class's decision, not the value the caller passed in.
        m_log->append(Action == caFree ? QStringLiteral("FormClose caFree") : QStringLiteral("FormClose"));
    }
    void FormDestroy(QObject *Sender) override
    {
        // Logged before the base handler, unlike the other events, so the entry precedes whatever
        // the base class does while tearing down.
        m_log->append(QStringLiteral("FormDestroy"));
        TMDIForm::FormDestroy(Sender);
    }

private:
    QStringList *m_log;
    bool m_bodyDone = false;
};

class RecordingDialog : public TSetForm
{
public:
    explicit RecordingDialog(QStringList *log) : TSetForm(nullptr), m_log(log) {}
    // The closing test expects this entry to be missing in all its cases, even after accept().
    void DoAction() override { m_log->append(QStringLiteral("DoAction")); }
    void CancelAction() override { m_log->append(QStringLiteral("CancelAction")); }
    void StoreUI() override { m_log->append(QStringLiteral("StoreUI")); }

private:
    QStringList *m_log;
};

// Whether a context-menu request on the widget opens a menu. Some editors
// run their menu modally, so the menu is closed from a timer either way.
bool contextMenuOpens(QWidget *target)
{
    bool seen = false;
    // A modal menu runs its own event loop inside sendEvent, which would not return until the menu
    // closed. The timer fires within that loop and closes it. For a menu that does not block, the
    // timer fires during the wait below.
    QTimer::singleShot(0, [&seen] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            seen = true;
            popup->close();
        }
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &menuEvent);
    // The timer's function holds a reference to seen, so it has to run before this function
    // returns.
    QTest::qWait(5);
    // Catches a menu that appeared only after the timer had fired, and keeps it from staying open
    // into the next check.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        seen = true;
        popup->close();
    }
    return seen;
}

void flushDeletes()
{
    // processEvents alone does not deliver deferred deletes, so they are sent explicitly. The
    // second call then handles events that the deletions themselves posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(FormHostFixture, ModuleWindowRunsItsHooksInOrderAndFormCreateAfterTheWholeConstruction)
{
    withMainWindowParts();
    // The guarded pointer turns null when the form is destroyed, which is how the test sees that
    // closing freed it.
    QPointer<RecordingForm> form = CreateForm<RecordingForm>(&log);
    ASSERT_TRUE(form->SubWindow());
    area->setActiveSubWindow(form->SubWindow());
    ASSERT_EQ(strip->count(), 1);
    // The surrounding subwindow is closed, not the form itself, as happens when a user clicks its
    // close box.
    form->SubWindow()->close();
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(strip->count(), 0);
    // The first four entries come from the constructor. FormCreate follows once the object is
    // complete, and the stored layout is restored before FormShow. On closing, StoreUI runs before
    // FormClose settles on caFree, and the destruction entries appear only after the deferred
    // delete is flushed.
    const QStringList expected = {"constructor body",      "InitUI",      "InitData",  "ApplyRight",
                                  "FormCreate after body", "RestoreUI",   "FormShow",  "StoreUI",
                                  "FormClose caFree",      "FormDestroy", "destructor"};
    EXPECT_EQ(log, expected);
}

TEST_F(FormHostFixture, FormShownWithoutCreateFormStillCreatesBeforeItsFirstShow)
{
    auto *form = new RecordingForm(&log);
    // Construction with plain new leaves the form uncreated; the first show has to make up for
    // that.
    EXPECT_FALSE(form->Created());
    form->show();
    EXPECT_TRUE(form->Created());
    const int create = int(log.indexOf("FormCreate after body"));
    // indexOf gives -1 for a missing entry, and -1 would pass the order check below, so presence
    // is checked on its own.
    EXPECT_GE(create, 0);
    EXPECT_LT(create, log.indexOf("RestoreUI"));
    form->deleteLater();
    flushDeletes();
}

TEST_F(FormHostFixture, DialogRunsCancelActionOnEveryCloseAndNeverGetsATab)
{
    // The strip is present, so a count of 0 below means that the dialog stayed out of it, not that
    // there was nowhere to put a tab.
    withMainWindowParts();
    struct Case
    {
        const char *how;
        std::function<void(TSetForm *)> close;
    };
    const Case cases[] = {
        {"OK", [](TSetForm *d) { d->accept(); }},
        {"Cancel", [](TSetForm *d) { d->reject(); }},
        {"close box", [](TSetForm *d) { d->close(); }},
        {"Esc", [](TSetForm *d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // Hides the fixture's list so that each case starts empty. It is declared before the
        // dialog and therefore outlives it.
        QStringList log;
        auto dialog = std::unique_ptr<RecordingDialog>(CreateForm<RecordingDialog>(&log));
        dialog->show();
        // For a module window RepaintCaption selects or renames its tab. A dialog must come
        // through this call and an activation without gaining one.
        dialog->RepaintCaption();
        dialog->FormActivate(dialog.get());
        EXPECT_EQ(strip->count(), 0);
        EXPECT_EQ(dialog->Tab, nullptr);
        c.close(dialog.get());
        EXPECT_FALSE(dialog->isVisible());
        // Each way of closing gives exactly these two entries, once each. Accepting is no
        // exception: closing with OK also runs CancelAction, and accept() does not run DoAction.
        EXPECT_EQ(log, QStringList({"StoreUI", "CancelAction"}));
    }
}

TEST_F(FormHostFixture, TabsFollowTheModuleWindows)
{
    withMainWindowParts();
    auto *a = CreateForm<RecordingForm>(&log, QStringLiteral("客户管理"));
    auto *b = CreateForm<RecordingForm>(&log, QStringLiteral("产品管理"));
    // Activating a and then b leaves b's tab selected, which the rename steps below start from.
    area->setActiveSubWindow(a->SubWindow());
    area->setActiveSubWindow(b->SubWindow());
    ASSERT_EQ(strip->count(), 2);
    EXPECT_EQ(strip->windowAt(0), a);
    EXPECT_EQ(strip->windowAt(1), b);
    EXPECT_EQ(strip->currentIndex(), 1);

    // Renamed while its tab is not selected: the tab is only selected.
    a->setWindowTitle(QStringLiteral("客户管理 - 全部客户"));
    a->RepaintCaption();
    EXPECT_EQ(strip->currentIndex(), 0);
    EXPECT_EQ(strip->tabText(0), QStringLiteral("客户管理"));
    // Its tab selected: the next activation renames it.
    a->RepaintCaption();
    EXPECT_EQ(strip->tabText(0), QStringLiteral("客户管理 - 全部客户"));

    QTest::qWait(20); // the strip's layout takes the new tabs
    kzGrabWidget(frame.get(), QStringLiteral("TMDIForm_in_document_area"));

    // Closing a module window frees it and removes its tab.
    QPointer<RecordingForm> gone = a;
    a->close();
    flushDeletes();
    EXPECT_TRUE(gone.isNull());
    // With a's tab at index 0 gone, b moves down from index 1 to 0.
    ASSERT_EQ(strip->count(), 1);
    EXPECT_EQ(strip->windowAt(0), b);
}

// Closing the window in front brings the one used before it forward, still
// maximised: none of the others falls back to its small normal frame.
TEST_F(FormHostFixture, ClosingAWindowLeavesTheOneUsedBeforeItMaximised)
{
    withMainWindowParts();
    auto *a = CreateForm<RecordingForm>(&log, QStringLiteral("客户管理"));
    auto *b = CreateForm<RecordingForm>(&log, QStringLiteral("产品管理"));
    auto *c = CreateForm<RecordingForm>(&log, QStringLiteral("文档管理"));
    // The order of use differs from the order of creation on purpose. The windows were created a,
    // b, c but used b, a, c, so after c closes a correct choice is a, whereas going by creation
    // order would give b.
    for (RecordingForm *w : {b, a, c})
        area->setActiveSubWindow(w->SubWindow());
    ASSERT_TRUE(c->SubWindow()->isMaximized());
    c->close();
    flushDeletes();
    EXPECT_EQ(area->activeSubWindow(), a->SubWindow()); // used before c, after b
    EXPECT_TRUE(a->SubWindow()->isMaximized());
    EXPECT_EQ(strip->windowAt(strip->currentIndex()), a);
    a->close();
    flushDeletes();
    EXPECT_EQ(area->activeSubWindow(), b->SubWindow());
    EXPECT_TRUE(b->SubWindow()->isMaximized());
    // The state flag alone could be set on a window with a wrong frame, so the real size is
    // compared with the visible area as well.
    EXPECT_EQ(b->SubWindow()->size(), area->viewport()->size());

    // Cascaded windows stay as they are.
    auto *d = CreateForm<RecordingForm>(&log, QStringLiteral("知识库"));
    // Cascading takes the windows out of the maximised state, so this part checks that closing d
    // does not maximise b.
    area->cascadeSubWindows();
    area->setActiveSubWindow(d->SubWindow());
    ASSERT_FALSE(d->SubWindow()->isMaximized());
    d->close();
    flushDeletes();
    EXPECT_FALSE(b->SubWindow()->isMaximized());
}

// A dialog without an owner opens over the window the user works in.
TEST_F(FormHostFixture, ADialogWithoutOwnerOpensOverTheActiveWindow)
{
    QWidget host;
    host.setGeometry(60, 80, 500, 400);
    host.show();
    host.activateWindow();
    // Centring over the active window can only be checked where the platform activates windows at
    // all, so the test is skipped elsewhere.
    if (!QTest::qWaitForWindowActive(&host))
        GTEST_SKIP() << "the platform activates no window";
    std::unique_ptr<TSetForm> dialog(CreateForm<TSetForm>(nullptr));
    dialog->resize(200, 100);
    dialog->show();
    // Frame rectangles are in screen coordinates, so the two centres can be compared directly
    // although the windows have no parent in common.
    const QPoint offset = dialog->frameGeometry().center() - host.frameGeometry().center();
    // The horizontal and vertical distances are added and may come to 4 pixels: an offset of 2 and
    // 1 gives 3 and passes, while 3 and 2 gives 5 and fails.
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
}

TEST_F(FormHostFixture, CopyRestrictionKeepsTheClipboardAndLocksEditorMenus)
{
    struct Case
    {
        const char *editor;
        std::function<QWidget *(QWidget *parent)> make;
    };
    const Case cases[] = {
        {"line edit", [](QWidget *p) { return new QLineEdit(QStringLiteral("机密资料"), p); }},
        {"family edit",
         [](QWidget *p) {
             auto *e = new TKzEdit(p);
             e->setText(QStringLiteral("机密资料"));
             return e;
         }},
        {"plain memo", [](QWidget *p) { return new QPlainTextEdit(QStringLiteral("机密资料"), p); }},
        {"rich memo", [](QWidget *p) { return new QTextEdit(QStringLiteral("机密资料"), p); }},
        {"date edit", [](QWidget *p) { return new QDateEdit(QDate(2026, 12, 14), p); }},
        {"editable combo",
         [](QWidget *p) {
             auto *c = new QComboBox(p);
             c->setEditable(true);
             c->setEditText(QStringLiteral("机密资料"));
             return c;
         }},
    };
    for (const bool canCopy : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.editor) + (canCopy ? " CanCopy on" : " CanCopy off"));
            // Copying is restricted only while services are present, so without this line the
            // CanCopy off cases would find nothing locked.
            kzFormHost().servicesPresent = true;
            kzFormHost().canCopy = canCopy;
            auto form = std::make_unique<TRootForm>();
            auto *layout = new QVBoxLayout(form.get());
            QWidget *editor = c.make(form.get());
            layout->addWidget(editor);
            // The editor is already a child of the form at this point, so the copy restriction can
            // reach it.
            form->AfterConstruction();
            form->show();
            QApplication::setActiveWindow(form.get());
            editor->setFocus();

            // In an editable combo box the inner line edit takes the keys and the menu request.
            // The guard check further down still asks about the combo box itself.
            QWidget *target = editor;
            if (auto *combo = qobject_cast<QComboBox *>(editor))
                target = combo->lineEdit();
            // A known text goes in first, so that a blocked copy shows as an unchanged clipboard.
            QApplication::clipboard()->setText(QStringLiteral("之前的内容"));
            // Without a selection Ctrl+C would copy nothing, and the permitted cases would look
            // blocked.
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
            const QString copied = QApplication::clipboard()->text();
            // The permitted case asks only for a change, because the copied text differs between
            // editors: the date edit gives a formatted date.
            if (canCopy)
                EXPECT_NE(copied, QStringLiteral("之前的内容"));
            else
                EXPECT_EQ(copied, QStringLiteral("之前的内容"));
            EXPECT_EQ(KzCopyGuard::isInstalled(editor), !canCopy);

            // Memos are scroll areas and receive mouse and menu events on their viewport, so the
            // request is sent there.
            QWidget *menuTarget = target;
            if (auto *area = qobject_cast<QAbstractScrollArea *>(editor))
                menuTarget = area->viewport();
            EXPECT_EQ(contextMenuOpens(menuTarget), canCopy);
        }
    }
}

TEST_F(FormHostFixture, CopyRestrictionSparesTreeViewsAndReachesGridsAndHtmlFrames)
{
    struct Case
    {
        const char *what;
        bool servicesPresent;
        bool canCopy;
        bool restricted;
    };
    // The third case is the telling one: copying is off, but with no services present nothing is
    // restricted.
    const Case cases[] = {
        {"CanCopy off", true, false, true},
        {"CanCopy on", true, true, false},
        {"before login (no services)", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kzFormHost().servicesPresent = c.servicesPresent;
        kzFormHost().canCopy = c.canCopy;
        auto form = std::make_unique<TRootForm>();
        auto *tree = new TKzTreeView(form.get());
        // With this policy the tree emits a signal and opens no menu of its own, so a request that
        // got through can be counted without a popup.
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        int treeMenus = 0;
        QObject::connect(tree, &QWidget::customContextMenuRequested, [&] { ++treeMenus; });
        auto *grid = new FakeGridView(form.get());
        auto *html = new HtmlFrameStandIn(form.get());
        form->AfterConstruction();

        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(3, 3));
        QApplication::sendEvent(tree->viewport(), &menuEvent);
        // One request arrives in all three cases, the restricted one included, so trees keep their
        // context menus.
        EXPECT_EQ(treeMenus, 1);
        // A restricted form tells the grid exactly once; otherwise the grid is not called at all.
        EXPECT_EQ(grid->copyRestricted, c.restricted ? 1 : 0);
        EXPECT_EQ(html->FIsCanCopy, !c.restricted);
    }
}

TEST_F(FormHostFixture, MoneyFormatsSkipPercentagesAndCustomerPoints)
{
    kzFormHost().currentEditFormat = [] { return QStringLiteral(",0.0000;,-0.0000"); };
    kzFormHost().currentDisplayFormat = [] { return QStringLiteral("￥,0.0000;￥,-0.0000"); };
    struct Case
    {
        const char *field;
        const char *designFormat;
        int expectedDecimals;
        const char *expectedDisplay;
    };
    // The two Discount rows differ only in the design format. 0.0000% is kept together with the
    // edit's 2 decimals, whereas 0.00% is replaced by the money format with 4, so a percent sign
    // alone is not enough. The customer points field is matched by name without regard to case.
    const Case cases[] = {
        {"Sale_Money", "", 4, "￥,0.0000;￥,-0.0000"},
        {"Cust_Integral", ",0", 2, ",0"},
        {"cust_integral", ",0", 2, ",0"},
        {"Discount", "0.0000%", 2, "0.0000%"},
        {"Discount", "0.00%", 4, "￥,0.0000;￥,-0.0000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.designFormat);
        auto form = std::make_unique<TRootForm>();
        auto *edit = new TKzDBCurrencyEdit(form.get());
        // There is no data source behind the edit; the field name alone is enough for the
        // exception to be decided.
        edit->setDataBinding(nullptr, QString::fromUtf8(c.field));
        edit->DisplayFormat = QString::fromUtf8(c.designFormat);
        // A marker text that no format setting produces, so an edit format left alone can be told
        // from a replaced one.
        edit->EditFormat = QStringLiteral("design");
        auto *grid = new FakeGridView(form.get());
        form->AfterConstruction();
        EXPECT_EQ(edit->DecimalPlaces, c.expectedDecimals);
        EXPECT_EQ(edit->DisplayFormat, QString::fromUtf8(c.expectedDisplay));
        EXPECT_EQ(edit->EditFormat,
                  c.expectedDecimals == 4 ? QStringLiteral(",0.0000;,-0.0000") : QStringLiteral("design"));
        // Grids get the same formats and apply the same exceptions per column.
        EXPECT_EQ(grid->decimals, 4);
        EXPECT_EQ(grid->displayFormat, QStringLiteral("￥,0.0000;￥,-0.0000"));
    }
    // The percentage format is kept whatever the field is called. In the next check the field name
    // only begins like the exempt one, which does not count as a match.
    EXPECT_TRUE(kzKeepsDesignMoneyFormat(QStringLiteral("0.0000%"), QStringLiteral("X")));
    EXPECT_FALSE(kzKeepsDesignMoneyFormat(QStringLiteral("0.0000"), QStringLiteral("Cust_Integral2")));
}

TEST_F(FormHostFixture, BatchUpdateRepaintsEachControlOnceAndEndupdateAloneDoesNothing)
{
    auto form = std::make_unique<TRootForm>();
    auto *layout = new QVBoxLayout(form.get());
    auto *list = new QListWidget(form.get());
    auto *tree = new TKzTreeView(form.get());
    auto *check = new TKzCheckBox(QStringLiteral("显示已停用的客户"), form.get());
    auto *bar = new QToolBar(form.get());
    auto *nav = new KzNavBar(form.get());
    nav->addGroup(QStringLiteral("NavBarGroup1"), QStringLiteral("客户"));
    auto *grid = new FakeGridView(form.get());
    for (QWidget *w : std::initializer_list<QWidget *>{nav, list, tree, check, grid, bar})
        layout->addWidget(w);
    form->AfterConstruction();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The first paints after showing must be over before the counters are attached, or they would
    // be counted as repaints during the batch.
    QTest::qWait(20);

    struct Watched
    {
        const char *name;
        QWidget *painted;
    };
    // List and tree views draw their items on the viewport, so the viewport is watched there; the
    // other controls paint on themselves.
    const Watched watched[] = {{"list view", list->viewport()},
                               {"tree view", tree->viewport()},
                               {"check box", check},
                               {"tool bar", bar},
                               {"navigation bar", nav}};
    auto change = [&](int i) {
        list->addItem(QStringLiteral("客户%1").arg(i));
        new QTreeWidgetItem(tree, {QStringLiteral("分组%1").arg(i)});
        check->setText(QStringLiteral("显示已停用的客户 %1").arg(i));
        bar->addAction(QStringLiteral("按钮%1").arg(i));
        nav->setGroupCaption(0, QStringLiteral("客户 %1").arg(i));
    };

    // Declared after the form and so destroyed first. Each counter then leaves its parent widget
    // before that widget is deleted; the other way round it would be deleted twice.
    std::vector<std::unique_ptr<PaintCounter>> counters;
    for (const Watched &w : watched)
        counters.push_back(std::make_unique<PaintCounter>(w.painted));

    form->Beginupdate();
    EXPECT_TRUE(form->IsUpdateing);
    for (int i = 0; i < 10; ++i) {
        change(i);
        // Gives a pending repaint the chance to arrive after each change. Without it the zero
        // counts below would prove nothing, since no paint could have been delivered yet.
        QCoreApplication::processEvents();
    }
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i]->count, 0) << watched[i].name;
    form->Endupdate();
    EXPECT_FALSE(form->IsUpdateing);
    // One repaint pass: everything arrives in the next turn of the event
    // loop (a bar may also paint behind a child there), nothing after it.
    QCoreApplication::processEvents();
    std::vector<int> firstPass;
    for (size_t i = 0; i < counters.size(); ++i) {
        EXPECT_GE(counters[i]->count, 1) << watched[i].name;
        // The number of paints in the first pass may vary by control, so it is remembered and the
        // later check only asks that it did not grow.
        firstPass.push_back(counters[i]->count);
    }
    QTest::qWait(30);
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i]->count, firstPass[i]) << watched[i].name;
    // Ten rounds of changes still cost the grid a single begin and a single end.
    EXPECT_EQ(grid->begins, 1);
    EXPECT_EQ(grid->ends, 1);

    // Endupdate without Beginupdate: nothing, not even a widget that its
    // owner holds without updates.
    check->setUpdatesEnabled(false);
    // The update flag is already off here, so this call must neither reach the grid a second time
    // nor turn the check box's updates back on.
    form->Endupdate();
    EXPECT_EQ(grid->ends, 1);
    EXPECT_FALSE(check->updatesEnabled());
    check->setUpdatesEnabled(true);
}

TEST_F(FormHostFixture, FontLookAndFeelAndHelpers)
{
    // The host supplies its settings through functions, so a form gets the value current at the
    // time it asks.
    kzFormHost().sysFontSize = [] { return 10; };
    struct Case
    {
        int kind;
        bool native;
    };
    for (const Case &c :
         {Case{lfFlat, false}, Case{lfStandard, true}, Case{lfUltraFlat, false}, Case{lfOffice11, false}}) {
        SCOPED_TRACE(c.kind);
        kzFormHost().lookAndFeelKind = [&c] { return c.kind; };
        auto form = std::unique_ptr<TSetForm>(CreateForm<TSetForm>());
        form->setWindowTitle(QStringLiteral("系统选项"));
        auto *layout = new QGridLayout(form.get());
        layout->addWidget(new TKzLabel(QStringLiteral("货币小数位数："), form.get()), 0, 0);
        auto *decimals = new TKzEdit(form.get());
        decimals->setText(QStringLiteral("2"));
        layout->addWidget(decimals, 0, 1);
        layout->addWidget(new TKzCheckBox(QStringLiteral("允许复制资料到外部"), form.get()), 1, 1);
        auto *tree = new TKzTreeView(form.get());
        new QTreeWidgetItem(tree, {QStringLiteral("全部客户")});
        layout->addWidget(tree, 2, 0, 1, 2);
        layout->addWidget(new TKzButton(QStringLiteral("确定(&O)"), form.get()), 3, 1, Qt::AlignRight);
        form->resize(300, 220);
        form->show();
        // The kind is part of the picture's name, so the four variants do not overwrite each
        // other.
        kzGrabWidget(form.get(), QStringLiteral("TSetForm_LookAndFeel%1").arg(c.kind));
        form->hide();
        EXPECT_EQ(form->font().pointSize(), 10);
        EXPECT_TRUE(form->font().families().contains(QStringLiteral("Noto Sans CJK SC")));
        EXPECT_EQ(kzLookAndFeelOf(form.get()), c.kind);
        // Only the standard look leaves the form on the application's style; the other three give
        // it a style of its own.
        EXPECT_EQ(form->style() == QApplication::style(), c.native);
    }
    auto form = std::unique_ptr<TRootForm>(CreateForm<TRootForm>());
    QFont other(QStringLiteral("Serif"), 20);
    // SetFont changes the font object passed in: size 20 becomes the system's 10, and the family
    // list becomes the form's.
    form->SetFont(other);
    EXPECT_EQ(other.pointSize(), 10);
    EXPECT_EQ(other.families(), form->font().families());

    auto *grid = new FakeGridView(form.get());
    // The flag ends up in SetColumnsReadOnly unchanged, so true locks the columns and false
    // releases them.
    form->SetEnableColumns(grid, true);
    EXPECT_TRUE(grid->readOnly);
    form->SetEnableColumns(grid, false);
    EXPECT_FALSE(grid->readOnly);

    // Stands in for the question box and answers Yes only when both texts match. The Yes below
    // therefore also proves that QueryMessage supplies this caption when given only the question.
    KzClientMessages::setQuestionHook([](const QString &text, const QString &caption) {
        return text == QStringLiteral("确定吗?") && caption == QStringLiteral("询问") ? KzClientMessages::Yes
                                                                                      : KzClientMessages::No;
    });
    EXPECT_EQ(form->QueryMessage(QStringLiteral("确定吗?")), KzClientMessages::Yes);
    // The fixture restores the form host only, so the hook has to be removed here or later tests
    // would get its answers.
    KzClientMessages::setQuestionHook({});

    // Without the data-access module the log entry fails with its message.
    try {
        form->SetSystemLogByOpen(QStringLiteral("InsertLog_Customer"));
        // Reached only when the call returns normally. An exception of another type is not caught
        // below and fails the test as well.
        ADD_FAILURE() << "wrote a log entry without data access";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据访问模块尚未创建！"));
    }
}

// The worktable window over a real database with a stand-in main window:
// which kinds it shows by the commands the user may see, the counts in
// the nodes' texts, a refresh that keeps the tree, and what a double click
// asks of the window the command opened.
#include <QApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "WorktableFixture.h"
#include "client/faces/IKzWorktableTarget.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/office/Worktable.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

namespace M = KzMainWindowServices;

// A module window as the worktable sees it: it records what it was asked.
class FakeTarget : public QWidget, public IKzWorktableTarget
{
public:
    QStringList calls;
    void GetWorktableData(bool IsSystem, bool IsReview) override
    {
        calls << QStringLiteral("GetWorktableData(%1,%2)").arg(IsSystem).arg(IsReview);
    }
    void GetWorktableDataByEstimate(const QString &AUserName) override
    {
        calls << QStringLiteral("ByEstimate(%1)").arg(AUserName);
    }
    void GetWorktableCustomers(const QString &DateField, bool IsSystem) override
    {
        calls << QStringLiteral("Customers(%1,%2)").arg(DateField).arg(IsSystem);
    }
};

class WorktableWindow : public WorktableFixture
{
protected:
    void SetUp() override
    {
        WorktableFixture::SetUp();
        if (!ready)
            return;
        M::setCommandShown([this](int tag) { return shown.contains(tag) || shown.contains(-1); });
        M::setCommandClick([this](int tag) {
            clicked << tag;
            if (refused.contains(tag))
                return;
            const QString form = formOf.value(tag);
            if (!form.isEmpty() && !windows.contains(form)) {
                auto *w = new FakeTarget;
                w->setObjectName(form.mid(1));
                windows.insert(form, w);
            }
        });
        M::setOpenWindow([this](const QString &className) -> QWidget * { return windows.value(className); });
        for (int kind = 1; kind <= TWorktableForm::KindCount; ++kind)
            formOf.insert(TWorktableForm::commandOf(kind), TWorktableForm::windowOf(kind));
    }
    void TearDown() override
    {
        window.reset();
        qDeleteAll(windows);
        M::setCommandShown({});
        M::setCommandClick({});
        M::setOpenWindow({});
    }
    TWorktableForm &open()
    {
        window = std::make_unique<TWorktableForm>();
        window->InitData();
        return *window;
    }
    QStringList texts() const
    {
        QStringList t;
        for (QTreeWidgetItem *n : window->countNodes())
            t << QStringLiteral("%1:%2").arg(TWorktableForm::stateIndexOf(n)).arg(n->text(0));
        return t;
    }

    QList<int> shown; // -1: every command
    QList<int> refused;
    QList<int> clicked;
    QHash<int, QString> formOf;
    QHash<QString, FakeTarget *> windows;
    std::unique_ptr<TWorktableForm> window;
};

INSTANTIATE_TEST_SUITE_P(Roads, WorktableWindow, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// No command shown: the two roots alone. The quote command alone: its
// four nodes with their counts; granting more later brings back nothing,
// and a refresh updates the texts on the same nodes.
TEST_P(WorktableWindow, KindsFollowTheCommandsTheUserSees)
{
    TWorktableForm &w = open();
    ASSERT_EQ(w.KzTreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(w.KzTreeView1->topLevelItem(0)->text(0), QStringLiteral("我的信息概要"));
    EXPECT_EQ(w.KzTreeView1->topLevelItem(1)->text(0), QStringLiteral("系统信息概要"));
    EXPECT_TRUE(w.countNodes().isEmpty());

    shown = {M::QuoteWindowCommand};
    open();
    EXPECT_EQ(texts(),
              (QStringList{QStringLiteral("4:今天新增报价(0)条记录"), QStringLiteral("13:待审核报价单(0)条记录"),
                           QStringLiteral("34:今天新增报价(0)条记录"), QStringLiteral("43:待审核报价单(0)条记录")}));

    QTreeWidgetItem *node = window->nodeOf(4);
    kzInsertRow(db(), QStringLiteral("Quote"),
                {{QStringLiteral("Quote_ID"), newId()},
                 {QStringLiteral("Quote_UserName"), scopeName},
                 {QStringLiteral("Quote_Date"), QDateTime(today, QTime(8, 0))}});
    shown = {-1};
    window->RefreshData();
    EXPECT_EQ(window->nodeOf(4), node);
    EXPECT_EQ(texts(),
              (QStringList{QStringLiteral("4:今天新增报价(0)条记录"), QStringLiteral("13:待审核报价单(0)条记录"),
                           QStringLiteral("34:今天新增报价(1)条记录"), QStringLiteral("43:待审核报价单(1)条记录")}));

    window->resize(1280, 800);
    const QImage picture = kzGrabWidget(window.get(), QStringLiteral("worktable-window.png"));
    EXPECT_FALSE(kzPictureIsBlank(picture));
}

// A double click clicks the kind's command, then narrows the window that
// command opened; a root, a refused command or a window without the
// entry points do nothing more.
TEST_P(WorktableWindow, ADoubleClickNarrowsTheOpenedWindow)
{
    shown = {-1};
    open();
    const struct
    {
        int index;
        const char *form;
        QString call;
    } cases[] = {
        {1, "TCustomerManagerForm", QStringLiteral("Customers(Cust_RegTime,0)")},
        {33, "TCustomerManagerForm", QStringLiteral("Customers(Cust_LastTime,1)")},
        {4, "TQuoteManagerForm", QStringLiteral("GetWorktableData(0,0)")},
        {36, "TStockManagerForm", QStringLiteral("GetWorktableData(1,0)")},
        {8, "TStockbackManagerform", QStringLiteral("GetWorktableData(0,0)")},
        {11, "TServiceManagerForm", QStringLiteral("GetWorktableData(0,0)")},
        {46, "TSalesManagerForm", QStringLiteral("GetWorktableData(1,1)")},
        {20, "TWorkPlanForm", QStringLiteral("GetWorktableData(0,1)")},
        {21, "TServiceManagerForm", QStringLiteral("ByEstimate(admin)")},
        {51, "TServiceManagerForm", QStringLiteral("ByEstimate()")},
        {52, "TWorkPlanForm", QStringLiteral("ByEstimate()")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        for (FakeTarget *t : windows)
            t->calls.clear();
        window->OpenNode(window->nodeOf(c.index));
        ASSERT_TRUE(windows.contains(QLatin1String(c.form)));
        EXPECT_EQ(windows.value(QLatin1String(c.form))->calls, QStringList{c.call});
    }

    clicked.clear();
    window->OpenNode(window->KzTreeView1->topLevelItem(0));
    window->OpenNode(nullptr);
    EXPECT_TRUE(clicked.isEmpty());

    // The contracts' command refused: clicked, nothing narrowed.
    refused = {M::ContractWindowCommand};
    window->OpenNode(window->nodeOf(10));
    EXPECT_EQ(clicked, QList<int>{M::ContractWindowCommand});
    EXPECT_FALSE(windows.contains(QStringLiteral("TContractManagerForm")));
}

// The customer window's tree on a local SQLite file and on the throwaway
// PostgreSQL: its shape from the group rows, loading on first expansion,
// which customers a node loads, selecting a node twice, a failed load, and
// the popup menu.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "ClientTestSupport.h"
#include "CustomerClientTest.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSearchTemplate.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerTree.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzTextCollation.h"
#include "common/schema/KzSchema.h"
#include "common/util/KzUtils.h"

namespace {

// Counts the list loads: every load after the module's first shows the hint.
class CountingTreeCustomerDM : public TCustomerManagerDMForm
{
public:
    int loads = 0;

protected:
    // Returns an empty object without calling the base, so the load goes on as usual while no hint
    // appears during the tests. The caller owns the object.
    std::unique_ptr<QObject> ShowSearchHint() override
    {
        ++loads;
        return std::make_unique<QObject>();
    }
};

// SetUp gives the first of these users a query right row and the second none, which makes one a
// colleague inside the data scope and the other a stranger outside it.
const QString kScopeUser = QStringLiteral("U-SCOPE");
const QString kStranger = QStringLiteral("U-STRANGER");

QString templateText(const QList<KzSearchTemplateBlock> &blocks)
{
    return kzSearchTemplateText(blocks);
}

// SetUp logs in and writes the rows but does not build the tree. Each test calls open() itself, so
// it can first change rows, options or access settings that the tree reads while it is built.
class CustomerTreeTest : public CustomerClientTest
{
protected:
    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;

        const QString me = QString(kzSystemUserId);
        exec(QStringLiteral("insert into Users (User_ID, User_Name) values ('U-SCOPE', '李四')"));
        exec(QStringLiteral("insert into Users (User_ID, User_Name) values ('U-STRANGER', '赵六')"));
        // This row is what sets the colleague apart from the stranger: the system lists show
        // C-SCOPE because of it, and C-STRANGER, whose owner has no such row, must never be
        // listed.
        exec(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) "
                            "values ('Q1', %1, %2)")
                 .arg(p(1), p(2)),
             {kScopeUser, QString(kzSystemGroupId)});
        // Due today at 15:00, due tomorrow, a colleague's in the data scope
        // due on Monday, and a stranger's due today.
        customer(QStringLiteral("C-DUE"), me, QStringLiteral("今天联系"), QDateTime(QDate(2024, 3, 31), QTime(15, 0)),
                 QStringLiteral("重点客户"));
        // 31 March 2024 is a Sunday, so a contact on the next morning falls in the next week and
        // also in the next month. It must stay out of the week and month lists, while C-DUE at
        // 15:00 on the last day is still in them.
        customer(QStringLiteral("C-LATER"), me, QStringLiteral("abc 公司"), QDateTime(QDate(2024, 4, 1), QTime(9, 0)),
                 QStringLiteral("普通客户"));
        // Midnight on Monday is the first moment of the week, so this row tests the lower bound of
        // the week lists.
        customer(QStringLiteral("C-SCOPE"), kScopeUser, QStringLiteral("同事的"),
                 QDateTime(QDate(2024, 3, 25), QTime(0, 0)), QStringLiteral("重点客户"));
        customer(QStringLiteral("C-STRANGER"), kStranger, QStringLiteral("abc 别人的"),
                 QDateTime(QDate(2024, 3, 31), QTime(9, 0)), QStringLiteral("重点客户"));
        // Stored in the reverse of their pinyin order, so a test that expects the sorted order
        // cannot pass on insertion order. No customer has the middle type, yet it still gets a
        // node, since the nodes come from Lookup.
        for (const char *type : {"重点客户", "一般客户", "普通客户"})
            lookup(QStringLiteral("Cust_Type"), QString::fromUtf8(type));

        // C-STRANGER's name contains abc as well, so this template finds C-LATER alone only if the
        // data scope is applied on top of the condition.
        searchTemplate(QStringLiteral("名称含abc"), templateText({{"4", "Cust_Name", "abc", "1"}}));
        searchTemplate(QStringLiteral("本周要联系"), templateText({{"1", "Cust_NextTime", "DateCustom,7", "2"}}));
        // A field that is no plain identifier: the template does not convert.
        searchTemplate(QStringLiteral("坏模板"), templateText({{"0", "Cust_Name or 1=1", "x", "1"}}));
        // A plain identifier the database does not know: the query fails.
        searchTemplate(QStringLiteral("无此列"), templateText({{"0", "NoSuchColumn", "x", "1"}}));
        // Someone else's templates are not the user's.
        exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) "
                            "values (%1, 'SearchTemplate', %2, '别人的模板', '')")
                 .arg(p(1), p(2)),
             {NewGUIDText(), kStranger});
    }
    // Released from the user to the used: the tree was built on the view and the data module, so
    // it goes before both, and the login objects go last.
    void TearDown() override
    {
        tree.reset();
        view.reset();
        dm.reset();
        client.reset();
        access.reset();
    }

    TestMainDb &db() { return *folder.db; }
    QString p(int n) { return db().p(n); }
    void exec(const QString &sql, const QVariantList &binds = {}) { db().exec(sql, binds); }
    void customer(const QString &id, const QString &owner, const QString &name, const QDateTime &next,
                  const QString &type)
    {
        exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name, Cust_NextTime, Cust_Type) "
                            "values (%1, %2, %3, %4, %5)")
                 .arg(p(1), p(2), p(3), p(4), p(5)),
             {id, owner, name, next, type});
    }
    void lookup(const QString &fieldName, const QString &value)
    {
        exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values (%1, %2, %3)")
                 .arg(p(1), p(2), p(3)),
             {NewGUIDText(), fieldName, value});
    }
    void searchTemplate(const QString &name, const QString &text)
    {
        exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) "
                            "values (%1, 'SearchTemplate', %2, %3, %4)")
                 .arg(p(1), p(2), p(3), p(4)),
             {NewGUIDText(), QString(kzSystemUserId), name, text});
    }
    // Replaces all stored lines of one branch. It is a plain update, so it changes nothing unless
    // a data module has already written the default rows.
    void setGroupEntry(const QString &branch, const QString &entry)
    {
        exec(QStringLiteral("update Lookup set Entry=%1 where FieldName='Customer_GroupInfo' and FieldValue=%2")
                 .arg(p(1), p(2)),
             {entry, branch});
    }

    // The data module (which writes the default group rows) and the tree
    // over a view, built as the window builds it.
    void open()
    {
        // The data module comes first because the tree's constructor takes it. A test that opens a
        // second time must reset the tree and then the module beforehand, or this assignment would
        // destroy a module the old tree still refers to.
        dm = std::make_unique<CountingTreeCustomerDM>();
        view = std::make_unique<TKzTreeView>();
        view->resize(187, 560);
        tree = std::make_unique<TCustomerTree>(*dm, view.get());
        tree->CreateTree();
    }

    // The top-level branch of a kind.
    TCustomerTreeNode *branch(TTreeNodeType type) const
    {
        QTreeWidgetItem *root = view->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i) {
            // The data of a node points back to the node in its full type, which saves a cast
            // here. The result is null when there is no root or no branch of that kind.
            const TCustomerTypeInfo *data = kzCustomerNodeData(root->child(i));
            if (data && data->TreeNodeType == type)
                return data->TreeNode;
        }
        return nullptr;
    }
    // The child of `parent` captioned `caption`.
    static QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &caption)
    {
        // A null parent skips the loop and gives null, so lookups can be chained and a missing
        // node surfaces in the caller. With equal captions the first child wins.
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == caption)
                return parent->child(i);
        return nullptr;
    }
    static QStringList captions(const QTreeWidgetItem *node)
    {
        QStringList out;
        for (int i = 0; node && i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }
    // The value node of a group field, expanding the field's node as a user would.
    QTreeWidgetItem *groupValue(const QString &field, const QString &value)
    {
        TCustomerTreeNode *group = tree->FindNodeByTypeName(field);
        if (!group)
            return nullptr;
        // The first expansion swaps the placeholder for the value nodes. On a node that is already
        // open this does nothing, so repeated calls return the same child until the branch is
        // refilled.
        group->setExpanded(true);
        return child(group, value);
    }
    QTreeWidgetItem *templateNode(const QString &name)
    {
        TCustomerTreeNode *custom = branch(tntCustomQuery);
        // The templates are loaded by this expansion; before it the branch holds just the
        // placeholder and no name would be found.
        custom->setExpanded(true);
        return child(custom, name);
    }
    // A click on the node, as the view reports it.
    void click(QTreeWidgetItem *node)
    {
        // A fatal assertion in a helper leaves the helper, not the test, so the caller goes on
        // with its next check after a missing node.
        ASSERT_NE(node, nullptr);
        view->setCurrentItem(node);
        // Sent by hand because making the current item current again reports no change in Qt,
        // while a second click on the same node still has to reach the tree.
        Q_EMIT view->SelectItem(node);
    }
    QStringList listed()
    {
        QStringList out;
        // Reads the data set that the grid shows, not the database, and leaves its cursor at the
        // end. A test that needs a certain row afterwards must locate it again.
        KzDataSet &ds = dm->CustomerDataSet;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("Cust_ID")).AsString();
        out.sort();
        return out;
    }

    std::unique_ptr<CountingTreeCustomerDM> dm;
    std::unique_ptr<TKzTreeView> view;
    std::unique_ptr<TCustomerTree> tree;
};

TEST_P(CustomerTreeTest, BuildsTheFourBranchesFromTheDefaultRowsOnce)
{
    open();
    ASSERT_EQ(view->topLevelItemCount(), 1);
    TCustomerTreeNode *root = dynamic_cast<TCustomerTreeNode *>(view->topLevelItem(0));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("客户列表"));
    EXPECT_EQ(captions(root),
              (QStringList{QStringLiteral("我的分组"), QStringLiteral("我的查询"), QStringLiteral("系统查询"),
                           QStringLiteral("自定义查询")}));

    // Kind, flag and images of each level (image list: 0 root, 1/2 branch, 3/4 leaf).
    const struct
    {
        QTreeWidgetItem *node;
        TTreeNodeType type;
        // Compared with the loaded flag in the node's data, not with what the view shows open. End
        // points count as loaded although they have no children; field groups and the custom
        // branch start unloaded, with a child count of 1 for the placeholder.
        bool expanded;
        int image, selected;
        int children;
    } shape[] = {
        {root, tntRoot, true, 0, 0, 4},
        {branch(tntMyGroup), tntMyGroup, true, 1, 2, 17},
        {branch(tntMyGroup)->child(0), tntTypePoint, false, 1, 2, 1},
        {branch(tntMyQuery), tntMyQuery, true, 1, 2, 13},
        {branch(tntMyQuery)->child(0), tntEndPoint, true, 3, 4, 0},
        {branch(tntSystemQuery), tntSystemQuery, true, 1, 2, 13},
        {branch(tntCustomQuery), tntCustomQuery, false, 1, 2, 1},
    };
    for (const auto &s : shape) {
        SCOPED_TRACE(s.node->text(0).toStdString());
        auto *node = dynamic_cast<TCustomerTreeNode *>(s.node);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Data()->TreeNodeType, s.type);
        // The back pointer must name this very node, since branch() returns it in place of the
        // item it found.
        EXPECT_EQ(node->Data()->TreeNode, node);
        EXPECT_EQ(node->Data()->CustomerType_Expanded, s.expanded);
        EXPECT_EQ(node->ImageIndex(), s.image);
        EXPECT_EQ(node->SelectedIndex(), s.selected);
        EXPECT_FALSE(node->icon(0).isNull());
        EXPECT_EQ(node->childCount(), s.children);
    }

    // Groups and queries in their stored order; unloaded ones hold the placeholder.
    const TCustomerTypeInfo *department = kzCustomerNodeData(branch(tntMyGroup)->child(0));
    EXPECT_EQ(department->CustomerType_TypeName, QStringLiteral("Department"));
    // A group node names just its field. The value nodes below it repeat the field and fill this
    // member with their value, so an empty name marks the group itself.
    EXPECT_TRUE(department->CustomerType_Name.isEmpty());
    EXPECT_EQ(kzCustomerNodeData(branch(tntMyGroup)->child(16))->CustomerType_TypeName, QStringLiteral("Cust_Select6"));
    for (QTreeWidgetItem *holder :
         {branch(tntMyGroup)->child(0), static_cast<QTreeWidgetItem *>(branch(tntCustomQuery))}) {
        ASSERT_EQ(holder->childCount(), 1);
        EXPECT_EQ(holder->child(0)->text(0), QStringLiteral("a"));
        // Having no data is what tells the placeholder from a real node that happens to be
        // captioned the same.
        EXPECT_EQ(kzCustomerNodeData(holder->child(0)), nullptr);
    }
    EXPECT_EQ(captions(branch(tntMyQuery)).first(), QStringLiteral("全部客户"));
    EXPECT_EQ(kzCustomerNodeData(branch(tntSystemQuery)->child(12))->CustomerType_TypeName,
              QStringLiteral("CustomerManagerForm_SystemYearWithoutContact"));

    // Today's contacts show as chosen, without a load and without FNode.
    QTreeWidgetItem *dayContact = child(branch(tntMyQuery), QStringLiteral("今天需联系的客户"));
    EXPECT_EQ(view->currentItem(), dayContact);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(branch(tntMyQuery)->isExpanded());
    EXPECT_EQ(tree->FNode(), nullptr);
    EXPECT_EQ(dm->loads, 0);
    // The rows are there although the counter is 0, because the module loaded this list itself
    // when it was created. It holds the user's own contacts of today, so C-STRANGER, due on the
    // same day, is missing.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("C-DUE")});

    // Rebuilding and a second start neither double the lines nor the rows.
    tree->CreateTree();
    // The view may stay, as open() replaces it, but the tree has to go before the module it refers
    // to.
    tree.reset();
    dm.reset();
    open();
    EXPECT_EQ(branch(tntMyGroup)->childCount(), 17);
    EXPECT_EQ(branch(tntMyQuery)->childCount(), 13);
    // Three rows serve four branches, since the nodes of the custom branch come from the
    // SearchTemplate rows.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Lookup where FieldName='Customer_GroupInfo'")), 3);
}

TEST_P(CustomerTreeTest, BranchesFollowTheirStoredLines)
{
    // Field (or preset) and caption of each node of a branch.
    const auto lines = [](const QTreeWidgetItem *branchNode) {
        QStringList out;
        // The data is used without a null check, so this must not be given a branch that still
        // holds its placeholder.
        for (int i = 0; branchNode && i < branchNode->childCount(); ++i)
            out << kzCustomerNodeData(branchNode->child(i))->CustomerType_TypeName + u'/'
                    + branchNode->child(i)->text(0);
        return out;
    };
    const struct
    {
        const char *label;
        const char *branch; // the row changed
        const char *entry;  // nullptr: the row is deleted
        // Traced for the third case: DayReg on the left is a known key and gives the caption,
        // Cust_City on the right gives the field, and the spaces around the equals sign are
        // dropped. The line without one and the blank line give no node. NoSuchKey has no text, so
        // the key itself becomes the caption.
        QStringList myGroup;
        int myQueries;
    } cases[] = {
        {"empty my groups", "MyGroup", "", {}, 13},
        {"missing my queries row", "MyQuery", nullptr, {}, 0},
        {"CR LF lines, one without =, a key without text",
         "MyGroup",
         "CustomerManagerForm_DayReg = Cust_City\r\nno equals sign\r\n\r\nNoSuchKey=Cust_Type\r\n",
         {"Cust_City/今天新登记的客户", "Cust_Type/NoSuchKey"},
         13},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        tree.reset();
        dm.reset();
        // Start again from the default rows.
        exec(QStringLiteral("delete from Lookup where FieldName='Customer_GroupInfo'"));
        // Creating a module and dropping it at once writes the default rows, so that one of them
        // can be changed before open(). The module made there leaves the changed or deleted row as
        // it finds it.
        std::make_unique<CountingTreeCustomerDM>().reset();
        const QString changed = QString::fromLatin1(c.branch);
        if (c.entry)
            setGroupEntry(changed, QString::fromUtf8(c.entry));
        else
            exec(QStringLiteral("delete from Lookup where FieldName='Customer_GroupInfo' and FieldValue=%1").arg(p(1)),
                 {changed});
        open();

        // The two branches not under test must keep their full number of nodes, which shows that
        // one bad or missing row does not spoil its neighbours.
        if (changed == QLatin1String("MyGroup"))
            EXPECT_EQ(lines(branch(tntMyGroup)), c.myGroup);
        else
            EXPECT_EQ(branch(tntMyGroup)->childCount(), 17);
        EXPECT_EQ(branch(tntMyQuery)->childCount(), c.myQueries);
        EXPECT_EQ(branch(tntSystemQuery)->childCount(), 13);
        // Without today's contacts under my queries nothing shows chosen.
        EXPECT_EQ(view->currentItem() != nullptr, c.myQueries > 0);
        // An empty branch has no expand button.
        for (QTreeWidgetItem *b :
             {static_cast<QTreeWidgetItem *>(branch(tntMyGroup)), static_cast<QTreeWidgetItem *>(branch(tntMyQuery))}) {
            if (b->childCount() == 0) {
                EXPECT_NE(b->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
            }
        }
    }
}

TEST_P(CustomerTreeTest, HideCustomerListLeavesTheTreeUnchosen)
{
    // Set before open(), because choosing today's contacts and expanding the root are part of
    // building the tree.
    access->setHideCustomerList(true);
    open();
    EXPECT_EQ(view->currentItem(), nullptr);
    EXPECT_FALSE(view->topLevelItem(0)->isExpanded());
}

TEST_P(CustomerTreeTest, BranchesLoadOnFirstExpansionOnly)
{
    open();
    TCustomerTreeNode *type = tree->FindNodeByTypeName(QStringLiteral("Cust_Type"));
    ASSERT_NE(type, nullptr);
    type->setExpanded(true);
    // Sorted by pinyin: pu, yi, zhong.
    EXPECT_EQ(captions(type),
              (QStringList{QStringLiteral("普通客户"), QStringLiteral("一般客户"), QStringLiteral("重点客户")}));
    const TCustomerTypeInfo *value = kzCustomerNodeData(type->child(0));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->TreeNodeType, tntEndPoint);
    EXPECT_EQ(value->CustomerType_TypeName, QStringLiteral("Cust_Type"));
    EXPECT_EQ(value->CustomerType_Name, QStringLiteral("普通客户"));
    EXPECT_TRUE(type->Data()->CustomerType_Expanded);

    // A second expansion keeps the nodes: a value added meanwhile waits for a rebuild.
    QTreeWidgetItem *first = type->child(0);
    lookup(QStringLiteral("Cust_Type"), QStringLiteral("新类型"));
    type->setExpanded(false);
    type->setExpanded(true);
    // Compares the node itself, not its caption: a branch that was cleared and refilled with the
    // same values would pass a test on the texts.
    EXPECT_EQ(type->child(0), first);
    EXPECT_EQ(type->childCount(), 3);

    // Templates: the user's own, sorted; reloaded on demand once opened.
    TCustomerTreeNode *custom = branch(tntCustomQuery);
    tree->InitSelectTemplate();
    EXPECT_EQ(captions(custom), QStringList{QStringLiteral("a")}) << "not opened: nothing to reload";
    custom->setExpanded(true);
    const QStringList templates = captions(custom);
    // The two templates that cannot run are listed as well, since the tree shows saved names and a
    // template's text matters only once its node is selected.
    EXPECT_EQ(templates.size(), 4);
    EXPECT_FALSE(templates.contains(QStringLiteral("别人的模板")));
    EXPECT_FALSE(templates.contains(QStringLiteral("a")));
    QStringList sortedTemplates = templates;
    // The same collation the tree is expected to sort by, which spares the test a written-out
    // order of mixed Chinese names.
    std::sort(sortedTemplates.begin(), sortedTemplates.end(),
              [](const QString &a, const QString &b) { return KzTextCollation::compare(a, b) < 0; });
    EXPECT_EQ(templates, sortedTemplates);

    KzDataSet &saved = dm->SearchTemplateDataSet;
    // Goes in through the module's own data set, with just an ID and a caption. Without any text
    // it still gets a node, because the caption is all the branch needs.
    saved.Append();
    saved.FieldByName(QStringLiteral("Lookup_ID")).setValue(NewGUIDText());
    saved.FieldByName(QStringLiteral("Entry")).setValue(QStringLiteral("阿新模板"));
    saved.Post();
    tree->InitSelectTemplate();
    EXPECT_EQ(captions(custom).size(), 5);
    // The first character is read "a", so the new template comes before the four others, and the
    // count goes from 4 to 5 without a leftover placeholder.
    EXPECT_EQ(captions(custom).first(), QStringLiteral("阿新模板"));

    // A rebuild loads again.
    tree->CreateTree();
    type = tree->FindNodeByTypeName(QStringLiteral("Cust_Type"));
    type->setExpanded(true);
    // The three types from SetUp and the one added above, which the repeated expansion had
    // ignored.
    EXPECT_EQ(type->childCount(), 4);
}

TEST_P(CustomerTreeTest, NodesLoadTheirCustomers)
{
    open();
    const QStringList due = {QStringLiteral("C-DUE")};
    const struct
    {
        const char *label;
        // A function and not a node, because looking one up can expand its branch and so belongs
        // inside the loop. It is called twice for each case, to click the node and to compare it
        // with FNode, which works since an expanded branch keeps its nodes.
        std::function<QTreeWidgetItem *()> node;
        QStringList ids;
    } cases[] = {
        // Own and shared only: neither the colleague's nor the stranger's.
        {"group value", [&] { return groupValue(QStringLiteral("Cust_Type"), QStringLiteral("重点客户")); }, due},
        {"my preset, today's 15:00 inside the month",
         [&] { return tree->FindNodeByTypeName(QStringLiteral("CustomerManagerForm_MonthContact")); }, due},
        {"my whole list",
         [&] { return tree->FindNodeByTypeName(QStringLiteral("CustomerManagerForm_MyQueryAll")); },
         {"C-DUE", "C-LATER"}},
        // The data scope: Monday 00:00 to Sunday 15:00 of this week.
        {"system preset, week to the end of Sunday",
         [&] { return tree->FindNodeByTypeName(QStringLiteral("CustomerManagerForm_SystemWeekContact")); },
         {"C-DUE", "C-SCOPE"}},
        {"system whole list",
         [&] { return tree->FindNodeByTypeName(QStringLiteral("CustomerManagerForm_SystemQueryAll")); },
         {"C-DUE", "C-LATER", "C-SCOPE"}},
        {"template: name contains abc", [&] { return templateNode(QStringLiteral("名称含abc")); }, {"C-LATER"}},
        {"template: next contact this week",
         [&] { return templateNode(QStringLiteral("本周要联系")); },
         {"C-DUE", "C-SCOPE"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        click(c.node());
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
        EXPECT_EQ(listed(), c.ids);
        EXPECT_EQ(tree->FNode(), c.node());
        // A load takes the data set away from the source and must put it back, or the grid would
        // stay empty although the rows have arrived.
        EXPECT_EQ(dm->CustomerDataSource->DataSet(), &dm->CustomerDataSet);
    }
    // The group value set the list's filter, the others cleared it; a
    // selected template names no field any more.
    EXPECT_TRUE(dm->FilterFieldName.isEmpty());
    EXPECT_EQ(kzCustomerNodeData(templateNode(QStringLiteral("本周要联系")))->CustomerType_TypeName,
              QStringLiteral("Expanded"));
    click(groupValue(QStringLiteral("Cust_Type"), QStringLiteral("普通客户")));
    EXPECT_EQ(dm->FilterFieldName, QStringLiteral("Cust_Type"));
    EXPECT_EQ(dm->FilterFieldValue, QStringLiteral("普通客户"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("C-LATER")});

    // A template deleted since the tree was loaded: the whole data scope.
    QTreeWidgetItem *gone = templateNode(QStringLiteral("名称含abc"));
    // A fatal check, because Delete removes the current row, whichever it is, and a failed search
    // would cost another template.
    ASSERT_TRUE(dm->SearchTemplateDataSet.Locate(QStringLiteral("Entry"), QStringLiteral("名称含abc")));
    dm->SearchTemplateDataSet.Delete();
    click(gone);
    // With the template gone its condition falls away but the data scope stays, so C-LATER is
    // joined by the two others and the stranger's customer is still left out.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("C-DUE"), QStringLiteral("C-LATER"), QStringLiteral("C-SCOPE")}));
}

TEST_P(CustomerTreeTest, LinkedProvinceListFiltersByItsText)
{
    // The two lists hold different provinces, so the caption of the value node tells which of them
    // was read.
    lookup(QStringLiteral("Cust_Province"), QStringLiteral("江苏"));
    lookup(QStringLiteral("Cust_Province_1"), QStringLiteral("浙江"));
    // The stranger's customer gets the same province, so the expected single row also proves that
    // the filter is combined with the ownership condition.
    exec(QStringLiteral("update Customers set Cust_Province=%1 where Cust_ID in ('C-DUE', 'C-STRANGER')").arg(p(1)),
         {QStringLiteral("浙江")});
    // With this option on, the province values come from the second list. It is set before open()
    // so that the tree works with it from the start.
    client->SystemOptions()->Country_City_Touch = true;
    open();
    TCustomerTreeNode *province = tree->FindNodeByTypeName(QStringLiteral("Cust_Province"));
    ASSERT_NE(province, nullptr);
    province->setExpanded(true);
    EXPECT_EQ(captions(province), QStringList{QStringLiteral("浙江")});
    click(province->child(0));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("C-DUE")});
    // The values come from Cust_Province_1, but the filter has to name the column of Customers
    // that holds the province.
    EXPECT_EQ(dm->FilterFieldName, QStringLiteral("Cust_Province"));
}

TEST_P(CustomerTreeTest, SelectingTheSameNodeAgainLoadsNothing)
{
    open();
    QTreeWidgetItem *value = groupValue(QStringLiteral("Cust_Type"), QStringLiteral("重点客户"));
    QTreeWidgetItem *preset = tree->FindNodeByTypeName(QStringLiteral("CustomerManagerForm_MyQueryAll"));
    // The node shown as chosen at opening loads on its first click.
    QTreeWidgetItem *opening = view->currentItem();

    // The counts are running totals. The opening node loads once and its repeat adds nothing, the
    // value makes 2 and the preset 3. The value then loads again for 4, because the tree skips
    // just the node whose list is showing, not every node loaded earlier.
    const struct
    {
        QTreeWidgetItem *node;
        int loads; // after the click
    } clicks[] = {
        {opening, 1}, {opening, 1}, {value, 2}, {value, 2}, {preset, 3}, {value, 4}, {value, 4},
    };
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.node->text(0).toStdString());
        click(c.node);
        EXPECT_EQ(dm->loads, c.loads);
    }
    EXPECT_EQ(listed(), QStringList{QStringLiteral("C-DUE")});

    // After a rebuild the same group value loads again.
    tree->CreateTree();
    // With no node remembered after the rebuild, the next click cannot count as a repeat, and the
    // total goes from 4 to 5.
    EXPECT_EQ(tree->FNode(), nullptr);
    click(groupValue(QStringLiteral("Cust_Type"), QStringLiteral("重点客户")));
    EXPECT_EQ(dm->loads, 5);
    // Value nodes refilled after a lookup edit are new nodes; the list
    // already shows the group, so choosing it again loads nothing.
    dm->FillTreeNodeByFieldName(QStringLiteral("Cust_Type"));
    EXPECT_EQ(tree->FNode(), nullptr);
    QTreeWidgetItem *refilled = groupValue(QStringLiteral("Cust_Type"), QStringLiteral("重点客户"));
    click(refilled);
    EXPECT_EQ(dm->loads, 5);
    // The click loads nothing but still has to move FNode to the new node, as the one it named
    // before the refill is gone from the tree.
    EXPECT_EQ(tree->FNode(), refilled);
}

TEST_P(CustomerTreeTest, AFailedLoadReattachesTheGridAndCanBeRetried)
{
    open();
    QTreeWidgetItem *value = groupValue(QStringLiteral("Cust_Type"), QStringLiteral("重点客户"));
    // A good list comes first, so that each failure below has rows, a chosen node and a filter
    // that it could wrongly disturb.
    click(value);
    ASSERT_EQ(listed(), QStringList{QStringLiteral("C-DUE")});

    const struct
    {
        const char *label;
        const char *templateName;
        bool conversion; // the template's own message, or the database's
    } cases[] = {
        {"template that does not convert", "坏模板", true},
        {"query the database refuses", "无此列", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        messages.errors.clear();
        QTreeWidgetItem *bad = templateNode(QString::fromUtf8(c.templateName));
        QSignalSpy replaced(dm->CustomerDataSource, &KzDataSource::dataSetReplaced);
        click(bad);
        ASSERT_EQ(messages.errors.size(), 1);
        // The template's own message names the condition at fault, here the first. The database's
        // message differs between SQLite and PostgreSQL, so for that case just the number of
        // errors is checked.
        if (c.conversion) {
            EXPECT_TRUE(messages.errors.first().contains(QStringLiteral("第1个条件")))
                << messages.errors.first().toStdString();
        }
        // One replacement takes the data set off the source and another puts it back, so fewer
        // than two would mean the grid stayed attached or was never reattached.
        EXPECT_GE(replaced.size(), 2) << "detached while loading";
        EXPECT_EQ(dm->CustomerDataSource->DataSet(), &dm->CustomerDataSet);
        // FNode staying on the old value is also what makes the retry below work: had it moved to
        // the failed node, the second click would be taken for a repeat and skipped.
        EXPECT_EQ(listed(), QStringList{QStringLiteral("C-DUE")}) << "the list keeps its rows";
        // The tree and the filter still name what the list shows.
        EXPECT_EQ(tree->FNode(), value);
        EXPECT_EQ(dm->FilterFieldName, QStringLiteral("Cust_Type"));
        EXPECT_EQ(dm->FilterFieldValue, QStringLiteral("重点客户"));
        click(bad);
        EXPECT_EQ(messages.errors.size(), 2) << "a second click tries again";
    }
}

TEST_P(CustomerTreeTest, AFailedExpansionLoadsOnTheNextTry)
{
    open();
    TCustomerTreeNode *type = tree->FindNodeByTypeName(QStringLiteral("Cust_Type"));
    // Takes away the table the values are read from, a failure that works the same on both
    // databases. The tree is already built by then, so just the expansion runs into it.
    exec(QStringLiteral("alter table Lookup rename to Lookup_Away"));
    type->setExpanded(true);
    EXPECT_EQ(messages.errors.size(), 1);
    // The flag has to stay false, or the next expansion would take the branch for loaded and leave
    // the placeholder in it.
    EXPECT_FALSE(type->Data()->CustomerType_Expanded);
    // The node must fold up again as well, because expanding an item that is already open changes
    // nothing in Qt and would start no second attempt.
    EXPECT_FALSE(type->isExpanded());
    EXPECT_EQ(captions(type), QStringList{QStringLiteral("a")});

    exec(QStringLiteral("alter table Lookup_Away rename to Lookup"));
    type->setExpanded(true);
    EXPECT_EQ(type->childCount(), 3);
}

TEST_P(CustomerTreeTest, PopupMenuOnlyWhereAllowed)
{
    open();
    view->show();
    ASSERT_NE(tree->PopupMenu(), nullptr);
    ASSERT_EQ(tree->PopupMenu()->actions().size(), 1);
    QAction *group = tree->PopupMenu()->actions().first();
    EXPECT_EQ(group->objectName(), QStringLiteral("CustomerGroup"));
    EXPECT_EQ(group->text(), QStringLiteral("设置我的分组"));

    // The second false checks that a permission once given can be withdrawn, which a menu that is
    // merely never opened at first would not show.
    for (const bool allowed : {false, true, false}) {
        SCOPED_TRACE(allowed);
        tree->SetPopupMenuAllowed(allowed);
        const QPoint at(20, 10);
        // Sent to the viewport with a matching global position, the way a right click arrives in
        // an item view.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        EXPECT_EQ(tree->PopupMenu()->isVisible(), allowed);
        // Closed after each round, or the menu opened in the allowed round would still be visible
        // in the last one and fail its check.
        tree->PopupMenu()->hide();
    }

    // Its one command runs the data module's groups editor.
    QSignalSpy editor(dm->Action(QLatin1String(KzCustomerCommand::SetCustomerGroup)), &QAction::triggered);
    group->trigger();
    EXPECT_EQ(editor.size(), 1);
}

TEST_P(CustomerTreeTest, LooksRightExpanded)
{
    open();
    // The results of these two calls are not needed; they are made because each expands its branch
    // and so puts loaded nodes into the picture.
    groupValue(QStringLiteral("Cust_Type"), QStringLiteral("重点客户"));
    templateNode(QStringLiteral("名称含abc"));
    click(tree->FindNodeByTypeName(QStringLiteral("CustomerManagerForm_WeekContact")));
    branch(tntMyGroup)->setExpanded(true);
    // Taller than the 560 that open() sets, so that more of the expanded tree fits into the
    // picture.
    view->resize(187, 900);
    const QImage image = kzGrabWidget(view.get(), QStringLiteral("CustomerTree_Expanded"));
    // Checks just that a picture was taken. What it looks like is not compared, so a change in
    // appearance does not fail this test.
    EXPECT_FALSE(image.isNull());
}

// Runs every test of the suite once on each database, so expected texts, orders and counts have to
// hold for both.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerTreeTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

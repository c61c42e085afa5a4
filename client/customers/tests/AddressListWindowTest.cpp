// The address book window over a real database: the tree and its menu, the
// grid menu's enabling and rights, a mail to three selected rows, the entry
// dialog's sex, category and home page, and pictures of the window and its
// two dialogs.
#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include "AddressListTest.h"
#include "client/customers/Address_List.h"
#include "client/customers/Address_ListEdit.h"
#include "client/customers/Address_List_TypeEdit.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"

namespace {

// Checks the address book window from outside: rows are stored by SQL, the window is opened over
// them, and the results are read from the tree, the grid, the actions, the recorded messages or
// the database again. It builds on the logged-in client of AddressListTest, so a test that needs
// another user or group logs in before it calls open. Actions are read after the matching menu
// update, which sets their state. Dialogs run inside the call that shows them, so their script
// must be set beforehand.
class AddressListWindowTest : public AddressListTest
{
protected:
    // The window is closed and deleted before the base class takes away the client and the data
    // access under it.
    void TearDown() override
    {
        if (window)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The opener is static and outlives the test, while a test's opener may hold references to
        // its local variables, so it is emptied here.
        TAddress_ListEditFom::setUrlOpener({});
        AddressListTest::TearDown();
    }
    void open()
    {
        window = CreateForm<TAddress_ListForm>();
        window->resize(1000, 520);
        window->show();
    }
    // Gives the first exact match at any depth, or null when there is none. The root counts too,
    // so a category with the root's own text can't be fetched this way.
    QTreeWidgetItem *node(const QString &text) const
    {
        const QList<QTreeWidgetItem *> found =
            window->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    // Moves the tree's current item and then calls TreeSelect directly, so the grid's filter has
    // followed by the time this returns.
    void select(QTreeWidgetItem *item)
    {
        window->TreeView1->setCurrentItem(item);
        window->TreeSelect(item);
    }
    // The texts come depth first with the root in front, so the size is the number of categories
    // plus one.
    QStringList treeTexts() const
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(window->TreeView1); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }
    QAction *action(const char *name) const { return window->DM->Action(QString::fromLatin1(name)); }
    // Stores one right of a group; bits is the sum of its rights, with 16 for System. The new GUID
    // as key lets a test add several rows.
    void rightRow(const QString &groupId, const char *classId, int bits)
    {
        exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                            "Right_Group_RightType) values (%1, %2, %3, %4)")
                 .arg(p(1), p(2), p(3), p(4)),
             {NewGUIDText(), groupId, QString::fromLatin1(classId), bits});
    }

    // Turns null by itself when the window is deleted, so TearDown also works after a test that
    // has closed its window.
    QPointer<TAddress_ListForm> window;
};

TEST_P(AddressListWindowTest, ANewUserSeesOnlyTheRootAndCannotAdd)
{
    // The user has no categories, but the group is the system group, so the disabled actions below
    // come from the empty tree and not from a lack of rights.
    logIn(QStringLiteral("U-NEW"), QString(kzSystemGroupId));
    open();
    EXPECT_EQ(treeTexts(), QStringList{QStringLiteral("通讯录")});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("通讯录"));
    window->UpdateDetailMenu();
    EXPECT_FALSE(action(KzCustomerCommand::Address_List_Add)->isEnabled());
    EXPECT_FALSE(action(KzCustomerCommand::Address_List_Edit)->isEnabled());
    EXPECT_FALSE(action(KzCustomerCommand::Address_List_Delete)->isEnabled());
    select(window->RootNode());
    window->UpdateTypeMenu();
    EXPECT_TRUE(action(KzCustomerCommand::Type_Add)->isVisible());
    EXPECT_FALSE(action(KzCustomerCommand::Type_Edit)->isVisible());
    EXPECT_FALSE(action(KzCustomerCommand::Type_Delete)->isVisible());
    // A double click with nothing to edit opens nothing.
    AddressListDialogs dialogs([](TSetForm &) { ADD_FAILURE() << "no dialog expected"; });
    window->GridDoubleClick();
}

TEST_P(AddressListWindowTest, TreeFollowsSavesAndDeletesByCategoryKey)
{
    category(QStringLiteral("T-A"), admin(), QStringLiteral("同学"));
    // Has the same text as the root, so only the key can tell the two nodes apart.
    category(QStringLiteral("T-ROOTNAME"), admin(), QStringLiteral("通讯录"));
    entry(QStringLiteral("E-A1"), admin(), QStringLiteral("T-A"), QStringLiteral("甲"));
    entry(QStringLiteral("E-R1"), admin(), QStringLiteral("T-ROOTNAME"), QStringLiteral("乙"));
    entry(QStringLiteral("E-R2"), admin(), QStringLiteral("T-ROOTNAME"), QStringLiteral("丙"));
    open();
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("通讯录"), QStringLiteral("同学"), QStringLiteral("通讯录")}));
    // Until a category is selected the grid shows the entries of both categories, 1 + 2 = 3.
    EXPECT_EQ(window->KzGrid1->visibleRowCount(), 3);

    QTreeWidgetItem *a = node(QStringLiteral("同学"));
    select(a);
    EXPECT_EQ(window->KzGrid1->visibleRowCount(), 1);
    window->UpdateTypeMenu();
    EXPECT_TRUE(action(KzCustomerCommand::Type_Edit)->isVisible());
    EXPECT_TRUE(action(KzCustomerCommand::Type_Edit)->isEnabled());
    // The root keeps the filter.
    select(window->RootNode());
    EXPECT_EQ(window->KzGrid1->visibleRowCount(), 1);

    // A category saved through the dialog becomes the selected node.
    driveDialogs([](TSetForm &dialog) {
        auto &form = dynamic_cast<TAddress_List_TypeEditForm &>(dialog);
        form.Edit1->setText(QStringLiteral("家人"));
        clickButton(form.KzButton1);
    });
    // Returns only after the script has filled in and saved the dialog, so the tree can be checked
    // right away.
    window->DM->Type_Add();
    // The root, the two stored categories and the new one make 4.
    EXPECT_EQ(treeTexts().size(), 4);
    ASSERT_NE(window->CurrentNode, nullptr);
    EXPECT_EQ(window->CurrentNode->text(0), QStringLiteral("家人"));
    // The new category is selected and has no entries, so its filter leaves nothing to show.
    EXPECT_EQ(window->KzGrid1->visibleRowCount(), 0);

    // The category named like the root goes with its entries; the node
    // before it is selected.
    QTreeWidgetItem *rootNamed = window->RootNode()->child(1);
    // Child 0 is the first stored category and child 1 the one named like the root, reached by
    // position because its text is not unique.
    select(rootNamed);
    ASSERT_EQ(window->KzGrid1->visibleRowCount(), 2);
    // Set in advance, as the deletion asks its question inside the call.
    messages.answer = KzClientMessages::Yes;
    window->DM->Type_Delete();
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("通讯录"), QStringLiteral("同学"), QStringLiteral("家人")}));
    EXPECT_EQ(window->CurrentNode, node(QStringLiteral("同学")));
    EXPECT_EQ(window->KzGrid1->visibleRowCount(), 1);
    // Of the three stored entries the two under the deleted category are gone from the database
    // too, not just from the grid.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Address_List")), 1);

    // Refresh reloads and keeps the category's filter.
    entry(QStringLiteral("E-A2"), admin(), QStringLiteral("T-A"), QStringLiteral("丁"));
    // The entry above went in by SQL, past the window's own data set, so it can only appear
    // through this reload.
    window->RefreshData();
    EXPECT_EQ(window->KzGrid1->visibleRowCount(), 2);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
}

TEST_P(AddressListWindowTest, MailToThreeSelectedRowsGivesThreeRecipients)
{
    // The three rows to be selected carry no address, two addresses on two lines, and one address:
    // 0 + 2 + 1 = 3 recipients.
    category(QStringLiteral("T-A"), admin(), QStringLiteral("同学"));
    entry(QStringLiteral("E-1"), admin(), QStringLiteral("T-A"), QStringLiteral("甲"));
    entry(QStringLiteral("E-2"), admin(), QStringLiteral("T-A"), QStringLiteral("乙"),
          QStringLiteral("yi@a.cn\nyi@b.cn"));
    entry(QStringLiteral("E-3"), admin(), QStringLiteral("T-A"), QStringLiteral("丙"), QStringLiteral("bing@c.cn"));
    entry(QStringLiteral("E-4"), admin(), QStringLiteral("T-A"), QStringLiteral("丁"), QStringLiteral("ding@d.cn"));
    open();
    KzGridTableView *view = window->KzGrid1->view();
    // Drops any selection the window opened with, so that only the rows picked below count.
    view->clearSelection();
    // The order of the rows is not assumed: the name in the first column decides, and the fourth
    // entry is left out wherever it stands.
    for (int row = 0; row < 4; ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (view->model()->data(index).toString() == QStringLiteral("丁"))
            continue;
        // Select without Clear adds the row to those already picked.
        view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    ASSERT_EQ(window->KzGrid1->selectedDataRows().size(), 3);
    action(KzCustomerCommand::SendMail)->trigger();
    KzMessagingServicesStandIn &standIn = KzMessagingFace::standIn();
    // SetUp emptied the list of calls, so exactly one means the three rows went out in a single
    // mail.
    ASSERT_EQ(standIn.calls.size(), 1);
    EXPECT_EQ(standIn.calls[0].kind, KzMessagingServicesStandIn::Kind::Mail);
    QStringList recipients = standIn.calls[0].recipients;
    // The recipients follow the order of the selected rows, so they are sorted before the
    // comparison.
    recipients.sort();
    EXPECT_EQ(recipients,
              (QStringList{QStringLiteral("bing@c.cn"), QStringLiteral("yi@a.cn"), QStringLiteral("yi@b.cn")}));
}

TEST_P(AddressListWindowTest, PrintAndExportNeedTheirSystemRights)
{
    const QString clerk = QStringLiteral("G-CLERK");
    exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name) values ('G-CLERK', '文员')"));
    // 1+2+4+8 is 15, which lacks 16, so the clerk has rights on this class and still can't print.
    rightRow(clerk, "101", 1 | 2 | 4 | 8); // rcPrint without System
    // 16 alone is enough for the export; the lower bits are not needed.
    rightRow(clerk, "82", 16);             // rcDataOut with it
    // What each group should find enabled. The last one has no row in Right_Group at all and gets
    // neither action.
    const struct
    {
        QString group;
        bool print;
        bool exportable;
    } cases[] = {
        {QString(kzSystemGroupId), true, true},
        {clerk, false, true},
        {QStringLiteral("G-NONE"), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group.toStdString());
        // The group is set before the window is opened, and a new window is made for each case, so
        // no state carries over from the group before.
        logIn(admin(), c.group);
        open();
        window->UpdateDetailMenu();
        EXPECT_EQ(window->PrintAction->isEnabled(), c.print);
        EXPECT_EQ(window->ExportAction->isEnabled(), c.exportable);
        window->close();
        // Deletes the closed window now, before the next login changes the client under it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(AddressListWindowTest, EntryDialogPresetsSexStoresTheCategoryKeyAndOpensOnlyWebPages)
{
    category(QStringLiteral("T-A"), admin(), QStringLiteral("同学"));
    category(QStringLiteral("T-B"), admin(), QStringLiteral("同事"));
    open();
    // The selected category is what the new entry's dialog offers as its preset.
    select(node(QStringLiteral("同学")));
    QList<QUrl> opened;
    // Takes the place of the real browser and keeps the addresses; returning true reports the page
    // as opened.
    TAddress_ListEditFom::setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    driveDialogs([&](TSetForm &dialog) {
        auto &form = dynamic_cast<TAddress_ListEditFom &>(dialog);
        EXPECT_EQ(form.Address_List_Sex->currentText(), QStringLiteral("男"));
        EXPECT_EQ(form.Address_List_Type->currentText(), QStringLiteral("同学"));
        typeInto(form.Address_List_Name, QStringLiteral("王五"));
        // Changes the category by its text, while the count after the dialog looks for the key
        // T-B, so the text must have been turned into its key on saving.
        form.Address_List_Type->setCurrentText(QStringLiteral("同事"));
        form.Address_List_Sex->setCurrentIndex(1);
        const struct
        {
            const char *typed;
            const char *opened; // null: refused
        } pages[] = {
            {"http://www.example.cn/a", "http://www.example.cn/a"},
            {"www.example.cn", "http://www.example.cn"},
            {"https://example.cn", "https://example.cn"},
            {"file:///etc/passwd", nullptr},
            {"/usr/bin/xterm", nullptr},
            {"javascript:alert(1)", nullptr},
        };
        for (const auto &page : pages) {
            // Both lists are emptied for each page, as the checks below expect exactly one address
            // or exactly one message.
            opened.clear();
            messages.errors.clear();
            form.Address_List_HomePage->clear();
            typeInto(form.Address_List_HomePage, QString::fromLatin1(page.typed));
            QTest::mouseDClick(form.Address_List_HomePage, Qt::LeftButton);
            if (page.opened) {
                EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(page.opened))}) << page.typed;
            } else {
                EXPECT_TRUE(opened.isEmpty()) << page.typed;
                EXPECT_EQ(messages.errors.size(), 1) << page.typed;
            }
        }
        kzGrabWidget(&form, QStringLiteral("Address_ListEditFom"));
        clickButton(form.KzButton1);
        // Checked inside the script, because driveDialogs rejects a dialog that is still open once
        // the script ends.
        EXPECT_EQ(form.result(), QDialog::Accepted);
    });
    window->DM->Address_List_Add();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Address_List where Address_List_Name=%1 and "
                                   "Address_List_Type_ID='T-B' and Address_List_Sex=%2")
                        .arg(p(1), p(2)),
                    {QStringLiteral("王五"), QStringLiteral("女")}),
              1);

    // A multi-line cell is edited in its multi-line editor only.
    select(node(QStringLiteral("同事")));
    // Makes the new entry the current record, which the edit and the dialog below both work on;
    // without a match they would take another row.
    ASSERT_TRUE(window->DM->Address_List.Locate(QStringLiteral("Address_List_Name"), QStringLiteral("王五")));
    window->DM->Address_List.Edit();
    // Two lines in one field are what makes the box read-only in the dialog; the mobile number has
    // none and stays open to typing.
    window->DM->Address_List.FieldByName(QStringLiteral("Address_List_Phone")).setAsString(QStringLiteral("1\n2"));
    window->DM->Address_List.Post();
    // Replaces the earlier script. This one presses no button, so the dialog is rejected when it
    // ends.
    driveDialogs([](TSetForm &dialog) {
        auto &form = dynamic_cast<TAddress_ListEditFom &>(dialog);
        EXPECT_TRUE(form.Address_List_Phone->isReadOnly());
        EXPECT_FALSE(form.Address_List_Mobile->isReadOnly());
    });
    window->DM->Address_List_Edit();
    window->DM->Address_List_Cancel();
}

TEST_P(AddressListWindowTest, PicturesOfTheWindowAndItsDialogs)
{
    category(QStringLiteral("T-A"), admin(), QStringLiteral("同学"));
    category(QStringLiteral("T-B"), admin(), QStringLiteral("同事"));
    entry(QStringLiteral("E-1"), admin(), QStringLiteral("T-A"), QStringLiteral("张三"), QStringLiteral("zs@a.cn"),
          QStringLiteral("13800000001"));
    entry(QStringLiteral("E-2"), admin(), QStringLiteral("T-A"), QStringLiteral("李四"), QStringLiteral("ls@a.cn"),
          QStringLiteral("13800000002"));
    entry(QStringLiteral("E-3"), admin(), QStringLiteral("T-B"), QStringLiteral("王五"));
    open();
    select(node(QStringLiteral("同学")));
    // The pictures are taken on the SQLite road only, under one name each; the window titles are
    // checked on both roads.
    if (GetParam() == TestRoad::LocalSqlite) {
        const QImage picture = kzGrabWidget(window, QStringLiteral("Address_ListForm"));
        EXPECT_FALSE(picture.isNull());
    }
    driveDialogs([&](TSetForm &dialog) {
        if (GetParam() == TestRoad::LocalSqlite)
            kzGrabWidget(&dialog, QStringLiteral("Address_List_TypeEditForm"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置类别信息"));
    });
    // Edits the category of the node selected above.
    window->DM->Type_Edit();
    driveDialogs([&](TSetForm &dialog) {
        if (GetParam() == TestRoad::LocalSqlite)
            kzGrabWidget(&dialog, QStringLiteral("Address_ListEditFom_Edit"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置联系人信息"));
    });
    window->DM->Address_List_Edit();
}

// Runs the tests above once on SQLite and once on PostgreSQL; without a test server the second set
// is skipped in SetUp.
KZ_ADDRESS_LIST_ROADS(AddressListWindowTest);

} // namespace

/*
 * Drives the group, operator and scope dialogs as a user would, on both databases listed at the
 * end. A handler is set with whenModalShows before the dm call that opens the dialog; it runs
 * while that call waits, works the widgets and ends the dialog. What can be seen only in the open
 * dialog goes into locals, and the checks after the call compare them, the collected messages and
 * the stored rows. Steps within a test build on each other: the operator saved first is edited
 * next and then refused as a duplicate.
 */
#include <QCoreApplication>
#include <QDir>

#include <memory>

#include "ModalDialogs.h"
#include "RightDMFixture.h"
#include "client/admin/RightDM.h"
#include "client/admin/RightGroupEdit.h"
#include "client/admin/RightQueryGroup.h"
#include "client/admin/RightUserEdit.h"
#include "client/kit/KzScriptSteps.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

void choose(QComboBox *box, const QString &text)
{
    // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) clears the
    // choice. A wrong name therefore shows up as an empty box in the later checks, not as an error
    // here.
    box->setCurrentIndex(box->findText(text));
}

class RightDialogsTest : public RightDMClientTest
{
protected:
    void addPeople() override
    {
        // Two users share one department and the third is alone in the other, so a list filtered
        // by department differs from an unfiltered one: 销售部 gives 张三 and 李四, 技术部 gives 王五.
        kzInsertLookup(base(), QStringLiteral("D-SALES"), QStringLiteral("Department"), QStringLiteral("销售部"));
        kzInsertLookup(base(), QStringLiteral("D-TECH"), QStringLiteral("Department"), QStringLiteral("技术部"));
        kzInsertUser(base(), QStringLiteral("U-ZHANG"), QStringLiteral("张三"), QStringLiteral("D-SALES"));
        kzInsertUser(base(), QStringLiteral("U-LI"), QStringLiteral("李四"), QStringLiteral("D-SALES"));
        kzInsertUser(base(), QStringLiteral("U-WANG"), QStringLiteral("王五"), QStringLiteral("D-TECH"));
    }
};

TEST_P(RightDialogsTest, TheGroupDialogClosesOnlyOnASavedNameAndDropsEverythingElse)
{
    bool openAfterEmpty = false;
    // The handler must be in place before NewRightGroup, which comes back only after the dialog
    // has closed. The first press is made with the name still empty and has to be refused.
    auto watch = whenModalShows<TRightGroupEditForm>([&](TRightGroupEditForm *dialog) {
        EXPECT_EQ(KzScriptActions::press(*dialog, QStringLiteral("KzButton1")), QString());
        openAfterEmpty = dialog->isVisible();
        // A full-width space (U+3000) in front and a plain one behind: the query below looks for
        // exactly 新组, so both have to be gone from the stored name.
        KzScriptActions::typeInto(*dialog, QStringLiteral("KzDBEdit1"), QStringLiteral("\u3000新组 "));
        // The memo goes in through the dataset, not through a widget, and must be saved in the
        // same row as the typed name.
        dm->RightModuleDataSet.FieldByName(QStringLiteral("Right_Module_Memo")).setAsString(QStringLiteral("说明"));
        keepPicture(*dialog, QStringLiteral("RightGroupEditForm.png"));
        KzScriptActions::press(*dialog, QStringLiteral("KzButton1"));
    });
    dm->NewRightGroup();
    EXPECT_TRUE(openAfterEmpty);
    // The whole list is compared, so the second press, with a valid name, must not have added a
    // message.
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("权限组名称不能为空！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_Module where Right_Module_Name='新组' and "
                                   "Right_Module_Memo='说明'")),
              1);

    // Renamed, then closed by the title bar: nothing stored, nothing pending.
    ASSERT_TRUE(dm->RightModuleDataSet.Locate(QStringLiteral("Right_Module_ID"), kNormal));
    watch = whenModalShows<TRightGroupEditForm>([&](TRightGroupEditForm *dialog) {
        KzScriptActions::typeInto(*dialog, QStringLiteral("KzDBEdit1"), QStringLiteral("改名"));
        dialog->close();
    });
    dm->EditRightGroup();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_Module where Right_Module_Name='改名'")), 0);
    // Read from the current row without a new Locate: the old name has to be back in the dataset
    // as well as in the table.
    EXPECT_EQ(kzFieldText(dm->RightModuleDataSet, QStringLiteral("Right_Module_Name")), QStringLiteral("普通"));
    EXPECT_EQ(dm->RightModuleDataSet.ChangeCount(), 0);
    EXPECT_EQ(dm->RightGroupDataSet.ChangeCount(), 0);
}

TEST_P(RightDialogsTest, TheOperatorDialogChainsDepartmentUserAndGroup)
{
    QStringList salesUsers, techUsers;
    auto watch = whenModalShows<TRightUserEditForm>([&](TRightUserEditForm *dialog) {
        // Index -1 means that nothing is chosen: a new operator starts with no department and no
        // group, so the handler has to pick both.
        EXPECT_EQ(dialog->KzComboBox1->currentIndex(), -1);
        EXPECT_EQ(dialog->KzComboBox3->currentIndex(), -1);
        choose(dialog->KzComboBox1, QStringLiteral("销售部"));
        // Read after the department is chosen and before a user is, because the department decides
        // which users are offered.
        salesUsers = itemsOf(dialog->KzComboBox2);
        choose(dialog->KzComboBox2, QStringLiteral("张三"));
        choose(dialog->KzComboBox3, QStringLiteral("普通"));
        keepPicture(*dialog, QStringLiteral("RightUserEditForm.png"));
        KzScriptActions::press(*dialog, QStringLiteral("KzButton1"));
    });
    dm->NewUser();
    // Both lists are sorted before the comparison, so the order in which the dialog offers the
    // users does not matter.
    salesUsers.sort();
    QStringList expected{QStringLiteral("张三"), QStringLiteral("李四")};
    expected.sort();
    EXPECT_EQ(salesUsers, expected);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    // The handler chose by shown names, while the query asks for the keys: 张三 has to arrive as
    // U-ZHANG and 普通 as G-NORMAL.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_UserRight where User_ID='U-ZHANG' and "
                                   "Right_Module_ID='G-NORMAL'")),
              1);

    // Opened on him: his department, user and group; another department
    // empties the user list, the row keeps him; the close drops it all.
    dm->GetUserData();
    // EditUser works on the current row, so the dataset has to stand on this operator first.
    ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), QStringLiteral("U-ZHANG")));
    QStringList shown;
    QString keptUser;
    watch = whenModalShows<TRightUserEditForm>([&](TRightUserEditForm *dialog) {
        shown = {dialog->KzComboBox1->currentText(), dialog->KzComboBox2->currentText(),
                 dialog->KzComboBox3->currentText()};
        choose(dialog->KzComboBox1, QStringLiteral("技术部"));
        techUsers = itemsOf(dialog->KzComboBox2);
        EXPECT_EQ(dialog->KzComboBox2->currentIndex(), -1);
        // Taken while the dialog is still open. After the close the row is restored anyway, and
        // the value would no longer show whether the change of department had touched it.
        keptUser = kzFieldText(dm->UserDataSet, QStringLiteral("User_ID"));
        dialog->close();
    });
    dm->EditUser();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("销售部"), QStringLiteral("张三"), QStringLiteral("普通")}));
    EXPECT_EQ(techUsers, QStringList{QStringLiteral("王五")});
    EXPECT_EQ(keptUser, QStringLiteral("U-ZHANG"));
    EXPECT_EQ(dm->UserDataSet.ChangeCount(), 0);
    // The department name must also be the old one, although the box stood on 技术部 when the dialog
    // closed.
    EXPECT_EQ(kzFieldText(dm->UserDataSet, QStringLiteral("DepartmentName")), QStringLiteral("销售部"));

    // A second operator row for him is refused; the dialog stays open.
    bool stayed = false;
    // The same three choices as in the first round. The refused dialog is still open after
    // KzButton1, so KzButton2 is needed to end it and let NewUser return.
    watch = whenModalShows<TRightUserEditForm>([&](TRightUserEditForm *dialog) {
        choose(dialog->KzComboBox1, QStringLiteral("销售部"));
        choose(dialog->KzComboBox2, QStringLiteral("张三"));
        choose(dialog->KzComboBox3, QStringLiteral("普通"));
        KzScriptActions::press(*dialog, QStringLiteral("KzButton1"));
        stayed = dialog->isVisible();
        KzScriptActions::press(*dialog, QStringLiteral("KzButton2"));
    });
    dm->NewUser();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages.errors.last(), QStringLiteral("该操作员已经存在，请检查！"));
    // Counted by user alone, so a second row under another group would be noticed too.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_UserRight where User_ID='U-ZHANG'")), 1);
}

TEST_P(RightDialogsTest, TheScopeDialogAddsEachUserOnceAndTheSystemScopeOnlyGrows)
{
    ASSERT_TRUE(dm->RightModuleDataSet.Locate(QStringLiteral("Right_Module_ID"), kNormal));
    // Counted from the table and not written as a number, so the checks hold however many users
    // the fixture itself brings.
    const qint64 users = count(QStringLiteral("select count(*) from users"));
    // No record count can be -1, so the checks below fail if the handler never ran.
    int afterOne = -1, afterTwice = -1, afterAll = -1;
    auto watch = whenModalShows<TRightQueryGroupForm>([&](TRightQueryGroupForm *dialog) {
        EXPECT_TRUE(dialog->SpeedButton3->isVisible());
        const int row = KzScriptActions::rowWith(dialog->KzGrid1, QStringLiteral("User_Name"), QStringLiteral("张三"));
        // KzGrid1 offers the users and KzGrid2 lists those in the scope. The row is found by name,
        // and it stays selected for both clicks, so the second click offers the same user again.
        dialog->KzGrid1->view()->selectRow(row);
        dialog->SpeedButton1->click();
        afterOne = dm->QueryGroupDataSet.RecordCount();
        dialog->SpeedButton1->click();
        afterTwice = dm->QueryGroupDataSet.RecordCount();
        // The first click meets 张三 already in the scope, the second meets everybody. With 5 users
        // the count goes 1, 5, 5, never 6 or 10.
        dialog->SpeedButton2->click();
        dialog->SpeedButton2->click();
        afterAll = dm->QueryGroupDataSet.RecordCount();
        keepPicture(*dialog, QStringLiteral("RightQueryGroupForm.png"));
        KzScriptActions::press(*dialog, QStringLiteral("KzButton1"));
    });
    dm->QueryGroupEdit();
    EXPECT_EQ(afterOne, 1);
    EXPECT_EQ(afterTwice, 1);
    EXPECT_EQ(afterAll, users);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_QueryRight where Right_Module_ID='G-NORMAL'")), users);

    // "<<" then a title-bar close: nothing goes.
    watch = whenModalShows<TRightQueryGroupForm>([&](TRightQueryGroupForm *dialog) {
        // The list is empty inside the dialog at once, but the stored rows may change only when
        // the dialog is confirmed, as the count after the close shows.
        dialog->SpeedButton4->click();
        EXPECT_EQ(dm->QueryGroupDataSet.RecordCount(), 0);
        dialog->close();
    });
    dm->QueryGroupEdit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_QueryRight where Right_Module_ID='G-NORMAL'")), users);
    // "<" on one user, saved; the other groups' rows are never in reach.
    const qint64 systemRows =
        count(QStringLiteral("select count(*) from Right_QueryRight where Right_Module_ID<>'G-NORMAL'"));
    watch = whenModalShows<TRightQueryGroupForm>([&](TRightQueryGroupForm *dialog) {
        dialog->KzGrid2->view()->selectRow(
            KzScriptActions::rowWith(dialog->KzGrid2, QStringLiteral("User_Name"), QStringLiteral("李四")));
        dialog->SpeedButton3->click();
        KzScriptActions::press(*dialog, QStringLiteral("KzButton1"));
    });
    dm->QueryGroupEdit();
    // One row fewer, and none left for U-LI: together the two counts prove that 李四 was removed and
    // nobody else.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_QueryRight where Right_Module_ID='G-NORMAL'")),
              users - 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_QueryRight where Right_Module_ID='G-NORMAL' and "
                                   "User_ID='U-LI'")),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_QueryRight where Right_Module_ID<>'G-NORMAL'")),
              systemRows);

    // The system group: only ">" and ">>".
    ASSERT_TRUE(dm->RightModuleDataSet.Locate(QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)));
    // Starts as true so that the EXPECT_FALSE below cannot pass without the handler having run.
    bool removersShown = true;
    watch = whenModalShows<TRightQueryGroupForm>([&](TRightQueryGroupForm *dialog) {
        // Asked while the dialog is open, because in Qt a widget inside a hidden window counts as
        // not visible whatever its own state.
        removersShown = dialog->SpeedButton3->isVisible() || dialog->SpeedButton4->isVisible();
        // Hiding a button does not stop click() in Qt, only disabling it does, so its slot can
        // still run here. The stored rows counted afterwards must be the same as before.
        dialog->SpeedButton4->click();
        KzScriptActions::press(*dialog, QStringLiteral("KzButton2"));
    });
    dm->QueryGroupEdit();
    EXPECT_FALSE(removersShown);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_QueryRight where Right_Module_ID<>'G-NORMAL'")),
              systemRows);
}

// The tests run once on SQLite and once on PostgreSQL, and testRoadName gives each run its
// readable suffix.
INSTANTIATE_TEST_SUITE_P(Roads, RightDialogsTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// Handing records over on a local SQLite file and on the throwaway
// PostgreSQL: the dialog's department and user lists, its two refusals, new
// owners and move rows saved together, the three kinds, and id texts with
// repeats, blanks, quotes or a thousand ids.
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "ShareTestSupport.h"
#include "client/customers/CustomerAssign.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// Hands records to new owners through the assignment dialog or its data module and then reads the
// outcome back from the database, so a dialog that merely looks right does not pass. A dialog test
// prepares the form with a comma-separated id text, picks a department, then a user, and presses
// OK. That order matters, because the user list stays empty until a department is chosen. Error
// texts collect in the shared messages object, and the data module is one shared instance. The id
// splitting is checked apart, without a database.
class AssignCustomerTest : public ShareTestBase
{
protected:
    QString owner(const QString &custId)
    {
        // The id replaces the &Cust_ID marker as quoted SQL text, so pass ids that hold no quote.
        // A customer that is not found gives an empty string.
        KzDataSet rows;
        rows.setData(access->GetData(QStringLiteral("CustomerAssign_GetCustomerList"), {}, {},
                                     QStringLiteral("&Cust_ID"), {QStringLiteral("'%1'").arg(custId)}));
        return rows.IsEmpty() ? QString() : rows.FieldByName(QStringLiteral("User_ID")).AsString();
    }
    // "Cust_ID old>new by operator" of every move row, sorted.
    QStringList moves()
    {
        // No condition is passed, so the tests that compare this list empty Cust_Move first.
        // Sorting makes the comparison independent of the order in which the rows arrive.
        KzDataSet rows;
        rows.setData(access->GetData(QStringLiteral("CustomerAssign_GetCust_MoveList"), {}, {}));
        QStringList out;
        for (rows.First(); !rows.Eof(); rows.Next())
            out << QStringLiteral("%1 %2>%3 by %4")
                       .arg(rows.FieldByName(QStringLiteral("Cust_ID")).AsString(),
                            rows.FieldByName(QStringLiteral("Old_User_Name")).AsString(),
                            rows.FieldByName(QStringLiteral("New_User_Name")).AsString(),
                            rows.FieldByName(QStringLiteral("User_Name")).AsString());
        out.sort();
        return out;
    }
    static void choose(TCustomerAssignForm &form, const QString &department, const QString &user)
    {
        // findText gives -1 for a name that is not listed, and setting index -1 clears the choice.
        // A mistyped name therefore shows up later as a missing user, not here.
        form.Department->setCurrentIndex(form.Department->findText(department));
        form.User->setCurrentIndex(form.User->findText(user));
    }
};

TEST_P(AssignCustomerTest, ADepartmentListsItsUsersAndClearsTheChoice)
{
    TCustomerAssignForm *form = CreateForm<TCustomerAssignForm>();
    form->Prepare(atCustomer, QStringLiteral("C1"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("资料分配"));
    EXPECT_EQ(form->Department->currentIndex(), -1);
    EXPECT_EQ(form->User->count(), 0);
    QStringList departments;
    for (int i = 0; i < form->Department->count(); ++i)
        departments << form->Department->itemText(i);
    departments.sort();
    EXPECT_EQ(departments, (QStringList{QStringLiteral("服务部"), QStringLiteral("管理部"), QStringLiteral("销售部")}));

    choose(*form, QStringLiteral("销售部"), QStringLiteral("李四"));
    QStringList users;
    for (int i = 0; i < form->User->count(); ++i)
        users << form->User->itemText(i);
    users.sort();
    EXPECT_EQ(users, (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    EXPECT_EQ(form->User->currentText(), QStringLiteral("李四"));
    form->Reason->setPlainText(QStringLiteral("离职交接"));
    form->show();
    QApplication::processEvents();
    kzGrabWidget(form, QStringLiteral("CustomerAssignForm"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("资料分配"));

    // Moving to another department must drop 李四, who is not in its list. If the choice stayed, OK
    // could hand records to a user the dialog no longer shows.
    form->Department->setCurrentIndex(form->Department->findText(QStringLiteral("服务部")));
    EXPECT_EQ(form->User->currentIndex(), -1);
    EXPECT_EQ(form->User->count(), 1);
    delete form;
}

TEST_P(AssignCustomerTest, OwnersAndMoveRowsAreSavedForEachDistinctRecord)
{
    // The reason is 10008 characters long: eight with quotes, a percent sign and an underscore,
    // then 10000 repeats. It shows that the text is stored neither cut nor changed.
    const QString reason = QStringLiteral("客户'移交%_\"") + QString(10000, QChar(u'因'));
    const struct
    {
        const char *ids;
        const char *to;
        QStringList moves;
    } cases[] = {
        // Two customers of 张三 to 李四.
        {"C1,C2", "李四", {"C1 张三>李四 by admin", "C2 张三>李四 by admin"}},
        // Already 李四's: moved all the same.
        {"C3", "李四", {"C3 李四>李四 by admin"}},
        // Repeats, blanks and an unknown id with a quote: C1 moves once.
        {"C1, C1,,C'X ,C1", "王五", {"C1 李四>王五 by admin"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ids);
        // Emptying the table makes the expected moves those of this round alone. The owners do
        // carry over: C1 goes to 李四 in the first round, so the third one logs 李四 as its old owner.
        exec(QStringLiteral("delete from Cust_Move"));
        TCustomerAssignForm *form = CreateForm<TCustomerAssignForm>();
        form->Prepare(atCustomer, QString::fromUtf8(c.ids));
        const QString to = QString::fromUtf8(c.to);
        // The user must be picked under the right department, since 王五 is listed in 服务部 and 李四 in
        // 销售部.
        choose(*form, to == QStringLiteral("王五") ? QStringLiteral("服务部") : QStringLiteral("销售部"), to);
        form->Reason->setPlainText(reason);
        form->OKButton->click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        delete form;
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
        QStringList expected;
        for (const QString &m : c.moves)
            expected << m;
        EXPECT_EQ(moves(), expected);
    }
    EXPECT_EQ(owner(QStringLiteral("C1")), kC);
    EXPECT_EQ(owner(QStringLiteral("C2")), kB);
    EXPECT_EQ(owner(QStringLiteral("C3")), kB);
    // One row remains because the table was emptied before the last round, which moved just C1.
    // The exact date means the move is stamped with the tests' fixed time, not the real clock.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Move where Cust_Move_Reason=%1 and Cust_Move_Date=%2")
                        .arg(p(1), p(2)),
                    {reason, QDateTime(QDate(2024, 3, 31), QTime(10, 0))}),
              1);
}

TEST_P(AssignCustomerTest, WithoutAUserOrWithAGoneUserNothingIsSavedAndTheDialogStays)
{
    TCustomerAssignForm *form = CreateForm<TCustomerAssignForm>();
    form->Prepare(atCustomer, QStringLiteral("C1,C2"));
    form->OKButton->click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("请先选择需要转入的用户！")});
    EXPECT_NE(form->result(), QDialog::Accepted);

    // The list was loaded once: 李四 deleted by another client is still
    // listed.
    exec(QStringLiteral("delete from Users where User_ID='U-B'"));
    // The same open dialog is used again after its first refusal. Its old list still offers 李四, so
    // the check for a missing user has to happen when OK is pressed.
    choose(*form, QStringLiteral("销售部"), QStringLiteral("李四"));
    ASSERT_EQ(form->User->currentText(), QStringLiteral("李四"));
    form->OKButton->click();
    // The first refusal is still at index 0, so this one is at index 1. value() gives an empty
    // string if no second message came, which fails the comparison without reading past the end.
    EXPECT_EQ(messages.errors.value(1), QStringLiteral("将要转入的用户并不存在，请检查！"));
    EXPECT_NE(form->result(), QDialog::Accepted);
    delete form;

    EXPECT_EQ(owner(QStringLiteral("C1")), kA);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Move")), 0);
}

TEST_P(AssignCustomerTest, TheMoveListIsFetchedEmptyWithTheMoveTablesFields)
{
    // Neither insert gives a Cust_Move_ID, so the database numbers the two rows 1 and 2. That is
    // why the key of the row added below must be greater than 2.
    exec(QStringLiteral("insert into Cust_Move (Cust_ID, User_Name) values ('C9', 'admin')"));
    exec(QStringLiteral("insert into Cust_Move (Cust_ID, User_Name) values ('C8', 'admin')"));
    TCustomerAssignDMForm *dm = TCustomerAssignDMForm::Instance();
    // AssignData takes no kind of its own, so the kind is set on the shared instance before the
    // call.
    dm->setAssignType(atCustomer);
    dm->AssignData(QStringLiteral("r"), QStringLiteral("李四"), {QStringLiteral("C1")});
    // The fetched move list held only the new row; its key came from the
    // database, after the two there.
    EXPECT_EQ(dm->MoveList.RecordCount(), 1);
    // The fetch has to bring the columns even though it brings no stored rows, because the new
    // move row is filled in through these fields.
    ASSERT_NE(dm->MoveList.FindField(QStringLiteral("Cust_Move_Reason")), nullptr);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Move")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Move where Cust_ID='C1' and Cust_Move_ID > 2")), 1);
    // No user of that name: nothing happens.
    dm->AssignData(QStringLiteral("r"), QStringLiteral("无此人"), {QStringLiteral("C2")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Move")), 3);
    EXPECT_EQ(owner(QStringLiteral("C2")), kA);
}

TEST_P(AssignCustomerTest, EachKindMovesItsRecordsAndLogsInItsMoveTable)
{
    exec(QStringLiteral("insert into Channel (Channel_ID, User_ID) values ('CH1', 'U-A')"));
    exec(QStringLiteral("insert into Provide (Provide_ID, User_ID) values ('PR1', 'U-A')"));
    const struct
    {
        void (*assign)(const QString &, QWidget *);
        const char *record;
        const char *table;
        const char *key;
        const char *moveTable;
    } cases[] = {
        {&TCustomerAssignForm::AssignCustomer, "C1", "Customers", "Cust_ID", "Cust_Move"},
        {&TCustomerAssignForm::AssignChannel, "CH1", "Channel", "Channel_ID", "Channel_Move"},
        {&TCustomerAssignForm::AssignProvide, "PR1", "Provide", "Provide_ID", "Provide_Move"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        // The timer is tied to this object, so one that has not fired by the end of the round is
        // dropped and cannot press OK in a later dialog.
        QObject context;
        // The assign call below blocks while its dialog is open, so the answer is queued
        // beforehand and runs inside the dialog's own event loop.
        QTimer::singleShot(0, &context, [] {
            auto *form = qobject_cast<TCustomerAssignForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            choose(*form, QStringLiteral("服务部"), QStringLiteral("王五"));
            form->OKButton->click();
        });
        c.assign(QString::fromLatin1(c.record), nullptr);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2=%3 and User_ID='U-C'")
                            .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.key), p(1)),
                        {QString::fromLatin1(c.record)}),
                  1);
        // %1 stands twice in the text and both places are filled: for Cust_Move the last condition
        // reads "Cust_Move_Date is not null".
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2=%3 and Old_User_Name='张三' and "
                                       "New_User_Name='王五' and %1_Date is not null")
                            .arg(QString::fromLatin1(c.moveTable), QString::fromLatin1(c.key), p(1)),
                        {QString::fromLatin1(c.record)}),
                  1);
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

TEST_P(AssignCustomerTest, TheDialogIsFreedAfterItRunsAndWhenItsPreparationFails)
{
    QWidget parent;
    QTimer::singleShot(0, &parent, [] {
        if (auto *form = qobject_cast<TCustomerAssignForm *>(QApplication::activeModalWidget()))
            form->CancelButton->click();
    });
    TCustomerAssignForm::AssignCustomer(QStringLiteral("C1"), &parent);
    // The parent is still alive here, so a dialog left behind would be found among its children.
    // No event loop runs in between, so a deletion that was merely queued would be noticed too.
    EXPECT_TRUE(parent.findChildren<TCustomerAssignForm *>().isEmpty());

    // The callback throws after Prepare has filled the form. The error must reach the caller, and
    // the half-prepared dialog must be gone by then.
    EXPECT_THROW(kzRunPreparedDialog<TCustomerAssignForm>(&parent,
                                                          [](TCustomerAssignForm &form) {
                                                              form.Prepare(atCustomer, QStringLiteral("C1"));
                                                              throw KzError(QStringLiteral("准备失败"));
                                                          }),
                 KzError);
    EXPECT_TRUE(parent.findChildren<TCustomerAssignForm *>().isEmpty()) << "the form leaked";
    EXPECT_EQ(owner(QStringLiteral("C1")), kA) << "nothing handed over";
}

TEST_P(AssignCustomerTest, AThousandIdsMoveInOneSave)
{
    // The recursive query counts from 1000 up to 1999 and so adds a thousand customers, K-1000 to
    // K-1999, owned by U-A.
    exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name) "
                        "with recursive n(i) as (select 1000 union all select i + 1 from n where i < 1999) "
                        "select 'K-' || i, 'U-A', '客户' || i from n"));
    QStringList ids;
    for (int i = 1000; i < 2000; ++i)
        ids << QStringLiteral("K-%1").arg(i);
    // The first id is repeated at the end: 1001 parts in the text but 1000 different ids. List()
    // must return the text as given, while DataList() drops the repeat.
    const QString text = ids.join(u',') + u',' + ids.first();
    TCustomerAssignForm *form = CreateForm<TCustomerAssignForm>();
    form->Prepare(atCustomer, text);
    EXPECT_EQ(form->List(), text);
    EXPECT_EQ(form->DataList().size(), 1000);
    choose(*form, QStringLiteral("销售部"), QStringLiteral("李四"));
    form->OKButton->click();
    delete form;
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    // 1001 is the thousand moved here plus C3, which belonged to 李四 from the start.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where User_ID='U-B'")), 1001);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Move")), 1000);
}

TEST(AssignCustomerIds, SplitAtCommasKeepingTheFirstOfEachId)
{
    // Blanks around an id are cut and empty parts dropped, so " a , ,,b," gives a and b. Order
    // follows the first appearance: "b,a,b,c,a" gives b, a, c. A quote is an ordinary character.
    const struct
    {
        const char *text;
        QStringList ids;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"b,a,b,c,a", {"b", "a", "c"}},
        {" a , ,,b,", {"a", "b"}},
        {"O'Brien,O'Brien", {"O'Brien"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList expected;
        for (const QString &id : c.ids)
            expected << id;
        EXPECT_EQ(TCustomerAssignForm::distinctIds(QString::fromUtf8(c.text)), expected);
    }
}

KZ_SHARE_ROADS(AssignCustomerTest)

} // namespace

// Instant messages over real databases: the tree of departments and users
// with their marks, chats opened only with other users on line, the six
// searches by group and scope, a chat's history in both directions only, a
// sent message stored once and shown at once, and received messages
// reaching the right chat room.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/communication/IMForm.h"
#include "client/core/DM_Connection.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

namespace {

// The two users that SetUp adds beside the logged-in one. Messages name their sender and receiver
// by these texts, not by user ids.
const QString kLi = QStringLiteral("李四");
const QString kWang = QStringLiteral("王五");

// Starts a test logged in, with two more users in one department. Message rows are written
// straight to the table by message(), forms come from window(), and texts() turns a form's data
// set into a list that can be compared.
class IMForm : public KzModuleClientTest
{
protected:
    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;
        // The name and not the id, because message rows, the list of users on line and the
        // receiver of a chat are all given by name.
        me = DM_ClientForm->User_Name();
        // The department's id is made first: the Lookup row is stored under it and both users
        // point to it, so the tree can show them below the text 销售部.
        const QString sales = NewGUIDText();
        kzInsertRow(db(), QStringLiteral("Lookup"),
                    {{QStringLiteral("Lookup_ID"), sales},
                     {QStringLiteral("FieldName"), QStringLiteral("Department")},
                     {QStringLiteral("FieldValue"), QStringLiteral("销售部")}});
        for (const QString &name : {kLi, kWang}) {
            ids[name] = NewGUIDText();
            kzInsertRow(db(), QStringLiteral("Users"),
                        {{QStringLiteral("User_ID"), ids[name]},
                         {QStringLiteral("User_Name"), name},
                         {QStringLiteral("Department"), sales}});
        }
        ready = true;
    }
    // Undoes what outlives a test. The source is static and one test gives it a lambda holding
    // this fixture, so it must be gone before the fixture is. Rooms opened by the forms are
    // top-level windows that the tests hold by plain pointer, and they would turn up in the next
    // test's rooms().
    void TearDown() override
    {
        TIMForm::onlineSource = nullptr;
        // topLevelWidgets returns a list of its own, so deleting a room does not change the list
        // being walked.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TChatRoomForm *>(w))
                delete w;
    }
    // Stores a message without going through a form. User_ID is the logged-in user whatever the
    // sender, so the two names alone tell the direction. The minute sets the order, 1 being 09:01
    // on the fixed day, and must stay within 0 to 59.
    void message(const QString &from, const QString &to, const QString &text, int minute)
    {
        kzInsertRow(db(), QStringLiteral("IM"),
                    {{QStringLiteral("IM_ID"), NewGUIDText()},
                     {QStringLiteral("User_ID"), DM_ClientForm->User_ID()},
                     {QStringLiteral("SendTime"), QDateTime(QDate(2026, 5, 1), QTime(9, minute))},
                     {QStringLiteral("SendUserName"), from},
                     {QStringLiteral("ReceiveUserName"), to},
                     {QStringLiteral("IM_Msg"), text}});
    }
    // Keeps the data set's row order, so a comparison with a list checks the order of the messages
    // as well as their texts.
    static QStringList texts(KzDataSet &ds)
    {
        QStringList out;
        const int c = ds.fieldIndex(QStringLiteral("IM_Msg"));
        for (int r = 0; r < ds.RecordCount(); ++r)
            out << ds.valueAt(r, c).toString();
        return out;
    }
    std::unique_ptr<TIMForm> window()
    {
        auto w = std::make_unique<TIMForm>();
        w->AfterConstruction();
        return w;
    }
    // Finds rooms wherever they were opened. The order is that of the application's widgets, not
    // of opening, so first() names a certain room only while there is just one.
    QList<TChatRoomForm *> rooms()
    {
        QList<TChatRoomForm *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<TChatRoomForm *>(w))
                found << r;
        return found;
    }
    QString me;
    QHash<QString, QString> ids;
    bool ready = false;
};

// The same fixture under a second suite name. The parameters are bound to a suite by name, so it
// needs its own instantiation at the end.
class ChatRoom : public IMForm
{
};

TEST_P(IMForm, ChatsOpenOnlyWithOtherUsersOnLine)
{
    // Set before the window is built, because the marks are checked without a refresh. The user is
    // listed as on line too, so the refused chat with oneself cannot be put down to being off
    // line.
    TIMForm::onlineSource = [this] { return QStringList{kLi, me}; };
    auto w = window();
    QTreeWidgetItem *li = w->userNode(kLi);
    QTreeWidgetItem *wang = w->userNode(kWang);
    ASSERT_TRUE(li && wang);
    EXPECT_EQ(li->parent()->text(0), QStringLiteral("销售部"));
    EXPECT_TRUE(w->isOnlineNode(li));
    EXPECT_FALSE(w->isOnlineNode(wang));
    // One reason for refusal per row: a user off line, the user himself, a department instead of a
    // user. The last row is the one that opens.
    struct Case
    {
        QTreeWidgetItem *node;
        bool opens;
    } cases[] = {{wang, false}, {w->userNode(me), false}, {li->parent(), false}, {li, true}};
    for (const Case &c : cases) {
        if (!c.node)
            continue; // the system user may have no department
        SCOPED_TRACE(c.node->text(0).toStdString());
        // SendBySelected takes no argument and goes by the tree's current item, so the item has to
        // be selected first. A null result means that no room was opened.
        w->KzTreeView1->setCurrentItem(c.node);
        QWidget *room = w->SendBySelected();
        EXPECT_EQ(room != nullptr, c.opens);
        if (room) {
            EXPECT_EQ(room->windowTitle(), QStringLiteral("与李四聊天中"));
        }
    }
    // Going off line changes the mark at the next refresh.
    TIMForm::onlineSource = [] { return QStringList(); };
    w->RefreshOnlineState();
    // The item found before the refresh is used again here, so RefreshOnlineState has to change
    // the marks in place and not rebuild the tree.
    EXPECT_FALSE(w->isOnlineNode(li));
    w->resize(1280, 800);
    w->show();
    QCoreApplication::processEvents();
    kzGrabWidget(w.get(), QStringLiteral("kz-im-form"));
}

// Of the five messages three are between the user and 李四. The third has the right sender but
// another receiver, the fourth the right receiver but another sender, so a filter on one name
// alone would let one of them in.
TEST_P(ChatRoom, AChatShowsBothDirectionsAndNothingElse)
{
    message(me, kLi, QStringLiteral("一"), 1);
    message(kLi, me, QStringLiteral("二"), 2);
    message(me, kWang, QStringLiteral("给王五"), 3);
    message(kWang, kLi, QStringLiteral("王五给李四"), 4);
    message(me, kLi, QStringLiteral("三"), 5);
    TChatRoomForm room;
    room.AfterConstruction();
    room.setReceiveUserName(kLi);
    EXPECT_EQ(texts(room.Messages), (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}));
}

TEST_P(ChatRoom, ASentMessageIsStoredOnceAndShownInOpenListsAtOnce)
{
    auto list = window();
    // Compared as a difference later, so the check does not depend on what the list held when it
    // opened.
    const int listed = list->Messages.RecordCount();
    TChatRoomForm room;
    room.AfterConstruction();
    room.setReceiveUserName(kLi);
    room.Memo->setPlainText(QStringLiteral("你好"));
    room.SendClick();
    EXPECT_TRUE(room.Memo->toPlainText().isEmpty());
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from IM where SendUserName = %1 and ReceiveUserName = %2 "
                                        "and IM_Msg = %3")
                             .arg(db().p(1), db().p(2), db().p(3)),
                         {me, kLi, QStringLiteral("你好")}),
              1);
    // Nobody searched or refreshed the list in between; sending has to bring the message into it.
    EXPECT_EQ(list->Messages.RecordCount(), listed + 1);
    EXPECT_EQ(texts(room.Messages), QStringList{QStringLiteral("你好")});
    // Ctrl+Enter in the memo sends as the button does; Enter alone does not.
    room.Memo->setPlainText(QStringLiteral("第二句"));
    QTest::keyClick(room.Memo, Qt::Key_Return);
    EXPECT_EQ(texts(room.Messages).size(), 1);
    // The text is set again because the memo takes a plain Enter as a line break, and the text
    // sent would then differ from the one expected below.
    room.Memo->setPlainText(QStringLiteral("第二句"));
    QTest::keyClick(room.Memo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(texts(room.Messages), (QStringList{QStringLiteral("你好"), QStringLiteral("第二句")}));
    EXPECT_TRUE(room.Memo->toPlainText().isEmpty());
    // Neither to oneself nor to nobody.
    room.Memo->setPlainText(QStringLiteral("x"));
    // The memo holds a text, so an empty message cannot be the reason why nothing is sent. Both
    // refusals are silent: the count stays at the two messages sent before and no error is shown.
    room.SendTo(me);
    room.SendTo(QString());
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from IM")), 2);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    // A text over 200 characters is refused with a message and stays whole
    // in the memo to be shortened; exactly 200 goes.
    const QString tooLong = QString(TChatRoomForm::MaxLength + 1, u'长');
    room.Memo->setPlainText(tooLong);
    room.SendClick();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("消息不能超过200个字符，请缩短后再发送！")});
    EXPECT_EQ(room.Memo->toPlainText(), tooLong);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from IM")), 2);
    room.Memo->setPlainText(tooLong.left(TChatRoomForm::MaxLength));
    room.SendClick();
    // Looks for the whole text, so a message cut short on its way to the table would not be
    // counted.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from IM where IM_Msg = %1").arg(db().p(1)),
                         {tooLong.left(TChatRoomForm::MaxLength)}),
              1);
    EXPECT_EQ(messages.errors.size(), 1);
}

// A conversation is read whole: the text column takes what the room's width
// leaves and a long message wraps onto more lines instead of being cut off.
TEST_P(ChatRoom, TheTextColumnTakesTheRoomsWidthAndALongMessageWraps)
{
    message(kLi, me, QStringLiteral("短"), 1);
    message(kLi, me, QString(TChatRoomForm::MaxLength, u'长'), 2);
    TChatRoomForm room;
    room.AfterConstruction();
    room.setReceiveUserName(kLi);
    QTableView *view = room.KzGrid1->view();
    // The column is found by its heading and not by a fixed position. If none matches, -1 stops
    // the test at the check below, before it is used as a column number.
    int text = -1;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == kzUiText("IMForm_IM_Msg"))
            text = c;
    ASSERT_GE(text, 0);
    // The same room is resized from narrow to wide, so the column and the row heights have to
    // follow a change of width and not just the first showing.
    for (const int width : {660, 1100}) {
        SCOPED_TRACE(width);
        room.resize(width, 420);
        room.show();
        QCoreApplication::processEvents();
        int used = 0;
        for (int c = 0; c < view->horizontalHeader()->count(); ++c)
            if (!view->isColumnHidden(c))
                used += view->columnWidth(c);
        // The visible columns fill the view exactly: more would need sideways scrolling, less
        // would leave a gap.
        EXPECT_EQ(used, view->viewport()->width());
        // With whole division the bounds are 220 at a width of 660 and 366 at 1100.
        EXPECT_GT(view->columnWidth(text), width / 3);
        const int shortRow = view->rowHeight(0), longRow = view->rowHeight(1);
        EXPECT_GT(longRow, 2 * shortRow) << shortRow << " " << longRow;
    }
    kzGrabWidget(&room, QStringLiteral("ChatRoom_LongMessage"));
}

TEST_P(IMForm, SearchesByUserAndTextWithinTheGroupsScope)
{
    message(me, kLi, QStringLiteral("报价单"), 1);
    message(kLi, kWang, QStringLiteral("报价确认"), 2);
    message(kWang, me, QStringLiteral("合同"), 3);
    auto w = window();
    struct Case
    {
        // An empty user or text leaves that box out of the search. A user matches as sender or as
        // receiver: 李四 with 报价 finds the message sent to him and the one he sent. The system rows
        // must stay first, because the limited login is not taken back between cases.
        bool system;
        QString user, text;
        QStringList expected;
    } cases[] = {
        {true, kLi, QStringLiteral("报价"), {QStringLiteral("报价单"), QStringLiteral("报价确认")}},
        {true, QString(), QStringLiteral("确认"), {QStringLiteral("报价确认")}},
        {true, kWang, QString(), {QStringLiteral("报价确认"), QStringLiteral("合同")}},
        // Another group sees only messages of users in its scope (李四 only).
        {false, kWang, QStringLiteral("报价"), {QStringLiteral("报价确认")}},
        {false, QString(), QStringLiteral("合同"), {}},
        {false, kWang, QString(), {QStringLiteral("报价确认")}},
    };
    const QString group = NewGUIDText();
    // Puts 李四 in the group's scope. 合同 went from 王五 to the user, so it drops out, while 报价确认 stays
    // because 李四 sent it.
    kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                {{QStringLiteral("Right_QueryRight_ID"), NewGUIDText()},
                 {QStringLiteral("User_ID"), ids[kLi]},
                 {QStringLiteral("Right_Module_ID"), group}});
    for (const Case &c : cases) {
        SCOPED_TRACE((c.user + u'|' + c.text).toStdString());
        // The window was built before this login, so Search has to go by the group logged in at
        // the moment of the search.
        if (!c.system)
            kzLoginLimitedGroup(db(), *DM_ClientForm, group);
        w->cb_User->setCurrentText(c.user);
        w->ed_Msg->setText(c.text);
        w->Search();
        EXPECT_EQ(texts(w->Messages), c.expected);
    }
    // Neither box filled: the list stays as it was.
    w->cb_User->setCurrentText(QString());
    w->ed_Msg->clear();
    // The last case left one row. An emptied list would have none and one of the whole scope two,
    // so either would be noticed.
    const int before = w->Messages.RecordCount();
    w->Search();
    EXPECT_EQ(w->Messages.RecordCount(), before);
}

TEST_P(ChatRoom, AReceivedMessageFillsTheSendersChatOrOpensOne)
{
    // Static because the installed pointer is kept after the call: a failed ASSERT leaves the test
    // before the host is taken out at the end.
    static KzIMWindowHost host;
    kzInstallIMWindowHost(&host);
    TDM_ConnectionForm *connection = DM_DataAccessForm->ConnectionForm();
    ASSERT_TRUE(connection);
    auto list = window();
    const int listed = list->Messages.RecordCount();
    // The sender stored it before it was relayed.
    message(kLi, me, QStringLiteral("在吗"), 1);
    // Called directly in place of a message arriving over the connection. The room opened by it
    // shows the stored message once, so the history it reads and the message received must not add
    // up to two.
    connection->OnIMMsg(kLi, me, QStringLiteral("在吗"));
    ASSERT_EQ(rooms().size(), 1);
    TChatRoomForm *room = rooms().first();
    EXPECT_EQ(room->ReceiveUserName(), kLi);
    EXPECT_EQ(texts(room->Messages), QStringList{QStringLiteral("在吗")});
    // This message and the next are not stored, so they can appear in a room or in the list only
    // through OnIMMsg itself.
    connection->OnIMMsg(kLi, me, QStringLiteral("回话"));
    connection->OnIMMsg(kWang, me, QStringLiteral("别人"));
    EXPECT_EQ(rooms().size(), 2) << "one room per sender";
    EXPECT_EQ(texts(room->Messages), (QStringList{QStringLiteral("在吗"), QStringLiteral("回话")}));
    EXPECT_EQ(list->Messages.RecordCount(), listed + 3);
    room->resize(660, 420);
    kzGrabWidget(room, QStringLiteral("kz-chat-room"));
    kzInstallIMWindowHost(nullptr);
}

// Runs the tests of the suite on SQLite and again on PostgreSQL, with the road's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Roads, IMForm, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
INSTANTIATE_TEST_SUITE_P(Roads, ChatRoom, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

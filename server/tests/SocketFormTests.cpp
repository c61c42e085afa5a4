/*
 * Checks the connection window and the tray menu of the server without opening a socket. The rows
 * come from made-up connection records that the tests add, change and remove by id, then read back
 * from the tree widget. The question asked before closing is answered by a hook, so no dialog
 * blocks the run. The tray tests go through the same question, since the tray's close item acts on
 * the form it was given.
 */
#include "common/protocol/SocketDispatcher.h"
#include "server/KzServerTray.h"
#include "server/TSocketForm.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// One instant serves as both connect and last activity time, like a connection that has done
// nothing since it opened.
KzConnectionInfo info(quint64 id, quint16 port, const QString &ip, const QString &host)
{
    KzConnectionInfo i;
    i.id = id;
    i.localPort = port;
    i.peerAddress = ip;
    i.hostName = host;
    i.connectTime = QDateTime::currentDateTime();
    i.lastActivity = i.connectTime;
    return i;
}

// Reads the rows from top to bottom, so the result shows the sorted order as well as the texts.
QStringList column(const QTreeWidget *list, int col)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(col);
    return out;
}

} // namespace

TEST(SocketForm, CaptionColumnsAndRows)
{
    TSocketForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("澄岚应用服务器"));
    EXPECT_GE(form.minimumWidth(), 437);
    EXPECT_GE(form.minimumHeight(), 478);
    QTreeWidget *list = form.ConnectionList();
    const QStringList headers{QStringLiteral("端口"), QStringLiteral("IP地址"), QStringLiteral("主机名"),
                              QStringLiteral("最后活动时间")};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(list->headerItem()->text(c), headers[c]);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);

    form.addConnection(info(1, 3553, "127.0.0.1", "localhost"));
    form.addConnection(info(2, 3553, "10.0.0.7", QStringLiteral("（未知）")));
    form.addConnection(info(2, 3553, "10.0.0.7", QStringLiteral("（未知）"))); // seen twice: one row
    ASSERT_EQ(form.connectionCount(), 2);
    // Nothing has been sorted yet, so index 1 is the second connection added, the one with id 2.
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("（未知）"));
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("(未关闭)"));

    // The row is found by id, not by position: id 2 keeps its place at index 1 and only its host
    // name changes. Once id 1 is removed it moves up to index 0, where its address is checked
    // last.
    form.updateConnection(info(2, 3553, "10.0.0.7", "pc7.lan"));
    EXPECT_EQ(list->topLevelItem(1)->text(2), "pc7.lan");
    form.removeConnection(1);
    form.removeConnection(99); // unknown: nothing happens
    ASSERT_EQ(form.connectionCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "10.0.0.7");
}

TEST(SocketForm, HeaderClickSortsAscendingIgnoringCase)
{
    TSocketForm form;
    form.addConnection(info(1, 3553, "10.0.0.2", "beta"));
    form.addConnection(info(2, 3553, "10.0.0.10", "Alpha"));
    form.addConnection(info(3, 3553, "10.0.0.1", "gamma"));
    // "ALPHB" is there to prove that case is ignored. By character code it would come before
    // "Alpha", since 'L' is less than 'l'; ignoring case, the fifth letters decide and 'a' comes
    // before 'b'.
    form.addConnection(info(4, 3553, "10.0.0.3", "ALPHB"));

    QHeaderView *header = form.ConnectionList()->header();
    // The header needs a real layout before its section positions and height can be used to aim
    // the click.
    form.show();
    // Five pixels inside the section keeps the click off the border with its neighbour, where a
    // press could start a column resize.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    EXPECT_EQ(form.sortColumn(), 2);
    EXPECT_EQ(column(form.ConnectionList(), 2), (QStringList{"Alpha", "ALPHB", "beta", "gamma"}));
    // A second click keeps the ascending order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    EXPECT_EQ(column(form.ConnectionList(), 2), (QStringList{"Alpha", "ALPHB", "beta", "gamma"}));

    form.sortByColumn(1); // texts, not numbers
    EXPECT_EQ(column(form.ConnectionList(), 1), (QStringList{"10.0.0.1", "10.0.0.10", "10.0.0.2", "10.0.0.3"}));

    QTemporaryDir dir;
    form.resize(437, 478);
    // With KZ_GRAB_DIR set the picture outlives the test; otherwise it goes into the temporary
    // folder, which is deleted when `dir` goes out of scope.
    const QString png = qEnvironmentVariable("KZ_GRAB_DIR", dir.path()) + "/TSocketForm.png";
    EXPECT_TRUE(form.grab().save(png));
}

TEST(SocketForm, CloseFromMenuAsksOnlyWithClientsConnected)
{
    struct Case
    {
        const char *what;
        int clients;
        bool fromMenu;
        bool service;
        bool answer;
        bool asked;
        bool closes;
    };
    // The question is expected only when clients are connected, the close comes from the menu and
    // the form doesn't belong to a service. Rows that expect no question still answer false yet
    // close, so an answer used by mistake would show up as a refused close.
    const Case cases[] = {
        {"no clients", 0, true, false, false, false, true},
        {"two clients, No", 2, true, false, false, true, false},
        {"two clients, Yes", 2, true, false, true, true, true},
        {"not from the menu", 2, false, false, false, false, true},
        {"as a service", 2, true, true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TSocketForm form;
        for (int i = 0; i < c.clients; ++i)
            form.addConnection(info(quint64(i + 1), 3553, QStringLiteral("10.0.0.%1").arg(i + 1), "h"));
        form.setFromService(c.service);
        bool asked = false;
        QString question;
        // The hook writes to locals of this round by reference, so it must not be called after the
        // round ends; the form is made anew for each case.
        form.setAskHook([&](const QString &q) {
            asked = true;
            question = q;
            return c.answer;
        });
        EXPECT_EQ(form.closeQuery(c.fromMenu), c.closes);
        EXPECT_EQ(asked, c.asked);
        if (c.asked) {
            EXPECT_EQ(question, QStringLiteral("由于还存在活动的连接，暂时不能退出。要断开这些连接强行退出吗？"));
        }
        EXPECT_EQ(form.connectionCount(), c.clients); // the list is unchanged either way
    }
}

TEST(ServerTray, MenuItemsAndQuit)
{
    TSocketForm form;
    KzServerTray tray(&form, false);
    QList<QAction *> actions = tray.PopupMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("关闭(&C)"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("属性(&P)"));
    EXPECT_EQ(tray.PopupMenu()->defaultAction(), tray.miProperties());

    // The spy has to exist before the first trigger. Its count adds up over both: the refused
    // close leaves it at 0, the confirmed one makes it 1.
    QSignalSpy quit(&tray, &KzServerTray::quitRequested);
    // One connected client is needed, or the close would go ahead without asking and the hook's
    // answer would not matter.
    form.addConnection(info(1, 3553, "10.0.0.1", "h"));
    form.setAskHook([](const QString &) { return false; });
    tray.miClose()->trigger();
    EXPECT_EQ(quit.count(), 0);
    form.setAskHook([](const QString &) { return true; });
    tray.miClose()->trigger();
    EXPECT_EQ(quit.count(), 1);

    TSocketForm serviceForm;
    KzServerTray serviceTray(&serviceForm, true);
    // Under a service the close item is hidden, and its separator with it, so the menu doesn't
    // begin with a stray line.
    EXPECT_FALSE(serviceTray.miClose()->isVisible());
    EXPECT_FALSE(serviceTray.PopupMenu()->actions()[1]->isVisible());
}

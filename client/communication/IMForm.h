#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/faces/KzIMWindows.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzModuleCommands.h"
#include "client/widgets/TMDIForm.h"
#include "common/dataset/KzDataSet.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class KzDataSource;
class KzGridCommands;
class TKzGrid;

// Instant messages between the users of one installation: the departments
// and their users marked on line or off line (refreshed every 5 s), the
// messages the user may see, searched by user and text, and a chat opened
// with a user on line.
class TIMForm : public TMDIForm, public IKzIMWindow
{
    Q_OBJECT
public:
    explicit TIMForm(QWidget *AOwner = nullptr);
    ~TIMForm() override;
    static constexpr int OnlineRefreshMs = 5000;
    // The tree's marks (the online test reads them, as the user sees them).
    enum Mark { DepartmentMark = 0, OnlineMark = 1, OnlineSelectedMark = 2, OfflineMark = 3 };

    void InitUI() override;
    void InitData() override;
    void ApplyRight() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    // The grid's layout, per user.
    void StoreUI() override;
    void RestoreUI() override;

    // IKzIMWindow
    Kind imKind() const override { return Kind::MessageList; }
    QString ReceiveUserName() const override { return QString(); }
    KzDataSet &ClientDataSet1() override { return Messages; }
    bool isActiveWindow() const override { return QWidget::isActiveWindow(); }
    void bringToTop() override;

    // The departments and their users, then the marks.
    void BuildTree();
    void RefreshOnlineState();
    // The search by the user box and the text box (nothing with neither).
    void Search();
    // A chat with the selected user: only a user on line, never oneself.
    // The room opened, or null.
    QWidget *SendBySelected();
    // The user node of that name, or null.
    QTreeWidgetItem *userNode(const QString &name) const;
    bool isOnlineNode(const QTreeWidgetItem *item) const;

    // The user names on line: the connection's list in socket mode, else the
    // UDP road's.
    static QStringList OnlineUsers();
    // Where the list comes from instead, when set (tests).
    static inline std::function<QStringList()> onlineSource;

    static const QList<KzColumnRow> &columns();

    KzDataSet Messages;
    KzDataSource *MessagesSource = nullptr;
    QTreeWidget *KzTreeView1 = nullptr;
    QMenu *TreeMenu = nullptr;
    QAction *Menu_SendBySelected = nullptr;
    QComboBox *cb_User = nullptr;
    QLineEdit *ed_Msg = nullptr;
    QPushButton *bn_Search = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QTimer *OnlineTimer = nullptr;

private:
    // The constructor's parts: the user tree with its legend, the search
    // over the messages with the chosen one's fields, and what ties the
    // grid, the search and the on-line timer to the window.
    void buildUserTree(QSplitter *split);
    void buildMessages(QSplitter *split);
    void connectParts();
    void showCurrent();
    QList<QLineEdit *> m_fields;
    QList<QWidget *> m_captioned;
    KzGridCommands *m_gridCommands = nullptr;
    QMenu *m_gridMenu = nullptr;
    // The tree menu's command.
    KzModuleCommands m_commands;
};

// One conversation with one user: both directions of the history, the
// memo (200 characters), Ctrl+Enter or the send button to send.
class TChatRoomForm : public TMDIForm, public IKzIMWindow
{
    Q_OBJECT
public:
    explicit TChatRoomForm(QWidget *AOwner = nullptr);
    ~TChatRoomForm() override;
    static constexpr int MaxLength = 200;

    void InitUI() override;
    void FormCreate(QObject *Sender) override;

    // Keeps the partner, sets the caption and loads the history.
    void setReceiveUserName(const QString &name);
    // Stores the message (table IM), hands it to the road and shows it in
    // every open message list; nothing for an empty or own name.
    void SendTo(const QString &receiver);
    void SendClick();

    // IKzIMWindow
    Kind imKind() const override { return Kind::ChatRoom; }
    QString ReceiveUserName() const override { return FReceiveUserName; }
    KzDataSet &ClientDataSet1() override { return Messages; }
    bool isActiveWindow() const override { return QWidget::isActiveWindow(); }
    void bringToTop() override;

    KzDataSet Messages;
    KzDataSource *MessagesSource = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    class QPlainTextEdit *Memo = nullptr;
    QPushButton *Button_Send = nullptr;
    QPushButton *Button_Close = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString FReceiveUserName;
};

// The message windows the connection hands received messages to.
class KzIMWindowHost : public IKzIMWindowHost
{
public:
    QList<IKzIMWindow *> openWindows() override;
    bool applicationActive() const override;
    void flashMainWindow() override;
    IKzIMWindow *createChatRoom(const QString &partner) override;
    void closeAllWindows() override;
    QString currentUserId() const override;

    // The windows register themselves while they live.
    static void add(IKzIMWindow *window);
    static void remove(IKzIMWindow *window);
};

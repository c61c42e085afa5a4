#pragma once

#include <QList>
#include <QString>

class KzDataSet;

// What the connection module needs of the instant-message windows and of the
// main window around them. The communication module implements it with its
// real windows; until then KzIMWindowsStandIn (below) stands in.

// One open window that shows instant messages.
class IKzIMWindow
{
public:
    enum class Kind { MessageList, ChatRoom };
    virtual ~IKzIMWindow() = default;
    virtual Kind imKind() const = 0;
    // The chat partner (chat windows only).
    virtual QString ReceiveUserName() const = 0;
    // The messages shown: IM_ID, User_ID, SendTime, SendUserName,
    // ReceiveUserName, IM_Msg.
    virtual KzDataSet &ClientDataSet1() = 0;
    virtual bool isActiveWindow() const = 0;
    virtual void bringToTop() = 0;
};

// The main window's side.
class IKzIMWindowHost
{
public:
    virtual ~IKzIMWindowHost() = default;
    virtual QList<IKzIMWindow *> openWindows() = 0;
    virtual bool applicationActive() const = 0;
    virtual void flashMainWindow() = 0;
    // Opens a chat window with the partner; it loads the conversation itself.
    virtual IKzIMWindow *createChatRoom(const QString &partner) = 0;
    // Frees every window open in the main window.
    virtual void closeAllWindows() = 0;
    // The logged-in user's key.
    virtual QString currentUserId() const = 0;
};

// The message windows the module that has them installed at registration:
// every connection hands received messages there unless it was given a host
// of its own. Null: none installed (messages are dropped).
IKzIMWindowHost *kzInstalledIMWindowHost();
void kzInstallIMWindowHost(IKzIMWindowHost *host);

// The columns of a message dataset, for the stand-in and for tests.
void kzCreateIMDataSet(KzDataSet &dataSet);

#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "client/faces/KzIMWindows.h"
#include "common/dataset/KzDataSet.h"

// A window-less stand-in for the instant-message windows until the
// communication module brings the real ones: it keeps the open "windows" as
// objects with their message datasets, so received messages are held and can
// be inspected.
class KzIMWindowStandIn : public IKzIMWindow
{
public:
    KzIMWindowStandIn(Kind kind, const QString &partner);
    Kind imKind() const override { return m_kind; }
    QString ReceiveUserName() const override { return m_partner; }
    KzDataSet &ClientDataSet1() override { return m_messages; }
    bool isActiveWindow() const override { return m_active; }
    void bringToTop() override;

    int broughtToTop = 0;

private:
    Kind m_kind;
    QString m_partner;
    KzDataSet m_messages;
    bool m_active = false;
};

class KzIMWindowsStandIn : public IKzIMWindowHost
{
public:
    QList<IKzIMWindow *> openWindows() override;
    bool applicationActive() const override { return appActive; }
    void flashMainWindow() override { ++flashes; }
    IKzIMWindow *createChatRoom(const QString &partner) override;
    void closeAllWindows() override { m_windows.clear(); }
    QString currentUserId() const override { return userId; }

    KzIMWindowStandIn *openMessageList();
    KzIMWindowStandIn *openChatRoom(const QString &partner);
    int windowCount() const { return int(m_windows.size()); }

    bool appActive = true;
    int flashes = 0;
    QString userId;

private:
    std::vector<std::unique_ptr<KzIMWindowStandIn>> m_windows;
};

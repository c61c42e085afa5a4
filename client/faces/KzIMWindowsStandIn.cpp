/*
 * Holds the program-wide pointer to the installed message-window host, and implements a host whose
 * windows are plain objects with a message dataset each. The host's vector owns the windows, while
 * callers get raw pointers. Those pointers survive growth of the vector, because each window is
 * its own heap object, and end with closeAllWindows.
 */
#include "client/faces/KzIMWindowsStandIn.h"

#include "common/types/FieldType.h"

namespace {
IKzIMWindowHost *g_installedHost = nullptr;
} // namespace

IKzIMWindowHost *kzInstalledIMWindowHost()
{
    return g_installedHost;
}

void kzInstallIMWindowHost(IKzIMWindowHost *host)
{
    // Only the pointer is kept, so the installer still owns the host and must install null before
    // destroying it.
    g_installedHost = host;
}

void kzCreateIMDataSet(KzDataSet &dataSet)
{
    QList<KzFieldDef> fields;
    auto add = [&](const char *name, KzFieldType type, int size) {
        KzFieldDef def;
        def.name = QString::fromLatin1(name);
        def.type = type;
        def.size = size;
        fields.append(def);
    };
    add("IM_ID", KzFieldType::String, 36);
    add("User_ID", KzFieldType::String, 36);
    add("SendTime", KzFieldType::DateTime, 0);
    add("SendUserName", KzFieldType::String, 50);
    add("ReceiveUserName", KzFieldType::String, 50);
    add("IM_Msg", KzFieldType::Memo, 0);
    dataSet.CreateDataSet(fields);
}

KzIMWindowStandIn::KzIMWindowStandIn(Kind kind, const QString &partner) : m_kind(kind), m_partner(partner)
{
    kzCreateIMDataSet(m_messages);
}

void KzIMWindowStandIn::bringToTop()
{
    ++broughtToTop;
    m_active = true;
}

QList<IKzIMWindow *> KzIMWindowsStandIn::openWindows()
{
    QList<IKzIMWindow *> list;
    for (const auto &w : m_windows)
        list.append(w.get());
    return list;
}

IKzIMWindow *KzIMWindowsStandIn::createChatRoom(const QString &partner)
{
    return openChatRoom(partner);
}

KzIMWindowStandIn *KzIMWindowsStandIn::openMessageList()
{
    m_windows.push_back(std::make_unique<KzIMWindowStandIn>(IKzIMWindow::Kind::MessageList, QString()));
    return m_windows.back().get();
}

KzIMWindowStandIn *KzIMWindowsStandIn::openChatRoom(const QString &partner)
{
    // Open rooms are not searched first: two calls with the same partner give two windows.
    m_windows.push_back(std::make_unique<KzIMWindowStandIn>(IKzIMWindow::Kind::ChatRoom, partner));
    return m_windows.back().get();
}

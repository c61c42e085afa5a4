/*
 * Runs the server's UDP side: a listener thread reads datagrams from one socket and dispatches
 * them by command, while each accepted opening gets a TServerThread of its own. Open resolves the
 * relay, binds, sends the first keep-alive and starts the listener; Close stops the listener
 * before the sessions. m_threads owns the session threads, and ServiceThreadList holds the rows
 * they add and remove through FThreadAdd and FThreadDelete. Both are shared between threads and
 * touched under m_mutex, while sends on the listener's socket, signals and the joins of running
 * sessions happen after it is released.
 */
#include "server/TUDPServerConnection.h"

#include "common/settings/KzServerConfig.h"
#include "common/types/KzError.h"
#include "common/udp/KzUdpText.h"
#include "server/KzMessageText.h"
#include "server/TServerThread.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QUuid>
#include <QtDebug>

namespace {

const QByteArray kMessageSeparator = "EECCFD38-C7AA-4305-93C4-25E703C20002";

// The length admits only the dashed form without braces, since the braced form has 38 characters.
// Text that does not parse gives a null UUID and is refused, as is the all-zero UUID itself.
bool isClientId(const QString &text)
{
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

// An empty setting means the fallback; any other text must be a whole number from 1 to max. With
// max 65535, "3553" is taken, while "0", "70000" and "abc" throw.
int positiveSetting(const KzServerConfig &config, const QString &name, int fallback, int max)
{
    const QString text = config.GetServerConfig(name);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > max)
        throw KzError(QStringLiteral("配置项 %1 的值“%2”无效").arg(name, text));
    return n;
}

} // namespace

TUDPServerConnection::Options TUDPServerConnection::optionsFrom(const KzServerConfig &config)
{
    Options o;
    o.port = quint16(positiveSetting(config, QStringLiteral("UDPPort"), DefaultPort, 0xFFFF));
    o.transferServer = config.GetServerConfig(QStringLiteral("TransferServer")).trimmed();
    const QString broadcast = config.GetServerConfig(QStringLiteral("UDPBroadcast")).trimmed();
    // An empty setting keeps the default broadcast address; otherwise only "off", in any case, or
    // a literal IPv4 address passes.
    if (!broadcast.isEmpty()) {
        if (broadcast.compare(QLatin1String("off"), Qt::CaseInsensitive) != 0
            && QHostAddress(broadcast).protocol() != QAbstractSocket::IPv4Protocol)
            throw KzError(QStringLiteral("配置项 UDPBroadcast 的值“%1”无效").arg(broadcast));
        o.broadcast = broadcast;
    }
    // Unless both conditions hold, the account name stays empty, and InitTransferService then
    // sends keep-alives without a payload.
    if (config.GetServerConfig(QStringLiteral("UseTransferService")) == QLatin1String("true")
        && config.protocol() == QLatin1String("UDP")) {
        o.transferName = config.GetServerConfig(QStringLiteral("CommonUserName"));
        o.transferPassword = config.GetServerConfig(QStringLiteral("CommonPassword"));
    }
    o.maxSessions = positiveSetting(config, QStringLiteral("MaxConnections"), o.maxSessions, 1 << 20);
    return o;
}

TUDPServerConnection::TUDPServerConnection(TKzPoolerManager &pool, Options options, QObject *parent)
    : QObject(parent), m_pool(pool), m_options(std::move(options))
{
    EmptyDataHead.Command = TDataHead::KeepAlive;
}

// Session threads hold a reference to this object, so they must be joined before its members go.
TUDPServerConnection::~TUDPServerConnection()
{
    Close();
}

quint16 TUDPServerConnection::port() const
{
    return m_socket && m_active ? m_socket->localPort() : 0;
}

// Open calls this before the listener thread starts, because that thread reads EmptyDataHead,
// Gateway and m_gatewayPort without the lock. Both the header and the gateway are reset first, so
// nothing from an earlier opening remains.
void TUDPServerConnection::InitTransferService()
{
    EmptyDataHead = TDataHead();
    EmptyDataHead.Command = TDataHead::KeepAlive;
    if (!m_options.transferName.isEmpty()) {
        bool ok = false;
        const QByteArray account =
            kzUdpEncodeTextOr(m_options.transferName + QLatin1Char(',') + m_options.transferPassword, &ok);
        if (ok)
            EmptyDataHead.setPayload(account);
        else
            qWarning("The relay account cannot be written in code page 936; the keep-alive goes without it");
    }
    Gateway = QHostAddress();
    m_gatewayPort = RelayPort;
    if (m_options.transferServer.isEmpty())
        return; // no relay traffic at all
    QString host = m_options.transferServer;
    // The text after the last colon is the port: "relay:4000" gives host "relay" and port 4000,
    // while "relay" alone keeps RelayPort. A port outside 1 to 65535 throws.
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (!ok || p < 1 || p > 0xFFFF)
            throw KzError(QStringLiteral("配置项 TransferServer 的值“%1”无效").arg(m_options.transferServer));
        m_gatewayPort = quint16(p);
        host = host.left(colon);
    }
    QHostAddress address(host);
    // A host that is not a literal address is looked up, which blocks the caller until the lookup
    // ends; the first IPv4 result is taken.
    if (address.isNull()) {
        const QHostInfo info = QHostInfo::fromName(host);
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
    }
    if (address.isNull())
        qWarning().noquote() << QStringLiteral("The relay host %1 does not resolve; no relay traffic").arg(host);
    // A null Gateway is the mark for "no relay": KeepConnect then skips the relay and fromRelay
    // rejects every datagram.
    Gateway = address;
}

void TUDPServerConnection::Open()
{
    if (m_active)
        return;
    InitTransferService();
    m_socket = kzNewDatagramSocket();
    // A failed bind throws before m_active is set, so Open can be called again and starts over
    // with a new socket.
    if (!m_socket->bind(m_options.bindAddress, m_options.port))
        throw KzError(
            QStringLiteral("打开UDP端口 %1 出错 错误信息为： %2").arg(m_options.port).arg(m_socket->errorString()));
    m_stop = false;
    // Must be set before KeepConnect, which does nothing while inactive. This first call announces
    // the server at once instead of one keep-alive interval later.
    m_active = true;
    KeepConnect();
    m_thread = std::thread([this] { run(); });
}

void TUDPServerConnection::Close()
{
    // The listener goes first: once it is joined, no onConnect can add another session to the map
    // emptied below.
    if (m_thread.joinable()) {
        m_stop = true;
        m_socket->interrupt();
        m_thread.join();
    }
    m_active = false;
    // The threads are moved out under the lock but joined without it, because a session thread
    // ending through FThreadDelete needs the same mutex and would otherwise deadlock with the
    // join.
    std::map<quint32, std::unique_ptr<TServerThread>> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    // All sessions are told to stop before the first join, so they wind down side by side rather
    // than one after another.
    for (auto &entry : threads)
        entry.second->requestStop();
    threads.clear(); // joins each
    if (m_socket)
        m_socket->close();
}

void TUDPServerConnection::KeepConnect()
{
    if (!m_active)
        return;
    if (!Gateway.isNull())
        m_socket->sendTo(EmptyDataHead.GetBytes(), Gateway, m_gatewayPort);
    if (m_options.broadcast.compare(QLatin1String("off"), Qt::CaseInsensitive) != 0) {
        // The local network learns that a server is here, never the relay account.
        TDataHead bare;
        bare.Command = TDataHead::KeepAlive;
        m_socket->sendTo(bare.GetBytes(), QHostAddress(m_options.broadcast), m_options.broadcastPort);
    }
}

void TUDPServerConnection::run()
{
    QElapsedTimer sinceKeepAlive;
    sinceKeepAlive.start();
    while (!m_stop) {
        // The wait ends at the next keep-alive but lasts at most 500 ms, so that finished sessions
        // are reaped even when no datagram comes. With an interval of 10000 ms, 3000 ms elapsed
        // gives a wait of 500 and 9800 elapsed gives 200; the lower bound of 1 covers an interval
        // already over.
        const int left = int(qMax<qint64>(1, m_options.keepAliveMs - sinceKeepAlive.elapsed()));
        KzDatagram d;
        if (m_socket->receive(d, qMin(left, 500)))
            handle(d);
        if (sinceKeepAlive.elapsed() >= m_options.keepAliveMs) {
            KeepConnect();
            sinceKeepAlive.restart();
        }
        reapFinished();
    }
}

void TUDPServerConnection::reapFinished()
{
    std::vector<std::unique_ptr<TServerThread>> done;
    {
        std::lock_guard lock(m_mutex);
        // Ownership moves to the local list before the entry is erased, so erasing does not
        // destroy, and thereby join, a thread while the lock is held.
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (it->second->finished()) {
                done.push_back(std::move(it->second));
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    done.clear(); // joins outside the lock
}

// Runs on the listener thread. A datagram with a malformed header, an unsound size or an unknown
// command is dropped without an answer.
void TUDPServerConnection::handle(const KzDatagram &d)
{
    TDataHead head;
    if (!head.GetbyData(d.bytes) || !head.sizeIsSound())
        return;
    switch (head.Command) {
    case TDataHead::Connect: onConnect(d, head); break;
    case TDataHead::Address: onAddress(d, head); break;
    case TDataHead::RegisterIM: onRegisterIM(d, head); break;
    case TDataHead::InstantMessage: onInstantMessage(d, head); break;
    case TDataHead::KeepAlive: onKeepAliveAnswer(d, head); break;
    case TDataHead::RegisterRelay: onRegisterAnswer(d, head); break;
    default: break;
    }
}

void TUDPServerConnection::onConnect(const KzDatagram &d, const TDataHead &head)
{
    bool ok = false;
    const QString clientId = kzUdpDecodeText(head.payload(), &ok);
    if (!ok || !isClientId(clientId))
        return;
    // The lock is held until the session is in m_threads. A new thread that calls FThreadAdd early
    // therefore waits, and finds its ID already in TempThreadList.
    std::lock_guard lock(m_mutex);
    for (const auto &entry : m_threads) {
        TServerThread &thread = *entry.second;
        // Sessions that are finished or stopping do not count, so a client may open again under
        // the same ID before its old thread is reaped.
        if (thread.finished() || thread.stopping() || thread.setup().ClientID != clientId)
            continue;
        // The client repeats its 1 while it has not heard of its session
        // thread: that handshake may answer once more, paid for by this 1.
        if (!thread.greeted() && thread.setup().ServiceIP == d.address && thread.setup().ServicePort == d.port)
            thread.openingRepeated(int(d.bytes.size()));
        return; // a session of this ID is starting or served
    }
    if (!makeRoomFor(d.address)) {
        qWarning("UDP: %d sessions already, each with a proven user; a new one from %s is refused",
                 int(m_threads.size()), qUtf8Printable(d.address.toString()));
        return;
    }
    quint32 id = 0;
    // Zero is never handed out, and the number must be free among all entries of m_threads,
    // including finished ones not yet reaped, since it is the map's key.
    while (id == 0 || m_threads.count(id))
        id = QRandomGenerator::system()->generate();
    TServerThread::Setup setup;
    setup.ClientID = clientId;
    setup.ServiceIP = d.address;
    setup.ServicePort = d.port;
    setup.ServerPort = m_socket->localPort();
    setup.Gateway = Gateway;
    setup.GatewayPort = m_gatewayPort;
    setup.TransferName = m_options.transferName;
    setup.BindAddress = m_options.bindAddress;
    setup.ThreadID = id;
    setup.Timing = m_options.timing;
    setup.IsPublic = m_options.isPublicAddress;
    setup.OpeningBytes = int(d.bytes.size());
    // A growing number that gives makeRoomFor the age of a session; a lower one means older.
    setup.Serial = ++m_openings;
    auto thread = std::make_unique<TServerThread>(*this, m_pool, setup);
    // On a failed start nothing has been registered yet, and the unique_ptr disposes of the thread
    // object.
    if (!thread->start())
        return;
    TempThreadList.removeAll(clientId);
    TempThreadList.append(clientId);
    m_threads.emplace(id, std::move(thread));
}

// Called with m_mutex held. Returns whether a new session may start, after asking at most one
// unproven session to stop.
bool TUDPServerConnection::makeRoomFor(const QHostAddress &address)
{
    // Openings cost a forger one datagram each, with any source address: a
    // crowd of them must not hold real clients off. Sessions that proved
    // nothing give way first, handshakes before greeted sessions, the oldest
    // first; an address at its share gives way among its own sessions.
    enum { Handshake, Greeted, Tiers };
    TServerThread *oldest[Tiers] = {};
    TServerThread *oldestHere[Tiers] = {};
    int live = 0;
    int unprovenHere = 0;
    const auto keepOlder = [](TServerThread *&slot, TServerThread *t) {
        if (!slot || t->setup().Serial < slot->setup().Serial)
            slot = t;
    };
    for (const auto &entry : m_threads) {
        TServerThread *t = entry.second.get();
        // A session already asked to stop frees its place at once, although its entry stays in
        // m_threads until reapFinished.
        if (t->finished() || t->stopping())
            continue;
        ++live;
        if (t->proven())
            continue;
        const int tier = t->greeted() ? Greeted : Handshake;
        keepOlder(oldest[tier], t);
        if (t->setup().ServiceIP == address) {
            ++unprovenHere;
            keepOlder(oldestHere[tier], t);
        }
    }
    TServerThread *evicted = nullptr;
    // The share per address is checked first. With limits of 64 and 256, an address with 64
    // unproven sessions loses its own oldest handshake, or its oldest greeted session if it has no
    // handshake, even when only 100 sessions are live. With 256 live and fewer than 64 here, the
    // choice is made among all addresses.
    if (unprovenHere >= m_options.maxUnprovenPerAddress)
        evicted = oldestHere[Handshake] ? oldestHere[Handshake] : oldestHere[Greeted];
    else if (live >= m_options.maxSessions)
        evicted = oldest[Handshake] ? oldest[Handshake] : oldest[Greeted];
    // Nothing to evict means either that there is room or that all live sessions are proven; in
    // the second case the new client is refused.
    if (!evicted)
        return live < m_options.maxSessions;
    evicted->requestStop(); // ends at once (its unit of work rolls back); reaped like any other
    return true;
}

void TUDPServerConnection::onAddress(const KzDatagram &d, const TDataHead &head)
{
    // Only a live session thread on this machine, and only to its own client.
    if (!d.address.isLoopback())
        return;
    const QStringList parts = kzUdpDecodeText(head.payload()).split(QLatin1Char(','));
    if (parts.size() != 4)
        return;
    QHostAddress to;
    quint16 toPort = 0;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_threads.find(head.ThreadID);
        // The sending port must be the one of the very thread named in the header, so one session
        // cannot speak for another.
        if (it == m_threads.end() || it->second->finished() || it->second->threadPort() != d.port)
            return;
        to = it->second->setup().ServiceIP;
        toPort = it->second->setup().ServicePort;
    }
    // Sent from the listener's socket, and cut to the header plus its stated payload so that
    // trailing bytes are not passed on.
    m_socket->sendTo(d.bytes.left(TDataHead::HeadSize + head.PackSize), to, toPort);
}

// Enters the sender's message socket in its session row and answers with the comma-separated user
// names. The header is a copy, so the answer keeps the request's command and ThreadID.
void TUDPServerConnection::onRegisterIM(const KzDatagram &d, TDataHead head)
{
    QByteArray names;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_threads.find(head.ThreadID);
        if (it == m_threads.end())
            return;
        // Only a proven session, from its client's machine, under its proven user.
        const QString proven = it->second->provenUserName();
        if (proven.isEmpty() || d.address != it->second->setup().ServiceIP)
            return;
        bool found = false;
        for (TServerObj &obj : ServiceThreadList) {
            // The row's ClientID is the numeric ThreadID set by FThreadAdd, not the UUID text that
            // the session's setup calls ClientID.
            if (obj.ClientID != head.ThreadID)
                continue;
            obj.UserName = proven;
            obj.IMIP = d.address.toString();
            obj.IMPort = d.port;
            found = true;
        }
        if (!found)
            return;
        QStringList list;
        for (const TServerObj &obj : ServiceThreadList)
            list.append(obj.UserName);
        bool ok = false;
        names = kzUdpEncodeTextOr(list.join(QLatin1Char(',')), &ok);
        if (!ok) {
            // A name this code page cannot hold is left out of the list.
            QStringList mappable;
            // The comma operator runs the encoding for its effect on ok, then tests ok.
            for (const QString &n : list)
                if (kzUdpEncodeTextOr(n, &ok), ok)
                    mappable.append(n);
            names = kzUdpEncodeTextOr(mappable.join(QLatin1Char(',')), &ok);
        }
    }
    // Searching back from MaxData cuts at a comma, so only whole names remain. With a limit of 10,
    // "alice,bob,carol" has its last fitting comma at index 9 and becomes "alice,bob".
    if (names.size() > TDataHead::MaxData)
        names.truncate(names.lastIndexOf(',', TDataHead::MaxData));
    head.PackCount = 0;
    head.PackCurrentCount = 0;
    head.setPayload(names);
    m_socket->sendTo(head.GetBytes(), d.address, d.port);
}

void TUDPServerConnection::onInstantMessage(const KzDatagram &d, TDataHead head)
{
    bool ok = false;
    const QString text = kzUdpDecodeText(head.payload(), &ok);
    if (!ok)
        return;
    // The payload is sender, recipient and text, joined by the separator. A text that itself
    // contains the separator yields more than three parts and is dropped.
    const QStringList parts = text.split(QString::fromLatin1(kMessageSeparator));
    if (parts.size() != 3)
        return;
    QHostAddress to;
    quint16 toPort = 0;
    {
        std::lock_guard lock(m_mutex);
        // Only from a registered message socket, and only as its own user.
        const TServerObj *sender = nullptr;
        for (const TServerObj &obj : ServiceThreadList)
            if (obj.IMPort == d.port && obj.IMIP == d.address.toString() && !obj.UserName.isEmpty()) {
                sender = &obj;
                break;
            }
        if (!sender || sender->UserName != parts[0])
            return;
        for (const TServerObj &obj : ServiceThreadList) {
            // Port 0 marks a row whose client has not registered a message socket. The header gets
            // the recipient's ThreadID in place of the one received.
            if (obj.UserName == parts[1] && obj.IMPort != 0) {
                head.ThreadID = obj.ClientID;
                to = QHostAddress(obj.IMIP);
                toPort = obj.IMPort;
                break;
            }
        }
    }
    if (toPort == 0)
        return; // no such user on line: the message is dropped
    const QString clean = kzCleanInstantMessage(parts[2]);
    // The order matters: a message that is empty after cleaning is dropped before it reaches the
    // sender's rate limit.
    if (clean.isEmpty() || !m_messageRate.allow(parts[0]))
        return;
    const QString separator = QString::fromLatin1(kMessageSeparator);
    const QByteArray payload = kzUdpEncodeTextOr(parts[0] + separator + parts[1] + separator + clean, &ok);
    if (!ok)
        return;
    head.setPayload(payload);
    m_socket->sendTo(head.GetBytes(), to, toPort);
}

bool TUDPServerConnection::fromRelay(const KzDatagram &d) const
{
    return !Gateway.isNull() && d.address == Gateway && d.port == m_gatewayPort;
}

void TUDPServerConnection::onKeepAliveAnswer(const KzDatagram &d, const TDataHead &head)
{
    if (!fromRelay(d))
        return;
    const QStringList parts = kzUdpDecodeText(head.payload()).split(QLatin1Char(','));
    if (parts.size() != 2)
        return;
    {
        std::lock_guard lock(m_mutex);
        // The relay answers keep-alives with the server's public address and port. Registration
        // goes out only when this pair differs from the last one, not after every keep-alive.
        if (parts[0] == m_publicIP && parts[1] == m_publicPort)
            return;
        m_publicIP = parts[0];
        m_publicPort = parts[1];
    }
    TDataHead registration;
    registration.Command = TDataHead::RegisterRelay;
    bool ok = false;
    registration.setPayload(
        kzUdpEncodeTextOr(m_options.transferName + QLatin1Char(',') + m_options.transferPassword, &ok));
    if (ok) // the account goes to the relay only
        m_socket->sendTo(registration.GetBytes(), Gateway, m_gatewayPort);
}

void TUDPServerConnection::onRegisterAnswer(const KzDatagram &d, const TDataHead &head)
{
    if (!fromRelay(d))
        return;
    // An answer with a payload counts as success, an empty one as failure.
    setCaption(head.PackSize > 0 ? QStringLiteral("已成功更新服务器的IP地址")
                                 : QStringLiteral("更新服务器IP地址失败！"));
}

void TUDPServerConnection::setCaption(const QString &text)
{
    {
        std::lock_guard lock(m_mutex);
        m_caption = text;
    }
    qInfo().noquote() << text;
    // Emitted after the lock is released, because a directly connected slot that calls
    // TransferCaption would lock the same non-recursive mutex again.
    Q_EMIT transferCaptionChanged(text);
}

QString TUDPServerConnection::TransferCaption() const
{
    std::lock_guard lock(m_mutex);
    return m_caption;
}

QString TUDPServerConnection::publicIP() const
{
    std::lock_guard lock(m_mutex);
    return m_publicIP;
}

quint16 TUDPServerConnection::publicPort() const
{
    std::lock_guard lock(m_mutex);
    // Gives 0 before the first relay answer and for text that is not a number.
    return quint16(m_publicPort.toUInt());
}

QList<TServerObj> TUDPServerConnection::sessions() const
{
    std::lock_guard lock(m_mutex);
    return ServiceThreadList;
}

// Counts threads, not rows of ServiceThreadList; finished threads still waiting to be reaped are
// left out.
int TUDPServerConnection::sessionThreadCount() const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto &entry : m_threads)
        n += entry.second->finished() ? 0 : 1;
    return n;
}

// May be called again for the same thread: the existing row is refreshed and sessionAdded is not
// repeated. UserName and the message socket are left alone, as onRegisterIM fills them.
void TUDPServerConnection::FThreadAdd(TServerThread *thread)
{
    const TServerThread::Setup &s = thread->setup();
    TServerObj obj;
    bool added = false;
    {
        std::lock_guard lock(m_mutex);
        const int pending = TempThreadList.indexOf(s.ClientID);
        TServerObj *row = nullptr;
        for (TServerObj &o : ServiceThreadList)
            if (o.ThreadObj == thread)
                row = &o;
        if (pending >= 0)
            TempThreadList.removeAt(pending);
        if (!row) {
            ServiceThreadList.append(TServerObj());
            row = &ServiceThreadList.last();
            row->Made = QDateTime::currentDateTime();
            added = true;
        }
        row->ThreadObj = thread;
        row->ClientID = s.ThreadID;
        row->ServiceIP = s.ServiceIP.toString();
        row->ServicePort = s.ServicePort;
        // A copy for the signal, since the row may change or vanish once the lock is released.
        obj = *row;
    }
    if (added)
        Q_EMIT sessionAdded(obj.ClientID, obj.ServiceIP, obj.ServicePort, obj.Made);
}

void TUDPServerConnection::FThreadDelete(TServerThread *thread)
{
    bool removed = false;
    {
        std::lock_guard lock(m_mutex);
        // Clears the pending ID as well, for a thread that ends without having called FThreadAdd.
        // Such a thread has no row, so no sessionRemoved is emitted without an earlier
        // sessionAdded.
        TempThreadList.removeAll(thread->setup().ClientID);
        for (qsizetype i = 0; i < ServiceThreadList.size(); ++i) {
            if (ServiceThreadList[i].ThreadObj == thread) {
                ServiceThreadList.removeAt(i);
                removed = true;
                break;
            }
        }
    }
    if (removed)
        Q_EMIT sessionRemoved(thread->threadId());
}

/*
 * Talks to the server over two UDP sockets: UDPClient carries requests and answers, UDPServer the
 * instant messages. setActive binds the first, may learn the server from a relay, and
 * connectServer obtains a session port and ThreadID by a handshake. The remote calls fill the
 * shared DBService record, pass it to request(), read the answer out of it and reset it. When no
 * answer comes, request() lets lostServer offer a reconnection and throws all the same. A thread
 * of its own reads UDPServer; registration there carries ThreadID, so setActive comes before
 * setIMActive.
 */
#include "client/core/UDPConnection.h"

#include "client/core/DM_Root.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzScopeGuard.h"
#include "common/types/KzError.h"
#include "common/udp/KzUdpText.h"
#include "common/util/KzUtils.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QThread>
#include <QtDebug>

namespace {

// SendMsg joins the three parts of a message with this text and onIMDatagram splits on it, so both
// must use the same one.
const QString kMessageSeparator = QStringLiteral("EECCFD38-C7AA-4305-93C4-25E703C20002");

// An address literal is taken as it stands, without a lookup. A name goes through a blocking
// lookup, of which the first IPv4 result counts; an empty or unknown host gives a null address,
// which callers test with isNull().
QHostAddress resolve(const QString &host)
{
    QHostAddress address(host);
    if (!address.isNull() || host.isEmpty())
        return address;
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    return QHostAddress();
}

// Brings a loose argument into the list form of the record: a list stays a list, an invalid value
// becomes an empty list, and a single value such as 42 becomes {42}.
QVariantList asList(const QVariant &v)
{
    const int id = v.typeId();
    if (id == QMetaType::QVariantList || id == QMetaType::QStringList)
        return v.toList();
    if (!v.isValid())
        return {};
    return {v};
}

[[noreturn]] void raiseNotConnected()
{
    throw KzError(kzUiText(QStringLiteral("DM_DataAccessForm_NotConnected")));
}

} // namespace

TUDPConnection::TUDPConnection(QObject *owner) : QObject(owner)
{
}

TUDPConnection::~TUDPConnection()
{
    // The message thread works on this object, so it is stopped and joined before the rest is
    // taken down.
    setIMActive(false);
    disconnectServer();
}

QStringList TUDPConnection::UserList() const
{
    std::lock_guard lock(m_mutex);
    return m_userList;
}

quint16 TUDPConnection::requestPort() const
{
    return UDPClient ? UDPClient->localPort() : 0;
}

quint16 TUDPConnection::messagePort() const
{
    return UDPServer ? UDPServer->localPort() : 0;
}

// Splits an optional port off TransferServerHost: "relay:7000" gives host "relay" and port 7000,
// while plain "relay" keeps RelayPort. A port text that is no number gives 0.
QHostAddress TUDPConnection::relayAddress(quint16 *port) const
{
    QString host = TransferServerHost;
    *port = RelayPort;
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        *port = quint16(host.mid(colon + 1).toUInt());
        host = host.left(colon);
    }
    return resolve(host);
}

void TUDPConnection::setActive(bool value)
{
    if (value) {
        disconnectServer();
        // The request socket: BoundPort, or the next free port (19 tries).
        UDPClient = kzNewDatagramSocket();
        m_socketError.clear();
        bool bound = false;
        for (int i = 0; i < PortTries && !bound; ++i)
            bound = UDPClient->bind(BindAddress, quint16(BoundPort + i));
        if (!bound) {
            // A failed bind does not throw. The connection stays inactive, which is what
            // KzUdpRoad::reopen checks after this call.
            m_socketError = UDPClient->errorString();
            qWarning().noquote() << QStringLiteral("UDP: no local port from %1: %2").arg(BoundPort).arg(m_socketError);
            return;
        }
        // This comes before connectServer because it may replace ServerIP and ServerPort. Without
        // a usable answer they keep their values and the connection is tried with those.
        lookupRelay();
        connectServer();
    } else {
        disconnectServer();
    }
}

void TUDPConnection::lookupRelay()
{
    if (TransferName.isEmpty() || TransferServerHost.isEmpty())
        return;
    quint16 relayPort = RelayPort;
    const QHostAddress relay = relayAddress(&relayPort);
    if (relay.isNull())
        return;
    TransferServer = relay.toString();
    bool ok = false;
    TDataHead ask;
    ask.Command = TDataHead::AskRelay;
    ask.setPayload(kzUdpEncodeTextOr(TransferName + QLatin1Char(',') + TransferPassword, &ok));
    if (!ok)
        return;
    // Each of the five asks has one waiting time of Timing.waitMs. Datagrams from elsewhere are
    // skipped and use up that time instead of starting it again.
    for (int i = 0; i < 5; ++i) {
        UDPClient->sendTo(ask.GetBytes(), relay, relayPort);
        QElapsedTimer wait;
        wait.start();
        KzDatagram d;
        while (UDPClient->receive(d, Timing.waitMs - int(wait.elapsed()))) {
            if (d.address != relay || d.port != relayPort)
                continue;
            TDataHead answer;
            if (!answer.GetbyData(d.bytes) || !answer.sizeIsSound())
                continue;
            // The expected answer is "host,port" with a port from 1 to 65535; "host,70000" or a
            // third part makes it malformed.
            const QStringList parts = kzUdpDecodeText(answer.payload()).split(QLatin1Char(','));
            bool portOk = false;
            const uint port = parts.size() == 2 ? parts[1].toUInt(&portOk) : 0;
            if (portOk && port > 0 && port <= 0xFFFF) {
                ServerIP = parts[0];
                ServerPort = quint16(port);
                QThread::msleep(ulong(qMin(300, Timing.waitMs)));
                return;
            }
            break; // a malformed answer counts as none
        }
    }
}

// Opens a session in two steps: Connect is answered by Address, which yields the session's port,
// and Hello to that port is answered by HelloAnswer, which yields ThreadID. The state of the
// former session is cleared first, so a failed attempt leaves nothing of it in use. False means
// that all rounds passed without a HelloAnswer from the session's port.
bool TUDPConnection::connectServer()
{
    m_active = false;
    ServiceIP.clear();
    ServicePort = 0;
    ThreadID = 0;
    ClientID = NewGUIDText();
    m_lastAnswer = 0; // a new session counts its answers from one
    TDataHead connect;
    connect.Command = TDataHead::Connect;
    connect.setPayload(kzUdpEncodeText(ClientID));

    const bool autoSearch = AutoConnect && TransferName.isEmpty();
    // The automatic search learns the server from the first answer (the
    // broadcast has nothing else to go by); otherwise it is where the 1 goes.
    QHostAddress server = autoSearch ? QHostAddress() : resolve(ServerIP);
    QHostAddress service;
    quint16 servicePort = 0;
    const auto hello = [&] {
        TDataHead h;
        h.Command = TDataHead::Hello;
        UDPClient->sendTo(h.GetBytes(), service, servicePort);
    };
    for (int round = 0; round < ConnectRounds && !m_active; ++round) {
        // Once the session port is known, a new round repeats the Hello alone, in case it or its
        // answer was lost.
        if (servicePort != 0) {
            hello();
        } else if (!autoSearch) {
            if (!server.isNull())
                UDPClient->sendTo(connect.GetBytes(), server, ServerPort);
        } else {
            const QHostAddress fixed = resolve(FixedAddress);
            if (!fixed.isNull())
                UDPClient->sendTo(connect.GetBytes(), fixed, ServerPort);
            if (BroadcastAddress.compare(QLatin1String("off"), Qt::CaseInsensitive) != 0)
                UDPClient->sendTo(connect.GetBytes(), QHostAddress(BroadcastAddress), ServerPort);
        }
        QElapsedTimer wait;
        wait.start();
        KzDatagram d;
        while (!m_active && UDPClient->receive(d, Timing.waitMs - int(wait.elapsed()))) {
            TDataHead head;
            if (!head.GetbyData(d.bytes) || !head.sizeIsSound())
                continue;
            if (head.Command == TDataHead::HelloAnswer) {
                // The answer must come from the very address and port that were greeted; before a
                // port is known none counts.
                if (servicePort != 0 && d.address == service && d.port == servicePort) {
                    ThreadID = head.ThreadID;
                    m_active = true;
                }
                continue;
            }
            if (head.Command != TDataHead::Address)
                continue;
            // The session thread runs on the server's own machine: a 10 from
            // any other address would make us send the password there. With a
            // relay the server is where the relay said.
            if (autoSearch && server.isNull())
                server = d.address;
            if (server.isNull() || d.address != server)
                continue;
            // The sender's port tells who speaks. If ServerPort is 5000 and the datagram comes
            // from 5000 with text port 6001, the session is at 6001; if it comes from 6001 itself,
            // that port is used whatever port the text names.
            const bool fromListener = d.port == ServerPort;
            quint16 port = d.port;
            if (head.PackSize > 0) {
                const QStringList parts = kzUdpDecodeText(head.payload()).split(QLatin1Char(','));
                if (parts.size() < 2)
                    continue;
                // Only the server's own address, however the text writes it.
                const QHostAddress named(parts[0]);
                if (parts[0] != QLatin1String("127.0.0.1") && named != server)
                    continue;
                bool ok = false;
                // An unreadable port or one above 65535 becomes 0 and the datagram is dropped
                // below, instead of being cut to 16 bits.
                const uint textPort = parts[1].toUInt(&ok);
                // The listener passes the thread's port in its text; a thread speaks from its own port.
                if (fromListener)
                    port = quint16(ok && textPort <= 0xFFFF ? textPort : 0);
            } else if (fromListener) {
                continue; // the listener itself is no session
            }
            if (port == 0)
                continue;
            // The address is the checked one of the server, not the one in the text, which may be
            // the loopback address as seen from the server's machine.
            service = server;
            servicePort = port;
            // The message functions resolve ServerIP anew, so the server found by the search has
            // to be stored there.
            if (autoSearch)
                ServerIP = server.toString();
            hello();
        }
    }
    if (!m_active)
        return false;
    ServiceIP = service.toString();
    ServicePort = servicePort;
    m_exchange = std::make_unique<KzUdpExchange>(*UDPClient, Timing);
    m_exchange->setPeer(service, servicePort);
    m_exchange->setSession(ThreadID);
    return true;
}

void TUDPConnection::disconnectServer()
{
    const bool wasActive = m_active;
    m_active = false;
    if (UDPClient && UDPClient->isBound()) {
        // Close is sent only for an established session, and while the socket is still open.
        if (wasActive && ServicePort != 0) {
            TDataHead close;
            close.Command = TDataHead::Close;
            close.ThreadID = ThreadID;
            UDPClient->sendTo(close.GetBytes(), QHostAddress(ServiceIP), ServicePort);
        }
        UDPClient->close();
    }
    // The exchange was built on the current UDPClient, so it goes before setActive puts another
    // socket in its place.
    m_exchange.reset();
}

void TUDPConnection::lostServer()
{
    // Read before setIMActive(false) below, which resets UDPServer and would lose the answer.
    const bool wantedIM = UDPServer != nullptr;
    disconnectServer();
    setIMActive(false);
    const QString question = kzUiText(QStringLiteral("DM_DataAccessForm_ReconnectQuestion"));
    const bool yes =
        askReconnect ? askReconnect(question) : KzClientMessages::ask(question, QString()) == KzClientMessages::Yes;
    if (!yes)
        return;
    // Does not throw by itself, so m_active is checked; the error thrown here then reaches the
    // caller of request() in place of "not connected".
    setActive(true);
    if (!m_active)
        throw KzError(kzUiText(QStringLiteral("DM_ConnectionForm_CannotConnect")));
    if (wantedIM)
        setIMActive(true);
    // Runs last, when the new session can already carry requests: KzUdpRoad logs in and proves the
    // user from here.
    if (afterReconnect)
        afterReconnect();
}

// Tests and records in one go: after answer 5, numbers 5 and 4 are stale, while 6 passes and
// becomes the new mark. It must therefore be called once per answer, since a second call would
// find the same answer stale. A ClientID that is not a plain number, such as one with a colon, is
// never stale here.
bool TUDPConnection::isStaleAnswer(const TDBService &answer)
{
    // A datagram held up on the way (or a starved thread) can bring a copy of
    // an earlier answer after the exchange stopped watching for repeats; taken
    // as the answer to this call it would be a wrong result reported as success.
    bool ok = false;
    const quint64 number = answer.ClientID.toULongLong(&ok);
    if (!ok)
        return false;
    if (m_exchange)
        m_exchange->notePeerNumbersRecords();
    if (number <= m_lastAnswer)
        return true;
    m_lastAnswer = number;
    return false;
}

// Sends the record and replaces it with its answer. It returns normally only with an answer in the
// record; a server error is passed on, and a lost answer ends in an exception even after a
// successful reconnection.
void TUDPConnection::request(TDBService &record)
{
    if (!m_active || !m_exchange)
        raiseNotConnected();
    // The record's own number: no two records in a row have the same bytes,
    // so a late repeat of one is never taken for the next.
    record.ClientID = QStringLiteral("%1:%2").arg(ClientID).arg(++m_sequence);
    const QString sent = record.ClientID;
    bool ok = false;
    {
        // The server's error goes to the caller (the road stays open).
        const KzRestoreOnFailure onFailure([&] { record.Reset(); });
        ok = m_exchange->SendService(record);
        for (;;) {
            TDBService answer;
            try {
                // When sending failed nothing is awaited: ok stays false, and the loop ends with
                // an empty answer.
                ok = ok && m_exchange->ReceiveService(answer);
            } catch (const KzError &) {
                // The error answer of an earlier record, come late: the next
                // answer may be this record's.
                if (isStaleAnswer(answer))
                    continue;
                throw;
            }
            // Two checks, as an answer may carry a number of its own or a request's ClientID. One
            // with a colon must equal the ClientID just sent, otherwise it belongs to another
            // request and waiting goes on.
            if (ok
                && (isStaleAnswer(answer) || (answer.ClientID.contains(QLatin1Char(':')) && answer.ClientID != sent)))
                continue;
            record = answer;
            break;
        }
    }
    if (ok)
        return;
    // For the calls below, `record` is DBService itself, and afterReconnect may send requests
    // through it, so it is emptied before lostServer runs.
    record.Reset();
    lostServer();
    // The failed call is not repeated: its caller must know it did not happen.
    raiseNotConnected();
}

QVariant TUDPConnection::GetData(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                                 const QString &CustomParams, const QVariant &CustomParamValues)
{
    DBService.Reset();
    DBService.ProcName = KzUdpProc::GetData;
    DBService.QueryName = QueryName;
    DBService.Params = asList(Params);
    DBService.ParamValues = asList(ParamValues);
    DBService.CustomParams = CustomParams;
    DBService.CustomParamValues = asList(CustomParamValues);
    request(DBService);
    // The result is copied out first because Reset() clears the record for the next call.
    const QVariant result = DBService.DBResult;
    DBService.Reset();
    return result;
}

void TUDPConnection::UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QVariant &DataTables,
                                QString &LogTableName)
{
    DBService.Reset();
    DBService.ProcName = KzUdpProc::UpdateData;
    DBService.TableNames = TableNames;
    DBService.PrimaryKeys = PrimaryKeys;
    DBService.DataTables = asList(DataTables);
    // The log table's name is only read; nothing is written back through the reference.
    DBService.LogTableName = LogTableName;
    request(DBService);
    DBService.Reset();
}

void TUDPConnection::ExecSQL(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                             const QString &CustomParams, const QVariant &CustomParamValues, QString &LogTableName)
{
    DBService.Reset();
    DBService.ProcName = KzUdpProc::ExecSQL;
    DBService.QueryName = QueryName;
    DBService.Params = asList(Params);
    DBService.ParamValues = asList(ParamValues);
    DBService.CustomParams = CustomParams;
    DBService.CustomParamValues = asList(CustomParamValues);
    DBService.LogTableName = LogTableName;
    request(DBService);
    DBService.Reset();
}

QDateTime TUDPConnection::GetDateTime()
{
    DBService.Reset();
    DBService.ProcName = KzUdpProc::GetDateTime;
    request(DBService);
    const QDateTime result = DBService.ServerDateTime;
    DBService.Reset();
    return result;
}

int TUDPConnection::GetVersion(double Param)
{
    DBService.Reset();
    DBService.ProcName = KzUdpProc::GetVersion;
    DBService.Param = Param;
    request(DBService);
    // An answer that does not convert to a number gives version 0.
    const int result = DBService.DBResult.toInt();
    DBService.Reset();
    return result;
}

void TUDPConnection::Login()
{
    DBService.Reset();
    DBService.ProcName = KzUdpProc::Login;
    request(DBService);
    DBService.Reset();
}

void TUDPConnection::ReSetCustomField()
{
    DBService.Reset();
    DBService.ProcName = KzUdpProc::ReSetCustomField;
    request(DBService);
    DBService.Reset();
}

bool TUDPConnection::VerifyUser(const QString &UserID, const QString &Password)
{
    DBService.Reset();
    DBService.ProcName = KzUdpProc::VerifyUser;
    DBService.Params = {UserID, Password};
    request(DBService);
    // Only a real boolean true counts. A text "true" would pass toBool(), but the type check turns
    // it down.
    const bool ok = DBService.DBResult.typeId() == QMetaType::Bool && DBService.DBResult.toBool();
    DBService.Reset();
    return ok;
}

void TUDPConnection::BeginWork()
{
    DBService.Reset();
    DBService.ProcName = KzUdpProc::BeginWork;
    // Throws when the begin was not answered, so KzUdpRoad::BeginWork does not reach the line that
    // marks the unit as open.
    request(DBService);
    DBService.Reset();
}

void TUDPConnection::CommitWork()
{
    DBService.Reset();
    DBService.ProcName = KzUdpProc::CommitWork;
    request(DBService);
    DBService.Reset();
}

void TUDPConnection::RollbackWork()
{
    DBService.Reset();
    DBService.ProcName = KzUdpProc::RollbackWork;
    request(DBService);
    DBService.Reset();
}

// ------------------------------------------------------------------ messages

void TUDPConnection::setIMActive(bool value)
{
    // The loop uses UDPServer, so the thread has to end before the socket is reset. Switching on
    // passes here too, so a second call with true starts afresh.
    if (m_imThread.joinable()) {
        m_imStop = true;
        UDPServer->interrupt();
        m_imThread.join();
    }
    UDPServer.reset();
    m_imActive = false;
    if (!value)
        return;
    UDPServer = kzNewDatagramSocket();
    // Port 0 lets the system choose a free port, which messagePort() reports.
    if (!UDPServer->bind(BindAddress, 0)) {
        qWarning().noquote() << QStringLiteral("UDP: no message socket: %1").arg(UDPServer->errorString());
        UDPServer.reset();
        return;
    }
    // Cleared before the thread starts, or a flag left from the last stop would end the loop at
    // once.
    m_imStop = false;
    // Reading starts before the registration is sent, because it is this thread that sees the
    // answer and sets m_imActive.
    m_imThread = std::thread([this] { imLoop(); });
    const QHostAddress server = resolve(ServerIP);
    bool ok = false;
    const bool publicServer = isPublicAddress ? isPublicAddress(ServerIP) : IsPublicAddress(ServerIP);
    if (!TransferName.isEmpty() && publicServer) {
        quint16 relayPort = RelayPort;
        const QHostAddress relay = relayAddress(&relayPort);
        TDataHead ask;
        ask.Command = TDataHead::AskRelay;
        ask.setPayload(kzUdpEncodeTextOr(TransferName + QLatin1Char(',') + TransferPassword, &ok));
        if (ok && !relay.isNull())
            UDPServer->sendTo(ask.GetBytes(), relay, relayPort);
    }
    TDataHead registration;
    registration.Command = TDataHead::RegisterIM;
    registration.ThreadID = ThreadID;
    registration.setPayload(kzUdpEncodeTextOr(UserName, &ok));
    if (!ok) {
        qWarning("UDP: the user name cannot be written in code page 936; no instant messages");
        return;
    }
    // Up to six registrations, each followed by up to 20 naps of 10 ms, so silence costs the
    // caller about 1.2 seconds. The thread reads on afterwards, and a later answer still sets
    // m_imActive.
    for (int i = 0; i < 6 && !m_imActive; ++i) {
        UDPServer->sendTo(registration.GetBytes(), server, ServerPort);
        for (int waited = 0; waited < 200 && !m_imActive; waited += 10)
            QThread::msleep(10);
    }
}

void TUDPConnection::RefreshUserList()
{
    // The server answers a repeated registration with the users on line, as
    // it answered the first; the answer replaces the list when it comes.
    if (!UDPServer || !m_imActive)
        return;
    bool ok = false;
    TDataHead registration;
    registration.Command = TDataHead::RegisterIM;
    registration.ThreadID = ThreadID;
    registration.setPayload(kzUdpEncodeTextOr(UserName, &ok));
    if (ok)
        UDPServer->sendTo(registration.GetBytes(), resolve(ServerIP), ServerPort);
}

void TUDPConnection::imLoop()
{
    while (!m_imStop) {
        KzDatagram d;
        // The timeout of 500 ms lets the loop look at m_imStop even when nothing arrives.
        if (UDPServer->receive(d, 500))
            onIMDatagram(d);
    }
}

void TUDPConnection::onIMDatagram(const KzDatagram &d)
{
    // Only the server's listener speaks to this socket.
    if (d.port != ServerPort || d.address != resolve(ServerIP))
        return;
    TDataHead head;
    if (!head.GetbyData(d.bytes) || !head.sizeIsSound())
        return;
    bool ok = false;
    const QString text = kzUdpDecodeText(head.payload(), &ok);
    if (!ok)
        return;
    if (head.Command == TDataHead::RegisterIM) {
        {
            // This runs on the message thread while UserList() may be copying the list on another.
            // The lock ends before the signal, so a directly connected slot can call UserList()
            // without a deadlock.
            std::lock_guard lock(m_mutex);
            m_userList = text.split(QLatin1Char(','));
        }
        m_imActive = true;
        Q_EMIT userListChanged();
    } else if (head.Command == TDataHead::InstantMessage) {
        const QStringList parts = text.split(kMessageSeparator);
        // Sender, receiver and text, in the order SendMsg writes them. A text that itself contains
        // the separator gives more than three parts and is dropped.
        if (parts.size() != 3)
            return;
        // Queued so that OnIMMsg runs in the thread this object lives in, not on the message
        // thread; the parts are captured by copy.
        QMetaObject::invokeMethod(
            this,
            [this, parts] {
                if (OnIMMsg)
                    OnIMMsg(parts[0], parts[1], parts[2]);
            },
            Qt::QueuedConnection);
    }
}

// Sends one datagram and waits for no answer, so a normal return does not mean the message
// arrived.
void TUDPConnection::SendMsg(const QString &Msg, const QString &SendUserName, const QString &ReceiveUserName)
{
    if (!UDPServer)
        raiseNotConnected();
    TDataHead message;
    message.Command = TDataHead::InstantMessage;
    message.ThreadID = ThreadID;
    const QByteArray bytes =
        kzUdpEncodeText(SendUserName + kMessageSeparator + ReceiveUserName + kMessageSeparator + Msg);
    // The limit applies to the encoded bytes, with both names and both separators included, so
    // long names leave less room for the text.
    if (bytes.size() > TDataHead::MaxData)
        throw KzError(QStringLiteral("消息太长，无法发送！"));
    message.setPayload(bytes);
    UDPServer->sendTo(message.GetBytes(), resolve(ServerIP), ServerPort);
}

/*
 * Carries one client's UDP session from handshake to teardown on a thread of its own. start()
 * binds the socket and prepares the exchange, then run() creates the server object, waits for the
 * client's hello in ConnectClient() and serves requests in receiveLoop(). A packed record goes
 * through handleRecord(), which unpacks it, drops repeats and hands it to DispatchService(); the
 * same record object comes back as the answer. Other threads steer the session through atomics and
 * a socket interrupt, and read the proven user's name under a mutex.
 */
#include "server/TServerThread.h"

#include "common/types/KzError.h"
#include "common/udp/KzUdpText.h"
#include "common/udp/TDBService.h"
#include "common/util/KzUtils.h"
#include "server/TKzServer.h"
#include "server/TUDPServerConnection.h"

#include <QElapsedTimer>
#include <QtDebug>

TServerThread::TServerThread(TUDPServerConnection &listener, TKzPoolerManager &pool, Setup setup)
    : m_listener(listener), m_pool(pool), m_setup(std::move(setup))
{
}

// The thread works on this object's members, and destroying a std::thread that is still joinable
// ends the process, so it is joined here first.
TServerThread::~TServerThread()
{
    stop();
}

// The thread is created last because run() uses the socket, the port and the exchange without a
// lock. On failure no thread exists, and stop() still works because m_thread is not joinable.
bool TServerThread::start()
{
    m_socket = kzNewDatagramSocket();
    // Port 0 lets the system pick a free port, which is read back below.
    if (!m_socket->bind(m_setup.BindAddress, 0)) {
        qWarning().noquote() << QStringLiteral("UDP session: no socket (%1)").arg(m_socket->errorString());
        return false;
    }
    m_port = m_socket->localPort();
    m_exchange = std::make_unique<KzUdpExchange>(*m_socket, m_setup.Timing);
    m_exchange->setPeer(m_setup.ServiceIP, m_setup.ServicePort);
    m_exchange->setSession(m_setup.ThreadID);
    m_exchange->setStopFlag(&m_stop);
    m_exchange->setPeerProven(false);
    m_handshakeCredit = m_setup.OpeningBytes;
    m_thread = std::thread([this] { run(); });
    return true;
}

// Does not wait for the thread. The flag is set before the interrupt so that a woken wait already
// finds it.
void TServerThread::requestStop()
{
    m_stop = true;
    if (m_socket)
        m_socket->interrupt();
}

// May be called again, since a joined thread is no longer joinable. It must come from another
// thread, as a thread cannot join itself; that rules out calling it from inside the listener's
// FThreadAdd or FThreadDelete, which run on the session's thread.
void TServerThread::stop()
{
    requestStop();
    if (m_thread.joinable())
        m_thread.join();
}

// The credit is raised before the repeat is counted, so a session thread that sees the count can
// already spend these bytes. The interrupt wakes its wait.
void TServerThread::openingRepeated(int bytes)
{
    m_handshakeCredit += bytes;
    ++m_repeatedOpenings;
    if (m_socket)
        m_socket->interrupt();
}

// Takes the bytes first and checks the old value, so credit added by another thread meanwhile is
// not lost. With a credit of 30, a cost of 20 passes and leaves 10; a second 20 finds 10, is
// refused, and the credit goes from -10 back to 10.
bool TServerThread::spendOnClient(int bytes)
{
    if (m_handshakeCredit.fetch_sub(bytes) >= bytes)
        return true;
    m_handshakeCredit += bytes;
    return false;
}

QString TServerThread::provenUserName() const
{
    std::lock_guard lock(m_identityMutex);
    return m_provenUserName;
}

// Copies the session's proof state to the exchange and to the name other threads read. It runs
// after each handled record, because a login, a logout, a password check or a failed call may have
// changed the proof.
void TServerThread::noteIdentity()
{
    const KzSessionIdentity identity = m_session->identity();
    m_exchange->setPeerProven(identity.verified);
    std::lock_guard lock(m_identityMutex);
    m_provenUserName = identity.verified ? identity.userName : QString();
}

void TServerThread::run()
{
    // No ticker and no waiting for admission: receiveLoop() has to call expireWork() itself.
    m_session = std::make_unique<TKzServer>(m_pool, nullptr, false);
    m_session->SetIPAddress(m_setup.ServiceIP.toString());
    // An exception that left the thread's function would end the whole process, not just this
    // session.
    try {
        if (ConnectClient())
            receiveLoop();
    } catch (const std::exception &e) {
        qWarning("UDP session ended by an error: %s", e.what());
    }
    // Ending the server object rolls back a unit of work left open.
    m_session.reset();
    {
        std::lock_guard lock(m_identityMutex);
        m_provenUserName.clear();
    }
    // Also reached when the handshake failed and FThreadAdd did not run.
    m_listener.FThreadDelete(this);
    m_socket->close();
    // Set last: the thread touches no member after this, so whoever sees finished() can join
    // without a long wait.
    m_finished = true;
}

// Runs again for each repeated hello: the listener is told once, the answer is sent every time.
void TServerThread::greet()
{
    if (!m_added) {
        m_listener.FThreadAdd(this);
        m_added = true;
        m_greeted = true;
    }
    TDataHead answer;
    answer.ThreadID = m_setup.ThreadID;
    answer.Command = TDataHead::HelloAnswer;
    m_exchange->sendToPeer(answer);
}

bool TServerThread::ConnectClient()
{
    const KzUdpTiming &timing = m_setup.Timing;
    QString publicIP = QStringLiteral("127.0.0.1");
    quint16 publicPort = m_port;
    const bool relay = !m_setup.Gateway.isNull() && !m_setup.TransferName.isEmpty();
    const QString clientAddress = m_setup.ServiceIP.toString();
    const bool publicClient = m_setup.IsPublic ? m_setup.IsPublic(clientAddress) : IsPublicAddress(clientAddress);
    // A public client behind the relay needs this socket's outside address, which the relay
    // reports in answer to a probe. After five unanswered probes the address stays empty and the
    // port 0, and the handshake goes on with those.
    if (relay && publicClient) {
        publicIP.clear();
        publicPort = 0;
        TDataHead probe;
        probe.Command = TDataHead::KeepAlive;
        for (int i = 0; i < 5 && !m_stop && publicIP.isEmpty(); ++i) {
            m_socket->sendTo(probe.GetBytes(), m_setup.Gateway, m_setup.GatewayPort);
            QElapsedTimer wait;
            wait.start();
            KzDatagram d;
            while (!m_stop && wait.elapsed() < timing.waitMs) {
                // (A repeated opening wakes this wait too; the probe's time goes on.)
                if (!m_socket->receive(d, timing.waitMs - int(wait.elapsed())))
                    continue;
                if (d.address != m_setup.Gateway || d.port != m_setup.GatewayPort)
                    continue;
                TDataHead answer;
                if (!answer.GetbyData(d.bytes) || !answer.sizeIsSound())
                    continue;
                const QStringList parts = kzUdpDecodeText(answer.payload()).split(QLatin1Char(','));
                bool ok = false;
                const int port = parts.size() == 2 ? parts[1].toInt(&ok) : 0;
                // A text "ip,4000" gives port 4000. "ip" alone, "ip,0" and "ip,70000" are refused,
                // and the wait goes on for the rest of this probe's time. The range check keeps
                // the cast to 16 bits exact.
                if (ok && port > 0 && port <= 0xFFFF) {
                    publicIP = parts[0];
                    publicPort = quint16(port);
                    break;
                }
            }
        }
    }

    const QString text = QStringLiteral("%1,%2,%3,%4")
                             .arg(publicIP)
                             .arg(publicPort)
                             .arg(m_setup.ServiceIP.toString())
                             .arg(m_setup.ServicePort);
    TDataHead toClient;
    toClient.ThreadID = m_setup.ThreadID;
    toClient.Command = TDataHead::Address;
    // Copied before the payload is set, so toClient stays a bare head and costs less credit.
    TDataHead viaListener = toClient;
    viaListener.setPayload(kzUdpEncodeText(text));
    // The opening may be forged, naming someone else's address: nothing goes
    // there unless the client paid for it with what it sent, and nothing is
    // sent again unless it asks again (it repeats its 1 until it hears of us).
    // The empty 10 opens the path from this socket; the listener passes the
    // text on when the client asked again (it may not hear this socket).
    const auto answerOpening = [&](bool again) {
        if (spendOnClient(int(toClient.GetBytes().size())))
            m_exchange->sendToPeer(toClient);
        // Charged as well, although it goes to the local host, because the listener passes it on
        // to the client.
        if (again && spendOnClient(int(viaListener.GetBytes().size())))
            m_socket->sendTo(viaListener.GetBytes(), QHostAddress::LocalHost, m_setup.ServerPort);
    };
    // Reading and clearing in one step folds the repeats that came during the probe into one
    // answer, and leaves a later one for the loop below.
    answerOpening(m_repeatedOpenings.exchange(0) > 0);
    // A client that says no hello within six waits is given up.
    const qint64 lifeMs = qint64(6) * timing.waitMs;
    QElapsedTimer life;
    life.start();
    while (!m_stop && life.elapsed() < lifeMs) {
        TDataHead head;
        if (m_exchange->ReceiveDataHead(head, int(lifeMs - life.elapsed()))) {
            if (head.Command == TDataHead::Hello) {
                m_handshakeCredit += TDataHead::HeadSize + head.Data.size();
                greet();
                return true;
            }
            // A repeat counted meanwhile stays in the counter for a later pass.
            continue;
        }
        if (m_repeatedOpenings.exchange(0) > 0)
            answerOpening(true);
    }
    return false;
}

// Ends on a stop request, on this session's Close, or after silentWaits empty waits in a row; with
// 1000 ms waits and a limit of 30 that is about 30 seconds. Foreign datagrams do not reset the
// count, so strangers cannot keep a session alive.
void TServerThread::receiveLoop()
{
    const KzUdpTiming &timing = m_setup.Timing;
    int TryCount = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (!m_stop) {
        QByteArray packed;
        TDataHead other;
        KzDatagram foreign;
        const KzUdpExchange::Step step = m_exchange->receiveStep(timing.waitMs, packed, other, &foreign);
        switch (step) {
        case KzUdpExchange::Step::Nothing:
            if (++TryCount >= timing.silentWaits)
                return; // as if the client had closed the session
            break;
        case KzUdpExchange::Step::Chunk:
            TryCount = 0;
            sinceProgress.restart();
            break;
        case KzUdpExchange::Step::Record:
            TryCount = 0;
            handleRecord(packed);
            // Restarted after the request has run, so that its running time is not held against
            // the next record.
            sinceProgress.restart();
            break;
        case KzUdpExchange::Step::Other:
            TryCount = 0;
            if (other.Command == TDataHead::Hello) {
                greet(); // every hello is answered: a lost 9 must not strand the client
            } else if (other.Command == TDataHead::Close && other.ThreadID == m_setup.ThreadID) {
                return;
            }
            break;
        case KzUdpExchange::Step::Foreign: {
            TDataHead head;
            // The relay's keep-alive is passed on unchanged to the client's request socket. The
            // null check keeps a session without a relay from matching here.
            if (foreign.address == m_setup.Gateway && foreign.port == m_setup.GatewayPort && !m_setup.Gateway.isNull()
                && head.GetbyData(foreign.bytes) && head.Command == TDataHead::KeepAlive)
                m_exchange->socket().sendTo(foreign.bytes, m_setup.ServiceIP, m_setup.ServicePort);
            break;
        }
        }
        // Only chunks and finished records restart this clock, so a client that sends hellos but
        // no more chunks still loses its half-received record.
        if (m_exchange->receivingRecord() && sinceProgress.elapsed() > timing.progressLimitMs)
            m_exchange->dropPartial();
        m_session->expireWork(); // no ticker on this road: a unit open too long ends here
    }
}

// Numbers must rise but may skip: after 7, a second 7 or a late 5 is a repeat, while 9 runs and
// makes 8 too old. The count starts above 0, as m_lastRequest begins there. An ID without the
// prefix or a readable number is not checked and runs.
bool TServerThread::isReplay(const TDBService &request)
{
    // The client numbers its requests "client ID:count". A copy of an old
    // request can arrive long after its exchange ended (a datagram held up on
    // the way, a starved thread); running it again would repeat its changes and
    // put its answer in the place of the next one.
    const QString prefix = m_setup.ClientID + QLatin1Char(':');
    if (!request.ClientID.startsWith(prefix))
        return false;
    bool ok = false;
    const quint64 number = QStringView(request.ClientID).mid(prefix.size()).toULongLong(&ok);
    if (!ok)
        return false;
    m_exchange->notePeerNumbersRecords();
    if (number <= m_lastRequest)
        return true;
    // Noted before the request runs, so one that fails is not run again either.
    m_lastRequest = number;
    return false;
}

// A repeat gets no answer at all. Errors from unpacking are caught here and sent back as the
// answer's message; DispatchService() turns those of the call itself into messages.
void TServerThread::handleRecord(const QByteArray &packed)
{
    TDBService record;
    try {
        UnpackService(packed, record);
        if (isReplay(record)) {
            qInfo("UDP session %u: a repeated request %s is dropped", m_setup.ThreadID, qPrintable(record.ClientID));
            return;
        }
        DispatchService(record);
    } catch (const KzError &e) {
        record.Reset();
        record.EExceptionMsg = e.message();
    } catch (const std::exception &e) {
        record.Reset();
        record.EExceptionMsg = QString::fromLocal8Bit(e.what());
    }
    // Done before sending, so the exchange already knows the new proof state when the answer goes
    // out.
    noteIdentity();
    // Each answer carries its own number, so that two answers in a row never
    // have the same bytes (a late repeat of one is never taken for the next).
    if (record.ClientID.isEmpty())
        record.ClientID = QString::number(++m_answers);
    try {
        if (!m_exchange->SendService(record))
            qInfo("UDP session %u: an answer was not acknowledged and is dropped", m_setup.ThreadID);
    } catch (const KzError &e) {
        // When the answer cannot be sent because of an error, a small record with the message
        // takes its place, so the client still hears of it. An error from this second send ends
        // the session in run().
        TDBService failure;
        failure.EExceptionMsg = e.message();
        failure.ClientID = QString::number(++m_answers);
        m_exchange->SendService(failure);
    }
}

namespace {

// A missing parameter reads as empty text instead of reaching past the end of the list.
QString textAt(const QVariantList &list, int i)
{
    return i < list.size() ? list[i].toString() : QString();
}

} // namespace

// The record is both request and answer. Each branch uses the arguments first, then calls Reset(),
// and stores a result after that; resetting earlier would lose the arguments, storing earlier the
// result.
void TServerThread::DispatchService(TDBService &record)
{
    const QString proc = record.ProcName;
    try {
        if (proc == KzUdpProc::Login) {
            // The client ID comes from the opening, not from the record.
            m_session->Login(m_setup.ClientID);
            record.Reset();
        } else if (proc == KzUdpProc::GetData) {
            const QVariant result = m_session->GetData(record.QueryName, record.Params, record.ParamValues,
                                                       record.CustomParams, record.CustomParamValues);
            record.Reset();
            record.DBResult = result;
        } else if (proc == KzUdpProc::UpdateData) {
            // The call may write to this copy; the answer does not carry it back.
            QString log = record.LogTableName;
            m_session->UpdateData(record.TableNames, record.PrimaryKeys, record.DataTables, log);
            record.Reset();
        } else if (proc == KzUdpProc::ExecSQL) {
            QString log = record.LogTableName;
            m_session->ExecSQL(record.QueryName, record.Params, record.ParamValues, record.CustomParams,
                               record.CustomParamValues, log);
            record.Reset();
        } else if (proc == KzUdpProc::GetDateTime) {
            const QDateTime now = m_session->GetDateTime();
            record.Reset();
            record.ServerDateTime = now;
        } else if (proc == KzUdpProc::GetVersion) {
            const int version = m_session->GetVersion(record.Param);
            record.Reset();
            record.DBResult = version;
        } else if (proc == KzUdpProc::ReSetCustomField) {
            m_session->ReSetCustomField();
            record.Reset();
        } else if (proc == KzUdpProc::Logout) {
            // The loop keeps running after a logout, so the client can log in again on the same
            // session.
            m_session->Logout(m_setup.ClientID); // drops the proof, as on TCP; the record goes back as it came
        } else if (proc == KzUdpProc::VerifyUser) {
            // A refused password is a normal answer, false in DBResult, not an error message.
            const bool ok = m_session->VerifyUser(textAt(record.Params, 0), textAt(record.Params, 1));
            record.Reset();
            record.DBResult = ok;
        } else if (proc == KzUdpProc::BeginWork) {
            m_session->BeginWork();
            record.Reset();
        } else if (proc == KzUdpProc::CommitWork) {
            m_session->CommitWork();
            record.Reset();
        } else if (proc == KzUdpProc::RollbackWork) {
            m_session->RollbackWork();
            record.Reset();
        }
        // Any other name: the record goes back as it came.
    } catch (const KzError &e) {
        record.Reset();
        // An empty message would look like success to the client, so a general text replaces it.
        record.EExceptionMsg = e.message().isEmpty() ? QStringLiteral("服务器错误") : e.message();
    } catch (const std::exception &e) {
        record.Reset();
        record.EExceptionMsg = QString::fromLocal8Bit(e.what());
    }
}

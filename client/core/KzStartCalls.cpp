#include "client/core/KzStartCalls.h"

#include <QList>
#include <QtDebug>

#include <system_error>
#include <utility>

#include "client/core/KzTcpRoad.h"
#include "common/protocol/SocketConnection.h"
#include "common/types/KzVariant.h"

KzStartCalls::KzStartCalls(TSocketConnection &connection, Plan plan) : m_connection(connection), m_plan(std::move(plan))
{
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &e) {
        // No thread to be had: the main thread makes every call when it comes to it.
        qWarning("KzClient: the start's calls wait for the notice: %s", e.what());
    }
}

KzStartCalls::~KzStartCalls()
{
    waitForCalls();
}

void KzStartCalls::waitForCalls()
{
    if (m_thread.joinable())
        m_thread.join();
}

template <typename Call>
bool KzStartCalls::make(Outcome &outcome, Call call)
{
    outcome.made = true;
    try {
        call();
        return true;
    } catch (...) {
        outcome.failure = std::current_exception();
        return false;
    }
}

void KzStartCalls::given(const Outcome &outcome)
{
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
}

void KzStartCalls::openNow()
{
    m_connection.setHost(m_plan.host);
    m_connection.setPort(m_plan.port);
    m_connection.Open();
}

void KzStartCalls::loginNow()
{
    if (m_plan.managed) {
        QList<KzDispArg> args{KzDispArg{m_plan.managedUserName}, KzDispArg{m_plan.managedPassword}};
        m_connection.CallMethod(QStringLiteral("LoginManaged"), args, false);
    } else {
        m_connection.Login(m_plan.clientId);
    }
}

void KzStartCalls::run()
{
    // The main thread logs in only on an open connection, asks for the
    // version only while it stays open, and reads only with a version.
    if (!make(m_open, [this] { openNow(); }) || !m_connection.Connected())
        return;
    if (!make(m_login, [this] { loginNow(); }) || !m_connection.Connected())
        return;
    if (!make(m_version, [this] { m_versionAnswer = m_connection.GetVersion(m_plan.clientVersion); })
        || m_versionAnswer == -1 || !m_connection.Connected() || !m_plan.firstRead)
        return;
    // Past the start a call has no deadline, the first read included (the
    // main thread's own read of it had none).
    m_connection.setCallTimeoutMs(-1);
    try {
        const KzFirstRead &read = *m_plan.firstRead;
        m_firstRead = KzTcpRoad::packetFromWire(
            KzTcpRoad::getDataOnWire(m_connection, read.query, read.names, read.values, QString(), {kzNull()}));
    } catch (...) {
        // Read again by the main thread, which handles the failure as usual.
        m_firstRead.reset();
    }
}

void KzStartCalls::open()
{
    waitForCalls();
    if (!m_open.made)
        return openNow();
    given(m_open);
}

bool KzStartCalls::loginMade()
{
    waitForCalls();
    return m_login.made;
}

bool KzStartCalls::versionMade()
{
    waitForCalls();
    return m_version.made;
}

void KzStartCalls::login()
{
    waitForCalls();
    if (!m_login.made)
        return loginNow();
    given(m_login);
}

int KzStartCalls::getVersion()
{
    waitForCalls();
    if (!m_version.made)
        return m_connection.GetVersion(m_plan.clientVersion);
    given(m_version);
    return m_versionAnswer;
}

std::optional<KzDataPacket> KzStartCalls::takeFirstRead()
{
    waitForCalls();
    return std::exchange(m_firstRead, std::nullopt);
}

/*
 * Plays an application server on a loopback port, so that client code can log in and fetch data
 * over a real socket. One background thread accepts a connection, reads its blocks and answers
 * them until the client leaves, then takes the next. A client first asks for the id of a method
 * name and then invokes that id. Calls are recorded under a mutex, because the test reads them and
 * sets the texts from its own thread. The server can also fall silent from a chosen call on, which
 * lets a test see how a client copes without an answer.
 */
#include "ManagedTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/DataBlock.h"
#include "common/protocol/KzServerDispatch.h"
#include "common/protocol/SocketTransport.h"
#include "common/types/KzError.h"

namespace {

// GetIDsOfNames hands these ids out and Invoke gets them back, so both branches of serve() have to
// use the same ones.
enum : int { IdLogin = 301, IdGetData = 302, IdGetVersion = 306, IdLogout = 309, IdLoginManaged = 1000 };

// Compares whole names without regard to case, so "Login" does not match "LoginManaged". The -1
// for an unknown name makes the caller answer UnknownName.
int idOf(const QString &name)
{
    if (name.compare(QLatin1String("LoginManaged"), Qt::CaseInsensitive) == 0)
        return IdLoginManaged;
    if (name.compare(QLatin1String("GetVersion"), Qt::CaseInsensitive) == 0)
        return IdGetVersion;
    if (name.compare(QLatin1String("Logout"), Qt::CaseInsensitive) == 0)
        return IdLogout;
    if (name.compare(QLatin1String("Login"), Qt::CaseInsensitive) == 0)
        return IdLogin;
    if (name.compare(QLatin1String("GetData"), Qt::CaseInsensitive) == 0)
        return IdGetData;
    return -1;
}

} // namespace

ManagedTestServer::ManagedTestServer(QString userName, QString password, int versionAnswer)
    : m_userName(std::move(userName)), m_password(std::move(password)), m_versionAnswer(versionAnswer)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers of parallel tests do not collide.
    // getsockname then tells which one it was.
    addr.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listen, 4) != 0)
        throw KzError(QStringLiteral("test server cannot listen"));
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, because run() uses the listening socket from the new thread at once.
    m_thread = std::thread([this] { run(); });
}

ManagedTestServer::~ManagedTestServer()
{
    // The order matters: the flag ends the loops, join waits for them, and only then may the
    // socket they poll be closed.
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
}

QStringList ManagedTestServer::calls() const
{
    // The copy is made under the lock, since the server thread may append while the test looks at
    // the list.
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void ManagedTestServer::setTexts(QList<QPair<QString, QString>> texts)
{
    std::lock_guard lock(m_mutex);
    m_texts = std::move(texts);
}

QList<QPair<QString, QString>> ManagedTestServer::texts() const
{
    std::lock_guard lock(m_mutex);
    return m_texts;
}

void ManagedTestServer::record(const QString &call)
{
    std::lock_guard lock(m_mutex);
    m_calls.append(call);
}

void ManagedTestServer::run()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 50 ms limit brings the loop back to m_stop regularly; with a blocking accept the
        // destructor would wait for a client that may not come.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int socket = ::accept(m_listen, nullptr, nullptr);
        // Clients are served one after another: a second one waits in the listen queue until
        // serve() returns.
        if (socket >= 0)
            serve(socket);
    }
}

void ManagedTestServer::serve(int socket)
{
    TSocketTransport transport(socket);
    bool silent = false;
    // An Invoke block carries an id and no name, so the name looked up last stands for the method
    // being called when silence is to begin there.
    QString lastName;
    try {
        while (!m_stop) {
            pollfd p{socket, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            std::unique_ptr<TDataBlock> block = transport.Receive(true, 5000);
            if (!block)
                return;
            if (!silent && block->action() == KzBlock::CreateObject && m_silentFrom == QLatin1String("CreateObject"))
                silent = true;
            if (!silent && block->action() == KzBlock::Invoke && !m_silentFrom.isEmpty()
                && lastName.compare(m_silentFrom, Qt::CaseInsensitive) == 0)
                silent = true;
            // Blocks are still read and recorded but get no answer. The connection stays open, so
            // the client meets a server that hangs, not one that has closed. Silence lasts until
            // the connection ends.
            if (silent) {
                record(QStringLiteral("(silent)"));
                continue;
            }
            // The answer repeats the action of the request beside the result signature.
            TDataBlock answer(KzBlock::ResultSignature | quint32(block->action()));
            switch (block->action()) {
            case KzBlock::CreateObject:
                block->readText();
                answer.writeVariant(QVariant::fromValue(KzObjectRef{0}));
                break;
            case KzBlock::GetIDsOfNames: {
                block->readInteger();
                lastName = block->readText();
                const int id = idOf(lastName);
                if (id < 0) {
                    answer.writeInteger(qint32(KzDispStatus::UnknownName));
                } else {
                    answer.writeInteger(0);
                    answer.writeInteger(id);
                }
                break;
            }
            case KzBlock::Invoke: {
                // Values come out in the order they stand in the block, so the integers not needed
                // here must still be read to reach the next ones.
                block->readInteger();
                const int id = block->readInteger();
                block->readInteger();
                const bool resultWanted = block->readVariant().toBool();
                const int argCount = block->readInteger();
                block->readInteger();
                QVariantList args;
                // Arguments arrive last first; prepending turns them round, so that args.value(0)
                // is the first one, the user name for LoginManaged.
                for (int i = 0; i < argCount; ++i)
                    args.prepend(block->readVariant());
                QString error;
                QVariant result;
                if (id == IdLoginManaged) {
                    // Recorded before the check, so a refused login shows up in calls() too. The
                    // password is left out of the record.
                    record(QStringLiteral("LoginManaged:") + args.value(0).toString());
                    if (args.value(0).toString() != m_userName || args.value(1).toString() != m_password)
                        error = QStringLiteral("托管账号或密码错误！");
                } else if (id == IdGetVersion) {
                    record(QStringLiteral("GetVersion"));
                    result = m_versionAnswer;
                } else if (id == IdGetData) {
                    // The UI texts set, if any.
                    record(QStringLiteral("GetData:") + args.value(0).toString());
                    // With no texts set the packet still has its two columns, only without rows.
                    KzDataPacket packet;
                    for (const char *name : {"FieldValue", "U_Entry"}) {
                        KzFieldDef def;
                        def.name = QString::fromLatin1(name);
                        def.type = KzFieldType::Memo;
                        packet.fields.append(def);
                    }
                    for (const auto &[key, text] : texts())
                        packet.rows.append(KzRow{key, text});
                    result = kzEncodePacket(packet);
                } else if (id == IdLogin) {
                    // Login and Logout succeed whatever their arguments: error stays empty and the
                    // result stays an invalid QVariant.
                    record(QStringLiteral("Login"));
                } else if (id == IdLogout) {
                    record(QStringLiteral("Logout"));
                }
                // Success is a 0, followed by the result only if the client asked for one. A
                // failure is two status codes and then the message.
                if (error.isEmpty()) {
                    answer.writeInteger(0);
                    if (resultWanted)
                        answer.writeVariant(result);
                } else {
                    answer.writeInteger(qint32(KzDispStatus::Exception));
                    answer.writeInteger(qint32(KzDispStatus::ErrorCode));
                    answer.writeVariant(error);
                }
                break;
            }
            // This continue belongs to the while loop and skips Send: freeing an object gets no
            // answer.
            case KzBlock::FreeObject: continue;
            default:
                // An unknown action replaces the signature set above, so the client receives an
                // error block and not a result.
                answer.setSignature(KzBlock::ResultSignature | quint32(KzBlock::Error));
                answer.writeVariant(QStringLiteral("unexpected block"));
            }
            transport.Send(answer);
        }
    } catch (const KzError &) {
        // The client went away.
    }
}

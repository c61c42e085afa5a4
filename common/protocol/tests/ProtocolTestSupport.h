/*
 * Runs a real socket server for the protocol tests, with a fake object behind it that gives fixed
 * answers. For each client the dispatcher calls the factory in TestServer, which makes a
 * FakeSession that writes what it is asked into the one SessionRecord of that server. Tests set up
 * the dispatcher, call open(), connect to port() and then compare the record with what they sent.
 * RawClient reaches the same server with hand-made blocks, for cases where the client class would
 * hide the socket.
 */
#pragma once

#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

#include "common/protocol/DataBlock.h"
#include "common/protocol/IKzServer.h"
#include "common/protocol/SocketDispatcher.h"
#include "common/protocol/SocketTransport.h"
#include "common/types/KzError.h"

// What the test sessions saw, shared by every session of one server.
struct SessionRecord
{
    // Atomic because sessions come and go on server threads while a test polls the counts without
    // taking the mutex.
    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};
    // Guards the call list and both address strings below.
    QMutex mutex;
    QStringList calls;      // "Method:argument" in call order
    QString factoryAddress; // the address handed to the factory
    QString ipAddress;      // the address given to SetIPAddress

    void add(const QString &call)
    {
        QMutexLocker lock(&mutex);
        calls.append(call);
    }
    // Returns a copy, so the test can compare it while sessions go on adding calls.
    QStringList snapshot()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }
};

// A small session object with predictable answers. It is the server side of
// the protocol tests; the real server object is tested with the server.
class FakeSession : public IKzServer
{
public:
    // The record is not owned and must outlive the session, whose destructor still counts in it.
    explicit FakeSession(SessionRecord *record) : m_record(record) { ++m_record->created; }
    ~FakeSession() override { ++m_record->destroyed; }

    void Login(const QString &ClientID) override { m_record->add(QStringLiteral("Login:") + ClientID); }
    QVariant GetData(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                     const QString &CustomParams, const QVariant &CustomParamValues) override
    {
        // Noted before the failure below, so a call that throws is in the list too.
        m_record->add(QStringLiteral("GetData:") + QueryName);
        if (QueryName == QLatin1String("Fail"))
            throw KzError(QStringLiteral("查询 Fail Not Find!"));
        if (QueryName == QLatin1String("EchoValues"))
            return ParamValues;
        // Hands back the four arguments in their order, which lets a test check how each one
        // travelled.
        if (QueryName == QLatin1String("EchoAll"))
            return QVariantList{Params, ParamValues, CustomParams, CustomParamValues};
        return QByteArray("packet");
    }
    void UpdateData(const QString &TableNames, const QString &, const QVariant &DataTables,
                    QString &LogTableName) override
    {
        // Two tables for "Customers,Contact" give "UpdateData:Customers,Contact:2".
        m_record->add(QStringLiteral("UpdateData:") + TableNames + QLatin1Char(':')
                      + QString::number(DataTables.toList().size()));
        // Built from the incoming name, so the result shows that the argument travelled both ways.
        LogTableName = QStringLiteral("Logged:") + LogTableName;
    }
    void ExecSQL(const QString &QueryName, const QVariant &, const QVariant &, const QString &, const QVariant &,
                 QString &LogTableName) override
    {
        m_record->add(QStringLiteral("ExecSQL:") + QueryName);
        // Throws before LogTableName is touched, so a failed call has no new name to return.
        if (QueryName == QLatin1String("Fail"))
            throw KzError(QStringLiteral("执行失败"));
        LogTableName = QStringLiteral("Exec:") + LogTableName;
    }
    QDateTime GetDateTime() override
    {
        m_record->add(QStringLiteral("GetDateTime"));
        return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    }
    // Leaves no entry in the call list. 2.69 gives 2, while 2.68 gives -1.
    int GetVersion(double Param) override { return qFuzzyCompare(Param, 2.69) ? 2 : -1; }
    // Kept apart from the call list, so tests that compare the whole list need not expect it.
    void SetIPAddress(const QString &IPAddress) override
    {
        QMutexLocker lock(&m_record->mutex);
        m_record->ipAddress = IPAddress;
    }
    void ReSetCustomField() override { m_record->add(QStringLiteral("ReSetCustomField")); }
    void Logout(const QString &ClientID) override { m_record->add(QStringLiteral("Logout:") + ClientID); }
    bool VerifyUser(const QString &UserID, const QString &Password) override
    {
        return UserID == QLatin1String("U1") && Password == QLatin1String("secret");
    }
    void BeginWork() override { m_record->add(QStringLiteral("BeginWork")); }
    void CommitWork() override { m_record->add(QStringLiteral("CommitWork")); }
    void RollbackWork() override { m_record->add(QStringLiteral("RollbackWork")); }
    bool SendMsg(const QString &SendUserName, const QString &ReceiveUserName, const QString &Msg) override
    {
        m_record->add(QStringLiteral("SendMsg:%1>%2:%3").arg(SendUserName, ReceiveUserName, Msg));
        return true;
    }
    QVariant ReceiveMsg() override
    {
        m_record->add(QStringLiteral("ReceiveMsg"));
        return QVariantList{QVariantList{QStringLiteral("张三")},
                            QVariantList{QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("你好")}};
    }

private:
    SessionRecord *m_record;
};

// A running socket server on 127.0.0.1 with fake sessions.
struct TestServer
{
    // The record and the log folder are declared before the dispatcher, because members are
    // destroyed in reverse order: the dispatcher goes first, while its sessions can still write to
    // the record.
    SessionRecord record;
    QTemporaryDir logDir;
    std::unique_ptr<TSocketDispatcher> dispatcher;

    TestServer()
    {
        // The factory captures this object, so a TestServer must stay where it was built.
        dispatcher = std::make_unique<TSocketDispatcher>([this](const QString &peer) {
            {
                QMutexLocker lock(&record.mutex);
                record.factoryAddress = peer;
            }
            return std::make_unique<FakeSession>(&record);
        });
        dispatcher->setBindAddress(QStringLiteral("127.0.0.1"));
        // With port 0 the system picks a free port, so servers can run side by side. port() tells
        // the real one after open().
        dispatcher->setPort(0);
        dispatcher->setLogFolder(logDir.path());
    }
    // Separate from the constructor, so a test can first change limits, time-outs or the ping
    // function.
    void open() { dispatcher->open(); }
    quint16 port() const { return dispatcher->listeningPort(); }
};

// Talks the block protocol by hand over a real socket.
struct RawClient
{
    TSocketTransport transport;

    explicit RawClient(quint16 port) { transport.connectTo(QStringLiteral("127.0.0.1"), port); }

    std::unique_ptr<TDataBlock> call(TDataBlock &block)
    {
        transport.Send(block);
        return transport.Receive(true, 10000);
    }
    // Asks for a server object by name and returns its index, the value free() takes. An answer
    // with a signature other than 0xDB04 is read as text and thrown as a KzError.
    int create(const QString &name = QStringLiteral("{C7E3EC18-F1C2-426C-BF6A-D73D3303D999}"))
    {
        TDataBlock block(0xDA04);
        block.writeVariant(name);
        auto answer = call(block);
        if (answer->signature() != 0xDB04)
            throw KzError(answer->readText());
        return answer->readVariant().value<KzObjectRef>().index;
    }
    void free(int index)
    {
        TDataBlock block(0xDA05);
        block.writeInteger(index);
        // Does not wait for an answer.
        transport.Send(block);
    }
    // True when the server closed the connection within the time.
    bool closedByPeer(int timeoutMs = 5000);
    void sendRaw(const QByteArray &bytes);
};

// The message of the KzError the work throws, empty when it throws none.
QString errorOf(const std::function<void()> &work);
// Polls until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "common/protocol/IKzServer.h"

class TDataBlock;
struct KzDispArg;

// The one class the server offers to socket clients.
extern const char *const kzServerClassGuid; // "{C7E3EC18-F1C2-426C-BF6A-D73D3303D999}"
extern const char *const kzServerClassName; // "KzAppServer.KzServer"

// The one operation by which an interpreter hands blocks to its connection.
class ISendDataBlock
{
public:
    virtual ~ISendDataBlock() = default;
    // Sends the block (its payload may be replaced by the compressed form);
    // when waitForResult, returns the result block, else nullptr.
    virtual std::unique_ptr<TDataBlock> Send(TDataBlock &data, bool waitForResult) = 0;
};

// One per connection end. On the server it answers received calls and keeps
// the object table of the sessions it created; on the client it builds the
// calls and decodes their results. Not shared between threads.
class TDataBlockInterpreter
{
public:
    explicit TDataBlockInterpreter(ISendDataBlock *sender, const QString &checkRegValue = QStringLiteral("Sockets"));
    ~TDataBlockInterpreter(); // releases the objects it created

    // Server side: the hosted class is made through this factory; without
    // one, every create is refused.
    void setSessionFactory(KzSessionFactory factory);
    void SetIPAddress(const QString &address);
    QString ipAddress() const { return m_ipAddress; }
    QString checkRegValue() const { return m_checkRegValue; }

    // Handles one received block by its action code; any failure is answered
    // with an error block. Throws only when sending an answer fails.
    void InterpretData(TDataBlock &data);

    // The object table (server side).
    int objectSlotCount() const { return int(m_objects.size()); }
    // Whether a session of this connection proved a user (IKzSessionProof);
    // a session that does not check users counts as proved, no session as not.
    bool userProved() const;
    // The user the first proven session of this connection proved (empty:
    // none, or sessions that do not say).
    QString provedUser() const;
    IKzServer *object(int index) const;

    // Client side; each throws KzError with the server's message on failure.
    int CallCreateObject(const QString &name);
    int CallGetIDsOfNames(int objectIndex, const QString &name);
    // args in the method's parameter order; by-reference ones receive the
    // values that come back, the others are taken (left empty).
    QVariant CallInvoke(int objectIndex, int dispId, int flags, QList<KzDispArg> &args, bool resultWanted);
    void CallFreeObject(int objectIndex);
    QVariant CallGetServerList();

    // Raises the error an error result (action 0x01) carries; other blocks pass.
    static void checkResult(TDataBlock &result);

private:
    void doCreateObject(TDataBlock &data);
    void doGetIDsOfNames(TDataBlock &data);
    void doInvoke(TDataBlock &data);
    void doFreeObject(TDataBlock &data);
    void doGetServerList(TDataBlock &data);
    int storeObject(std::unique_ptr<IKzServer> object);
    IKzServer &objectAt(int index) const;
    std::unique_ptr<TDataBlock> sendCall(TDataBlock &call, bool wait);

    ISendDataBlock *m_sender;
    QString m_checkRegValue;
    QString m_ipAddress;
    KzSessionFactory m_factory;
    std::vector<std::unique_ptr<IKzServer>> m_objects;
};

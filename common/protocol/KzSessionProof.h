#pragma once

#include <QString>

// A session that can tell whether its client has proved a user. The socket
// server holds a connection to tighter limits (block size, a deadline) until
// one of its sessions has; a session without this interface has nothing to
// prove.
class IKzSessionProof
{
public:
    virtual ~IKzSessionProof() = default;
    virtual bool userProved() const = 0;
    // The proven user's key (empty before the proof), by which the server
    // bounds what one user's connections hold together.
    virtual QString provedUser() const { return QString(); }
};

// The server's answer to the first call of a session whose user was
// forbidden, deleted, moved to another group or given a new password after
// proving himself: the client then asks the user to log in again.
inline QString kzProofLostMessage()
{
    return QStringLiteral("当前用户已被停用、删除、调整权限组或修改了密码，请重新登录！");
}

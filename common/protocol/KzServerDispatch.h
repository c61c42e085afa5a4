#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class IKzServer;

// One argument of a late-bound call. byRef: the caller's variable goes by
// reference and receives the value the callee leaves in it; variantRef: it is
// a variant variable (the wire form "by-reference variant").
struct KzDispArg
{
    QVariant value;
    bool byRef = false;
    bool variantRef = false;
};

// Status codes of a late-bound call (the OLE dispatch codes).
namespace KzDispStatus {
enum : quint32 {
    Ok = 0,
    MemberNotFound = 0x80020003,
    TypeMismatch = 0x80020005,
    UnknownName = 0x80020006,
    NoNamedArgs = 0x80020007,
    Exception = 0x80020009,
    BadParamCount = 0x8002000E,
    ErrorCode = 0x80004005, // the error code sent with Exception
};
}

// Invoke flags.
namespace KzDispFlags {
enum : int { Method = 1, PropertyGet = 2 };
}

// Text of a non-zero status for the caller's error message.
QString kzDispStatusText(quint32 status);

// The dispatch identifier of an IKzServer method name (ignoring case), or -1.
int kzServerDispId(const QString &name);

struct KzInvokeResult
{
    quint32 status = KzDispStatus::Ok;
    QString description; // the error's message when status is Exception
    QVariant result;
};

// Calls one method of a server object by its dispatch identifier. args are in
// the method's parameter order; by-reference arguments receive their new
// values. Never throws: a failing method gives Exception and its message.
KzInvokeResult kzInvokeServer(IKzServer &server, int dispId, int flags, QList<KzDispArg> &args);

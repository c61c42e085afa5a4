/*
 * Turns a late-bound call, given as a number and a list of variants, into a direct call on an
 * IKzServer. A caller first gets the number for a name from kzServerDispId, then passes it to
 * kzInvokeServer, which checks number, flags and argument count before anything is converted. The
 * arguments are then coerced to the types the method takes, the method runs, and its result or
 * failure comes back as a status. Nothing is kept between calls, so the argument list is the one
 * thing changed here besides the server object.
 */
#include "common/protocol/KzServerDispatch.h"

#include <QDateTime>

#include <exception>

#include "common/protocol/DataBlock.h"
#include "common/protocol/IKzServer.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {

struct MethodName
{
    const char *name;
    int id;
};

// Names as a client may send them. A new method needs an entry here, a case in call(), its count
// in paramCount() unless that is one, and a number within the range kzInvokeServer accepts.
constexpr MethodName kMethods[] = {
    {"Login", IKzServer::DispLogin},
    {"GetData", IKzServer::DispGetData},
    {"UpdateData", IKzServer::DispUpdateData},
    {"ExecSQL", IKzServer::DispExecSQL},
    {"GetDateTime", IKzServer::DispGetDateTime},
    {"GetVersion", IKzServer::DispGetVersion},
    {"SetIPAddress", IKzServer::DispSetIPAddress},
    {"ReSetCustomField", IKzServer::DispReSetCustomField},
    {"Logout", IKzServer::DispLogout},
    {"VerifyUser", IKzServer::DispVerifyUser},
    {"BeginWork", IKzServer::DispBeginWork},
    {"CommitWork", IKzServer::DispCommitWork},
    {"RollbackWork", IKzServer::DispRollbackWork},
    {"SendMsg", IKzServer::DispSendMsg},
    {"ReceiveMsg", IKzServer::DispReceiveMsg},
};

// The exact number of arguments; optional ones do not exist. The default covers Login, GetVersion,
// SetIPAddress and Logout, so a method with any other count must have its own case, or its calls
// are turned away or index past the list.
int paramCount(int dispId)
{
    switch (dispId) {
    case IKzServer::DispGetData: return 5;
    case IKzServer::DispUpdateData: return 4;
    case IKzServer::DispExecSQL: return 6;
    case IKzServer::DispGetDateTime:
    case IKzServer::DispReSetCustomField:
    case IKzServer::DispBeginWork:
    case IKzServer::DispCommitWork:
    case IKzServer::DispRollbackWork:
    case IKzServer::DispReceiveMsg: return 0;
    case IKzServer::DispVerifyUser: return 2;
    case IKzServer::DispSendMsg: return 3;
    default: return 1;
    }
}

// Argument coercion as the dispatch layer of the original interface does it
// for text and number parameters; a value that cannot be converted fails the
// call with a type mismatch before the method runs.
struct TypeMismatch
{
};

bool isFloat(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// Integers and floating-point numbers are accepted as text, so a double 2.5 reads as "2.5"; a type
// that fits none of the tests throws TypeMismatch.
QString asText(const QVariant &value)
{
    if (!value.isValid())
        return QLatin1String(""); // an unassigned value reads as empty text
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // Qt would turn the byte types into a character; a number reads as its digits.
    if (kzIsWireInteger(value))
        return QString::number(value.toLongLong());
    if (isFloat(value))
        return value.toString();
    throw TypeMismatch{};
}

double asDouble(const QVariant &value)
{
    if (value.typeId() == qMetaTypeId<KzMoney>())
        return value.value<KzMoney>().toDouble();
    if (kzIsWireInteger(value) || isFloat(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        if (ok)
            return d;
    }
    throw TypeMismatch{};
}

// Relies on kzInvokeServer having checked the count, since a[0] to a[5] are read without a test.
// Parameters taken as QVariant go through unconverted, and methods without a result give an
// invalid variant.
QVariant call(IKzServer &s, int dispId, QList<KzDispArg> &a)
{
    switch (dispId) {
    case IKzServer::DispLogin: s.Login(asText(a[0].value)); return {};
    case IKzServer::DispGetData:
        return s.GetData(asText(a[0].value), a[1].value, a[2].value, asText(a[3].value), a[4].value);
    case IKzServer::DispUpdateData: {
        // The method takes this name by reference, so it needs a variable of its own. It is
        // written back after the method returns; if the method throws, the caller's argument keeps
        // its old value.
        QString logTableName = asText(a[3].value);
        const QString tables = asText(a[0].value), keys = asText(a[1].value);
        s.UpdateData(tables, keys, a[2].value, logTableName);
        a[3].value = logTableName;
        return {};
    }
    case IKzServer::DispExecSQL: {
        QString logTableName = asText(a[5].value);
        const QString query = asText(a[0].value), custom = asText(a[3].value);
        s.ExecSQL(query, a[1].value, a[2].value, custom, a[4].value, logTableName);
        a[5].value = logTableName;
        return {};
    }
    case IKzServer::DispGetDateTime: return s.GetDateTime();
    case IKzServer::DispGetVersion: return s.GetVersion(asDouble(a[0].value));
    case IKzServer::DispSetIPAddress: s.SetIPAddress(asText(a[0].value)); return {};
    case IKzServer::DispReSetCustomField: s.ReSetCustomField(); return {};
    case IKzServer::DispLogout: s.Logout(asText(a[0].value)); return {};
    case IKzServer::DispVerifyUser: return s.VerifyUser(asText(a[0].value), asText(a[1].value));
    case IKzServer::DispBeginWork: s.BeginWork(); return {};
    case IKzServer::DispCommitWork: s.CommitWork(); return {};
    case IKzServer::DispRollbackWork: s.RollbackWork(); return {};
    case IKzServer::DispSendMsg: return s.SendMsg(asText(a[0].value), asText(a[1].value), asText(a[2].value));
    case IKzServer::DispReceiveMsg: return s.ReceiveMsg();
    default: return {};
    }
}

} // namespace

QString kzDispStatusText(quint32 status)
{
    switch (status) {
    case KzDispStatus::MemberNotFound: return QStringLiteral("Member not found.");
    case KzDispStatus::TypeMismatch: return QStringLiteral("Type mismatch.");
    case KzDispStatus::UnknownName: return QStringLiteral("Unknown name.");
    case KzDispStatus::NoNamedArgs: return QStringLiteral("Does not support named arguments.");
    case KzDispStatus::BadParamCount: return QStringLiteral("Invalid number of parameters.");
    default:
        // Eight upper-case hex digits, padded with zeros: 0x80004005 gives "OLE error 80004005",
        // and 5 gives "OLE error 00000005".
        return QStringLiteral("OLE error %1")
            .arg(QString::number(status, 16).toUpper().rightJustified(8, QLatin1Char('0')));
    }
}

int kzServerDispId(const QString &name)
{
    for (const MethodName &m : kMethods) {
        // Case is ignored, so "getdata" finds GetData.
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return m.id;
    }
    return -1;
}

KzInvokeResult kzInvokeServer(IKzServer &server, int dispId, int flags, QList<KzDispArg> &args)
{
    KzInvokeResult r;
    // Flags are tested as bits: Method with PropertyGet (3) passes, PropertyGet alone (2) does
    // not. The range test takes Login as the lowest number and ReceiveMsg as the highest.
    if (dispId < IKzServer::DispLogin || dispId > IKzServer::DispReceiveMsg || !(flags & KzDispFlags::Method)) {
        r.status = KzDispStatus::MemberNotFound;
        return r;
    }
    if (args.size() != paramCount(dispId)) {
        r.status = KzDispStatus::BadParamCount;
        return r;
    }
    try {
        r.result = call(server, dispId, args);
    } catch (const TypeMismatch &) {
        // TypeMismatch has no base class, so without this handler it would end in the last one and
        // be reported as an unexpected server error.
        r.status = KzDispStatus::TypeMismatch;
    } catch (const KzError &e) {
        r.status = KzDispStatus::Exception;
        r.description = e.message();
    } catch (const std::exception &e) {
        r.status = KzDispStatus::Exception;
        r.description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        r.status = KzDispStatus::Exception;
        r.description = QStringLiteral("Unexpected server error");
    }
    return r;
}

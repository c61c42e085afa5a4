#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The request and answer record of the UDP road: the operations of the remote
// interface carried by ProcName. Requests and answers by ProcName are listed
// in docs/protocol.md ("The UDP road").
class TDBService
{
public:
    // Published fields, in stream order.
    double Param = 0;         // the client's version number (GetVersion)
    QDateTime ServerDateTime; // invalid = 0 (GetDateTime's answer)
    QString EExceptionMsg;    // the server's error; empty on success
    QString ProcName;
    QString ClientID;
    QString QueryName;
    QString CustomParams;
    QString ASQLText;
    QString TableNames;
    QString PrimaryKeys;
    QString LogTableName;

    // Further streamed values.
    QVariant DBResult;
    QVariantList Params;
    QVariantList ParamValues;
    QVariantList CustomParamValues;
    QVariantList DataTables;

    void Reset();

    // The component stream ("TPF0" ...). KzError "UDP数据记录中含有无法传送的值" for
    // values this stream cannot carry (arrays of anything but bytes, lists).
    QByteArray streamBytes() const;
    // Reads a stream into this record; fields absent from the stream keep
    // their values. KzError "UDP数据记录已损坏" on damaged input.
    void readStream(const QByteArray &bytes);

    friend bool operator==(const TDBService &a, const TDBService &b);
};

// Record bytes compressed as a stream (length, zlib at the default level).
QByteArray PackService(const TDBService &record);
// Inflates and reads into `record` (reset it first).
void UnpackService(const QByteArray &packed, TDBService &record);

// The ProcNames of the road.
namespace KzUdpProc {
inline const QString Login = QStringLiteral("Login");
inline const QString GetData = QStringLiteral("GetData");
inline const QString UpdateData = QStringLiteral("UpdateData");
inline const QString ExecSQL = QStringLiteral("ExecSQL");
inline const QString GetDateTime = QStringLiteral("GetDateTime");
inline const QString GetVersion = QStringLiteral("GetVersion");
inline const QString ReSetCustomField = QStringLiteral("ReSetCustomField");
inline const QString Logout = QStringLiteral("Logout");
inline const QString VerifyUser = QStringLiteral("VerifyUser");
inline const QString BeginWork = QStringLiteral("BeginWork");
inline const QString CommitWork = QStringLiteral("CommitWork");
inline const QString RollbackWork = QStringLiteral("RollbackWork");
} // namespace KzUdpProc

#pragma once

// What tests that run the application server in their own process share,
// server tests and client tests alike: the runtime's options for listening
// on loopback, and the one-row change of Lookup a client sends with
// UpdateData.

#include <QString>
#include <QVariant>

#include <memory>

#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "server/KzServerRuntime.h"

// Listens on 127.0.0.1, on a port the system picks (listeningPort() tells).
inline KzServerRuntime::Options kzLoopbackRuntimeOptions(int poolTimeoutMs = KzServerRuntime::Options().poolTimeoutMs)
{
    KzServerRuntime::Options options;
    options.poolTimeoutMs = poolTimeoutMs;
    options.portOverride = 0;
    options.bindAddress = QStringLiteral("127.0.0.1");
    return options;
}

// The UpdateData argument that inserts one Lookup row.
inline QVariant kzLookupInsertDelta(const QString &id, const QString &fieldName, const QString &value)
{
    KzDeltaPacket delta;
    for (const char *name : {"Lookup_ID", "FieldName", "FieldValue"}) {
        KzFieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = KzFieldType::String;
        f.size = 100;
        delta.fields.append(f);
    }
    KzDeltaRow row;
    row.status = KzUpdateStatus::Inserted;
    row.values = {id, fieldName, value};
    delta.rows.append(row);
    return QVariantList{QVariant(kzEncodeDelta(delta))};
}

// Points `client` at a runtime listening on loopback and opens the socket;
// the caller logs in (as it needs).
inline void kzOpenLoopbackClient(TSocketConnection &client, quint16 port)
{
    client.setAddress(QStringLiteral("127.0.0.1"));
    client.setPort(port);
    client.setServerName(QStringLiteral("KzAppServer.KzServer"));
    client.Open();
}

// A client connection opened on a runtime listening on loopback.
inline std::unique_ptr<TSocketConnection> kzLoopbackConnection(quint16 port)
{
    auto client = std::make_unique<TSocketConnection>();
    kzOpenLoopbackClient(*client, port);
    return client;
}

// What the server answers a call made before the login.
inline const QString kzNotLoggedInRefusal = QStringLiteral("尚未通过用户身份验证，服务器拒绝此操作！");

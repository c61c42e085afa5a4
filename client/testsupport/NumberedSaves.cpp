/*
 * Logs in a TCP client for a test, and saves one customer through a road under a newly claimed
 * number. Claim, insert and commit run in that order in one unit of work, which is rolled back if
 * a step throws while it is open. The caller owns the connection and supplies the road.
 */
#include "NumberedSaves.h"

#include "client/core/KzSerialClaim.h"
#include "client/core/KzTcpRoad.h"
#include "common/dataset/KzDataSet.h"
#include "common/protocol/DataBlockInterpreter.h"
#include "common/protocol/SocketConnection.h"
#include "common/util/KzUtils.h"

std::unique_ptr<TSocketConnection> kzConnectTestClient(quint16 port, int callTimeoutMs)
{
    auto connection = std::make_unique<TSocketConnection>();
    connection->setServerGUID(QString::fromLatin1(kzServerClassGuid));
    connection->setServerName(QString::fromLatin1(kzServerClassName));
    connection->setHost(QStringLiteral("127.0.0.1"));
    connection->setPort(port);
    connection->setConnectTimeoutMs(10000);
    connection->setCallTimeoutMs(callTimeoutMs);
    connection->Open();
    // A fresh GUID for each login keeps apart the clients one test opens.
    connection->Login(NewGUIDText());
    return connection;
}

void kzSaveNumberedCustomer(KzTcpRoad &road)
{
    KzDataSet customers;
    customers.CreateDataSet({{QStringLiteral("Cust_ID"), KzFieldType::String, 36},
                             {QStringLiteral("Cust_SerialNO"), KzFieldType::String, 50},
                             {QStringLiteral("Cust_Name"), KzFieldType::String, 200}});
    // Begun outside the try: an error here goes straight to the caller, with no rollback tried.
    road.BeginWork();
    try {
        KzSerialClaim claim(KzSerialCalls::of(road), QStringLiteral("CustomerNO"), QStringLiteral("KH"), 8);
        const QString number = claim.claim(QString());
        customers.Append();
        customers.FieldByName(QStringLiteral("Cust_ID")).setValue(NewGUIDText());
        customers.FieldByName(QStringLiteral("Cust_SerialNO")).setValue(number);
        customers.FieldByName(QStringLiteral("Cust_Name")).setValue(number);
        customers.Post();
        road.UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {customers.Delta()}, QString());
        road.CommitWork();
    } catch (...) {
        // Unwinding has already destroyed `claim` by now. The check skips the rollback when the
        // failed step left no unit open.
        if (road.inWork())
            road.RollbackWork();
        throw;
    }
}

/*
 * Stores four images straight in the database, reads them through a real client connection and
 * compares them byte by byte. The fixture is parameterised by database kind. The query is
 * registered and the rows inserted before the runtime starts, and the same request is then sent
 * four times over one session.
 */
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"
#include "server/KzServerRuntime.h"
#include "server/tests/LoopbackServer.h"
#include "server/tests/ServerTestDb.h"

#include <gtest/gtest.h>

// Stored bytes asked for by a client over TCP come back byte for byte (every
// byte value, an empty blob, a null one, a large one), on the first request
// of the query and on every later one, on both databases.
class BytesOverTcp : public ServerKindTest
{
};

TEST_P(BytesOverTcp, BlobsComeBackByteIdentical)
{
    ServerTestDb db(GetParam(), 1);
    const QString query = QStringLiteral("BytesOverTcp_Images");
    db.addQuery(query,
                QStringLiteral("select Product_ID, Product_Name, Product_Image, Product_Price from Product "
                               "where Product_ID like 'T%' order by Product_ID"));
    QByteArray every(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        every[i] = char(i);
    QByteArray large(3 * 1024 * 1024, Qt::Uninitialized);
    // The i / 509 term shifts the pattern as it goes. With i * 13 alone it would repeat every 256
    // bytes, and a lost or swapped block could go unnoticed.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 13 + i / 509);
    // QByteArray("") is an empty value, QVariant() is null; the two must stay apart on the whole
    // way.
    const QList<QVariant> images{every, QByteArray(""), QVariant(), large};
    const QString insert =
        QStringLiteral("insert into Product (Product_ID, Product_Name, Product_Image, Product_Price) values (%1, %2, "
                       "%3, 1.5)")
            .arg(db.p(1), db.p(2), db.p(3));
    // The keys T0 to T3 match the query's filter, and its order makes row i the image i.
    for (int i = 0; i < images.size(); ++i)
        db.exec(insert, {QStringLiteral("T%1").arg(i), QStringLiteral("图%1").arg(i), images.at(i)});

    KzServerRuntime runtime(db.config(), db.dataFolder(), kzLoopbackRuntimeOptions());
    runtime.start();
    ASSERT_NE(runtime.listeningPort(), 0);
    TSocketConnection client;
    kzOpenLoopbackClient(client, runtime.listeningPort());
    ASSERT_TRUE(client.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        const KzDataPacket p = kzDecodeDataPacket(client.GetData(query, {}, {}, QString(), QVariant()).toByteArray());
        ASSERT_EQ(p.rows.size(), images.size());
        ASSERT_EQ(p.fields.at(2).type, KzFieldType::Blob);
        for (int i = 0; i < images.size(); ++i) {
            SCOPED_TRACE(i);
            const QVariant value = p.rows.at(i).at(2);
            // Compared on its own, because toByteArray() turns null and empty into the same bytes.
            EXPECT_EQ(kzIsNull(value), kzIsNull(images.at(i)));
            // EXPECT_TRUE keeps a failure from printing three megabytes.
            EXPECT_TRUE(value.toByteArray() == images.at(i).toByteArray());
            EXPECT_EQ(p.rows.at(i).at(1).toString(), QStringLiteral("图%1").arg(i));
            // The price 1.5 is 15000 units of one ten-thousandth.
            EXPECT_EQ(p.rows.at(i).at(3).value<KzMoney>(), KzMoney::fromUnits(15000));
        }
    }
    client.Close();
}

KZ_SERVER_KINDS(BytesOverTcp);

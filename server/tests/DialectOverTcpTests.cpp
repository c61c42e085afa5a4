/*
 * Puts the shared dialect cases to a started server through a client connection and decodes each
 * reply down to the first column of its rows. The cases share one server, one login and one
 * connection, so a refused request must leave the connection fit for the next case. A separate
 * test runs the server program as a child process and checks the permission bits of the database
 * file it creates.
 */
#include "common/engine/tests/DialectCases.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/testsupport/BuildPaths.h"
#include "common/types/KzError.h"
#include "server/KzServerRuntime.h"
#include "server/tests/LoopbackServer.h"
#include "server/tests/ServerTestDb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The engine's table of dialect cases, asked by a client over TCP: the same
// answers as in process, on both databases.
class DialectOverTcp : public ServerKindTest
{
};

TEST_P(DialectOverTcp, SameRequestSameAnswer)
{
    // One pooled engine is enough: the single client sends its requests one after another.
    ServerTestDb db(GetParam(), 1);
    db.addQuery(dialectcases::kQueryName, dialectcases::kQueryText);
    for (const QString &sql : dialectcases::fixtureSql())
        db.exec(sql);
    KzServerRuntime runtime(db.config(), db.dataFolder(), kzLoopbackRuntimeOptions());
    runtime.start();
    ASSERT_NE(runtime.listeningPort(), 0);

    TSocketConnection client;
    kzOpenLoopbackClient(client, runtime.listeningPort());
    ASSERT_TRUE(client.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));

    for (const dialectcases::Case &c : dialectcases::cases()) {
        SCOPED_TRACE(c.name);
        const QString expectedError = GetParam() == TKzDBType::ADO ? c.pgError : c.liteError;
        QStringList ids;
        // Decoding runs inside the lambda too, so a bad packet also shows up as an error text.
        // When the request throws, ids stays empty.
        const QString error = messageOf([&] {
            const QVariant bytes = client.GetData(dialectcases::kQueryName, c.params, c.values, QString(), QVariant());
            const KzDataPacket p = kzDecodeDataPacket(bytes.toByteArray());
            for (const KzRow &row : p.rows)
                ids << row.at(0).toString();
        });
        if (expectedError.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(ids, c.ids);
        } else {
            EXPECT_TRUE(error.contains(expectedError)) << error.toStdString();
        }
    }
    client.Close();
}

KZ_SERVER_KINDS(DialectOverTcp);

// The single-user database that the server program creates holds every
// password hash: only its owner may read it.
TEST(CreateDbProgram, TheSQLiteFileIsReadableByItsOwnerOnly)
{
    QTemporaryDir data;
    QTemporaryDir runtime;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("KZ_SYSTEM_PASSWORD"), QStringLiteral("sys-Pass1"));
    // An inherited data folder must not compete with the one given on the command line.
    env.remove(QStringLiteral("KZ_DATA_DIR"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kzAppServerPath(),
            {QStringLiteral("--data-dir"), data.path(), QStringLiteral("/CREATEDB"), QStringLiteral("--sqlite")});
    // End of input on stdin: a read there returns instead of waiting for typing.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    const QString file = data.filePath(QStringLiteral("KzData.kz"));
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Mode 0640 would leave ReadGroup after the mask and fail; 0600 leaves nothing.
    EXPECT_EQ(QFile::permissions(file) & others, QFile::Permissions());
}

/*
 * Creates databases through kzCreateDatabase and then looks at the result through an ordinary
 * connection. The first two tests cover the password rules and the refusal to reuse a target that
 * is already in use, reading the stored hash back with storedPassword. The last one compares the
 * tables found in a fresh database with the built-in schema, on PostgreSQL when a server is
 * available and on SQLite.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "EngineTestDb.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/PasswordHash.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

// Reads the system user's password column, binding the user id through the dialect's own
// placeholder so that one query text serves both databases. No matching row gives an empty string.
QString storedPassword(TKzRemoteObject &ro)
{
    TKzDataBase &db = ro.database();
    const KzDataPacket p = db.query(QStringLiteral("select %1 from %2 where %3=%4")
                                        .arg(QString(kzUserRightPasswordColumn), QString(kzUserRightTable),
                                             QString(kzUserRightUserColumn), db.placeholder(1)),
                                    {QString(kzSystemUserId)});
    return p.rows.isEmpty() ? QString() : p.rows.first().at(0).toString();
}

} // namespace

TEST(DatabaseCreatorTest, ASingleUserFileMayHaveAnEmptySystemPassword)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KzData.kz"));
    kzCreateDatabase(TKzDBType::Jet, path, QString());
    TKzRemoteObject ro;
    ro.setDataBaseType(TKzDBType::Jet);
    ro.ConnectDB(path);
    const QString stored = storedPassword(ro);
    EXPECT_TRUE(kzVerifyPassword(QString(), stored));
    EXPECT_FALSE(kzVerifyPassword(QStringLiteral("x"), stored));
    // An existing file is never overwritten.
    EXPECT_THROW(kzCreateDatabase(TKzDBType::Jet, path, QString()), KzError);
    // Asked of the session opened before the refused second creation, so the file must still serve
    // as a main database afterwards.
    EXPECT_TRUE(ro.IsMainDB());
}

TEST(DatabaseCreatorTest, AServerDatabaseNeedsAPasswordAndAnEmptyDatabase)
{
    KZ_REQUIRE_POSTGRES();
    EngineTestDb empty(TKzDBType::ADO, EngineTestDb::Empty);
    EXPECT_THROW(kzCreateDatabase(TKzDBType::ADO, empty.connStr(), QString()), KzError);
    kzCreateDatabase(TKzDBType::ADO, empty.connStr(), QStringLiteral("s3cret'pw"));
    auto ro = empty.connect();
    EXPECT_TRUE(kzVerifyPassword(QStringLiteral("s3cret'pw"), storedPassword(*ro)));
    EXPECT_FALSE(storedPassword(*ro).contains(QLatin1String("s3cret")));
    // Caught by hand because the message itself is compared; ADD_FAILURE reports the case where
    // nothing is thrown.
    try {
        kzCreateDatabase(TKzDBType::ADO, empty.connStr(), QStringLiteral("other"));
        ADD_FAILURE() << "a database with tables was used";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库不是空的，不能在其中创建新数据库！"));
    }
    // The first password must still verify, which shows that the refused attempt with "other" did
    // not replace the stored hash.
    EXPECT_TRUE(kzVerifyPassword(QStringLiteral("s3cret'pw"), storedPassword(*ro)));
}

TEST(DatabaseCreatorTest, EveryTableOfTheSchemaExistsInBothKinds)
{
    QStringList expected;
    for (const KzTableDef &t : KzSchema::builtIn().tables())
        expected << t.name.toLower();
    expected.sort();
    for (TKzDBType type : {TKzDBType::ADO, TKzDBType::Jet}) {
        if (type == TKzDBType::ADO && !TestPgServer::available())
            continue;
        EngineTestDb db(type, EngineTestDb::Fresh);
        const auto ro = db.connect();
        QStringList tables;
        for (const QString &t : ro->tableList())
            tables << t.toLower();
        tables.sort();
        // Both lists are lowercased and sorted, so neither letter case nor listing order counts,
        // and a missing or an extra table fails alike.
        EXPECT_EQ(tables.join(u' ').toStdString(), expected.join(u' ').toStdString());
    }
}

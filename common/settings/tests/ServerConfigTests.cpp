/*
 * Tests the server settings and the sealing of secrets together, with real files in temporary
 * folders. Files are written either by KzServerConfig::store(), which seals secrets, or by
 * writeRows(), which puts in whatever a test gives it. Tests that need no file build the settings
 * with fromValues(). Expected refusals are checked as thrown KzErrors, through messageOf() where
 * the wording matters.
 */
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/types/KzError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Writes a ServerConfig table the way an administrator's sqlite3 session would.
void writeRows(const QString &path, const QList<QPair<QString, QVariant>> &rows)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // Unlike the table store() creates, this one has no primary key, and nothing is sealed, so a
    // test can write rows that store() would not.
    sqlite3_exec(db, "create table ServerConfig (configname varchar(50), configvalue varchar(255))", nullptr, nullptr,
                 nullptr);
    for (const auto &row : rows) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "insert into ServerConfig values (?1, ?2)", -1, &st, nullptr);
        const QByteArray name = row.first.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        // A null QVariant becomes an SQL null, which is a different stored value from empty text.
        if (row.second.isNull()) {
            sqlite3_bind_null(st, 2);
        } else {
            const QByteArray value = row.second.toString().toUtf8();
            sqlite3_bind_text(st, 2, value.constData(), -1, SQLITE_TRANSIENT);
        }
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

// Returns empty text when f throws nothing, so a missing error fails the comparison in the test.
// Exceptions other than KzError pass through.
QString messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(ServerConfig, MissingFileIsReportedToTheUser)
{
    QTemporaryDir dir;
    // The file name is checked before any key is needed, so the message is the same with and
    // without a key file.
    EXPECT_EQ(messageOf([&] { KzServerConfig::load(dir.filePath("ServerConfig.kz"), nullptr); }),
              QStringLiteral("丢失服务器配置文件！"));
    // Also when only the key file is there.
    KzSecretBox::openOrCreate(KzServerConfig::keyFilePathIn(dir.path()));
    EXPECT_EQ(messageOf([&] { KzServerConfig::loadFromFolder(dir.path()); }), QStringLiteral("丢失服务器配置文件！"));
}

TEST(ServerConfig, DefaultsAndConversions)
{
    struct Case
    {
        const char *what;
        QHash<QString, QString> values;
        int port;     // -1: error expected
        int poolSize; // -1: error expected
        bool tcp;
    };
    // Each row gives only the settings it needs, so the absent ones test the defaults: no Port
    // means 3553, no PoolSize is an error and no Protocol is not TCP. An error in one getter must
    // not affect the others, as in the row with port 70000, where the pool size still reads 2.
    const Case cases[] = {
        {"no Port row listens on 3553", {{"PoolSize", "4"}, {"Protocol", "TCP"}}, 3553, 4, true},
        {"Port given", {{"Port", "4000"}, {"PoolSize", "1"}, {"Protocol", "TCP"}}, 4000, 1, true},
        {"Port not a number", {{"Port", "abc"}, {"PoolSize", "2"}}, -1, 2, false},
        {"Port out of range", {{"Port", "70000"}, {"PoolSize", "2"}}, -1, 2, false},
        {"empty Port is not a number", {{"Port", ""}, {"PoolSize", "2"}}, -1, 2, false},
        {"PoolSize missing", {{"Protocol", "TCP"}}, 3553, -1, true},
        {"PoolSize not a number", {{"PoolSize", "x"}}, 3553, -1, false},
        {"PoolSize zero", {{"PoolSize", "0"}}, 3553, -1, false},
        {"lower-case tcp is not the TCP road", {{"PoolSize", "2"}, {"Protocol", "tcp"}}, 3553, 2, false},
        {"no Protocol is not the TCP road", {{"PoolSize", "2"}}, 3553, 2, false},
    };
    for (const Case &c : cases) {
        // Adds the case's description to any failure below, since all cases share the same
        // assertions.
        SCOPED_TRACE(c.what);
        const KzServerConfig config = KzServerConfig::fromValues(c.values);
        if (c.port < 0) {
            EXPECT_THROW(config.port(), KzError);
        } else {
            EXPECT_EQ(config.port(), c.port);
        }
        if (c.poolSize < 0) {
            EXPECT_THROW(config.poolSize(), KzError);
        } else {
            EXPECT_EQ(config.poolSize(), c.poolSize);
        }
        EXPECT_EQ(config.isTcp(), c.tcp);
    }
}

// The row is written as "port" but read by port() and as "Port", which works because both sides
// are turned to lower case. No row is a secret, so a null box is enough.
TEST(ServerConfig, ReadsTheTableIgnoringCaseOfNamesAndNullAsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ServerConfig.kz");
    writeRows(path, {{"port", "3600"}, {"PoolSize", "3"}, {"DBName", QVariant()}, {"ServerName", "db.local:5433"}});
    const KzServerConfig config = KzServerConfig::load(path, nullptr);
    EXPECT_EQ(config.port(), 3600);
    EXPECT_EQ(config.GetServerConfig("Port"), "3600");
    EXPECT_EQ(config.GetServerConfig("DBName"), QString());
    EXPECT_EQ(config.GetServerConfig("NoSuchSetting"), QString());
    EXPECT_EQ(config.GetServerConfig("servername"), "db.local:5433");
}

TEST(ServerConfig, NotASettingsFileFailsClearly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ServerConfig.kz");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database file at all, just text that is long enough........................");
    f.close();
    // Opening alone does not read the header; SQLite finds that this is no database when load()
    // prepares its query.
    EXPECT_THROW(KzServerConfig::load(path, nullptr), KzError);
}

// Follows a secret from store() through the bytes on disk to load(), first with the right key,
// then without one and with a wrong one.
TEST(ServerConfig, SecretsAreStoredSealedAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ServerConfig.kz");
    const KzSecretBox box = KzSecretBox::openOrCreate(dir.filePath("ServerConfig.key"));
    KzServerConfig::store(path, "DBPassword", QStringLiteral("s3cret 密码"), &box);
    // UserName is not a secret name, so the box is ignored and the value is stored in clear.
    KzServerConfig::store(path, "UserName", "crm", &box);
    KzServerConfig::store(path, "dbpassword", QStringLiteral("newer"), &box); // replaces every spelling

    // The file never holds the secret in clear.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The raw bytes are searched because SQLite may leave deleted rows in the file, so the
    // replaced password must not show up either. Finding "crm" proves that the search does see
    // values stored in clear.
    const QByteArray bytes = raw.readAll();
    EXPECT_FALSE(bytes.contains("newer"));
    EXPECT_FALSE(bytes.contains("s3cret"));
    EXPECT_TRUE(bytes.contains("crm"));

    const KzServerConfig config = KzServerConfig::load(path, &box);
    EXPECT_EQ(config.GetServerConfig("DBPassword"), "newer");
    EXPECT_EQ(config.GetServerConfig("UserName"), "crm");

    // Without the key, or with another key, it cannot be read.
    EXPECT_THROW(KzServerConfig::load(path, nullptr), KzError);
    QTemporaryDir other;
    // This box has its own random key, so the tag does not match and unseal() throws; load()
    // passes that on with the setting's name.
    const KzSecretBox otherBox = KzSecretBox::openOrCreate(other.filePath("k"));
    EXPECT_THROW(KzServerConfig::load(path, &otherBox), KzError);
}

// The key file must exist under the folder's fixed name before the secret is stored, because
// loadFromFolder() looks for it only there.
TEST(ServerConfig, FolderSettingsAreUnsealedWithTheFoldersKey)
{
    QTemporaryDir dir;
    EXPECT_EQ(KzServerConfig::filePathIn(dir.path()), dir.filePath("ServerConfig.kz"));
    const QString configFile = KzServerConfig::filePathIn(dir.path());
    const KzSecretBox box = KzSecretBox::openOrCreate(KzServerConfig::keyFilePathIn(dir.path()));
    KzServerConfig::store(configFile, "DBPassword", "pw", &box);
    KzServerConfig::store(configFile, "PoolSize", "2", &box);
    const KzServerConfig config = KzServerConfig::loadFromFolder(dir.path());
    EXPECT_EQ(config.GetServerConfig("DBPassword"), "pw");
    EXPECT_EQ(config.poolSize(), 2);

    // A stored secret without the key file cannot be read.
    ASSERT_TRUE(QFile::remove(KzServerConfig::keyFilePathIn(dir.path())));
    // With the key file gone, load() runs with a null box and stops at the DBPassword row;
    // PoolSize alone would still load.
    EXPECT_THROW(KzServerConfig::loadFromFolder(dir.path()), KzError);
}

TEST(ServerConfig, PostgresConnectionStringFromTheSettings)
{
    struct Case
    {
        const char *what;
        QHash<QString, QString> values;
        QString expected;
    };
    // The quote in p'w is expected with a backslash before it, as libpq needs inside quoted
    // values. Settings that are missing leave out their part: no port in the second case, no
    // password in the third. There "SQL" is not "NT", so the user name is still sent.
    const Case cases[] = {
        {"host, port and account",
         {{"ServerName", "db.local:5433"}, {"DBName", "crm"}, {"UserName", "kz"}, {"DBPassword", "p'w"}},
         "host='db.local' port='5433' dbname='crm' user='kz' password='p\\'w' connect_timeout='10'"},
        {"operating-system account sends no user or password",
         {{"ServerName", "db.local"}, {"DBName", "crm"}, {"UserName", "kz"}, {"DBPassword", "pw"}, {"WindowsNT", "NT"}},
         "host='db.local' dbname='crm' connect_timeout='10'"},
        {"names are found ignoring case",
         {{"servername", "h"}, {"DBNAME", "d"}, {"username", "u"}, {"windowsnt", "SQL"}},
         "host='h' dbname='d' user='u' connect_timeout='10'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kzServerPgConnectionString(KzServerConfig::fromValues(c.values)), c.expected) << c.what;
}

// writeRows() is needed here because store() would seal the value. The message must name both the
// setting and the command that sets it again, since that is all the administrator gets to see.
TEST(ServerConfig, SecretInClearIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ServerConfig.kz");
    writeRows(path, {{"PoolSize", "1"}, {"CommonPassword", "plain"}});
    const QString message = messageOf([&] { KzServerConfig::load(path, nullptr); });
    EXPECT_TRUE(message.contains("CommonPassword")) << message.toStdString();
    EXPECT_TRUE(message.contains("/SETCONFIG")) << message.toStdString();
}

TEST(SecretBox, KeyFileIsOwnerOnlyAndLooseKeysAreRefused)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("ServerConfig.key");
    const KzSecretBox box = KzSecretBox::openOrCreate(keyFile);
    // The mask keeps only the group and other read and write bits, and all of them must be off.
    EXPECT_EQ(QFile::permissions(keyFile)
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    const QString sealed = box.seal("abc");
    EXPECT_TRUE(KzSecretBox::isSealed(sealed));
    EXPECT_NE(sealed, box.seal("abc")); // a fresh nonce each time
    // A second box read from the file unseals the text, which proves that the key written to disk
    // is the one the first box holds in memory.
    EXPECT_EQ(KzSecretBox::open(keyFile).unseal(sealed), "abc");
    EXPECT_EQ(box.unseal(box.seal(QString())), QString());

    // Adds read access for others, mode 0604. Masked with 0077 that leaves 0004, so readKey()
    // refuses the file although the key in it is intact.
    QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_THROW(KzSecretBox::open(keyFile), KzError);
}

TEST(SecretBox, DamagedTextsAreRefused)
{
    QTemporaryDir dir;
    const KzSecretBox box = KzSecretBox::openOrCreate(dir.filePath("k"));
    QString sealed = box.seal("password");
    QString flipped = sealed;
    // "password" seals to 12 + 8 + 16 = 36 bytes, or 48 base64 characters without padding, so the
    // third character from the end belongs to the tag. Choosing between A and B makes sure that
    // the character really changes.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // The cases stop at different checks. "plain" has no prefix; the next two decode to 0 bytes,
    // since "!" is skipped, and are too short. The flipped text fails the tag check. Cutting 8
    // characters removes 6 bytes and leaves 30, which passes the minimum of 28, so only the tag
    // check catches it.
    for (const QString &bad :
         {QString("plain"), QString("kzenc1:"), QString("kzenc1:!!!!"), flipped, sealed.left(sealed.size() - 8)}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(box.unseal(bad), KzError);
    }
}

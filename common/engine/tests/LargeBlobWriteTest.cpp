#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "DeltaBuilder.h"
#include "EngineTestDb.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"

namespace {

// Bytes of `size` that differ by `seed`, with zeros among them, so that a
// blob left as zeros, cut or mixed up with another shows.
QByteArray largeBlobPattern(qsizetype size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char((i * (seed + 3) + i / 509 + seed) % 253);
    return b;
}

QByteArray largeBlobOf(TKzDataBase &db, const QString &id)
{
    const KzDataPacket p = db.query(
        QStringLiteral("select Product_Image from Product where Product_ID = %1").arg(db.placeholder(1)), {id});
    return p.rows.isEmpty() ? QByteArray("(no row)") : p.rows.at(0).at(0).toByteArray();
}

bool largeBlobFailed(const std::function<void()> &call)
{
    try {
        call();
    } catch (const KzError &) {
        return true;
    }
    return false;
}

// Runs a schema of several statements (triggers included) on an SQLite
// file through SQLite itself.
void largeBlobSchema(const QString &path, const char *schema)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, schema, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// The size of the database file itself (its log apart), waiting up to ten
// seconds for it to reach `atLeast`.
qint64 fileSizeReaching(const QString &path, qint64 atLeast)
{
    QElapsedTimer waited;
    waited.start();
    qint64 size = QFileInfo(path).size();
    while (size < atLeast && !waited.hasExpired(10000)) {
        QThread::msleep(10);
        size = QFileInfo(path).size();
    }
    return size;
}

QString integrityOf(TKzDataBase &db)
{
    return db.query(QStringLiteral("PRAGMA integrity_check")).rows.value(0).value(0).toString();
}

} // namespace

// Files of megabytes written as a save writes them: inserted, replaced by a
// change, several rows set by one update, inside a unit that is rolled back
// and in a statement that fails. Each reads back byte for byte, and nothing
// of a failed or undone write stays.
class LargeBlobWriteTest : public FreshEngineTest
{
};

TEST_P(LargeBlobWriteTest, LargeBlobsComeBackWholeAndUndoneWritesLeaveNothing)
{
    TKzDataBase &db = ro->database();
    const QByteArray first = largeBlobPattern(3 * 1024 * 1024 + 17, 1);
    const QByteArray second = largeBlobPattern(2 * 1024 * 1024 + 5, 2);
    const QByteArray shared = largeBlobPattern(1024 * 1024, 3);
    const QByteArray undone = largeBlobPattern(1024 * 1024, 4);
    const QStringList fields{"Product_ID", "Product_Name", "Product_Image"};

    ro->UpdateData(QStringLiteral("Product"), QStringLiteral("Product_ID"),
                   {DeltaBuilder(fields)
                        .insert({"L1", "同名", first})
                        .insert({"L2", "small", QByteArray("\x00\x01", 2)})
                        .insert({"L3", "同名", QByteArray(300 * 1024, 'a')})
                        .packet()},
                   QString());
    EXPECT_TRUE(largeBlobOf(db, QStringLiteral("L1")) == first);
    EXPECT_EQ(largeBlobOf(db, QStringLiteral("L2")), QByteArray("\x00\x01", 2));
    EXPECT_TRUE(largeBlobOf(db, QStringLiteral("L3")) == QByteArray(300 * 1024, 'a'));

    ro->UpdateData(QStringLiteral("Product"), QStringLiteral("Product_ID"),
                   {DeltaBuilder(fields).modify({"L1", "同名", first}, {{"Product_Image", second}}).packet()},
                   QString());
    EXPECT_TRUE(largeBlobOf(db, QStringLiteral("L1")) == second);

    EXPECT_EQ(db.exec(QStringLiteral("update Product set Product_Image=%1 where Product_Name=%2")
                          .arg(db.placeholder(1), db.placeholder(2)),
                      {shared, QStringLiteral("同名")}),
              2);
    EXPECT_TRUE(largeBlobOf(db, QStringLiteral("L1")) == shared);
    EXPECT_TRUE(largeBlobOf(db, QStringLiteral("L3")) == shared);

    db.BeginTrans();
    db.exec(QStringLiteral("insert into Product (Product_ID,Product_Name,Product_Image) values(%1,%2,%3)")
                .arg(db.placeholder(1), db.placeholder(2), db.placeholder(3)),
            {QStringLiteral("L4"), QStringLiteral("undone"), undone});
    db.exec(QStringLiteral("update Product set Product_Image=%1 where Product_ID=%2")
                .arg(db.placeholder(1), db.placeholder(2)),
            {undone, QStringLiteral("L1")});
    db.RollbackTrans();
    EXPECT_EQ(largeBlobOf(db, QStringLiteral("L4")), QByteArray("(no row)"));
    EXPECT_TRUE(largeBlobOf(db, QStringLiteral("L1")) == shared);

    // A key already taken: refused, the stored row untouched, the next
    // write goes through.
    EXPECT_TRUE(largeBlobFailed([&] {
        db.exec(QStringLiteral("insert into Product (Product_ID,Product_Name,Product_Image) values(%1,%2,%3)")
                    .arg(db.placeholder(1), db.placeholder(2), db.placeholder(3)),
                {QStringLiteral("L1"), QStringLiteral("dup"), undone});
    }));
    EXPECT_TRUE(largeBlobOf(db, QStringLiteral("L1")) == shared);
    db.exec(QStringLiteral("insert into Product (Product_ID,Product_Name,Product_Image) values(%1,%2,%3)")
                .arg(db.placeholder(1), db.placeholder(2), db.placeholder(3)),
            {QStringLiteral("L5"), QStringLiteral("after"), undone});
    EXPECT_TRUE(largeBlobOf(db, QStringLiteral("L5")) == undone);
}

KZ_ENGINE_KINDS(LargeBlobWriteTest);

// Tables where the stored bytes must be there the moment the row is: a
// trigger copying the blob, a check on its content, an index over it, a
// table without rowid. Each gets the blob whole, and its trigger or check
// sees it whole too.
TEST(LargeBlobWriteSqliteTest, TablesThatReadTheBlobWhileWritingGetItWhole)
{
    struct Case
    {
        const char *name;
        const char *schema;
    };
    const Case cases[] = {
        {"trigger",
         "create table t (k text primary key, b blob);"
         "create table t_copy (k text, b blob);"
         "create trigger t_copied after insert on t begin insert into t_copy values (new.k, new.b); end;"
         "create trigger t_recopied after update on t begin "
         "insert into t_copy values (new.k, new.b); end"},
        {"check", "create table t (k text primary key, b blob check (substr(b, 1, 1) <> x'00'))"},
        {"index", "create table t (k text primary key, b blob); create index t_b on t (b)"},
        {"no rowid", "create table t (k text primary key, b blob) without rowid"},
    };
    const QByteArray inserted = largeBlobPattern(1024 * 1024 + 3, 5);
    const QByteArray updated = largeBlobPattern(1024 * 1024 + 9, 6);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineTestDb file(TKzDBType::Jet, EngineTestDb::Empty);
        largeBlobSchema(file.connStr(), c.schema);
        auto engine = file.connect();
        TKzDataBase &db = engine->database();
        db.exec(QStringLiteral("insert into t (k,b) values(?1,?2)"), {QStringLiteral("k1"), inserted});
        db.exec(QStringLiteral("update t set b=?1 where k=?2"), {updated, QStringLiteral("k1")});
        const KzDataPacket p = db.query(QStringLiteral("select b from t"));
        ASSERT_EQ(p.rows.size(), 1);
        EXPECT_TRUE(p.rows.at(0).at(0).toByteArray() == updated);
        if (QByteArray(c.name) == "trigger") {
            const KzDataPacket copies = db.query(QStringLiteral("select b from t_copy order by rowid"));
            ASSERT_EQ(copies.rows.size(), 2);
            EXPECT_TRUE(copies.rows.at(0).at(0).toByteArray() == inserted);
            EXPECT_TRUE(copies.rows.at(1).at(0).toByteArray() == updated);
        }
    }
}

// A file of megabytes is stored without the database building a copy of it
// in memory (it is written into the stored row in place); reading it back
// does make one, which shows the count is kept.
TEST(LargeBlobWriteSqliteTest, StoringALargeBlobHoldsNoCopyOfIt)
{
    EngineTestDb file(TKzDBType::Jet, EngineTestDb::Empty);
    file.exec(QStringLiteral("create table t (k text primary key, b blob)"));
    auto engine = file.connect();
    TKzDataBase &db = engine->database();
    const qint64 size = 8 * 1024 * 1024;
    const QByteArray body = largeBlobPattern(size, 7);
    db.exec(QStringLiteral("insert into t (k,b) values(?1,?2)"), {QStringLiteral("warm"), QByteArray("x")});

    sqlite3_memory_highwater(1);
    db.exec(QStringLiteral("insert into t (k,b) values(?1,?2)"), {QStringLiteral("k"), body});
    const qint64 writing = sqlite3_memory_highwater(1);
    const KzDataPacket p = db.query(QStringLiteral("select b from t where k = 'k'"));
    const qint64 reading = sqlite3_memory_highwater(0);

    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_TRUE(p.rows.at(0).at(0).toByteArray() == body);
    ASSERT_GE(reading, size) << "SQLite keeps no memory count in this build";
    EXPECT_LT(writing, size / 2);
}

// A commit that logged a large blob returns before the log is copied into
// the file; the copy still comes without any further write, a connection
// closed while it may run loses nothing, and a commit of as much logged in
// small values is copied before it returns, as SQLite itself does.
TEST(LargeBlobWriteSqliteTest, TheLogOfALargeBlobReachesTheFileWithoutAnotherWrite)
{
    EngineTestDb file(TKzDBType::Jet, EngineTestDb::Empty);
    file.exec(QStringLiteral("create table t (k text primary key, b blob)"));
    const QString path = file.connStr();
    const QByteArray first = largeBlobPattern(6 * 1024 * 1024 + 11, 8);
    const QByteArray second = largeBlobPattern(5 * 1024 * 1024 + 3, 9);
    {
        auto engine = file.connect();
        TKzDataBase &db = engine->database();
        ASSERT_EQ(db.query(QStringLiteral("PRAGMA journal_mode")).rows.value(0).value(0).toString(),
                  QStringLiteral("wal"));
        db.exec(QStringLiteral("insert into t (k,b) values(?1,?2)"), {QStringLiteral("k1"), first});
        EXPECT_GE(fileSizeReaching(path, first.size()), first.size());
        EXPECT_TRUE(db.query(QStringLiteral("select b from t")).rows.value(0).value(0).toByteArray() == first);
        // Closed at once: whatever copy runs is waited for or left to the close.
        db.exec(QStringLiteral("insert into t (k,b) values(?1,?2)"), {QStringLiteral("k2"), second});
    }
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    {
        auto engine = file.connect();
        TKzDataBase &db = engine->database();
        EXPECT_EQ(integrityOf(db), QStringLiteral("ok"));
        const KzDataPacket p = db.query(QStringLiteral("select k, b from t order by k"));
        ASSERT_EQ(p.rows.size(), 2);
        EXPECT_TRUE(p.rows.at(0).at(1).toByteArray() == first);
        EXPECT_TRUE(p.rows.at(1).at(1).toByteArray() == second);

        // 6 MB in values below the large size, in one commit: in the file
        // when the commit returns.
        const qint64 before = QFileInfo(path).size();
        db.BeginTrans();
        for (int i = 0; i < 48; ++i)
            db.exec(QStringLiteral("insert into t (k,b) values(?1,?2)"),
                    {QStringLiteral("s%1").arg(i), largeBlobPattern(128 * 1024, i)});
        db.CommitTrans();
        EXPECT_GE(QFileInfo(path).size(), before + 48 * 128 * 1024);
    }
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "client/core/KzLocalBackup.h"
#include "common/engine/TKzDataBase.h"
#include "common/types/KzError.h"

namespace {

const QString kSessionProbeCount =
    QStringLiteral("select count(*) from Lookup where FieldName='SessionProbe' and FieldValue=?1");

void insertSessionProbe(TKzDataBase &db, const QString &value)
{
    db.exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values (?1, 'SessionProbe', ?1)"),
            {value});
}

} // namespace

// The tests' own connection to an embedded database stays open between their
// statements. A restore puts another file in its place while it is open: the
// tests then read the new file, and the log that the program keeps beside the
// new file survives the old connection's end.
TEST(TestMainDbSession, AReplacedFileIsReadAnewAndKeepsItsLog)
{
    QTemporaryDir folder;
    TestMainDb db(TKzDBType::Jet, folder.path());
    db.exec(
        QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('old', 'SessionProbe', 'old')"));
    ASSERT_EQ(db.count(kSessionProbeCount, {QStringLiteral("old")}), 1);

    const QString restored = QDir(folder.path()).filePath(QStringLiteral("restored.kz"));
    kzSqliteBackup(db.name(), restored);
    {
        TKzDataBase other(KzDialect::SQLite);
        other.ConnectDB(restored);
        insertSessionProbe(other, QStringLiteral("restored"));
    }
    kzReplaceSqliteFile(restored, db.name());

    // The program works on the new file and its last commit waits in the log.
    TKzDataBase program(KzDialect::SQLite);
    program.ConnectDB(db.name());
    insertSessionProbe(program, QStringLiteral("program"));
    ASSERT_GT(QFileInfo(db.name() + QStringLiteral("-wal")).size(), 0);

    EXPECT_EQ(db.count(kSessionProbeCount, {QStringLiteral("restored")}), 1);
    EXPECT_EQ(db.count(kSessionProbeCount, {QStringLiteral("program")}), 1);
    EXPECT_GT(QFileInfo(db.name() + QStringLiteral("-wal")).size(), 0) << "the old connection took the new log along";
    TKzDataBase later(KzDialect::SQLite);
    later.ConnectDB(db.name());
    EXPECT_EQ(later.query(kSessionProbeCount, {QStringLiteral("program")}).rows.value(0).value(0).toInt(), 1);
    program.DisConnectDB();
    later.DisConnectDB();

    // A removed file is not read from the open connection either.
    ASSERT_TRUE(QFile::remove(db.name()));
    EXPECT_THROW(db.count(kSessionProbeCount, {QStringLiteral("program")}), KzError);
}

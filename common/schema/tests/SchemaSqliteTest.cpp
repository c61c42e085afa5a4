/*
 * Runs the SQL that KzSchema generates for SQLite against a real database file and reads the
 * outcome back. Each test owns one SqliteFile, creates the tables with exec(), adds rows with
 * insert() or plain SQL, then checks single values with scalar(). The helpers report a failure as
 * text instead of throwing, so comparing the result with an empty QString both tests for success
 * and prints SQLite's message.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sqlite3.h>

#include "common/schema/KzSchema.h"
#include "common/schema/tests/SchemaDbSupport.h"

namespace {

// A fresh SQLite file driven through the C API, as the engine drives it.
class SqliteFile
{
public:
    SqliteFile()
    {
        const QByteArray path = m_dir.filePath(QStringLiteral("schema.kz")).toUtf8();
        // ADD_FAILURE records the failure without leaving the constructor; the ASSERT macros
        // contain a return with a value, which a constructor does not allow.
        if (sqlite3_open(path.constData(), &m_db) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.constData();
    }
    // The destructor body runs before the members are destroyed, so the connection is closed
    // before m_dir removes the folder with the file.
    ~SqliteFile() { sqlite3_close(m_db); }

    // Empty on success, else the database's message.
    QString exec(const QString &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
            return QString();
        // SQLite allocated the message, so it is copied into a QString first and then released
        // with sqlite3_free().
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        // Callers take empty text for success, so a failure without a message must still return
        // something.
        return message.isEmpty() ? QStringLiteral("error") : message;
    }

    // Prepares the row's insert with "?" placeholders, binds the values in order and steps once.
    // Returns empty text on success, like exec().
    QString insert(const KzSeedRow &row)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = seedInsertSql(row, QStringLiteral("?")).toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(m_db));
        // SQLite numbers parameters from 1, so values[0] goes to parameter 1. SQLITE_TRANSIENT
        // makes SQLite copy the bytes, which is needed because p is gone at the end of each pass
        // while the statement runs after the loop.
        for (int i = 0; i < row.values.size(); ++i) {
            const SeedParam p = seedParam(row.values[i]);
            if (p.isNull)
                sqlite3_bind_null(stmt, i + 1);
            else if (p.isBlob)
                sqlite3_bind_blob(stmt, i + 1, p.bytes.constData(), int(p.bytes.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_text(stmt, i + 1, p.bytes.constData(), int(p.bytes.size()), SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(stmt);
        // The message is taken before the statement is finalized, because sqlite3_errmsg()
        // describes the latest call on the connection.
        const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        return error;
    }

    // Returns the first column of the first row as text, so numbers compare as "0" or "1". An SQL
    // null gives "<null>"; a failed statement, and also a query without rows, gives a text
    // starting with "<error".
    QString scalar(const QString &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        QString value;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char *text = sqlite3_column_text(stmt, 0);
            value = text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QStringLiteral("<null>");
        } else {
            value = QStringLiteral("<error %1>").arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
        // Also reached when preparing failed; finalizing a null statement does nothing.
        sqlite3_finalize(stmt);
        return value;
    }

private:
    QTemporaryDir m_dir;
    sqlite3 *m_db = nullptr;
};

} // namespace

TEST(SchemaSqlite, BuiltInDdlRunsAndEverySeedRowInserts)
{
    const KzSchema &schema = KzSchema::builtIn();
    SqliteFile db;
    // One transaction spans tables and rows; otherwise SQLite would commit every statement on its
    // own.
    ASSERT_EQ(db.exec(QStringLiteral("begin")), QString());
    for (const QString &statement : schema.createStatements(KzDialect::SQLite))
        ASSERT_EQ(db.exec(statement), QString()) << statement.toStdString();
    for (const KzSeedRow &row : schema.seedRows())
        ASSERT_EQ(db.insert(row), QString()) << seedInsertSql(row, QStringLiteral("?")).toStdString();
    ASSERT_EQ(db.exec(QStringLiteral("commit")), QString());

    // SQLite lists its internal tables, such as sqlite_sequence, here too, so the count matches
    // only if the DDL makes it create none.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table'")),
              QString::number(schema.tables().size()));
    EXPECT_EQ(db.scalar(QStringLiteral("select fieldvalue from lookup where fieldname='DatabaseVersion'")),
              QStringLiteral("V4.5"));
    // The system group must have as many rows with right type 63 as the schema seeds rows for
    // Right_Class.
    EXPECT_EQ(db.scalar(QStringLiteral(
                            "select count(*) from right_group where right_module_id='%1' and right_group_righttype=63")
                            .arg(kzSystemGroupId)),
              QString::number(seededRowsOf(schema, QStringLiteral("Right_Class"))));
    // The password stays null, matching nothing, until the creator hashes one in.
    EXPECT_EQ(db.scalar(QStringLiteral("select coalesce(%1, '<unset>') from %2 where %3='%4'")
                            .arg(kzUserRightPasswordColumn, kzUserRightTable, kzUserRightUserColumn, kzSystemUserId)),
              QStringLiteral("<unset>"));
}

// Creates the tables without the seed rows, so the Customers row inserted below is the only one
// the queries can see.
TEST(SchemaSqlite, BooleansAreNeverNullAndDefaultToZero)
{
    const KzSchema &schema = KzSchema::builtIn();
    SqliteFile db;
    ASSERT_EQ(db.exec(QStringLiteral("begin")), QString());
    for (const QString &statement : schema.createStatements(KzDialect::SQLite))
        ASSERT_EQ(db.exec(statement), QString());
    ASSERT_EQ(db.exec(QStringLiteral("commit")), QString());

    // A row that names none of its Booleans gets 0 in each ...
    ASSERT_EQ(db.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name) values ('c1', 'x')")), QString());
    // A null in either column would make the whole sum null, and scalar() would return "<null>"
    // instead of "0".
    EXPECT_EQ(db.scalar(QStringLiteral("select Cust_Demand1 + Cust_Demand24 from Customers")), QStringLiteral("0"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Customers where Cust_Demand7 = 0")), QStringLiteral("1"));
    // ... and an explicit null is refused.
    EXPECT_NE(db.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Demand3) values ('c2', null)")), QString());
    // A primary key cannot be null either.
    EXPECT_NE(db.exec(QStringLiteral("insert into Customers (Cust_Name) values ('no key')")), QString());
}

TEST(SchemaSqlite, CounterKeysNumberThemselvesAndAddedColumnsFillOldRows)
{
    // A small schema of its own keeps the expected key values independent of the built-in tables.
    const KzSchema schema =
        KzSchema::parse(QStringLiteral("table Mail_Index\n  Mail_Index_ID counter pk\n  Mail_Index_Text string(255)\n"
                                       "table Service\n  Service_ID guid pk\n"));
    SqliteFile db;
    for (const QString &statement : schema.createStatements(KzDialect::SQLite))
        ASSERT_EQ(db.exec(statement), QString());
    ASSERT_EQ(db.exec(QStringLiteral("insert into Mail_Index (Mail_Index_Text) values ('a')")), QString());
    ASSERT_EQ(db.exec(QStringLiteral("insert into Mail_Index (Mail_Index_Text) values ('b')")), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(Mail_Index_ID) from Mail_Index")), QStringLiteral("1,2"));

    // The form an upgrade uses to add a column to a table that has rows.
    ASSERT_EQ(db.exec(QStringLiteral("insert into Service (Service_ID) values ('s')")), QString());
    KzColumnDef flag;
    flag.name = QStringLiteral("Service_Done");
    flag.type = KzFieldType::Boolean;
    flag.notNull = true;
    flag.defaultValue = false;
    // SQLite refuses to add a not-null column without a non-null default, so columnTypeSql() has
    // to write both parts. The row inserted before the change must then read 0.
    ASSERT_EQ(db.exec(QStringLiteral("alter table Service add %1 %2")
                          .arg(flag.name, schema.columnTypeSql(flag, KzDialect::SQLite))),
              QString());
    EXPECT_EQ(db.scalar(QStringLiteral("select Service_Done from Service")), QStringLiteral("0"));
}

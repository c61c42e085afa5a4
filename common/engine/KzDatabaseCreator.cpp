/*
 * Builds a new main database through two connections, one after the other. The first creates the
 * tables, the seed rows and the system user's password hash in one transaction; the second is an
 * ordinary engine connect, which adds the remaining rows. A SQLite file is prepared before either
 * of them, so its permissions are narrowed while it is still empty. A failure during either
 * connection removes the file if it was created here.
 */
#include "common/engine/KzDatabaseCreator.h"

#include <QFile>
#include <QFileInfo>

#include "common/engine/KzTransactionGuard.h"
#include "common/engine/PasswordHash.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

void createTables(TKzDataBase &db, const QString &systemPassword)
{
    const KzSchema &schema = KzSchema::builtIn();
    KzTransactionGuard work(db);
    for (const QString &statement : schema.createStatements(db.dialect()))
        db.exec(statement);
    for (const KzSeedRow &seed : schema.seedRows()) {
        QStringList marks;
        for (int i = 1; i <= seed.columns.size(); ++i)
            marks << db.placeholder(i);
        // Table and column names come from the built-in schema and go into the text; the values
        // are bound, in the order of the columns.
        db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(seed.table, seed.columns.join(u','), marks.join(u',')),
                seed.values);
    }
    if (db.query(QStringLiteral("select FieldValue from Lookup where FieldName='DatabaseVersion'")).rows.isEmpty())
        throw KzError(QStringLiteral("数据库结构中缺少版本记录！"));
    const qint64 users = db.exec(QStringLiteral("update %1 set %2=%3 where %4=%5")
                                     .arg(QString(kzUserRightTable), QString(kzUserRightPasswordColumn),
                                          db.placeholder(1), QString(kzUserRightUserColumn), db.placeholder(2)),
                                 {kzHashPassword(systemPassword), QString(kzSystemUserId)});
    // The update must hit exactly one row: with none, the password would be stored nowhere.
    // Throwing here leaves the transaction uncommitted.
    if (users != 1)
        throw KzError(QStringLiteral("数据库结构中缺少系统管理员用户！"));
    work.commit();
}

} // namespace

void kzCreateDatabase(TKzDBType type, const QString &connStr, const QString &systemPassword)
{
    const KzDialect dialect = kzDialectOf(type);
    if (dialect == KzDialect::PostgreSQL && systemPassword.isEmpty())
        throw KzError(QStringLiteral("服务器数据库的系统管理员密码不能为空！"));
    bool createdFile = false;
    if (dialect == KzDialect::SQLite) {
        const QFileInfo file(connStr);
        if (file.exists() && file.size() > 0)
            throw KzError(QStringLiteral("数据库文件已存在：%1").arg(connStr));
        // Decides whether a failure may delete the file: an empty file that was already there is
        // used, but is not removed.
        createdFile = !file.exists();
        // The file holds every password hash and customer record: its owner
        // alone may read it. SQLite gives its journals the file's mode.
        QFile db(connStr);
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        // NewOnly makes the open fail if a file has appeared at this path since the check above.
        if (createdFile && !db.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            throw KzError(QStringLiteral("无法创建数据库文件：%1（%2）").arg(connStr, db.errorString()));
        db.close();
        if (!QFile::setPermissions(connStr, ownerOnly))
            throw KzError(QStringLiteral("无法设置数据库文件的权限：%1").arg(connStr));
    }
    try {
        {
            // The inner block destroys this connection object before the engine connects to the
            // same database.
            TKzDataBase db(dialect);
            QStringList tables;
            db.ConnectDB(connStr, &tables, /*create=*/true);
            if (!tables.isEmpty())
                throw KzError(QStringLiteral("数据库不是空的，不能在其中创建新数据库！"));
            createTables(db, systemPassword);
        }
        // The first connect seeds the catalogue, the UI texts and the rows
        // the engine's checks add.
        TKzRemoteObject ro;
        ro.setDataBaseType(type);
        ro.ConnectDB(connStr);
    } catch (...) {
        // Unwinding has already destroyed both connection objects when this runs, so neither
        // outlives the file.
        if (createdFile)
            QFile::remove(connStr);
        throw;
    }
}
